// Game texts: the text area, lookups, expansion and the battle text ring.
//
// get_game_text kinds: 0-3 magic, summon, enemy-skill and limit names (section 1, the
// index raised by 0, 56, 72 or 128 while it stays below 224); 4 items by item code
// (128-255, 256-287, 288-383 and 384 on go to kinds 10-13); 5 and 15 section 0; 10-14
// sections 3-7; 6 summon names (section 17 below 16, else section 9); 7 an enemy's
// display name; 8 battle messages (section 16, or queued text index - 256), inserts and
// back-references expanded; 9 the scene's attack names. Plain kinds come expanded for
// variant 0 and as stored otherwise.
#include "main/text.h"

#include <cstring>

#include "battle/battle.h"
#include "bytes/bytes.h"
#include "graphics/dx_dbg.h"
#include "menu/game_state.h"

namespace {

// Every byte starts as an end mark, the guard bytes included, so any part of the area that no
// section has filled yet reads as an ended text.
constexpr text_area_record make_text_area() {
    text_area_record area{};
    for (uint8_t &b : area.bytes)
        b = TEXT_END;
    return area;
}

// Offsets start at 0 and the store at end marks, so before anything is queued each slot reads as
// an empty text rather than as a run of code 0.
constexpr text_queue_record make_text_queue() {
    text_queue_record queue{};
    for (uint8_t &b : queue.store)
        b = TEXT_END;
    return queue;
}

// Shared result for failed lookups, so callers get a readable text and need no null check. It is
// listed in readable(), which limits a walk over it to one byte.
const uint8_t empty_text[1] = {TEXT_END};

// Buffers whose size is known; a text elsewhere is the caller's and is trusted to end.
constexpr int64_t TRUSTED = 0x7FFFFFFF;

// Compares addresses as integers because p may belong to another object. With a 256-byte buffer,
// offset 250 gives 6, while the address just past the end gives -1 and counts as outside.
int64_t bytes_left_in(const uint8_t *p, const void *buffer, size_t size) {
    auto at = uintptr_t(p), start = uintptr_t(buffer);
    return at >= start && at < start + size ? int64_t(start + size - at) : -1;
}

// Gives the bytes from p to the end of the buffer holding it, not to the end of its text or
// record; fixed-size names therefore also need a maximum length. Local arrays are not in the
// table, so a caller that expands one passes its length itself.
int64_t readable(const uint8_t *p) {
    struct known {
        const void *buffer;
        size_t size;
    };
    const known buffers[] = {
        {text_area.bytes, sizeof text_area.bytes},
        {text_queue.store, sizeof text_queue.store},
        {text_expand_buffer, sizeof text_expand_buffer},
        {text_compose_buffer, sizeof text_compose_buffer},
        {empty_text, sizeof empty_text},
        {scene_name_table, sizeof scene_name_table},
        {scene_enemy_records, sizeof scene_enemy_records},
        {game_state, sizeof game_state},
    };
    for (const known &k : buffers) {
        int64_t n = bytes_left_in(p, k.buffer, k.size);
        if (n >= 0) return n;
    }
    return TRUSTED;
}

// Counts the code and its parameter bytes. Parameters may hold 0xFF or values that look like other
// codes, so a walk that must tell them apart has to advance by this length.
int32_t code_length(uint8_t code) {
    if (code >= TEXT_INSERT_FIRST && code <= TEXT_INSERT_LAST) return 3;
    if (code == TEXT_BACKREF) return 2;
    return 1;
}

// The longest prefix of buf[0, len) made of whole codes.
int32_t whole_codes(const uint8_t *buf, int32_t len) {
    int32_t i = 0;
    // For 41 42 EC 01 the walk stops at 2, because the insert code at 2 needs three bytes and only
    // two are there.
    while (i < len && i + code_length(buf[i]) <= len)
        i += code_length(buf[i]);
    return i;
}

// Bounded text output: keeps the last byte for the end mark; once full, takes nothing.
struct text_writer {
    uint8_t *buf;
    // Must be at least 1: finish() writes an end mark without checking for room.
    int32_t capacity;
    int32_t length;
    // Set when a byte is refused, not when the last free place is used, so a text that fits
    // exactly is not treated as cut.
    int32_t full;
};

void put(text_writer *w, uint8_t b) {
    if (w->full) return;
    // With a capacity of 256, 255 bytes are stored and the next one sets `full`; the place kept
    // back is what finish() relies on.
    if (w->length < w->capacity - 1)
        w->buf[w->length++] = b;
    else
        w->full = 1;
}

// Copies a text up to its end mark or `max` bytes (-1: no limit).
void put_text(text_writer *w, const uint8_t *src, int32_t max) {
    int64_t avail = readable(src);
    // The bounds are tested before src[i] is read. The length limit matters for name fields, which
    // may be filled to their last byte with no end mark.
    for (int64_t i = 0; i < avail && (max < 0 || i < max) && src[i] != TEXT_END && !w->full; i++)
        put(w, src[i]);
}

// Ends the output; a cut output loses its last partial code. Returns the length. Room
// left after the end mark gets two more, so that a reader that takes the end mark for a
// parameter (a run copied up to an end mark) still stops inside the buffer.
int32_t finish(text_writer *w) {
    // Only a cut output is trimmed; the refused byte may have been the parameter of a code already
    // stored.
    if (w->full) w->length = whole_codes(w->buf, w->length);
    w->buf[w->length++] = TEXT_END;
    for (int32_t k = w->length; k < w->capacity && k < w->length + 2; k++)
        w->buf[k] = TEXT_END;
    // The length counts one end mark and not the two spare ones: ten stored bytes return 11.
    return w->length;
}

const uint8_t *last_bad_text;

void report_bad_backref(const uint8_t *text, int64_t position) {
    // Texts are looked up every frame: one line per damaged text, not per lookup.
    if (text == last_bad_text) return;
    last_bad_text = text;
    debug_printf("ERROR: TEXT BACK-REFERENCE AT %d OUTSIDE ITS TEXT\n", int(position));
}

// Copies `text`, replacing each back-reference by a run of bytes from `base`. The run is copied as
// stored, so a back-reference inside it is not expanded again. `out` must not overlap either
// input.
int32_t expand_backrefs(uint8_t *out, int32_t capacity, const uint8_t *text, int64_t text_avail,
                        const uint8_t *base, int64_t base_avail) {
    text_writer w = {out, capacity, 0, 0};
    int64_t i = 0;
    while (!w.full && i < text_avail) {
        uint8_t c = text[i];
        if (c == TEXT_BACKREF) {
            if (i + 1 >= text_avail) break;
            uint8_t p = text[i + 1];
            // The top two bits of the parameter choose a run of 4, 6, 8 or 10 bytes and the low
            // six the distance back. For 0x45 at position 20, n is 6 and `from` is 20 - 5 - 1 =
            // 14, so bytes 14 to 19 are copied.
            int32_t n = (p >> 6) * 2 + 4;
            int64_t from = i - (p & 63) - 1;
            if (from < 0 || from + n > base_avail) {
                report_bad_backref(text, i);
                i += 2;
                continue;
            }
            for (int32_t k = 0; k < n - 1; k++)
                put(&w, base[from + k]);
            // An end mark as the last byte of the run ends the whole text, and finish() writes the
            // mark. The earlier bytes of the run are copied without this test.
            if (base[from + n - 1] == TEXT_END) break;
            put(&w, base[from + n - 1]);
            i += 2;
        } else if (code_length(c) == 3) {
            // Insert codes pass through with their parameters, so that a 0xFF parameter byte is
            // not taken for the end mark.
            if (i + 2 >= text_avail) break;
            put(&w, c);
            put(&w, text[i + 1]);
            put(&w, text[i + 2]);
            i += 3;
        } else {
            if (c == TEXT_END) break;
            put(&w, c);
            i++;
        }
    }
    return finish(&w);
}

// Searches by the id stored in the record, not by record position; the first match wins and an
// unknown id writes nothing.
void put_character_name(text_writer *w, int32_t id) {
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
        const uint8_t *rec = character_record(r);
        if (rec && rec[CR_ID] == id) {
            put_text(w, rec + CR_NAME, CR_NAME_SIZE);
            return;
        }
    }
}

