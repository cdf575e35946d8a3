// The field's four message windows: their records, the owner bytes and the per-frame
// machines that open, grow, wait, scroll and shrink them. The typing of the text into a
// window is in msgwin_text.cpp.
#include "field/msgwin.h"

#include <cstdint>

#include "field/event.h"
#include "field/event_sound.h"
#include "field/field.h"
#include "graphics/dx_dbg.h"

// Runs the message windows as state machines: a call of run_message_window or run_choice_window
// takes one step and returns 0 while the message goes on, 1 when it has ended or cannot start. A
// closed window goes through open_window and grow_window to typing, from there through waits,
// scrolls and new pages back to typing, and at last through shrink_window to closed. The drawn
// record, the typing state and the owner byte share the window's index. The entity that opens a
// window owns it, and steps such as grow_window and shrink_window do nothing for another.
message_window message_windows[MESSAGE_WINDOWS];
window_text_state window_texts[MESSAGE_WINDOWS];
uint8_t window_owner[MESSAGE_WINDOWS];
// Points into event_file's bytes, so set_event_text_section must run again whenever that data is
// replaced.
const uint8_t *window_text_table;
uint8_t open_window_count;

const window_rules FIELD_WINDOW_RULES = {
    .short_codes = true,
    .name_length = 9,
    .empty_slot = 0xA9,
    .padding = 0x00,
    .wait_keeps_budget = false,
    .full_needs_last = true,
    .shrink_on_confirm = true,
    .state5_shrinks = false,
};

