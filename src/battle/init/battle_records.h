// The battle's per-actor records. They live in the game layer because the game texts read
// them (enemy names with their letter, sensed HP); the battle rules fill them.
//
// The battle variable block, the ten combatant records and the ten AI local blocks form
// one region in that order: the AI scripts address all of it by bit address, so the byte
// offsets of battle_variables and combatant are part of the script data format.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t BATTLE_ACTORS = 10; // 0-2 party slots, 3 the extra model, 4-9 enemies
constexpr int32_t BATTLE_PARTY_SLOTS = 3;
constexpr int32_t BATTLE_FIRST_ENEMY = 4;
constexpr int32_t BATTLE_FORMATION_SIZE = 6;
constexpr uint8_t BATTLE_NONE = 255; // an empty actor, a free slot, the end of a list
constexpr int32_t AI_LOCAL_BLOCK_SIZE = 128;
constexpr uint16_t PARTY_ACTOR_BITS = 0x0007;
constexpr uint16_t ENEMY_ACTOR_BITS = 0x03F0;

// combatant.status bits named where the set-up uses them.
constexpr uint32_t STATUS_DOWN = 0x00000001;
// combatant.flags bits.
constexpr uint32_t COMBATANT_SPLIT = 0x0002;
constexpr uint32_t COMBATANT_ACTING = 0x0008;
constexpr uint32_t COMBATANT_AI = 0x0010;
constexpr uint32_t COMBATANT_GUARDING = 0x0020;
constexpr uint32_t COMBATANT_BACK_ROW = 0x0040;
constexpr uint32_t COMBATANT_BACK_TURNED = 0x0080;

struct combatant {
    uint32_t status;
    uint32_t flags;
    uint8_t id; // party: character id; enemies: kind 0-2; 255 empty
    uint8_t level;
    uint8_t unused_10;
    uint8_t affinity_class;
    uint8_t instance;
    uint8_t attack;
    uint8_t magic_attack;
    uint8_t evade;
    uint8_t idle_pose;
    uint8_t target_class;
    uint8_t resist_class;
    uint8_t ai_counter;
    uint8_t speed;
    uint8_t luck;
    uint8_t pose_override;
    // The AI scripts read this and the attacker words below by their byte offsets.
    uint8_t target_hint;
    uint16_t ai_word;
    uint16_t last_attacker;
    uint16_t counter_attacker;
    uint16_t counter_attacker_alt;
    uint16_t defense;
    uint16_t magic_defense;
    uint16_t formation_id;
    uint16_t extra_affinity;
    uint16_t mp;
    uint16_t max_mp;
    uint32_t hp;
    uint32_t max_hp;
    uint8_t unused_52[16];
    uint32_t previous_status;
    uint8_t unused_72[4];
    uint8_t enemy_marker; // 1 for enemies at set-up, not read by the rules
    uint8_t magic_evade;
    uint8_t row;
    uint8_t hit_joint;
    uint16_t carried_money;
    uint16_t carried_item; // 0xFFFF none
    uint16_t extra_affinity_alt;
    uint8_t reaction_class;
    uint8_t unused_87;
    uint32_t money_reward;
    uint32_t exp_reward;
    uint8_t unused_96[8];
};
static_assert(sizeof(combatant) == 104);
static_assert(offsetof(combatant, id) == 8);
static_assert(offsetof(combatant, affinity_class) == 11);
static_assert(offsetof(combatant, ai_word) == 24);
static_assert(offsetof(combatant, defense) == 32);
static_assert(offsetof(combatant, mp) == 40);
static_assert(offsetof(combatant, hp) == 44);
static_assert(offsetof(combatant, max_hp) == 48);
static_assert(offsetof(combatant, previous_status) == 68);
static_assert(offsetof(combatant, enemy_marker) == 76);
static_assert(offsetof(combatant, hit_joint) == 79);
static_assert(offsetof(combatant, carried_money) == 80);
static_assert(offsetof(combatant, extra_affinity_alt) == 84);
static_assert(offsetof(combatant, reaction_class) == 86);
static_assert(offsetof(combatant, money_reward) == 88);
static_assert(offsetof(combatant, exp_reward) == 92);

// The battle variable block. Zeroed when the battle module is entered; kept through the
// battles of a chain.
struct battle_variables {
    uint8_t last_command;
    uint8_t last_action;
    uint8_t transfer_byte; // the AI's save-bank transfer byte
    uint8_t unused_3;
    uint8_t layout_byte; // the scene set-up block's layout byte
    uint8_t unused_5[2];
    uint8_t transform_form;
    uint8_t unused_8[2];
    uint16_t present_mask;
    uint16_t self_mask;
    uint16_t affinity_mask; // the AI's target mask
    // The AI scripts read these masks by their bit addresses in the block.
    uint16_t allies_mask;
    uint16_t down_allies_mask;
    uint16_t opponents_mask;
    uint16_t down_opponents_mask;
    uint16_t party_mask;
    uint16_t enemy_mask;
    uint16_t active_present_mask;
    uint8_t unused_30[4];
    uint16_t battle_end_flags;
    uint16_t elements; // of the last action
    uint8_t unused_38[2];
    uint16_t battle_id;
    uint16_t attack_id; // of the last action
    uint16_t battle_mode;
    uint16_t last_attack_flags;
    uint16_t mode_parameter;
    uint8_t unused_50[2];
    uint8_t ai_value[4]; // written by the AI, a value of its battle texts
    uint32_t party_money;
};
static_assert(sizeof(battle_variables) == 60);
static_assert(offsetof(battle_variables, layout_byte) == 4);
static_assert(offsetof(battle_variables, transform_form) == 7);
static_assert(offsetof(battle_variables, present_mask) == 10);
static_assert(offsetof(battle_variables, party_mask) == 24);
static_assert(offsetof(battle_variables, active_present_mask) == 28);
static_assert(offsetof(battle_variables, battle_end_flags) == 34);
static_assert(offsetof(battle_variables, battle_id) == 40);
static_assert(offsetof(battle_variables, battle_mode) == 44);
static_assert(offsetof(battle_variables, mode_parameter) == 48);
static_assert(offsetof(battle_variables, ai_value) == 52);
static_assert(offsetof(battle_variables, party_money) == 56);