const uint8_t *enemy_name(int32_t slot) {
    if (slot < 0 || slot >= BATTLE_ENEMY_SLOTS) return nullptr;
    const uint8_t *rec = battle_slot_records + slot * BATTLE_SLOT_RECORD_SIZE;
    // The slot holds an index into the scene's enemy records, so several slots can share one name.
    // Slot 2 is read at byte 32; an index of 1 there leads to the name at byte 184. An index
    // outside the table gives null.
    int32_t enemy = le16(rec);
    if (enemy >= SCENE_ENEMY_COUNT) return nullptr;
    return scene_enemy_records + enemy * SCENE_ENEMY_RECORD_SIZE;
}

void put_number(text_writer *w, uint32_t v) {
    uint8_t digits[16];
    int32_t n = 0;
    // Digits come out lowest first and are written back in reverse: 305 is collected as 5, 0, 3.
    // The loop runs at least once so that 0 still prints a digit.
    do {
        digits[n++] = uint8_t(v % 10);
        v /= 10;
    } while (v && n < 16);
    while (n > 0)
        put(w, uint8_t(text_digit_base + digits[--n]));
}

// Writes what one insert code stands for. Inserted texts are copied as stored, so codes inside
// them are not expanded in turn, and a value out of range adds nothing.
void put_insert(text_writer *w, uint8_t code, uint16_t v) {
    switch (code) {
    case TEXT_INSERT_CHARACTER:
        put_character_name(w, v);
        break;
    case TEXT_INSERT_ITEM:
        // Variant 8 selects the section eight places on: item 130 becomes kind 10, index 2, in
        // section 3 + 8 = 11. Being non-zero, it also keeps the lookup from rewriting
        // text_expand_buffer, where the source text may lie.
        put_text(w, get_game_text(4, v, 8), -1);
        break;
    case TEXT_INSERT_NUMBER:
        put_number(w, v);
        break;
    case TEXT_INSERT_BATTLE_NAME:
        // Values 0-2 are party slots, whose record holds a character id, and 4-9 are enemy slots
        // 0-5; 3 names nobody. A value of 5 gives enemy slot 1.
        if (v <= 2) {
            put_character_name(
                w, battle_slot_records[(BATTLE_PARTY_SLOT_FIRST + v) * BATTLE_SLOT_RECORD_SIZE]);
        } else if (v >= 4) {
            const uint8_t *name = enemy_name(v - 4);
            if (name) put_text(w, name, BATTLE_NAME_SIZE);
        }
        break;
    case TEXT_INSERT_TEXT9:
        put_text(w, get_text_entry(9, v, 0), -1);
        break;
    case TEXT_INSERT_LETTER:
        if (v < 26) put(w, uint8_t(text_letter_base + (v & 0xFF)));
        break;
    case TEXT_INSERT_TEXT16:
        put_text(w, get_text_entry(16, v, 0), -1);
        break;
    case TEXT_INSERT_TEXT:
        // The high byte is the section and the low byte the entry: 0x1071 is entry 113 of section
        // 16.
        put_text(w, get_text_entry(v >> 8, v & 0xFF, 0), -1);
        break;
    }
}

