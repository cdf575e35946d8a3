// The field's four message windows: their records, the per-frame machines that open,
// type, wait, scroll and close them, and the typing of a message text into a window's
// display buffer with its inserts. The menu layer draws the records; the world map
// runs window 0 with the same records and machines under its own `window_rules`.
#pragma once

#include <cstdint>

constexpr int32_t MESSAGE_WINDOWS = 4;
constexpr int32_t DISPLAY_BUFFER_SIZE = 256;
constexpr int32_t NUMBER_SLOTS = 8;
constexpr int32_t INSERT_BUFFER_SIZE = 16;
constexpr uint8_t WINDOW_FREE = 0xFF;

enum : int16_t {
    WINDOW_CLOSED = 0,
    WINDOW_OPENING = 1,
    WINDOW_TYPING = 2,
    WINDOW_TIMED_WAIT = 3,
    WINDOW_FULL = 4,
    WINDOW_DONE = 6,
    WINDOW_CLOSING = 7,
    WINDOW_SCROLL_LINE = 8,
    WINDOW_NEW_PAGE = 9,
    WINDOW_PAGE_END = 11,
    WINDOW_SCROLL_PAGE = 12,
    WINDOW_PAUSE = 13,
    WINDOW_PAGE_WAIT = 14,
};

// Coordinates in the scripts' 320x240 space.
struct message_window {
    uint8_t *text; // the window's display buffer
    int16_t x, y;
    int16_t width, height;
    int16_t open_width, open_height;
    int16_t scroll; // 0 or negative
    int16_t glyph_count;
    int16_t text_length;
    int16_t line;
    uint8_t mode; // bit 0 no frame or fill, bit 1 half-transparent fill
    uint8_t cursor_shown;
    uint8_t box_kind; // 0 none, 1 countdown, 2 number
    uint8_t box_digits;
    int32_t box_value;
    int16_t cursor_x, cursor_y;
    int16_t box_x, box_y;
    int16_t state;
    int16_t flags; // bit 0 the script closes the ended text, bit 1 whole pages at once
};

struct number_slot {
    uint8_t kind; // 0 constant, else a bank code
    uint16_t parameter;
};

struct window_text_state {
    const uint8_t *read; // next byte of the text being typed
    int16_t wait_counter;
    int16_t speed; // 1-128
    int16_t budget;
    int16_t name_index;
    uint8_t display_buffer[DISPLAY_BUFFER_SIZE];
    int16_t scrolled_lines;
    int16_t page_out_distance;
    number_slot numbers[NUMBER_SLOTS];
    uint8_t insert_buffer[INSERT_BUFFER_SIZE];
    int16_t insert_index; // -1 none in progress
    int16_t numbers_used;
};

extern message_window message_windows[MESSAGE_WINDOWS];
extern window_text_state window_texts[MESSAGE_WINDOWS];
extern uint8_t window_owner[MESSAGE_WINDOWS];
extern const uint8_t *window_text_table; // the section's text part; null without texts
extern uint8_t open_window_count;

// Where one machine's windows part from another's: the field's and the world map's run the
// same states and typing but for these.
struct window_rules {
    bool short_codes;       // 0xE0-0xE4 stand for runs of fixed bytes; else they are glyphs
    int16_t name_length;    // most glyphs that a name insert types
    uint8_t empty_slot;     // typed name_length times for an empty party slot
    uint8_t padding;        // a leading zero of the five-place decimal
    bool wait_keeps_budget; // a timed wait leaves the typing budget for after it
    bool full_needs_last;   // confirm on a full page scrolls only with its last line typed
    bool shrink_on_confirm; // the confirm that ends a text also takes the first closing step
    bool state5_shrinks;    // state 5 closes as 7 does
};
extern const window_rules FIELD_WINDOW_RULES;

// The digit glyphs of the number inserts, 0-9 then A-F.
extern const uint8_t digit_glyphs[16];

// The first byte of message text n of the map, or null when the map has no texts or n
// names no text inside the event section (the latter with a debug line).
const uint8_t *window_text_start(int32_t text);
// The byte k places after a text position; 0xFF outside the event section, so that a
// text cut by the end of the section ends there.
uint8_t window_text_byte(const uint8_t *at, int32_t k);

// --- windows -----------------------------------------------------------------------------------

void init_windows(void);
// Every window back to its start, none open; the texts stay attached.
void reset_all_windows(void);
void set_event_text_section(void);
void reset_window(int16_t w);
void set_window_geometry(int16_t w, int16_t x, int16_t y, int16_t width, int16_t height);
void move_window(int16_t w, int16_t dx, int16_t dy);
void set_window_height(int16_t w, int16_t height);
void set_window_mode(int16_t w, uint8_t mode, int16_t flags);
int32_t request_window_close(int16_t w);
void close_all_windows(void);
int32_t run_message_window(int16_t w, int32_t text, const window_rules &rules = FIELD_WINDOW_RULES);
int32_t run_choice_window(int16_t w, int32_t text, int32_t first, int32_t last, int16_t *choice,
                          const window_rules &rules = FIELD_WINDOW_RULES);
int32_t open_window(int16_t w, int32_t text);
void grow_window(int16_t w);
void scroll_window_line(int16_t w);
void scroll_window_page(int16_t w);
void new_window_page(int16_t w);
int32_t shrink_window(int16_t w);
void play_cursor_sound(void);

// --- typing ------------------------------------------------------------------------------------

void draw_window_text(int16_t w, const window_rules &rules = FIELD_WINDOW_RULES);
uint16_t fetch_window_number(int16_t w);
void format_decimal(uint16_t value, uint8_t *buffer);
void format_decimal_padded(uint16_t value, uint8_t *buffer);
void format_hex(uint16_t value, uint8_t *buffer);
// The copies take the rules' name length and, with short codes, their expansions.
int32_t set_location_name(int32_t text, const window_rules &rules = FIELD_WINDOW_RULES);
void set_name_from_text(int32_t character, int32_t text,
                        const window_rules &rules = FIELD_WINDOW_RULES);
