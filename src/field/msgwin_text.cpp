// Typing a message text into a window's display buffer, a few glyphs per frame: the
// budget that the speed option and the confirm button set, the control bytes and their
// inserts (names, numbers, variable texts), the number formats, and the two routines that
// copy a text into the saved game state.
#include "field/msgwin.h"

#include "field/event.h"
#include "field/field.h"
#include "graphics/dx_dbg.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"

// The digit glyphs in the game's character code: '0'-'9', then 'A'-'F'.
const uint8_t digit_glyphs[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                  0x18, 0x19, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26};

namespace {

// The bit is tested in the held buttons, not the newly pressed ones, so the typing keeps gaining
// speed for as long as the button stays down.
constexpr uint32_t PAD_CONFIRM = 0x20;
constexpr int32_t BANK_AREA = SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE;
// One byte of the insert buffer is kept back for the 0xFF that variable_insert writes after the
// copied bytes.
constexpr int32_t VARIABLE_INSERT_MAX = INSERT_BUFFER_SIZE - 1;
constexpr int32_t PARTY_BANK = 2, PARTY_FIRST_BYTE = 9;

// The bytes that the short codes E0-E4 stand for.
struct code_expansion {
    uint8_t count;
    uint8_t bytes[10];
};
// Indexed by the code minus 0xE0, so 0xE2 picks the third entry and types 0x0C 0x00. An entry
// longer than 10 bytes needs a larger array in the struct.
constexpr code_expansion EXPANSIONS[5] = {
    {10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {4, {0, 0, 0, 0}},
    {2, {0x0C, 0x00}},
    {2, {0x0E, 0x02}},
    {2, {0xA9, 0x02}},
};

// A saved-bank byte of the 1280-byte area, or of the temporary bank; 0 outside them.
uint8_t area_byte(int32_t offset) {
    if (offset < 0 || offset >= BANK_AREA) return 0;
    return game_state[GS_SCRIPT_BANKS + offset];
}
// The bound is checked per byte, so a two-byte read that starts on the last byte gets 0 for its
// high half.
uint8_t temp_byte(int32_t offset) {
    return offset >= 0 && offset < SCRIPT_TEMP_BANK_SIZE ? script_temp_bank[offset] : 0;
}

// Bytes that are copied unchanged and take one cell. E0-E4 are left out because the window rules
// decide whether they are glyphs or short codes, and run() tests for that itself.
bool is_glyph(uint8_t b) {
    return b <= 0xDF || b == 0xE5 || b == 0xE6 || (b >= 0xF6 && b <= 0xF9);
}

// The divisors must fall in order and end one place above the units; what remains after them is
// the last digit, which is written even when it is 0. The buffer needs n + 2 bytes. With 305 and
// the decimal divisors the result is 0x13 0x10 0x15 0xFF, and with padding two 0x00 bytes come
// first.
void write_digits(uint16_t value, uint8_t *buffer, const uint16_t *divisors, int32_t n, bool pad) {
    int32_t at = 0;
    bool started = false;
    uint32_t v = value;
    for (int32_t i = 0; i < n; i++) {
        uint32_t digit = v / divisors[i];
        if (started || digit) {
            buffer[at++] = digit_glyphs[digit];
            started = true;
        } else if (pad) {
            buffer[at++] = 0x00;
        }
        v %= divisors[i];
    }
    buffer[at++] = digit_glyphs[v];
    buffer[at] = 0xFF;
}

// One typing step of a window, with the budget it started with.
class typist {
  public:
    // The references point straight into the global window arrays, so w must be a valid window
    // before a typist is made; draw_window_text checks it.
    typist(int16_t w, int16_t cost, const window_rules &rules)
        : w_(w), win_(message_windows[w]), ts_(window_texts[w]), cost_(cost), rules_(rules) {}

    void run();

  private:
    int16_t w_;
    message_window &win_;
    window_text_state &ts_;
    int16_t cost_;
    const window_rules &rules_;
    // Kept apart from the budget because a timed wait may put the budget back after stopping. The
    // loop in run() has to end in that case too.
    bool stopped_ = false;

    uint8_t byte(int32_t k) const { return window_text_byte(ts_.read, k); }
    // Ends this frame's typing and discards what is left of the budget. A slow stop also drops the
    // speed gained by holding the button, so the text after the wait starts at the base pace.
    void stop(bool slow) {
        if (slow) ts_.speed = 1;
        ts_.budget = 0;
        stopped_ = true;
    }
    void stop_in(int16_t state, bool slow) {
        win_.state = state;
        stop(slow);
    }
    // Room for n more bytes and the end byte; a full buffer waits for the next page.
    bool room(int32_t n) {
        // The last index of the buffer is reserved for 0xFF. On false the window has already been
        // put into its page wait, and the caller must leave the read position alone so that the
        // same item is typed on the next page.
        if (win_.text_length + n <= DISPLAY_BUFFER_SIZE - 1) return true;
        debug_printf("msgwin: window %d's page is longer than its buffer; a new page follows\n",
                     int(w_));
        stop_in(WINDOW_PAGE_WAIT, true);
        return false;
    }
    // There is no bounds check here; room() must have succeeded for all the bytes of the item
    // first.
    void append(uint8_t x) { ts_.display_buffer[win_.text_length++] = x; }
    // Only this path spends budget. Line breaks, short codes and the control pairs that go through
    // append() alone cost nothing.
    void append_glyph(uint8_t x) {
        append(x);
        win_.glyph_count++;
        ts_.budget = int16_t(ts_.budget - cost_);
    }
    // A lone glyph: false when the page had no room for it.
    bool glyph(uint8_t x) {
        if (!room(1)) return false;
        append_glyph(x);
        return true;
    }

    void name_of(const uint8_t *name);
    void party_name(int32_t slot);
    void extended();
    void number_insert(uint8_t code);
    void padded_number(uint16_t v);
    void variable_insert();
};

// Each turn handles one item at the read position, or one glyph of a name or insert. Progress
// inside an insert lives in the window's state, not here, so a name can be cut by the end of the
// budget and go on next frame.
void typist::run() {
    // The number of text lines the window holds: a height of 73 gives (73 - 9) / 16 = 4.
    int32_t capacity = (win_.height - 9) / 16;
    // The budget must exceed the cost, not just equal it. With cost 1 and a budget of 3, two
    // glyphs are typed and the remaining 1 is carried into the next frame.
    while (!stopped_ && ts_.budget > cost_) {
        uint8_t b = byte(0);
        const bool short_code = b >= 0xE0 && b <= 0xE4;
        if (is_glyph(b) || (short_code && !rules_.short_codes)) {
            if (glyph(b)) ts_.read++;
        } else if (short_code) {
            const code_expansion &e = EXPANSIONS[b - 0xE0];
            // The expansion goes in whole or not at all; the code stays unread and is expanded on
            // the next page.
            if (!room(e.count)) break;
            for (int32_t i = 0; i < e.count; i++)
                append(e.bytes[i]);
            // The expanded bytes count as glyphs of the page although they spend no budget.
            win_.glyph_count = int16_t(win_.glyph_count + e.count);
            ts_.read++;
        } else if (b == 0xE7) {
            // The line waits for the scroll when the page is full; the drawing may count
            // wrapped lines past the last one, which is full too.
            if (win_.line >= capacity + ts_.scrolled_lines - 1) {
                stop_in(WINDOW_FULL, true);
            } else if (room(1)) {
                append(0xE7);
                ts_.read++;
                win_.line++;
            }
        } else if (b == 0xE8 || b == 0xE9) {
            // The code is consumed before the stop; otherwise the next page would begin with the
            // same page break and wait again.
            ts_.read++;
            stop_in(WINDOW_PAGE_WAIT, true);
        } else if (b >= 0xEA && b <= 0xF2) {
            // The code byte stays at the read position while the name is typed, so each turn of
            // the loop comes back here until name_of steps past it.
            name_of(character_name(b - 0xEA));
        } else if (b >= 0xF3 && b <= 0xF5) {
            party_name(b - 0xF3);
        } else if (b >= 0xFA && b <= 0xFD) {
            // Both bytes have to land on the same page, since the second has no meaning without
            // its prefix. Together they cost one glyph.
            if (!room(2)) break;
            append(b);
            append_glyph(byte(1));
            ts_.read += 2;
        } else if (b == 0xFE) {
            extended();
        } else { // 0xFF: the end of the text; the position stays on it
            stop_in(WINDOW_DONE, false);
        }
    }
    // The end byte is rewritten after each step, even when nothing was typed, so the display
    // buffer can be read between frames.
    if (win_.text_length < 0) win_.text_length = 0;
    ts_.display_buffer[win_.text_length] = 0xFF;
}

// Types one letter per call. The end of the name, by its 0xFF, by the length limit or by a missing
// name, takes a call of its own that consumes the code and resets the index for the next name.
void typist::name_of(const uint8_t *name) {
    if (!name || ts_.name_index >= rules_.name_length || name[ts_.name_index] == 0xFF) {
        ts_.read++;
        ts_.name_index = 0;
        return;
    }
    // When the page is full the index stays, and the same letter opens the next page.
    if (glyph(name[ts_.name_index])) ts_.name_index++;
}

void typist::party_name(int32_t slot) {
    uint8_t member = script_bank_get_u8(PARTY_BANK, PARTY_FIRST_BYTE + slot);
    if (member != 0xFF) {
        name_of(character_name(member));
        return;
    }
    // An empty slot is typed as name_length filler glyphs, so it takes as many cells as a name of
    // full length.
    if (ts_.name_index < rules_.name_length) {
        if (glyph(rules_.empty_slot)) ts_.name_index++;
    } else {
        ts_.read++;
        ts_.name_index = 0;
    }
}

void typist::extended() {
    uint8_t c = byte(1);
    // These pairs are passed on in the display buffer without counting as a glyph or spending
    // budget.
    if ((c >= 0xD2 && c <= 0xDB) || c == 0xE9) {
        if (!room(2)) return;
        append(0xFE);
        append(c);
        ts_.read += 2;
    } else if (c == 0xDC) {
        ts_.read += 2;
        stop_in(WINDOW_PAUSE, true);
    } else if (c == 0xDD) {
        // The wait is a 16-bit value, low byte first: 0x2C 0x01 gives 300. The whole code is four
        // bytes long, prefix included.
        ts_.wait_counter = int16_t(byte(2) | byte(3) << 8);
        ts_.read += 4;
        // Saved first because stop_in sets the budget to 0. Putting it back does not resume typing
        // in this step; it only gives the next one a larger start.
        const int16_t budget = ts_.budget;
        stop_in(WINDOW_TIMED_WAIT, false);
        if (rules_.wait_keeps_budget) ts_.budget = budget;
    } else if (c == 0xDE || c == 0xDF || c == 0xE1) {
        number_insert(c);
    } else if (c == 0xE0) {
        ts_.read += 2;
        stop_in(WINDOW_PAGE_END, true);
    } else if (c == 0xE2) {
        variable_insert();
    } else {
        if (!room(2)) return;
        append(0xFE);
        append_glyph(c);
        ts_.read += 2;
    }
}

// Works in three stages over several calls: an index of -1 formats the value into the insert
// buffer, later calls type one digit each, and the 0xFF consumes the code. The value is fetched
// once, so a variable that changes during the typing cannot mix digits of two numbers.
void typist::number_insert(uint8_t code) {
    if (ts_.insert_index == -1) {
        uint16_t v = fetch_window_number(w_);
        if (code == 0xDE)
            format_decimal(v, ts_.insert_buffer);
        else if (code == 0xDF)
            format_hex(v, ts_.insert_buffer);
        else
            padded_number(v);
        ts_.insert_index = 0;
    } else if (ts_.insert_index >= INSERT_BUFFER_SIZE || ts_.insert_index < 0 ||
               ts_.insert_buffer[ts_.insert_index] == 0xFF) {
        ts_.read += 2;
        ts_.insert_index = -1;
        // Advanced only after the last digit, because fetch_window_number uses this count to
        // choose the slot. The next number code in the text then takes the next slot.
        ts_.numbers_used++;
    } else if (glyph(ts_.insert_buffer[ts_.insert_index])) {
        ts_.insert_index++;
    }
}

// Five places; the leading zeros come as 0x00 (no digit is), which a machine with a filler
// code of its own writes instead.
void typist::padded_number(uint16_t v) {
    uint8_t *b = ts_.insert_buffer;
    format_decimal_padded(v, b);
    // Stops before the fifth place, which holds a digit even for 0. The value 42 becomes three
    // padding bytes, then 0x14 0x12.
    for (int32_t i = 0; i < 4 && b[i] == 0x00; i++)
        b[i] = rules_.padding;
}

// The code is six bytes: prefix, code, 16-bit offset and 16-bit length, both low byte first. It
// uses the same three stages and the same buffer as number_insert, but takes no number slot.
void typist::variable_insert() {
    if (ts_.insert_index == -1) {
        int32_t offset = byte(2) | byte(3) << 8;
        int32_t length = byte(4) | byte(5) << 8;
        int32_t n = length;
        if (n > VARIABLE_INSERT_MAX) n = VARIABLE_INSERT_MAX;
        // Cuts the copy at the end of the saved banks: offset 1275 with n = 10 would reach 1285,
        // so n becomes 5. An offset past the end gives an empty insert.
        if (offset + n > BANK_AREA) n = offset >= BANK_AREA ? 0 : BANK_AREA - offset;
        if (n != length) {
            debug_printf("msgwin: variable text of %d bytes at %d cut to %d\n", int(length),
                         int(offset), int(n));
        }
        // The bytes are later typed one by one as plain glyphs, so control codes among them are
        // not carried out. A 0xFF inside ends the insert early.
        for (int32_t i = 0; i < n; i++)
            ts_.insert_buffer[i] = area_byte(offset + i);
        ts_.insert_buffer[n] = 0xFF;
        ts_.insert_index = 0;
    } else if (ts_.insert_index >= INSERT_BUFFER_SIZE || ts_.insert_index < 0 ||
               ts_.insert_buffer[ts_.insert_index] == 0xFF) {
        ts_.read += 6;
        ts_.insert_index = -1;
    } else if (glyph(ts_.insert_buffer[ts_.insert_index])) {
        ts_.insert_index++;
    }
}

} // namespace

void draw_window_text(int16_t w, const window_rules &rules) {
    if (w < 0 || w >= MESSAGE_WINDOWS) return;
    // Only the script entity that owns the window may advance its text; calls made for another
    // entity change nothing.
    if (window_owner[w] != event_vars.current_entity) return;
    message_window &win = message_windows[w];
    window_text_state &ts = window_texts[w];
    // The drawing writes the length back; keep the end byte inside the buffer.
    if (win.text_length < 0) win.text_length = 0;
    if (win.text_length > DISPLAY_BUFFER_SIZE - 1) win.text_length = DISPLAY_BUFFER_SIZE - 1;
    int16_t add, cost;
    // These windows get a large budget that ignores the speed option, and the button leaves their
    // speed value as it is.
    if (win.flags & 2) {
        add = 256;
        cost = 1;
    } else {
        // The speed moves by one per call between 1 and 128, so the typing gains and loses pace
        // gradually.
        if (field_request.pad_window[PAD_HELD] & PAD_CONFIRM)
            ts.speed = int16_t(ts.speed < 128 ? ts.speed + 1 : 128);
        else
            ts.speed = int16_t(ts.speed > 1 ? ts.speed - 1 : 1);
        uint8_t s = gs_message_speed();
        // Below 128 the option changes the glyphs per frame: 0 gives 128 / 32 + 2 = 6 and 127
        // gives 2. From 128 on the gain stays 2 and the cost rises instead, from 1 to 4 at 255.
        if (s < 128) {
            add = int16_t(((128 - s) >> 5) + 2);
            cost = 1;
        } else {
            add = 2;
            cost = int16_t(((s - 128) >> 5) + 1);
        }
    }
    // Unspent budget is carried over, which is how the slow settings work: with add 2 and cost 4
    // the budget goes 2, 4, 6, types one glyph, and falls back to 2. The button's bonus is scaled
    // by the cost, so full speed adds 8 glyphs' worth at each setting.
    ts.budget = int16_t(ts.budget + add + cost * (ts.speed >> 4));
    typist(w, cost, rules).run();
}

// Returns the number that the window's next number code shows, without advancing the slot. A bad
// window, slot, kind or address gives 0.
uint16_t fetch_window_number(int16_t w) {
    if (w < 0 || w >= MESSAGE_WINDOWS) return 0;
    const window_text_state &ts = window_texts[w];
    int32_t k = ts.numbers_used;
    if (k < 0 || k >= NUMBER_SLOTS) {
        debug_printf("msgwin: window %d has no number slot %d\n", int(w), int(k));
        return 0;
    }
    const number_slot &slot = ts.numbers[k];
    int32_t p = slot.parameter;
    int32_t base;
    bool wide;
    // The kind picks a 256-byte step into the saved banks and a width of one or two bytes; 0 means
    // the parameter itself is the number. Kind 4 with parameter 10 reads bytes 266 and 267, low
    // byte first.
    switch (slot.kind) {
    case 0:
        return slot.parameter;
    case 1:
    case 2:
        base = 0;
        wide = slot.kind == 2;
        break;
    case 3:
    case 4:
        base = 256;
        wide = slot.kind == 4;
        break;
    case 11:
    case 12:
        base = 512;
        wide = slot.kind == 12;
        break;
    case 13:
    case 14:
        base = 768;
        wide = slot.kind == 14;
        break;
    case 15:
    case 7:
        base = 1024;
        wide = slot.kind == 7;
        break;
    case 5:
    case 6:
        if (p >= SCRIPT_TEMP_BANK_SIZE) {
            debug_printf("msgwin: number slot %d reads past the temporary bank\n", int(k));
            return 0;
        }
        return uint16_t(temp_byte(p) | (slot.kind == 6 ? temp_byte(p + 1) << 8 : 0));
    default:
        return 0;
    }
    // Only the first byte is checked. For a word on the last byte of the area, area_byte supplies
    // 0 as the high half.
    if (base + p >= BANK_AREA) {
        debug_printf("msgwin: number slot %d reads past the script banks\n", int(k));
        return 0;
    }
    return uint16_t(area_byte(base + p) | (wide ? area_byte(base + p + 1) << 8 : 0));
}

// Needs six bytes of buffer: up to five digits and the 0xFF.
void format_decimal(uint16_t value, uint8_t *buffer) {
    static const uint16_t divisors[] = {10000, 1000, 100, 10};
    write_digits(value, buffer, divisors, 4, false);
}

void format_decimal_padded(uint16_t value, uint8_t *buffer) {
    static const uint16_t divisors[] = {10000, 1000, 100, 10};
    write_digits(value, buffer, divisors, 4, true);
}

// At most four digits and the 0xFF; 0x2F becomes 0x12 0x26 0xFF.
void format_hex(uint16_t value, uint8_t *buffer) {
    static const uint16_t divisors[] = {4096, 256, 16};
    write_digits(value, buffer, divisors, 3, false);
}

// Writes straight into the saved game state. A missing text returns 0 and keeps the old name; a
// text that is too long is cut at an item boundary and still returns 1.
int32_t set_location_name(int32_t text, const window_rules &rules) {
    const uint8_t *src = window_text_start(text);
    if (!src) return 0;
    uint8_t *out = game_state + GS_LOCATION_NAME;
    int32_t at = 0;
    // Each item is written only when it fits with the end byte after it.
    auto fits = [&at](int32_t n) { return at + n + 1 <= GS_LOCATION_NAME_SIZE; };
    for (int32_t k = 0;;) {
        uint8_t b = window_text_byte(src, k);
        if (b == 0xFF) break;
        // Only E2-E4 are expanded here; E0 and E1 fall to the last branch and are stored as single
        // bytes.
        if (rules.short_codes && b >= 0xE2 && b <= 0xE4) {
            const code_expansion &e = EXPANSIONS[b - 0xE0];
            if (!fits(e.count)) break;
            for (int32_t i = 0; i < e.count; i++)
                out[at++] = e.bytes[i];
            k++;
        } else if (b >= 0xEA && b <= 0xF2) {
            const uint8_t *name = character_name(b - 0xEA);
            // The name is measured before it is copied, so it is stored whole or the text ends in
            // front of it.
            int32_t n = 0;
            while (name && n < rules.name_length && name[n] != 0xFF)
                n++;
            if (!fits(n)) break;
            for (int32_t i = 0; i < n; i++)
                out[at++] = name[i];
            k++;
        } else if (b >= 0xFA && b <= 0xFE) {
            if (!fits(2)) break;
            out[at++] = b;
            out[at++] = window_text_byte(src, k + 1);
            k += 2;
        } else {
            if (!fits(1)) break;
            out[at++] = b;
            k++;
        }
    }
    // Each branch left one byte free through fits(), so this index is inside the field even after
    // a cut.
    out[at] = 0xFF;
    return 1;
}

void set_name_from_text(int32_t character, int32_t text, const window_rules &rules) {
    const uint8_t *src = window_text_start(text);
    if (!src) return;
    uint8_t *name = character_name(character);
    if (!name) {
        debug_printf("msgwin: no character %d to name\n", int(character));
        return;
    }
    // Up to the text's end byte, never past the record's 12-byte name; a name shorter than
    // a full one gets its end byte, a longer one is read only as far as a full one.
    int32_t n = 0;
    // The size is tested before the byte is read, so a text without an early end byte stops at the
    // record's name field.
    while (n < CR_NAME_SIZE && window_text_byte(src, n) != 0xFF) {
        name[n] = window_text_byte(src, n);
        n++;
    }
    if (n < rules.name_length) name[n] = 0xFF;
}