int32_t expand_inserts(uint8_t *dst, int32_t capacity, const uint8_t *src, int64_t avail) {
    text_writer w = {dst, capacity, 0, 0};
    int64_t i = 0;
    while (!w.full && i < avail && src[i] != TEXT_END) {
        uint8_t c = src[i];
        // Back-references are kept for expand_backrefs(). The parameter is copied along with the
        // code because a value such as 0xEB would otherwise be read as an insert code.
        if (c == TEXT_BACKREF) {
            if (i + 1 >= avail) break;
            put(&w, c);
            put(&w, src[i + 1]);
            i += 2;
        } else if (code_length(c) == 3) {
            if (i + 2 >= avail) break;
            put_insert(&w, c, uint16_t((src[i + 1] << 8) | src[i + 2]));
            i += 3;
        } else {
            put(&w, c);
            i++;
        }
    }
    return finish(&w);
}

const uint8_t *plain_text(int32_t section, int32_t index, int32_t variant) {
    const uint8_t *text = get_text_entry(section, index, variant);
    // For variant 0 the result lies in text_expand_buffer and lasts only until the next expansion;
    // other variants point straight into the text area.
    return variant == 0 ? expand_text_backrefs(text, text) : text;
}

const uint8_t *battle_message(int32_t index) {
    // Indices from 256 on are queue slots, so 261 reads slot 5.
    const uint8_t *text = index < 256 ? get_text_entry(16, index, 0) : get_queued_text(index - 256);
    uint8_t local[TEXT_EXPAND_SIZE];
    int32_t n = expand_inserts(local, sizeof local, text, readable(text));
    // Inserts are expanded first, into a local buffer, while the back-references still take their
    // bytes from the stored text. readable() does not know the local buffer, so its length n is
    // passed as the limit.
    expand_backrefs(text_expand_buffer, sizeof text_expand_buffer, local, n, text, readable(text));
    return text_expand_buffer;
}

