// Applying an action to its targets: the MP payment, the target selection, the walk over
// each acting source's targets with cover, hit, amount, status change, reflection and
// stealing, the records the scene plays, the repetitions and extra rounds, and the 36
// added effects that act at six fixed phases of the walk.
#pragma once

#include <cstdint>

struct result_record;

constexpr int32_t FOLLOW_UP_SLOTS = 8;
constexpr int32_t ADDED_EFFECT_COUNT = 36;
constexpr int32_t TECHNIQUE_REEL_RESULTS = 7;
// The technique reel window writes one byte a reel, up to ten; the chain reads seven.
constexpr int32_t TECHNIQUE_REEL_BYTES = 10;

// Walk data, reset per repetition.
extern uint16_t next_targets[10];
extern uint16_t current_targets[10];
extern uint8_t reflect_target[10]; // 255 not drawn yet
extern uint16_t reflected_mask;
// Bit 0 go on, bit 1 a reflection happened in this pass, bit 2 an extra round follows,
// bit 3 set with bit 0 at the start.
extern uint8_t walk_loop_flags;
// The battle menu's technique reel results, read by the limit chain.
extern uint8_t technique_reel_results[TECHNIQUE_REEL_BYTES];

// Step 9.
void apply_action_to_targets(void);
void select_targets(void);
void hit_target(int32_t source, int32_t target);
void setup_target(int32_t actor);
int32_t roll_status_change(void);
// 1 when a party member took the hit in the target's place.
int32_t try_cover(result_record *result);
void check_reach(void);
// 1 when the action fails for lack of MP or because the actor may not use it.
int32_t pay_mp(void);
void fail_action(int32_t message);
void push_source_action(uint32_t mask);
void push_simple_action(int32_t script);
void queue_drain_results(int32_t actor, int32_t which);
int32_t run_added_effect(int32_t phase);
void try_steal(void);
void grant_morph_item(void);
void learn_hit_skill(void);
void set_result_kind(int32_t revived);
int32_t reaction_for_target(void);
void apply_sub_action(int32_t flags);
void add_follow_up(int32_t id);
void transform_actor(int32_t form);
void reel_attack(void);
void limit_chain(void);
void merge_party(void);
