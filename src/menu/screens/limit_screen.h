// Menu screen 7: one member's four limit levels with the limit breaks learned in each;
// viewing a level's limits and choosing the active level. Also the loading of every
// party slot's active limits from the saved levels.
#pragma once

#include <cstdint>

#include "menu/menu_layer.h"
#include "menu/navigator.h"

enum : int32_t {
    LIMIT_STATE_SET = 0,
    LIMIT_STATE_COMMANDS = 1,
    LIMIT_STATE_CHECK = 2,
    LIMIT_STATE_LIST = 3,
    LIMIT_STATE_QUESTION = 4,
};

constexpr int32_t LIMIT_RECORD_SIZE = 28;
constexpr int32_t LIMIT_RECORD_COUNT = 128;
// Where the active limits lie in a slot's special tables: three ids, then three records.
constexpr int32_t LIMIT_TABLE_IDS = 0;
constexpr int32_t LIMIT_TABLE_RECORDS = 8;

struct limit_screen_record {
    int32_t state;
    int32_t slot;
    navigator nav[5];
    const menu_rect *windows;
};
extern limit_screen_record limit_screen;
// The limit records by limit id, in the form of the battle's attack records.
extern uint8_t limit_record_table[LIMIT_RECORD_COUNT][LIMIT_RECORD_SIZE];

void limit_screen_init(int32_t ignored);
void limit_screen_main(int32_t frame);
void limit_draw_top(int32_t frame);
void party_fill_special_tables(void);
// Level L 0-3 of a character: 1 when any of its three limits is learned.
int32_t limit_level_learned(int32_t character, int32_t level);
int32_t limit_level_count(int32_t character, int32_t level);
// Loads level L 0-3 into party slot `slot`'s active limits; nothing for a level or id out
// of range.
void limit_load_level(int32_t slot, int32_t level);