const uint8_t *enemy_display_name(int32_t slot) {
    const uint8_t *name = enemy_name(slot);
    if (!name) return empty_text;
    // The name is built in its own buffer because each get_text16_expanded() call below rewrites
    // text_expand_buffer; each piece is copied out before the next call.
    text_writer w = {text_compose_buffer, TEXT_COMPOSE_SIZE, 0, 0};
    put_text(&w, name, BATTLE_NAME_SIZE);
    // enemy_name() has already limited the slot to 0-5, so 4 + slot stays within actors 4-9.
    const combatant_display &display = combatant_displays[4 + slot];
    const combatant &fighter = combatants[4 + slot];
    if (display.name_letter != 255) put(&w, uint8_t(text_letter_base + display.name_letter));
    if (fighter.flags & COMBATANT_BACK_ROW) put_text(&w, get_text16_expanded(113), -1);
    if (display.state_flags & DISPLAY_SENSED) {
        put_text(&w, get_text16_expanded(127), -1);
        const uint16_t values[2] = {display.shown_hp, uint16_t(fighter.max_hp)};
        uint8_t filled[TEXT_FILLED_SIZE];
        uint8_t digits[TEXT_EXPAND_SIZE];
        // Text 114 is filled in two steps: the values replace its 0xFFFF parameters in order,
        // shown_hp first, and expand_inserts() then turns the number codes into digits.
        fill_text_values(filled, get_text16_expanded(114), values, 2, sizeof filled);
        expand_inserts(digits, sizeof digits, filled, sizeof filled);
        put_text(&w, digits, -1);
    }
    finish(&w);
    return text_compose_buffer;
}

} // namespace

text_area_record text_area = make_text_area();
text_queue_record text_queue = make_text_queue();
uint8_t text_expand_buffer[TEXT_EXPAND_SIZE];
uint8_t text_compose_buffer[TEXT_COMPOSE_SIZE];
int32_t text_digit_base;
int32_t text_letter_base;

void reset_text_sections(void) {
    // The old offsets and text bytes stay, but lookups check the section count first and so no
    // longer reach them. Pointers handed out earlier will see the bytes of the next sections.
    text_area.fill = 0;
    text_area.section_count = 0;
    memset(text_area.bytes + TEXT_AREA_SIZE, TEXT_END, TEXT_AREA_GUARD);
}

int32_t text_area_room(void) {
    if (text_area.section_count >= TEXT_SECTION_MAX) return 0;
    return TEXT_AREA_SIZE - text_area.fill;
}

