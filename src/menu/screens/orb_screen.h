// Menu screen 3: one member's weapon and armour orb slots beside the orb stock; filling,
// emptying and inspecting slots, the member's command matrix and ability lists, and the
// arrange menu (sort, remove all, discard, exchange between characters).
#pragma once

#include <cstdint>

#include "menu/menu_layer.h"
#include "menu/navigator.h"

enum : int32_t {
    ORB_STATE_COMMANDS = 0,
    ORB_STATE_SLOTS = 1,
    ORB_STATE_FILL = 3,
    ORB_STATE_MATRIX = 4,
    ORB_STATE_MAGIC = 5,
    ORB_STATE_SUMMONS = 6,
    ORB_STATE_ENEMY_SKILLS = 7,
    ORB_STATE_ARRANGE = 8,
    ORB_STATE_DISCARD = 9,
    ORB_STATE_DISCARD_ANSWER = 10,
    ORB_STATE_EXCHANGE = 11,
};

struct orb_screen_record {
    int32_t state;
    int32_t slot;
    int32_t exchange;
    navigator nav[11];
    uint8_t detail[128];
    const menu_rect *windows;
};
extern orb_screen_record orb_screen;

struct party_command_entry;

void orb_screen_init(int32_t ignored);
void orb_screen_main(int32_t frame);
void orb_stock_sort(void);
int32_t orb_stock_compare(uint32_t a, uint32_t b);
void orb_draw_slots(int32_t x, int32_t y, const uint8_t *layout, const uint32_t orbs[8]);
void orb_draw_detail(uint32_t orb, int32_t frame);
void orb_draw_command_matrix(int32_t slot, int32_t x, int32_t y);
void magic_list_clear_first_counts(void);
// The orb words of a character record's weapon (row 0) or armour (row 1) slots.
void orb_row_read(const uint8_t *record, int32_t row, uint32_t out[8]);
// 1 when slot `column` of the row exists in the layout of the record's weapon or armour.
int32_t orb_slot_exists(const uint8_t *record, int32_t row, int32_t column);
// Cell `column`, `row` of the member's command matrix; hidden when it holds no command.
const party_command_entry *orb_matrix_cell(int32_t slot, int32_t column, int32_t row);
int32_t orb_matrix_columns(int32_t slot);

// The exchange mode between every available character (orb_exchange.cpp).
struct orb_exchange_record {
    uint8_t members[9];
    int32_t count;
    int32_t top, cursor_row, scroll_offset, scroll_state;
    int32_t focus; // 0 slots, 1 stock, 2 left column
    navigator stock_nav, slot_nav, left_nav;
    int32_t held, held_focus, held_row, held_column, held_member;
};
extern orb_exchange_record orb_exchange;
void orb_exchange_begin(void);
void orb_exchange_frame(void);
void orb_exchange_draw(int32_t frame);
// Exchanges slot i of the two rows (eight little-endian orb words each) for every i that
// both layouts have.
void orb_swap_common_slots(const uint8_t *layout_a, const uint8_t *layout_b, uint8_t *slots_a,
                           uint8_t *slots_b);
void orb_draw_title(int32_t x, int32_t y, uint32_t orb);
