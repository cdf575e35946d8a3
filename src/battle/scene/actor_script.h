// The actor-script interpreter: each battle actor's byte script, read once per frame,
// plays its animations and between them moves, turns, waits, shows hits, preloads and
// starts the action's effect, and hands the actor back to its idle script. Also the
// animation stepper, the move, turn and texture tasks the commands start, and the hit
// display task the effect events use.
#pragma once

#include <cstdint>

struct battle_model;
struct damage_entry;

constexpr int32_t ACTOR_SCRIPT_COUNT = 74;
// Scripts live in a model's header block: 74 offsets (u32) at this byte, each from the
// block's first byte.
constexpr int32_t ACTOR_SCRIPT_TABLE_AT = 104;
// A script is read through a byte position: at most 256 bytes.
constexpr int32_t ACTOR_SCRIPT_MAX = 256;
// The reaction script id that means "no reaction".
constexpr int16_t NO_HIT_SCRIPT = 51;
// The transformation models command 0xA2 loads by transform_form.
constexpr int32_t TRANSFORM_FORMS = 7;

// The script table of a model: its header block, in which the offsets point.
struct actor_script_table {
    const uint8_t *block;
    int32_t size;
    const char *file; // the block's file, for the line that tells of a script run past it
};
actor_script_table actor_scripts_of(const battle_model *model);
// Script `id` of the table (the built-in script for 46-50 and 52-59) with the bytes it may
// read; null for an id or offset outside the table or the block.
const uint8_t *actor_script_bytes(const actor_script_table &table, int32_t id, int32_t *size);
// Built-in script of id 46-50, 52-59; null for others.
const uint8_t *builtin_actor_script(int32_t id, int32_t *size);

// What the scripts reach of the effect dispatch, the event ring and the damage numbers.
// By default the real dispatch, ring and damage numbers; tests put fakes in.
struct actor_script_effects {
    int32_t (*thread_busy)(void);
    void (*preload_action_effect)(int32_t actor);
    void (*start_action_effect)(int32_t actor);
    void (*start_item_effect)(int32_t actor);
    void (*schedule_hit_events)(uint16_t mask, int32_t delay, int32_t interval);
    void (*schedule_list_events)(int32_t delay, int32_t index);
    // Hit k (0-6) of the limit effect played hit by hit.
    void (*start_limit_hit)(int32_t k, uint16_t mask, int32_t actor);
    void (*spawn_damage_number)(int32_t show_flags, int32_t value, int32_t actor);
    // The transformation model of form 0-6 (no_weapons for 0-3) for a party slot; null
    // when it cannot be loaded.
    battle_model *(*load_transform_model)(int32_t form, int32_t slot);
};
extern actor_script_effects script_effects;
void reset_script_effects(void);

// Scene state the commands read and write (set at the scene's start).
extern uint8_t cursor_suppressed;
extern uint8_t cursor_suppress_used;
extern uint8_t keep_target_facing;
extern uint8_t hit_damage_hidden;
extern uint8_t move_delay;
extern uint8_t idle_offset_counter;
extern int32_t transform_form;
extern uint8_t slide_sound_played;
extern int32_t script_hold_frame;
extern uint8_t hit_reaction_actor;
extern uint8_t scene_state_bytes[16];
extern uint8_t indexed_hits;
extern uint8_t indexed_hit_count;
// The rules' dying mask (result-flag mask 2) and the other result-flag masks.
extern uint16_t result_flag_masks[6];

// One frame of the actor's script and animation; the scene sets the actor's model first.
void run_actor_script(int32_t actor, const actor_script_table &table);
void advance_actor_animation(int32_t actor);
void restart_actor_script(int32_t actor);
// The little-endian word at the actor's script position, which moves past it.
uint16_t read_script_u16(int32_t actor, const uint8_t *script);
// The actor's part of the action is over: action_done 1, its order and hit-reaction draw
// flags cleared.
void end_actor_part(int32_t actor);
// Per-axis scale reset, then the death or disappearance task of the kind.
void start_death_animation_kind(int32_t actor, int32_t kind, int32_t value);
void start_own_death_animation(int32_t actor, int32_t value);

// The hit display task's fields, after the slot's two words.
struct hit_display_data {
    int16_t delay;
    int16_t entry;
    int16_t target;
    int16_t shown_value;
    int16_t hitter;
    int16_t show_flags;
    int32_t sound;
    uint32_t hit_mark;
    uint8_t damage_hidden;
    uint8_t row;
};
// The event form (flash, damage, sound, hit mark, reaction script) and the command form.
void hit_display_task(int32_t slot);
void hit_display_command_task(int32_t slot);
void hit_finish(const hit_display_data &d);
// Starts a hit display (either form) of the target's damage display entry after `delay`
// frames; nothing when the pool is full.
void add_hit_display(void (*routine)(int32_t slot), int32_t target, const damage_entry &e,
                     int32_t delay);

// The scene's state for a new battle: every word above cleared, the pools empty.
void reset_actor_script_state(void);
