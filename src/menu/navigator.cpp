// The menus' cursor record and input predicates.
#include "menu/navigator.h"

#include "input/pad.h"
#include "sound/sound.h"

// The real menu sound; a seam the tests replace to record what plays.
void (*menu_play_sound)(int32_t id) = sound_play_ui;

namespace {

// Played through the menu_play_sound pointer by cursor_sound, so a test that swaps the pointer
// also records the cursor's ids.
constexpr int32_t CURSOR_SOUND = 1;

void cursor_sound(void) {
    menu_play_sound(CURSOR_SOUND);
}

// The list's last possible scroll position; negative for a list shorter than its page, so
// that such a list never scrolls down.
int32_t last_top_row(const navigator *n) {
    return n->total_rows - n->visible_rows;
}

// Moves top_row at once and lets the offset run back to 0, so row_scroll never goes positive. From
// top_row 5 it becomes 4 with offset -3, which is the old view moved by one quarter row;
// navigator_update then steps -2, -1, 0.
void start_scroll_up(navigator *n) {
    n->top_row -= 1;
    n->row_scroll = -3;
    n->scroll_state = 1;
}

// The mirror case leaves top_row alone until the animation ends: the offset runs -1, -2, -3, and
// on reaching -4, a whole row, navigator_update advances top_row and resets the offset to 0.
void start_scroll_down(navigator *n) {
    n->row_scroll = -1;
    n->scroll_state = 2;
}

// With v_wrap 0 the cursor moves inside the page first and scrolls only from the page's first row.
// At the very top nothing changes and no sound plays, so silence tells the player the list has
// ended.
void move_up(navigator *n) {
    n->row -= 1;
    if (n->v_wrap == 0) {
        if (n->row < 0) {
            n->row = 0;
            if (n->top_row > 0) {
                start_scroll_up(n);
                cursor_sound();
            }
        } else {
            cursor_sound();
        }
    } else if (n->v_wrap == 1) {
        if (n->row < 0) n->row = n->visible_rows - 1;
        cursor_sound();
    }
}

// With 4 visible rows of 10, the last top_row is 6. Pressing down on row 3 with top_row 5 keeps
// the cursor on row 3 and scrolls to top_row 6; the next press is silent.
void move_down(navigator *n) {
    n->row += 1;
    if (n->v_wrap == 0) {
        if (n->row < n->visible_rows) {
            cursor_sound();
        } else {
            n->row = n->visible_rows - 1;
            if (n->top_row < last_top_row(n)) {
                start_scroll_down(n);
                cursor_sound();
            }
        }
    } else if (n->v_wrap == 1) {
        // Wraps inside the visible page only; top_row is not touched, so v_wrap 1 never scrolls a
        // longer list.
        if (n->row >= n->visible_rows) n->row = 0;
        cursor_sound();
    }
}

// Mode 0 stops silently at the first column, mode 1 wraps within the row with a sound, and mode 2
// reads the grid like text, going from a row's first column to the last column of the row above.
void move_left(navigator *n) {
    switch (n->h_wrap) {
    case 0:
        n->column -= 1;
        if (n->column < 0)
            n->column = 0;
        else
            cursor_sound();
        break;
    case 1:
        n->column -= 1;
        if (n->column < 0) n->column = n->columns - 1;
        cursor_sound();
        break;
    case 2:
        // The first cell of the whole list has nothing before it, so the call ends before the
        // column is touched and without a sound.
        if (n->column == 0 && n->row == 0 && n->top_row == 0) return;
        n->column -= 1;
        if (n->column < 0) {
            n->column = n->columns - 1;
            n->row -= 1;
            if (n->row < 0) {
                // The cursor stays on the page's first row while the list scrolls under it, so it
                // ends on the row that has just come into view.
                n->row = 0;
                if (n->top_row > 0) start_scroll_up(n);
            }
        }
        cursor_sound();
        break;
    }
}

void move_right(navigator *n) {
    switch (n->h_wrap) {
    case 0:
        n->column += 1;
        if (n->column < n->columns)
            cursor_sound();
        else
            n->column = n->columns - 1;
        break;
    case 1:
        n->column += 1;
        if (n->column >= n->columns) n->column = 0;
        cursor_sound();
        break;
    case 2:
        if (n->column == n->columns - 1 && n->row == n->visible_rows - 1 &&
            n->top_row == last_top_row(n))
            return;
        n->column += 1;
        if (n->column >= n->columns) {
            // Next cell in reading order: first column, one row down. From the page's last row the
            // cursor keeps its row and the list scrolls instead, provided rows remain below.
            n->column = 0;
            n->row += 1;
            if (n->row >= n->visible_rows) {
                n->row = n->visible_rows - 1;
                if (n->top_row < last_top_row(n)) start_scroll_down(n);
            }
        }
        cursor_sound();
        break;
    }
}

// Jumps without animation and leaves the cursor's row within the page alone. The sound marks a
// full page: with 4 visible rows of 10, top_row 0 goes to 4 with a sound, then 8 is cut to 6 in
// silence.
void page_down(navigator *n) {
    n->top_row += n->visible_rows;
    if (n->top_row > last_top_row(n))
        n->top_row = last_top_row(n);
    else
        cursor_sound();
}

// The same rule toward the start: top_row 6 goes to 2 with a sound, then -2 is cut to 0 in
// silence.
void page_up(navigator *n) {
    n->top_row -= n->visible_rows;
    if (n->top_row < 0)
        n->top_row = 0;
    else
        cursor_sound();
}

} // namespace

