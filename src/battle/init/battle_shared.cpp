// The battle's data that the game layer reads and writes: the request, the pause bytes,
// the outcome, the texts' battle records, the rewards and the table through which the
// hub and the menus reach the battle's libraries.
#include "battle/battle.h"
#include "main/hub.h"

battle_request_words battle_request;
uint8_t pending_battle_flags;
uint8_t pause_byte;
uint8_t battle_pause_flag;
// Cleared by the game's start-up; no debug display reads it in this build.
uint32_t battle_debug_display;

namespace {
void no_magic_sort(int32_t slot) {}
} // namespace

// Null until battle_register_module fills it, but for the magic order's no-op.
battle_module_table battle_module = {.sort_member_magic_list = no_magic_sort};

uint32_t battle_flag_word;
uint16_t battle_outcome;
// The console-style scratch area's pointer; the battle draws through its own buffers.
uint8_t *battle_scratch_ptr;
uint8_t battle_slot_records[BATTLE_SLOT_COUNT * BATTLE_SLOT_RECORD_SIZE];
uint8_t scene_enemy_records[SCENE_ENEMY_COUNT * SCENE_ENEMY_RECORD_SIZE];
uint8_t scene_name_table[SCENE_NAME_COUNT * BATTLE_NAME_SIZE];

battle_reward_record battle_rewards;
uint16_t results_return_state = MAIN_STATE_FIELD;