namespace {

constexpr uint32_t PAD_UP = 0x1000;
constexpr uint32_t PAD_DOWN = 0x4000;
constexpr uint32_t PAD_CONFIRM = 0x20;
constexpr int16_t MIN_OPEN_SIZE = 8;
constexpr int16_t LINE_HEIGHT = 16;

bool valid_window(int16_t w) {
    return w >= 0 && w < MESSAGE_WINDOWS;
}

bool owned(int16_t w) {
    return window_owner[w] == event_vars.current_entity;
}

bool confirm_pressed(void) {
    return (field_request.pad_window[PAD_PRESSED] & PAD_CONFIRM) != 0;
}

// The default height of 74 gives 65 / 16 = 4 lines.
int32_t page_capacity(const message_window &win) {
    return (win.height - 9) / 16;
}

int16_t clamp16(int32_t v, int32_t lo, int32_t hi) {
    return int16_t(v < lo ? lo : v > hi ? hi : v);
}

// A closing state of the rules: 7, and 5 where the rules close in it too.
bool closing_state(int16_t state, const window_rules &rules) {
    return state == WINDOW_CLOSING || (state == 5 && rules.state5_shrinks);
}

// The rows both machines share; 6 and 7 differ and are handled by the callers.
int32_t run_common_state(int16_t w, int32_t text, const window_rules &rules) {
    message_window &win = message_windows[w];
    window_text_state &ts = window_texts[w];
    switch (win.state) {
    case WINDOW_CLOSED:
        return open_window(w, text);
    case WINDOW_OPENING:
        grow_window(w);
        break;
    case WINDOW_TYPING:
        draw_window_text(w, rules);
        break;
    case WINDOW_TIMED_WAIT:
        // The call that finds 0 also spends a frame: a wait of 2 takes three calls to get back to
        // typing.
        if (ts.wait_counter == 0)
            win.state = WINDOW_TYPING;
        else
            ts.wait_counter--;
        break;
    case WINDOW_FULL:
        if (!confirm_pressed()) break;
        if (!rules.full_needs_last || win.line >= page_capacity(win) + ts.scrolled_lines - 1) {
            win.state = WINDOW_SCROLL_LINE;
            // The first 2 of the line's 16 are taken here, since scroll_window_line takes a
            // multiple of 16 as the end and would stop at once.
            win.scroll -= 2;
            ts.scrolled_lines++;
        } else {
            // The drawing counted fewer lines than the typing did: the page is not full
            // after all, and typing decides again rather than waiting for good.
            win.state = WINDOW_TYPING;
        }
        break;
    case WINDOW_SCROLL_LINE:
        scroll_window_line(w);
        break;
    case WINDOW_NEW_PAGE:
        new_window_page(w);
        break;
    case WINDOW_PAGE_END:
        if (confirm_pressed()) {
            win.state = WINDOW_SCROLL_PAGE;
            ts.page_out_distance = int16_t(win.line * LINE_HEIGHT + 17);
            win.scroll -= 2;
        }
        break;
    case WINDOW_SCROLL_PAGE:
        scroll_window_page(w);
        break;
    case WINDOW_PAUSE:
        if (confirm_pressed()) win.state = WINDOW_TYPING;
        break;
    case WINDOW_PAGE_WAIT:
        if (confirm_pressed()) new_window_page(w);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

// --- text lookup ---------------------------------------------------------------------------

namespace {

// Where a text position lies in the event section: its offset, or -1 outside it.
int64_t section_offset(const uint8_t *at, int32_t k) {
    if (!at || !event_file.data) return -1;
    int64_t offset = int64_t(reinterpret_cast<uintptr_t>(at)) -
                     int64_t(reinterpret_cast<uintptr_t>(event_file.data)) + k;
    return offset >= 0 && offset < int64_t(event_file.size) ? offset : -1;
}

// The little-endian word at a position of the text part; -1 when it leaves the section.
int32_t text_part_word(int32_t at) {
    int64_t lo = section_offset(window_text_table, at);
    int64_t hi = section_offset(window_text_table, at + 1);
    if (lo < 0 || hi < 0) return -1;
    return event_file.data[lo] | event_file.data[hi] << 8;
}

} // namespace

uint8_t window_text_byte(const uint8_t *at, int32_t k) {
    int64_t offset = section_offset(at, k);
    return offset < 0 ? 0xFF : event_file.data[offset];
}

const uint8_t *window_text_start(int32_t text) {
    if (!window_text_table) return nullptr;
    // The first offset says where the texts begin, so the entries before it are the table.
    int32_t first = text_part_word(2);
    // The table starts at byte 2 with one word for each text, so a first text at 22 leaves (22 -
    // 2) / 2 = 10 entries. A first offset below 4, or the -1 of a failed read, leaves none.
    int32_t entries = first < 4 ? 0 : (first - 2) / 2;
    if (text < 0 || text >= entries) {
        debug_printf("msgwin: text %d is not in the map's table of %d texts\n", int(text),
                     int(entries));
        return nullptr;
    }
    // Offsets count from the start of the text part: text 3 has its word at 8.
    int32_t offset = text_part_word(2 + 2 * text);
    int64_t start = offset < 0 ? -1 : section_offset(window_text_table, offset);
    if (start < 0) {
        debug_printf("msgwin: text %d lies outside the event section\n", int(text));
        return nullptr;
    }
    return event_file.data + start;
}

// --- set-up --------------------------------------------------------------------------------

void init_windows(void) {
    reset_all_windows();
    set_event_text_section();
}

void reset_all_windows(void) {
    open_window_count = 0;
    for (int16_t w = 0; w < MESSAGE_WINDOWS; w++)
        reset_window(w);
}

// An offset of 0 stands for a map without texts; open_window then ends a message at once instead
// of waiting.
void set_event_text_section(void) {
    window_text_table = event_file.data && event_file.text_offset
                            ? event_file.data + event_file.text_offset
                            : nullptr;
}

void reset_window(int16_t w) {
    if (!valid_window(w)) return;
    message_window &win = message_windows[w];
    window_text_state &ts = window_texts[w];
    win.x = 8;
    // Window 1 sits at the top, the others at the bottom, where 149 + 74 = 223 stays inside the
    // limit of 224 used by set_window_geometry.
    win.y = w == 1 ? 8 : 149;
    win.width = 304;
    win.height = 74;
    win.open_width = 1;
    win.open_height = 1;
    win.mode = 0;
    win.box_kind = 0;
    win.box_digits = 6;
    win.box_x = 0;
    win.box_y = 0;
    win.state = WINDOW_CLOSED;
    win.flags = 0;
    window_owner[w] = WINDOW_FREE;
    for (number_slot &slot : ts.numbers)
        slot = {0, 0};
    ts.wait_counter = 0;
}

void set_window_geometry(int16_t w, int16_t x, int16_t y, int16_t width, int16_t height) {
    if (!valid_window(w)) {
        debug_printf("msgwin: geometry for window %d ignored\n", int(w));
        return;
    }
    // Keeps the window inside 8 to 312 across and 8 to 224 down: x 200 with width 200 moves to
    // 112. The far edge is applied last, so a width over 304 puts x below 8.
    int32_t nx = x < 8 ? 8 : x;
    if (nx + width > 312) nx = 312 - width;
    int32_t ny = y < 8 ? 8 : y;
    if (ny + height > 224) ny = 224 - height;
    message_window &win = message_windows[w];
    win.x = int16_t(nx);
    win.y = int16_t(ny);
    win.width = width;
    win.height = height;
}

void move_window(int16_t w, int16_t dx, int16_t dy) {
    if (!valid_window(w)) return;
    message_windows[w].x = int16_t(message_windows[w].x + dx);
    message_windows[w].y = int16_t(message_windows[w].y + dy);
}

void set_window_height(int16_t w, int16_t height) {
    if (!valid_window(w)) return;
    message_windows[w].height = height;
}

void set_window_mode(int16_t w, uint8_t mode, int16_t flags) {
    if (!valid_window(w)) return;
    message_windows[w].mode = mode;
    message_windows[w].flags = flags;
}

// A result of 0 means the window is still opening and the request must be made again. From the
// states listed together below it starts the close, which the machine then carries out step by
// step; in the others, a timed wait for one, nothing changes and the answer is still 1.
int32_t request_window_close(int16_t w) {
    if (!valid_window(w)) return 1;
    message_window &win = message_windows[w];
    switch (win.state) {
    case WINDOW_OPENING:
        return 0;
    case WINDOW_TYPING:
    case WINDOW_FULL:
    case WINDOW_DONE:
    case WINDOW_SCROLL_LINE:
    case WINDOW_PAGE_END:
    case WINDOW_PAUSE:
        win.state = WINDOW_CLOSING;
        return 1;
    default:
        return 1;
    }
}

void close_all_windows(void) {
    for (int16_t w = 0; w < MESSAGE_WINDOWS; w++) {
        message_windows[w].state = WINDOW_CLOSED;
        message_windows[w].glyph_count = 0;
        window_owner[w] = WINDOW_FREE;
        window_texts[w].wait_counter = 0;
    }
    open_window_count = 0;
}

// --- the state steps -----------------------------------------------------------------------

int32_t open_window(int16_t w, int32_t text) {
    if (!valid_window(w)) return 1;
    if (!window_text_table) return 1;
    if (window_owner[w] != WINDOW_FREE) return 0;
    // Looked up before the owner is set, so a refused text leaves the window free.
    const uint8_t *start = window_text_start(text);
    if (!start) return 1; // a text the map does not hold ends as a map without texts does
    message_window &win = message_windows[w];
    window_text_state &ts = window_texts[w];
    window_owner[w] = event_vars.current_entity;
    win.open_width = int16_t(win.width / 4 < MIN_OPEN_SIZE ? MIN_OPEN_SIZE : win.width / 4);
    win.open_height = int16_t(win.height / 4 < MIN_OPEN_SIZE ? MIN_OPEN_SIZE : win.height / 4);
    win.scroll = 0;
    win.glyph_count = 0;
    win.text_length = 0;
    win.line = 0;
    win.cursor_shown = 0;
    win.text = ts.display_buffer;
    ts.display_buffer[0] = 0xFF;
    ts.read = start;
    ts.speed = 1;
    ts.budget = 0;
    ts.name_index = 0;
    ts.scrolled_lines = 0;
    ts.numbers_used = 0;
    ts.insert_index = -1;
    win.state = WINDOW_OPENING;
    open_window_count++;
    return 0;
}

// Adds a quarter of each side per call and cuts at the full size, and typing waits for both sides:
// from 76 by 18, a 304 by 74 window has its width after three calls and its height after four.
void grow_window(int16_t w) {
    if (!valid_window(w) || !owned(w)) return;
    message_window &win = message_windows[w];
    int32_t ow = win.open_width + win.width / 4;
    int32_t oh = win.open_height + win.height / 4;
    ow = ow < MIN_OPEN_SIZE ? MIN_OPEN_SIZE : ow;
    oh = oh < MIN_OPEN_SIZE ? MIN_OPEN_SIZE : oh;
    win.open_width = int16_t(ow > win.width ? win.width : ow);
    win.open_height = int16_t(oh > win.height ? win.height : oh);
    if (win.open_width == win.width && win.open_height == win.height) win.state = WINDOW_TYPING;
}

// Returns 1 on the call that closes the window. A 304 by 74 window goes to 228 by 56, 152 by 38,
// 76 by 20 and 0 by 2, where both sides are at most 8; only then is the owner byte freed for
// another message.
int32_t shrink_window(int16_t w) {
    if (!valid_window(w) || !owned(w)) return 0;
    message_window &win = message_windows[w];
    // A step of nothing (a window made narrower than 4 while open) would never close.
    auto step = [](int16_t open, int16_t full) -> int16_t {
        if (open < MIN_OPEN_SIZE || full / 4 <= 0) return MIN_OPEN_SIZE;
        return int16_t(open - full / 4);
    };
    win.open_width = step(win.open_width, win.width);
    win.open_height = step(win.open_height, win.height);
    if (win.open_width > MIN_OPEN_SIZE || win.open_height > MIN_OPEN_SIZE) return 0;
    win.glyph_count = 0;
    win.state = WINDOW_CLOSED;
    window_owner[w] = WINDOW_FREE;
    if (open_window_count) open_window_count--;
    return 1;
}

void scroll_window_line(int16_t w) {
    if (!valid_window(w) || !owned(w)) return;
    message_window &win = message_windows[w];
    // Scroll is negative, but its low four bits are still 0 at each multiple of 16, where the line
    // has fully moved.
    if (win.scroll & 0x0F)
        win.scroll -= 2;
    else
        win.state = WINDOW_TYPING;
}

void scroll_window_page(int16_t w) {
    if (!valid_window(w) || !owned(w)) return;
    message_window &win = message_windows[w];
    window_text_state &ts = window_texts[w];
    if (win.scroll + ts.page_out_distance <= 0) {
        win.state = WINDOW_NEW_PAGE;
        return;
    }
    // Moves a quarter of the speed: below 4 the page stands still, at 128 it moves 32 a call.
    // Holding confirm raises the speed by 1 a call and letting go lowers it, so the page goes out
    // faster the longer the key is held.
    win.scroll = int16_t(win.scroll - (ts.speed >> 2));
    if (field_request.pad_window[PAD_HELD] & PAD_CONFIRM)
        ts.speed = clamp16(ts.speed + 1, 1, 128);
    else
        ts.speed = clamp16(ts.speed - 1, 1, 128);
}

// The reading position is not touched, so the text goes on from where typing stopped; only the
// page is cleared.
void new_window_page(int16_t w) {
    if (!valid_window(w) || !owned(w)) return;
    message_window &win = message_windows[w];
    window_text_state &ts = window_texts[w];
    win.text_length = 0;
    win.glyph_count = 0;
    win.scroll = 0;
    win.line = 0;
    ts.display_buffer[0] = 0xFF;
    ts.scrolled_lines = 0;
    ts.speed = 1;
    win.state = WINDOW_TYPING;
}

// --- the machines --------------------------------------------------------------------------

int32_t run_message_window(int16_t w, int32_t text, const window_rules &rules) {
    if (!valid_window(w)) {
        debug_printf("msgwin: message %d for window %d, which does not exist\n", int(text), int(w));
        return 1;
    }
    message_window &win = message_windows[w];
    if (closing_state(win.state, rules)) return shrink_window(w);
    if (win.state != WINDOW_DONE) return run_common_state(w, text, rules);
    // With flag bit 0 set, confirm is ignored and the ended text stands until something else, such
    // as request_window_close, starts the close.
    if (!(win.flags & 1) && confirm_pressed()) {
        win.state = WINDOW_CLOSING;
        // A window small enough to close in one step has ended here.
        if (rules.shrink_on_confirm) return shrink_window(w);
    }
    return 0;
}

int32_t run_choice_window(int16_t w, int32_t text, int32_t first, int32_t last, int16_t *choice,
                          const window_rules &rules) {
    if (!valid_window(w)) {
        debug_printf("msgwin: question %d for window %d, which does not exist\n", int(text),
                     int(w));
        return 1;
    }
    int16_t local = int16_t(first);
    // Without a choice pointer the selection lives in local and starts from first on each call.
    int16_t &c = choice ? *choice : local;
    message_window &win = message_windows[w];
    if (closing_state(win.state, rules)) {
        if (shrink_window(w)) {
            win.cursor_shown = 0;
            return 1;
        }
        // The cursor blinks on every other call while the window shrinks, and is off once it has
        // closed.
        win.cursor_shown ^= 1;
        return 0;
    }
    switch (win.state) {
    case WINDOW_DONE: {
        if (win.flags & 1) return 0;
        win.cursor_shown = 1;
        uint32_t pressed = field_request.pad_field[PAD_PRESSED];
        int32_t v = c;
        // The sound plays only when the choice can move; at an end the step is undone by the clamp
        // below, which also brings a starting value outside first to last into range.
        if (pressed & PAD_UP) {
            if (v > first) play_cursor_sound();
            v--;
        }
        if (pressed & PAD_DOWN) {
            if (v < last) play_cursor_sound();
            v++;
        }
        if (v < first) v = first;
        if (v > last) v = last;
        c = int16_t(v);
        win.cursor_x = 5;
        win.cursor_y = int16_t(c * LINE_HEIGHT + 6);
        if (confirm_pressed()) {
            play_cursor_sound();
            win.state = WINDOW_CLOSING;
            if (rules.shrink_on_confirm && shrink_window(w)) {
                win.cursor_shown = 0;
                return 1;
            }
        }
        return 0;
    }
    default:
        return run_common_state(w, text, rules);
    }
}

void play_cursor_sound(void) {
    event_sound_entry(SOUND_PLAY_UI, 1, 0, 0, 0, 0);
}