// Stores the values as given, without a range check, so the caller must pass a row and column that
// lie inside the page. The parameters share one type, so two swapped arguments still compile.
void navigator_init(navigator *n, int32_t column, int32_t row, int32_t columns,
                    int32_t visible_rows, int32_t left_column, int32_t top_row,
                    int32_t total_columns, int32_t total_rows, int32_t column_scroll,
                    int32_t row_scroll, int32_t h_wrap, int32_t v_wrap, int32_t scroll_state,
                    int32_t page_scroll) {
    if (!n) return;
    n->column = column;
    n->row = row;
    n->columns = columns;
    n->visible_rows = visible_rows;
    n->left_column = left_column;
    n->top_row = top_row;
    n->total_columns = total_columns;
    n->total_rows = total_rows;
    n->column_scroll = column_scroll;
    n->row_scroll = row_scroll;
    n->h_wrap = h_wrap;
    n->v_wrap = v_wrap;
    n->scroll_state = scroll_state;
    n->page_scroll = page_scroll;
}

// A running scroll takes the whole frame and ignores input, so move functions start only from the
// idle state and cannot restart an animation. When idle, one action runs per frame, in the order
// up, down, left, right, page down, page up.
void navigator_update(navigator *n) {
    if (!n) return;
    if (n->scroll_state == 1) {
        n->row_scroll += 1;
        if (n->row_scroll >= 0) n->scroll_state = 0;
        return;
    }
    if (n->scroll_state == 2) {
        n->row_scroll -= 1;
        // Four quarters make one row, so top_row advances and the offset clears in the same step;
        // doing one without the other would make the list jump by a row.
        if (n->row_scroll <= -4) {
            n->top_row += 1;
            n->scroll_state = 0;
            n->row_scroll = 0;
        }
        return;
    }
    if (menu_input_repeat(MENU_PAD_UP, MENU_POINTER_UP))
        move_up(n);
    else if (menu_input_repeat(MENU_PAD_DOWN, MENU_POINTER_DOWN))
        move_down(n);
    else if (menu_input_repeat(MENU_PAD_LEFT, MENU_POINTER_LEFT))
        move_left(n);
    else if (menu_input_repeat(MENU_PAD_RIGHT, MENU_POINTER_RIGHT))
        move_right(n);
    else if (n->page_scroll && menu_input_repeat1(MENU_PAD_PAGE_DOWN))
        page_down(n);
    else if (n->page_scroll && menu_input_repeat1(MENU_PAD_PAGE_UP))
        page_up(n);
}

// Gives 0 or 1, true when either device matches. The pointer half uses the same flags as
// menu_input_pressed; only the pad half differs between the two.
int32_t menu_input_held(uint32_t mask, uint32_t pointer_bits) {
    return pad_held(mask) != 0 || (pad_mouse_flags() & pointer_bits) != 0;
}

int32_t menu_input_pressed(uint32_t mask, uint32_t pointer_bits) {
    return pad_pressed(mask) != 0 || (pad_mouse_flags() & pointer_bits) != 0;
}

// Unlike the two-argument form, this passes on the pad's own mask value and ignores the pointer,
// so callers can look at single bits.
uint32_t menu_input_pressed1(uint32_t mask) {
    return pad_pressed(mask);
}

// The pointer half reads the motion flags here, not the flags used by the held and pressed tests.
// Cursor movement in navigator_update goes through this one.
int32_t menu_input_repeat(uint32_t mask, uint32_t pointer_bits) {
    return pad_repeat(mask) != 0 || (pad_mouse_motion_flags() & pointer_bits) != 0;
}

uint32_t menu_input_repeat1(uint32_t mask) {
    return pad_repeat(mask);
}

// Either test by flag; the screens choose the pressed or the repeat test themselves.
int32_t menu_input_test(uint32_t mask, uint32_t pointer_bits, int32_t use_repeat) {
    return use_repeat ? menu_input_repeat(mask, pointer_bits)
                      : menu_input_pressed(mask, pointer_bits);
}