uint8_t *alloc_text_section(int32_t size) {
    // The section count is tested here as well, since a full table makes the room 0 and a section
    // of size 0 would still pass. A refused request changes nothing.
    if (size < 0 || text_area.section_count >= TEXT_SECTION_MAX || size > text_area_room()) {
        debug_printf("ERROR: TEXT AREA FULL: SECTION %d OF %d BYTES\n",
                     int(text_area.section_count), int(size));
        return nullptr;
    }
    uint8_t *at = text_area.bytes + text_area.fill;
    // Sections are numbered in the order they are allocated, so the loading order decides which
    // number a lookup must use. The area is smaller than 65536 bytes, so the offset fits 16 bits.
    text_area.section_offsets[text_area.section_count++] = uint16_t(text_area.fill);
    text_area.fill += size;
    return at;
}

const uint8_t *get_text_entry(int32_t section, int32_t index, int32_t variant) {
    int32_t s = section + variant;
    if (s < 0 || s >= text_area.section_count || index < 0) return empty_text;
    int32_t start = text_area.section_offsets[s];
    // Sections lie end to end, so one ends where the next begins, and the last ends at the fill
    // level.
    int32_t end =
        s + 1 < text_area.section_count ? text_area.section_offsets[s + 1] : text_area.fill;
    int32_t size = end - start;
    // Each section starts with a table of 16-bit offsets counted from the section's start. Entry 3
    // needs at least 8 bytes; the 64-bit product keeps a huge index from overflowing.
    if (int64_t(index) * 2 + 2 > size) return empty_text;
    const uint8_t *table = text_area.bytes + start;
    int32_t offset = byte_reader(table, size_t(size)).u16_at(size_t(index) * 2);
    if (offset >= size) return empty_text;
    return table + offset;
}

const uint8_t *get_text16(int32_t index) {
    return get_text_entry(16, index, 0);
}

const uint8_t *get_text16_expanded(int32_t index) {
    const uint8_t *text = get_text16(index);
    return expand_text_backrefs(text, text);
}

// Writes no end mark and does not know the size of dst: the caller provides the room, may chain
// calls through the returned address, and ends the text itself.
uint8_t *copy_text(uint8_t *dst, const uint8_t *src, int32_t max) {
    int64_t avail = readable(src);
    for (int64_t i = 0; i < avail && (max < 0 || i < max) && src[i] != TEXT_END; i++)
        *dst++ = src[i];
    return dst;
}

// Copy helpers of the text interface. The message windows and the battle insert names
// and texts through their own codes, so play calls neither this nor the name copy.
uint8_t *copy_text_entry(int32_t section, int32_t index, uint8_t *dst) {
    return copy_text(dst, get_text_entry(section, index, 0), -1);
}

uint8_t *copy_character_name(int32_t id, uint8_t *dst) {
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
        const uint8_t *rec = character_record(r);
        if (rec && rec[CR_ID] == id) return copy_text(dst, rec + CR_NAME, CR_NAME_SIZE);
    }
    return dst;
}

// Neither argument may point into text_expand_buffer, which is written while they are read.
// Callers must copy the result if they need it past the next expansion.
const uint8_t *expand_text_backrefs(const uint8_t *text, const uint8_t *base) {
    if (!text || !base) {
        text_expand_buffer[0] = TEXT_END;
        return text_expand_buffer;
    }
    expand_backrefs(text_expand_buffer, sizeof text_expand_buffer, text, readable(text), base,
                    readable(base));
    return text_expand_buffer;
}

// The insert expansion into the caller's buffer; the message windows expand their
// inserts as they type them out, so nothing in play calls this form.
uint8_t *expand_text_inserts(uint8_t *dst, const uint8_t *src, int32_t capacity) {
    // Without room for even the end mark, dst is left untouched.
    if (!dst || capacity < 1) return dst;
    if (!src) src = empty_text;
    expand_inserts(dst, capacity, src, readable(src));
    return dst;
}

