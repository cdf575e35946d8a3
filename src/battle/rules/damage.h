// Damage steps and formulas: the damage descriptor (a pre-damage step list and a formula),
// the hit, critical, manipulate and level checks, the 32 formula slots with their shared
// modifier chain, the element corrections before and after them, the cap, and how an
// amount is written into the target and the attacker's drain totals. Everything works on
// the action context.
#pragma once

#include <cstdint>

constexpr int32_t DAMAGE_STEP_LIST_BYTES = 30;
constexpr uint8_t DAMAGE_STEP_END = 8;
constexpr int32_t DAMAGE_FORMULAS = 32;
constexpr int32_t DAMAGE_DIE_BYTES = 4;

// The 16 pre-damage step lists, each ended by DAMAGE_STEP_END; the battle set-up indexes
// them with build_damage_step_index.
extern const uint8_t damage_step_lists[DAMAGE_STEP_LIST_BYTES];
// The dice of formula 24; the slot-reel window writes its results into the same bytes.
extern uint8_t die_bytes[DAMAGE_DIE_BYTES];
// The four die bytes as one little-endian word, as the dice limit's effect module reads the faces:
// field r (4 bits, lowest first) is die r's face 0-5, 15 where no die was thrown.
uint32_t limit_roll_word(void);

using damage_routine = void (*)(void);
extern const damage_routine pre_damage_step_table[8];
extern const damage_routine damage_formula_table[DAMAGE_FORMULAS];

// Once per round: damage_steps, formula and attack_power from command_param.
void decode_damage_calc(void);
// Once per target that is not already missed.
void run_damage_steps(void);

void check_physical_hit(void);
void check_magic_hit(void);
void check_critical(void);
void damage_step_none(void);
void check_manipulate(void);
void check_level_multiple(void);
void adjust_facing(void);
void flip_target_facing(void);
int32_t apply_blind(int32_t v);
int32_t evade_factor(int32_t actor);

// The shared modifier chain of the formulas.
int32_t apply_target_guard(int32_t x);
int32_t split_damage(int32_t x, int32_t single);
int32_t apply_barriers_and_bonus(int32_t x);
int32_t damage_variance(int32_t x);

void adjust_element_result(void);
void apply_element_result(void);
// 1 when actor a takes no amount from the current action (immune, or status 14 or 24).
int32_t takes_no_damage(int32_t a);
// The cap, immunity and the 7777 amount, applied after the status decision.
void cap_damage(void);
void apply_damage_to_target(void);
void add_drain(int32_t source, int32_t target, int32_t amount, int32_t mode);
void apply_drain(void);
// The drains of one target after its status decision.
void apply_target_drains(void);
