// Game texts: the text area that kernel.bin's text sections are unpacked into, lookup by
// kind and index, expansion of back-references and insert codes, and the ring of 64
// battle texts. Texts are runs of character codes ended by 0xFF; codes 0xEA-0xF1 are
// insert codes with a two-byte parameter (high byte first), 0xF9 a back-reference with a
// one-byte parameter. Every expansion is bounded by its buffer and by the text it reads;
// a text cut to fit ends with a whole code and the end mark.
#pragma once

#include <cstdint>

constexpr uint8_t TEXT_END = 0xFF;
constexpr uint8_t TEXT_BACKREF = 0xF9;
constexpr uint8_t TEXT_INSERT_FIRST = 0xEA;
constexpr uint8_t TEXT_INSERT_LAST = 0xF1;
enum : uint8_t {
    TEXT_INSERT_CHARACTER = 0xEA,
    TEXT_INSERT_ITEM = 0xEB,
    TEXT_INSERT_NUMBER = 0xEC,
    TEXT_INSERT_BATTLE_NAME = 0xED,
    TEXT_INSERT_TEXT9 = 0xEE,
    TEXT_INSERT_LETTER = 0xEF,
    TEXT_INSERT_TEXT16 = 0xF0,
    TEXT_INSERT_TEXT = 0xF1,
};

constexpr int32_t TEXT_AREA_SIZE = 24064;
constexpr int32_t TEXT_AREA_GUARD = 4; // end marks after the area: every walk stops there
constexpr int32_t TEXT_SECTION_MAX = 20;
constexpr int32_t TEXT_EXPAND_SIZE = 256;
constexpr int32_t TEXT_COMPOSE_SIZE = 48;
constexpr int32_t TEXT_QUEUE_SIZE = 2048;
constexpr int32_t TEXT_QUEUE_SLOTS = 64;
constexpr int32_t TEXT_FILLED_SIZE = 256;

struct text_area_record {
    uint8_t bytes[TEXT_AREA_SIZE + TEXT_AREA_GUARD];
    int32_t fill;
    int32_t section_count;
    uint16_t section_offsets[TEXT_SECTION_MAX];
};

struct text_queue_record {
    uint8_t store[TEXT_QUEUE_SIZE];
    uint16_t offsets[TEXT_QUEUE_SLOTS];
    int32_t fill;
    int32_t counter; // next slot, 0-63
};

extern text_area_record text_area;
extern text_queue_record text_queue;
extern uint8_t text_expand_buffer[TEXT_EXPAND_SIZE];
extern uint8_t text_compose_buffer[TEXT_COMPOSE_SIZE];
// Character codes of the digit zero and of the first letter.
extern int32_t text_digit_base;
extern int32_t text_letter_base;

// Text area.
void reset_text_sections(void);
// Room for the next section: records its offset, raises the section count and the fill
// level. Null, with an error line, when the section table or the area is full.
uint8_t *alloc_text_section(int32_t size);
// Bytes the next section may take: 0 when the section table is full.
int32_t text_area_room(void);
// Text `index` of section section + variant, or the empty text when the section does
// not exist or its offset table has no such entry.
const uint8_t *get_text_entry(int32_t section, int32_t index, int32_t variant);
const uint8_t *get_text16(int32_t index);
const uint8_t *get_text16_expanded(int32_t index);
// Copies up to the end mark (not copied) or `max` bytes (-1: no limit); returns the
// address after the last byte written.
uint8_t *copy_text(uint8_t *dst, const uint8_t *src, int32_t max);
uint8_t *copy_text_entry(int32_t section, int32_t index, uint8_t *dst);
// The 12-byte name of the first character record with that id; `dst` when none.
uint8_t *copy_character_name(int32_t id, uint8_t *dst);

// Expansion.
// Back-references of `text` refer to bytes of `base` by position; one that reaches
// before `base` or past the buffer holding it is dropped with an error line.
const uint8_t *expand_text_backrefs(const uint8_t *text, const uint8_t *base);
// Writes at most `capacity` bytes (the end mark included); returns `dst`.
uint8_t *expand_text_inserts(uint8_t *dst, const uint8_t *src, int32_t capacity);

// Lookup by kind (0-15) and index; see text.cpp for the kinds.
const uint8_t *get_game_text(int32_t kind, int32_t index, int32_t variant);

// Queued texts. An insert code whose parameter is 0xFFFF takes the next of the `count`
// values (0 once they run out; the code is kept as it stands when `values` is null).
// Returns the length written, end mark included (at most `capacity`).
int32_t fill_text_values(uint8_t *dst, const uint8_t *src, const uint16_t *values, int32_t count,
                         int32_t capacity);
int32_t queue_battle_text(const uint8_t *text, const uint16_t *values, int32_t count);
const uint8_t *get_queued_text(int32_t slot);