const uint8_t *get_game_text(int32_t kind, int32_t index, int32_t variant) {
    // Item codes are split by range before the 255 test below, so code 255 becomes index 127 of
    // kind 10 and stays valid. Code 300 becomes kind 12, index 12, and is read from section 5.
    if (kind == 4) {
        if (index >= 128 && index <= 255) {
            kind = 10;
            index -= 128;
        } else if (index >= 256 && index <= 287) {
            kind = 11;
            index -= 256;
        } else if (index >= 288 && index <= 383) {
            kind = 12;
            index -= 288;
        } else if (index >= 384 && index <= 65534) {
            kind = 13;
            index -= 384;
        }
    }
    // For kind 3, 127 also means no text; without this line it would look up entry 127 of section
    // 1.
    if (kind == 3 && index == 127) index = 255;
    if (index == 255 || index < 0) return empty_text;
    if (kind >= 0 && kind <= 3) {
        static const int32_t raise[4] = {0, 56, 72, 128};
        // Kind 1, index 5 reads entry 61. Kind 3, index 95 reads 223, but 96 would reach 224 and
        // so stays 96.
        if (index + raise[kind] < 224) index += raise[kind];
    }
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
        return plain_text(1, index, variant);
    case 4:
        return plain_text(2, index, variant);
    case 5:
    case 15:
        return plain_text(0, index, variant);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        // Kinds 10-14 map to sections 3-7.
        return plain_text(kind - 7, index, variant);
    case 6:
        return get_text_entry(index < 16 ? 17 : 9, index, 0);
    case 7:
        return enemy_display_name(index);
    case 8:
        return battle_message(index);
    case 9:
        return index < SCENE_NAME_COUNT ? scene_name_table + index * BATTLE_NAME_SIZE : empty_text;
    }
    return empty_text;
}

int32_t fill_text_values(uint8_t *dst, const uint8_t *src, const uint16_t *values, int32_t count,
                         int32_t capacity) {
    if (!dst || capacity < 1) return 0;
    if (!src) src = empty_text;
    text_writer w = {dst, capacity, 0, 0};
    int64_t avail = readable(src);
    int32_t next = 0;
    int64_t i = 0;
    while (!w.full && i < avail && src[i] != TEXT_END) {
        uint8_t c = src[i];
        int32_t n = code_length(c);
        if (i + n > avail) break;
        put(&w, c);
        // Testing the parameter as part of a whole code keeps its 0xFF bytes from ending the walk.
        // With a value of 300, EC FF FF becomes EC 01 2C.
        if (n == 3 && src[i + 1] == 255 && src[i + 2] == 255 && values) {
            // A damaged text can ask for more values than its caller has.
            uint16_t v = next < count ? values[next] : 0;
            next++;
            put(&w, uint8_t(v >> 8));
            put(&w, uint8_t(v));
        } else {
            for (int32_t k = 1; k < n; k++)
                put(&w, src[i + k]);
        }
        i += n;
    }
    return finish(&w);
}

// Stores the text with its values already filled in, so the caller's text and values need not
// outlive the call. The returned slot plus 256 is the index battle_message() expects.
int32_t queue_battle_text(const uint8_t *text, const uint16_t *values, int32_t count) {
    uint8_t local[TEXT_FILLED_SIZE];
    int32_t length = fill_text_values(local, text, values, count, sizeof local);
    // A text is never split across the end of the store: at fill 2000 a 60-byte text would end at
    // 2060, past 2048, so it goes to the start. Older slots that point there then read the new
    // bytes.
    if (text_queue.fill < 0 || text_queue.fill + length > TEXT_QUEUE_SIZE) text_queue.fill = 0;
    // The mask keeps the slot in 0-63 whatever the counter holds; after 64 texts the oldest slot
    // is used again.
    int32_t slot = text_queue.counter & (TEXT_QUEUE_SLOTS - 1);
    text_queue.counter = (slot + 1) & (TEXT_QUEUE_SLOTS - 1);
    text_queue.offsets[slot] = uint16_t(text_queue.fill);
    memcpy(text_queue.store + text_queue.fill, local, size_t(length));
    text_queue.fill += length;
    return slot;
}

const uint8_t *get_queued_text(int32_t slot) {
    // The offset is checked too, so the returned pointer lies inside the store.
    if (slot < 0 || slot >= TEXT_QUEUE_SLOTS || text_queue.offsets[slot] >= TEXT_QUEUE_SIZE)
        return empty_text;
    return text_queue.store + text_queue.offsets[slot];
}
