// The battle's interface to the hub and the other modules: the battle request, the
// pause bytes that the game timer reads, the battle module's record and the battle-entry
// transition's, and the battle's data that the kernel loading, the party statistics, the
// game texts and the results screen use. The battle's libraries sit above the game
// layer: the hub and the menus reach them only through battle_module, which the battle
// module fills at start-up.
#pragma once

#include <cstdint>

#include "battle/init/battle_records.h"
#include "battle/init/kernel_tables.h"
#include "graphics/directx.h"
#include "host/host_window.h"

// --- the battle module ------------------------------------------------------------------

struct battle_request_words {
    uint16_t scene_id;
    uint16_t flags;
};
extern battle_request_words battle_request;
// Battle flags for the next request (4 or 0), consumed by set_battle_request.
extern uint8_t pending_battle_flags;
// The battle's pause byte and the battle menu's pause flag: either stops the game clocks.
extern uint8_t pause_byte;
extern uint8_t battle_pause_flag;
extern uint32_t battle_debug_display;

// What the game layer calls of the battle: filled by battle_register_module at start-up.
// Every entry is null until then (the magic order keeps the game layer's own no-op), so a
// caller that can run before it, such as the menus in a test, checks the entry first.
struct battle_module_table {
    // The battle module: enter, exit, per-frame (no mouse or key callback).
    app_proc enter;
    app_proc exit;
    app_proc frame;
    // The battle-entry transition module; its exit leads to the battle.
    app_proc entry_enter;
    app_proc entry_exit;
    app_proc entry_frame;
    app_message_proc entry_mouse;
    app_message_proc entry_keys;
    // The results screen's calls into the rewards (see below).
    int32_t (*update_exp_gauges)(int32_t finish);
    void (*add_won_items)(void);
    int32_t (*get_member_stat_byte)(int32_t record, int32_t n);
    // Reorders a party slot's magic entries by the configured magic order.
    void (*sort_member_magic_list)(int32_t slot);
    // Levels a character who joins the party to the party's average (the name entry's).
    void (*init_joining_member)(uint8_t *record);
};
extern battle_module_table battle_module;
// Fills the table with the battle's entries (the program's entry calls it).
void battle_register_module(battle_module_table *table);

// --- battle rules -----------------------------------------------------------------------

// Cleared by the kernel loading; the battle's start sets bit 2.
extern uint32_t battle_flag_word;
// How the last battle ended (4: won with rewards). The field sets it to 1 when it starts
// a leave fade and its leave fades set it back to 0 when they end.
extern uint16_t battle_outcome;
// The battle's pointer to the console-style scratch area, set by the kernel loading.
extern uint8_t *battle_scratch_ptr;

// --- rewards of a won battle --------------------------------------------------------------

constexpr int32_t REWARD_PARTY_SLOTS = 3;
constexpr int32_t REWARD_ITEM_ROWS = 4;
constexpr int32_t REWARD_ORB_CODE_FIRST = 384; // item codes from here on are orbs
constexpr int32_t REWARD_BAR_MAX = 61;
constexpr int32_t REWARD_TECHNIQUES = 10;

struct reward_member_row {
    uint32_t exp_needed; // still needed for the next level
    uint32_t exp;
    uint8_t bar;             // 0-61
    uint8_t level;           // 0: the slot took no part
    uint16_t new_techniques; // bits 0-9
};

struct reward_item_row {
    int16_t code; // -1 none
    int16_t count;
    uint16_t taken;
};

struct battle_reward_record {
    uint32_t exp_total;
    uint32_t orb_points_total;
    uint32_t money; // counted down by the results screen
    reward_member_row member[REWARD_PARTY_SLOTS];
    reward_item_row items[REWARD_ITEM_ROWS];
};
extern battle_reward_record battle_rewards;

// Where the hub goes after the results screen: 1 the field, 3 the world map.
extern uint16_t results_return_state;

// The orb growth of a won battle is award_orb_points (main/orbs.h), which leaves in
// orb_level_up_mask the orb slots that grew a level.

// The battle data the game texts read.
constexpr int32_t BATTLE_SLOT_COUNT = 9; // enemy slots 0-5, then party slots 0-2
constexpr int32_t BATTLE_SLOT_RECORD_SIZE = 16;
constexpr int32_t BATTLE_PARTY_SLOT_FIRST = 6;
constexpr int32_t BATTLE_ENEMY_SLOTS = 6;
constexpr int32_t SCENE_ENEMY_COUNT = 3;
constexpr int32_t SCENE_ENEMY_RECORD_SIZE = 184; // the first 32 bytes are the name
constexpr int32_t BATTLE_NAME_SIZE = 32;
constexpr int32_t SCENE_NAME_COUNT = 32;
constexpr int32_t BATTLE_ACTOR_COUNT = 10; // actors 4-9 are the enemies

// Enemy slots: u16 index of the scene's enemy record at byte 0; party slots: the
// character id in byte 0. The scene's enemy records and attack names, and the combatant
// records the texts read, are in battle/init/battle_records.h.
extern uint8_t battle_slot_records[BATTLE_SLOT_COUNT * BATTLE_SLOT_RECORD_SIZE];
