// The played action as the effects and the dispatch read it, and the scene operations the
// dispatch needs. The scene points these at its own words and fills the operations at
// start-up; until then (and for a null word) every word reads 0, the damage list 255, the
// primary target 15, and every operation does nothing.
#pragma once

#include <cstdint>

constexpr int32_t DAMAGE_LIST_ENTRIES = 78;
constexpr int32_t RESULT_FLAG_MASKS = 6;
constexpr int32_t BARRIER_MASK = 1;

struct fx_played_action {
    const uint16_t *target_mask;
    const uint8_t *acting_actor;
    const uint8_t *multi_target_flag;
    // RESULT_FLAG_MASKS masks; mask 1 is the barrier mask.
    const uint16_t *result_flag_masks;
    // DAMAGE_LIST_ENTRIES actor numbers, 255 = no entry: the actor of each result of the
    // action in display order (the effects' hit actor list).
    const uint8_t *damage_list;
    // Copied into every hit display; cleared by every effect start.
    uint8_t *hit_damage_hidden;
    // The action an actor plays: its action_kind and action_id bytes.
    void (*actor_action)(int32_t actor, uint8_t *kind, uint8_t *id);
    // action_done := 1 on actors 0-2.
    void (*party_action_done)(void);
    // Bit 0 of state_flags set on actors 0-2.
    void (*party_no_marker)(void);
    // Finishes the battle 3-D data's pending package loads (main thread).
    void (*flush_packages)(void);
    // Drops the limit animations on the actor's model and loads the named set onto it.
    void (*load_limit_anims)(int32_t actor, const char *file);
    // The target of the action's first result, 15 when it has none.
    const uint8_t *primary_target;
    // An effect's part of the action is over: the actor's action_done := 1, and it is no
    // longer present nor scaled by axis.
    void (*actor_done)(int32_t actor);
    // The amount the damage display shows for entry k of the damage list (its record's
    // first word; -1 none).
    int32_t (*damage_value)(int32_t entry);
};
extern fx_played_action fx_played;

// Back to the defaults above.
void fx_played_reset(void);

uint16_t played_target_mask(void);
int32_t played_acting_actor(void);
int32_t played_multi_target(void);
uint16_t played_result_mask(int32_t k);
// The targets whose result carries result flag 0, and flag 4; these three are for the
// effect modules (the flag-4 targets of a lift stay up, a fling takes them).
uint16_t result_flag0_mask(void);
uint16_t result_flag4_mask(void);
int32_t played_primary_target(void);
// 255 past the list's end.
uint8_t played_damage_entry(int32_t n);
// The shown amount of damage entry n; -1 past the list's end or without one.
int32_t played_damage_value(int32_t n);
void set_hit_damage_hidden(uint8_t value);
// The effect modules' end of their part of an action (fx_played.actor_done).
void played_actor_done(int32_t actor);
