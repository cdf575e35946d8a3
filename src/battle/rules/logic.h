// The battle logic frame and action execution: the action context that a command's steps
// fill and read, the command table with each command's step list, the memory of the last
// party actions for the mimic step, and the entry points that the logic step and the
// scene's frame call.
#pragma once

#include <cstddef>
#include <cstdint>

struct pending_action;

// The working record of one action: 256 words cleared at the start of every execution.
// The enemy AI machine keeps its own state in the same memory while a script runs, so
// the action words are not valid after a script has run.
struct action_context {
    int32_t actor; // acting actor
    int32_t actor_level;
    int32_t enemy_kind; // -1, or the enemy kind of its formation entry
    int32_t command;    // bits 0-5 of the pending command
    int32_t action;
    int32_t command_slot; // slot in the member's spell list, -1 none
    int32_t targets;      // target mask (steps may change it)
    int32_t record_type;  // type of the action record the steps write
    int32_t script;       // command table byte 0; -1 ends the action
    int32_t effect_id;
    int32_t command_class; // command, 21-23 mapped to 2-4
    int32_t attack_id;
    int32_t actor_bit; // 1 << actor
    int32_t hit_chance;
    int32_t power;
    int32_t status_chance;
    int32_t command_param; // the damage descriptor
    int32_t elements;
    int32_t impact_sound;
    int32_t critical_sound;
    int32_t target_byte;
    int32_t mp_cost;       // -1 until set
    int32_t fail_message;  // -1 none
    int32_t after_message; // -1 none
    int32_t camera_single;
    int32_t camera_multi;
    int32_t added_effect; // -1 none
    int32_t attack_flags;
    int32_t miss_sound;
    int32_t hurt_action;
    int32_t hit_mask;      // targets that run their "hit" AI slot
    int32_t reaction_mask; // targets the action brought down
    int32_t target_reaction;
    int32_t status_add;
    int32_t status_remove;
    int32_t target; // current target, 255 none
    int32_t command_flags;
    int32_t original_targets;
    int32_t original_action;
    int32_t status_toggle;
    int32_t added_effect_param;
    int32_t extra_rounds;
    int32_t counter_mask; // targets that also run a counter AI slot
    int32_t throw_attack;
    int32_t damage_steps;
    int32_t repeat_count; // how often step 9 repeats the action
    int32_t formula;
    int32_t w47;
    int32_t base_power;
    int32_t attack_power;
    int32_t actor_status;
    int32_t target_count;
    uint8_t follow_up_ids[8]; // words 52-53: attack ids of the next repetitions, 255 free
    int32_t damage_bonus;
    int32_t w55;
    int32_t saved_targets;
    int32_t w57;
    int32_t random_hits;
    int32_t saved_random_hits;
    int32_t sub_action;
    int32_t source_actor;
    int32_t sub_action_high;
    int32_t hits_done;
    int32_t target_member; // party slot of the target, -1 for actors 3-9
    int32_t target_enemy_kind;
    int32_t target_defense;
    int32_t damage;
    int32_t hit_flags;
    int32_t damage_flags;
    int32_t hit_kind; // result kind to record
    int32_t target_status;
    int32_t status_immunity;
    int32_t element_result;
    int32_t row_flags;
    int32_t add_status;
    int32_t remove_status;
    int32_t toggle_status;
    int32_t touched_status;
    int32_t sound;
    int32_t reaction;
    int32_t shown_value;
    int32_t target_level;
    int32_t target_hp;
    int32_t target_mp;
    int32_t target_hit_chance;
    int32_t words_86_255[170];
};
static_assert(sizeof(action_context) == 256 * 4);
static_assert(offsetof(action_context, actor) == 0 * 4);
static_assert(offsetof(action_context, actor_level) == 1 * 4);
static_assert(offsetof(action_context, enemy_kind) == 2 * 4);
static_assert(offsetof(action_context, command) == 3 * 4);
static_assert(offsetof(action_context, action) == 4 * 4);
static_assert(offsetof(action_context, command_slot) == 5 * 4);
static_assert(offsetof(action_context, targets) == 6 * 4);
static_assert(offsetof(action_context, record_type) == 7 * 4);
static_assert(offsetof(action_context, script) == 8 * 4);
static_assert(offsetof(action_context, effect_id) == 9 * 4);
static_assert(offsetof(action_context, command_class) == 10 * 4);
static_assert(offsetof(action_context, attack_id) == 11 * 4);
static_assert(offsetof(action_context, actor_bit) == 12 * 4);
static_assert(offsetof(action_context, hit_chance) == 13 * 4);
static_assert(offsetof(action_context, power) == 14 * 4);
static_assert(offsetof(action_context, status_chance) == 15 * 4);
static_assert(offsetof(action_context, command_param) == 16 * 4);
static_assert(offsetof(action_context, elements) == 17 * 4);
static_assert(offsetof(action_context, impact_sound) == 18 * 4);
static_assert(offsetof(action_context, critical_sound) == 19 * 4);
static_assert(offsetof(action_context, target_byte) == 20 * 4);
static_assert(offsetof(action_context, mp_cost) == 21 * 4);
static_assert(offsetof(action_context, fail_message) == 22 * 4);
static_assert(offsetof(action_context, after_message) == 23 * 4);
static_assert(offsetof(action_context, camera_single) == 24 * 4);
static_assert(offsetof(action_context, camera_multi) == 25 * 4);
static_assert(offsetof(action_context, added_effect) == 26 * 4);
static_assert(offsetof(action_context, attack_flags) == 27 * 4);
static_assert(offsetof(action_context, miss_sound) == 28 * 4);
static_assert(offsetof(action_context, hurt_action) == 29 * 4);
static_assert(offsetof(action_context, hit_mask) == 30 * 4);
static_assert(offsetof(action_context, reaction_mask) == 31 * 4);
static_assert(offsetof(action_context, target_reaction) == 32 * 4);
static_assert(offsetof(action_context, status_add) == 33 * 4);
static_assert(offsetof(action_context, status_remove) == 34 * 4);
static_assert(offsetof(action_context, target) == 35 * 4);
static_assert(offsetof(action_context, command_flags) == 36 * 4);
static_assert(offsetof(action_context, original_targets) == 37 * 4);
static_assert(offsetof(action_context, original_action) == 38 * 4);
static_assert(offsetof(action_context, status_toggle) == 39 * 4);
static_assert(offsetof(action_context, added_effect_param) == 40 * 4);
static_assert(offsetof(action_context, extra_rounds) == 41 * 4);
static_assert(offsetof(action_context, counter_mask) == 42 * 4);
static_assert(offsetof(action_context, throw_attack) == 43 * 4);
static_assert(offsetof(action_context, damage_steps) == 44 * 4);
static_assert(offsetof(action_context, repeat_count) == 45 * 4);
static_assert(offsetof(action_context, formula) == 46 * 4);
static_assert(offsetof(action_context, w47) == 47 * 4);
static_assert(offsetof(action_context, base_power) == 48 * 4);
static_assert(offsetof(action_context, attack_power) == 49 * 4);
static_assert(offsetof(action_context, actor_status) == 50 * 4);
static_assert(offsetof(action_context, target_count) == 51 * 4);
static_assert(offsetof(action_context, damage_bonus) == 54 * 4);
static_assert(offsetof(action_context, w55) == 55 * 4);
static_assert(offsetof(action_context, saved_targets) == 56 * 4);
static_assert(offsetof(action_context, w57) == 57 * 4);
static_assert(offsetof(action_context, random_hits) == 58 * 4);
static_assert(offsetof(action_context, saved_random_hits) == 59 * 4);
static_assert(offsetof(action_context, sub_action) == 60 * 4);
static_assert(offsetof(action_context, source_actor) == 61 * 4);
static_assert(offsetof(action_context, sub_action_high) == 62 * 4);
static_assert(offsetof(action_context, hits_done) == 63 * 4);
static_assert(offsetof(action_context, target_member) == 64 * 4);
static_assert(offsetof(action_context, target_enemy_kind) == 65 * 4);
static_assert(offsetof(action_context, target_defense) == 66 * 4);
static_assert(offsetof(action_context, damage) == 67 * 4);
static_assert(offsetof(action_context, hit_flags) == 68 * 4);
static_assert(offsetof(action_context, damage_flags) == 69 * 4);
static_assert(offsetof(action_context, hit_kind) == 70 * 4);
static_assert(offsetof(action_context, target_status) == 71 * 4);
static_assert(offsetof(action_context, status_immunity) == 72 * 4);
static_assert(offsetof(action_context, element_result) == 73 * 4);
static_assert(offsetof(action_context, row_flags) == 74 * 4);
static_assert(offsetof(action_context, add_status) == 75 * 4);
static_assert(offsetof(action_context, remove_status) == 76 * 4);
static_assert(offsetof(action_context, toggle_status) == 77 * 4);
static_assert(offsetof(action_context, touched_status) == 78 * 4);
static_assert(offsetof(action_context, sound) == 79 * 4);
static_assert(offsetof(action_context, reaction) == 80 * 4);
static_assert(offsetof(action_context, shown_value) == 81 * 4);
static_assert(offsetof(action_context, target_level) == 82 * 4);
static_assert(offsetof(action_context, target_hp) == 83 * 4);
static_assert(offsetof(action_context, target_mp) == 84 * 4);
static_assert(offsetof(action_context, target_hit_chance) == 85 * 4);