// The region the AI scripts address.
struct battle_ai_region {
    battle_variables vars;
    combatant actors[BATTLE_ACTORS];
    uint8_t locals[BATTLE_ACTORS][AI_LOCAL_BLOCK_SIZE];
};
static_assert(offsetof(battle_ai_region, actors) == 60);
static_assert(sizeof(battle_ai_region) == 60 + 10 * 104 + 10 * 128);

extern battle_ai_region battle_ai_memory;
inline constexpr battle_variables &battle_vars = battle_ai_memory.vars;
inline constexpr combatant (&combatants)[BATTLE_ACTORS] = battle_ai_memory.actors;

// combatant_display.state_flags bits.
constexpr uint8_t DISPLAY_NOTHING_TO_STEAL = 0x01;
constexpr uint8_t DISPLAY_NO_LIMIT = 0x02;
constexpr uint8_t DISPLAY_MESSAGE_DUE = 0x04;
constexpr uint8_t DISPLAY_TRANSFORMED = 0x08;
constexpr uint8_t DISPLAY_MORPHED = 0x10;
constexpr uint8_t DISPLAY_DEFEAT_COUNTED = 0x20;
constexpr uint8_t DISPLAY_SENSED = 0x40;
constexpr uint8_t DISPLAY_7777_QUEUED = 0x80;

struct combatant_display {
    uint16_t time_rate;
    uint16_t gauge_speed;
    uint16_t gauge; // 0xFFFF full
    int16_t hp_drift;
    uint16_t gauge_flags;
    uint16_t timer_rate;
    uint8_t linked_actor;
    uint8_t accessory_kind;
    uint8_t refresh_flags;
    uint8_t name_letter; // 255 none
    uint8_t status_timers[16];
    int8_t stat_modifiers[8];
    uint8_t pose_request;
    uint8_t state_flags;
    uint8_t turn_count;
    uint8_t saved_death_kind;
    int32_t pending_hp;
    int32_t pending_mp;
    uint32_t status_guard;
    uint8_t *enemy_record; // enemies: the scene's enemy record of its kind
    uint16_t shown_hp;
    uint16_t shown_mp;
};
extern combatant_display combatant_displays[BATTLE_ACTORS];

struct combatant_view {
    uint8_t character_id; // 255 none
    uint8_t pose;
    uint8_t timer_show_a;
    uint8_t timer_show_b;
    uint8_t death_kind;
    uint16_t row; // party: 1 back row
    uint32_t status_copy;
    uint32_t status_copy_seen;
};
extern combatant_view combatant_views[BATTLE_ACTORS];

struct party_battle_record {
    uint8_t *character; // the character record in game_state
    uint8_t limit_uses;
    uint8_t limit_index; // limit level - 1, 255 none
    uint8_t controlled_actor;
    uint8_t enemies_defeated;
    uint16_t limit_value;
    uint16_t limit_target;
    uint16_t seen_mp;
    // Kept beside seen_mp; only the MP copy is compared for a refresh.
    uint16_t seen_hp;
    uint16_t base_max_mp;
    uint16_t base_max_hp;
    uint16_t mp_cap;
    uint16_t hp_cap;
    uint16_t follow_up[2]; // 0xFFFF none
    uint32_t limit_data;
    uint32_t accessory_status;
    uint32_t start_orb_summary;
    uint32_t orb_summary;
};
extern party_battle_record party_battle_records[BATTLE_PARTY_SLOTS];

// Byte 0 of summary: the battle flag byte (bit 5 clear: no limit command; also the default
// target byte of commands); byte 5 a chance bonus of the damage steps.
struct party_battle_stats {
    uint8_t summary[6];
    uint16_t command_words[3];
    uint16_t elements;
    uint16_t words[2];
    uint32_t value;
};
extern party_battle_stats party_battle_stats_records[BATTLE_PARTY_SLOTS];

// The commands offered when a party member controls the enemy.
struct enemy_attack_entry {
    uint8_t attack_index; // into the scene's attack records, 255 none
    uint8_t zero;
    uint8_t target;
    uint8_t state; // 3 unusable
    uint8_t extra[2];
};
constexpr int32_t ENEMY_ATTACK_LIST_SIZE = 16;
extern enemy_attack_entry enemy_attack_lists[BATTLE_FORMATION_SIZE][ENEMY_ATTACK_LIST_SIZE];

// The loaded scene's three enemy records (184 bytes each, the name first) and its 32
// attack names, which the game texts read (also declared by battle/battle.h).
extern uint8_t scene_enemy_records[3 * 184];
extern uint8_t scene_name_table[32 * 32];

extern uint8_t enemy_kind_counts[3];
extern uint16_t speed_divisor;
// Side 0, side 1 and the split group of the layout, for targeting.
extern uint16_t side_masks[3];
