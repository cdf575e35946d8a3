// The cursor of every menu list and grid: the column and row inside the visible page, the
// first visible row of a longer list, a four-step scroll animation, the wrap rules and
// paging; and the six predicates through which the menus read the pad and the pointer.
#pragma once

#include <cstdint>

// Fourteen words in this order, which is also the argument order of navigator_init.
struct navigator {
    int32_t column;        // 0 to columns - 1
    int32_t row;           // within the visible page, 0 to visible_rows - 1
    int32_t columns;       //
    int32_t visible_rows;  //
    int32_t left_column;   // callers set 0; never changed
    int32_t top_row;       // first visible row: 0 to total_rows - visible_rows
    int32_t total_columns; // callers set it to columns; not read
    int32_t total_rows;    //
    int32_t column_scroll; // callers set 0; not read
    int32_t row_scroll;    // -4 to 0 quarter rows while scrolling
    int32_t h_wrap;        // 0 clamp, 1 wrap within the row, 2 continue onto the next row
    int32_t v_wrap;        // 0 clamp and scroll, 1 wrap within the page
    int32_t scroll_state;  // 0 idle, 1 scrolling up, 2 scrolling down
    int32_t page_scroll;   // non-zero: page up and down scroll by a page
};
static_assert(sizeof(navigator) == 56);

// Pad bits the navigator reads.
enum : uint32_t {
    MENU_PAD_PAGE_UP = 0x0004,
    MENU_PAD_PAGE_DOWN = 0x0008,
    MENU_PAD_CONFIRM = 0x0020,
    MENU_PAD_CANCEL = 0x0040,
    MENU_PAD_UP = 0x1000,
    MENU_PAD_RIGHT = 0x2000,
    MENU_PAD_DOWN = 0x4000,
    MENU_PAD_LEFT = 0x8000,
};
// Pointer motion bits.
enum : uint32_t {
    MENU_POINTER_UP = 1,
    MENU_POINTER_DOWN = 2,
    MENU_POINTER_RIGHT = 4,
    MENU_POINTER_LEFT = 8,
};

void navigator_init(navigator *n, int32_t column, int32_t row, int32_t columns,
                    int32_t visible_rows, int32_t left_column, int32_t top_row,
                    int32_t total_columns, int32_t total_rows, int32_t column_scroll,
                    int32_t row_scroll, int32_t h_wrap, int32_t v_wrap, int32_t scroll_state,
                    int32_t page_scroll);
// One frame of movement; call once per frame while the list has the focus.
void navigator_update(navigator *n);

// The menus' sound call: sound_play_ui unless a test records the ids instead.
extern void (*menu_play_sound)(int32_t id);

int32_t menu_input_held(uint32_t mask, uint32_t pointer_bits);
int32_t menu_input_pressed(uint32_t mask, uint32_t pointer_bits);
uint32_t menu_input_pressed1(uint32_t mask);
int32_t menu_input_repeat(uint32_t mask, uint32_t pointer_bits);
uint32_t menu_input_repeat1(uint32_t mask);
int32_t menu_input_test(uint32_t mask, uint32_t pointer_bits, int32_t use_repeat);