constexpr int32_t ACTION_CONTEXT_WORDS = 256;
// The one context; the steps reach it through this pointer.
extern action_context *action_ctx;
// Its memory as bytes, for the AI machine.
uint8_t *action_context_bytes(void);

// command_flags bits.
constexpr int32_t CMDF_MULTI_TARGET = 1 << 9;
constexpr int32_t CMDF_FOLLOW_UP_ATTACK = 1 << 11;
constexpr int32_t CMDF_ALL_USES_GONE = 1 << 20;
constexpr int32_t CMDF_FREE_ACTION = 1 << 22;

// The command table: per command its script, parameter and flags, and its step list.
constexpr int32_t COMMAND_COUNT = 38;
constexpr int32_t STEP_LIST_BYTES = 109;
constexpr uint8_t STEP_END = 31;
struct command_row {
    uint8_t script;
    uint8_t command_param;
    uint16_t command_flags;
};
extern const command_row command_table[COMMAND_COUNT];
extern const uint8_t command_step_lists[STEP_LIST_BYTES];
extern uint8_t step_list_start[COMMAND_COUNT];
void build_step_list_index(void);

// What the last two party actions were, for the mimic step.
struct last_party_action {
    uint8_t turn_count;
    uint8_t actor; // 255 none
    uint8_t command;
    uint8_t pad;
    uint16_t action;
    uint16_t targets;
};
extern last_party_action last_party_actions[2];
extern uint16_t last_party_sub_actions[2];
// Actors whose "hit" AI slot already ran in the current action chain.
extern uint16_t reacted_mask;
extern uint8_t last_command;
extern uint8_t last_action;
extern uint16_t last_attack_flags;
// A help-bar text shown for a number of scene frames.
extern uint16_t help_text_id;
extern uint16_t help_text_frames;
// The help-bar text asked for in this frame, -1 none.
extern int32_t help_bar_request;
// The battle menu's help-bar text, handed down by the module at start-up.
extern int32_t (*help_bar_text_hook)(int32_t text_id);
// Extra attacks given at 7777 HP in this battle.
extern int32_t count_7777;
// Set by the mimic step: actions that do not count as a turn.
extern uint8_t counter_suppress_count;
extern uint32_t battle_frame_counter;
extern uint16_t frame_random_word;
// The battle's copy of the request flags (bit 3 no escape, bit 6 no skill learning); the
// battle start fills it.
extern uint16_t battle_flags;
// The action being shown, cleared when the next one starts.
extern uint32_t shown_action_word;

// Resets the state above at battle start.
void reset_battle_logic(void);
// Once per scene frame.
void run_battle_logic_frame(void);
// 1 when queues 0..queue_count-1 were all empty (the commanding actor is then released).
int32_t run_next_action(int32_t queue_count);
void execute_action(const pending_action *entry);
void check_7777(void);
