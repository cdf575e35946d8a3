// The saved game state: one 4336-byte record, the body of every save slot. Offsets are
// those of the save format; fields are read and written little-endian through the byte
// cursor's helpers, never through a cast struct. Also the character id to record map.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"

constexpr int32_t GAME_STATE_SIZE = 4336;

extern uint8_t game_state[GAME_STATE_SIZE];

// Offsets within game_state.
constexpr int32_t GS_SAVE_PREVIEW = 0; // 80 bytes
constexpr int32_t GS_SAVE_PREVIEW_SIZE = 80;
constexpr int32_t GS_CHARACTERS = 80; // nine character_records
constexpr int32_t CHARACTER_RECORD_SIZE = 132;
constexpr int32_t CHARACTER_RECORD_COUNT = 9;
constexpr int32_t GS_PARTY_SLOTS = 1268; // 3 character ids, 255 = empty
constexpr int32_t PARTY_SLOT_COUNT = 3;
constexpr int32_t GS_INVENTORY = 1272; // 320 x u16
constexpr int32_t INVENTORY_COUNT = 320;
constexpr int32_t GS_ORB_STOCK = 1912; // 200 x u32
constexpr int32_t ORB_STOCK_COUNT = 200;
constexpr int32_t GS_MONEY = 2936;              // u32
constexpr int32_t GS_PLAY_SECONDS = 2940;       // u32
constexpr int32_t GS_COUNTDOWN_SECONDS = 2944;  // i32 (u32 in the countdown box)
constexpr int32_t GS_PLAY_FRACTION = 2948;      // u32, 16.16
constexpr int32_t GS_COUNTDOWN_FRACTION = 2952; // u32
// Saved location record 2956-2974.
constexpr int32_t GS_LOC_MODULE_WORD = 2956;   // u32
constexpr int32_t GS_LOC_RESUME_STATE = 2960;  // i16
constexpr int32_t GS_LOC_MAP_ID = 2962;        // u16
constexpr int32_t GS_LOC_X = 2966;             // i16 (2964-2965 not written)
constexpr int32_t GS_LOC_Y = 2968;             // i16
constexpr int32_t GS_LOC_TRIANGLE = 2970;      // u16
constexpr int32_t GS_LOC_DIRECTION = 2972;     // u8
constexpr int32_t GS_LOC_RANDOM_INDEX = 2973;  // u8
constexpr int32_t GS_LOC_RANDOM_OFFSET = 2974; // u8
constexpr int32_t GS_SCRIPT_BANKS = 2976;      // five banks of 256 bytes
constexpr int32_t SCRIPT_BANK_SIZE = 256;
constexpr int32_t SCRIPT_BANK_COUNT = 5;
constexpr int32_t GS_BATTLE_COUNT = 3000;        // u16
constexpr int32_t GS_MENU_SHOWN_MASK = 3004;     // u16
constexpr int32_t GS_MENU_LOCKED_MASK = 3006;    // u16
constexpr int32_t GS_ORB_FLAGS = 3051;           // bit 0 category-10 orb added, bit 1 orb 44
constexpr int32_t GS_COUNTDOWN_DIRECTION = 3071; // bit 1
constexpr int32_t GS_PARTY_FLAG = 3098;          // bit 7 set by compute_party_orb_modifiers
constexpr int32_t GS_STORED_LEVELS = 3428;       // 8 bytes
constexpr int32_t GS_DISC = 3744;                // u8 (script bank 4 byte 0)
constexpr int32_t GS_OPTIONS = 3841;             // mask 0x30 = sound effects off
constexpr int32_t GS_LOCATION_NAME = 3848;       // 24 bytes, 0xFF-ended
constexpr int32_t GS_LOCATION_NAME_SIZE = 24;
constexpr int32_t GS_PARTY_LOCK = 4256;  // u16
constexpr int32_t GS_PARTY_MASK = 4258;  // u16
constexpr int32_t GS_OPTION_A = 4308;    // u8
constexpr int32_t GS_OPTION_B = 4309;    // u8
constexpr int32_t GS_OPTION_WORD = 4310; // u16
constexpr int32_t GS_BUTTON_MAP = 4312;  // 16 bytes
constexpr int32_t BUTTON_MAP_COUNT = 16;
constexpr int32_t GS_MESSAGE_SPEED = 4328; // u8

// The rest of the record, by the save format's offsets.
constexpr int32_t GS_RESERVED_PARTY = 1271; // 1 byte
constexpr int32_t GS_ORB_KEEP_AREA = 2712;  // 48 x u32; its first 84 bytes: member_stash
constexpr int32_t ORB_KEEP_COUNT = 48;
constexpr int32_t GS_MEMBER_STASH = GS_ORB_KEEP_AREA;
constexpr int32_t GS_RESERVED_KEEP = 2904;      // 32 bytes
constexpr int32_t GS_LOC_UNUSED = 2975;         // 1 byte
constexpr int32_t GS_PROGRESS_VALUE = 2976;     // u16, bank 1 byte 0
constexpr int32_t GS_JOIN_LEVEL = 2978;         // u8
constexpr int32_t GS_PLAY_TIME_COPY = 2992;     // 4 bytes
constexpr int32_t GS_COUNTDOWN_COPY = 2996;     // 4 bytes
constexpr int32_t GS_BATTLE_FLAG8_COUNT = 3002; // u16
constexpr int32_t GS_KEY_ITEM_BITS = 3040;      // 8 bytes
constexpr int32_t GS_ARENA_POINTS = 3088;       // u32
constexpr int32_t GS_ARENA_ROUND = 3092;        // u8
constexpr int32_t GS_FIELD_PARTY = 3241;        // 3 bytes, bank 2 bytes 9-11
constexpr int32_t GS_HP_SCALE_FACTORS = 3348;   // 5 x u16
constexpr int32_t GS_WORLD_FLAGS_A = 3365;      // u8, bit 0: the world map's level battles
constexpr int32_t GS_EXTRA_NAME = 3488;         // 7 bytes, bank 3 bytes 0-6
constexpr int32_t EXTRA_NAME_SIZE = 7;
constexpr int32_t GS_ORB_MENU_FLAGS = 3599;     // u8
constexpr int32_t GS_BATTLE_AWARD_TOTAL = 3746; // u32, the ability points of every battle won
constexpr int32_t GS_ENCOUNTER_STEPS = 3750;    // 2 bytes
constexpr int32_t GS_FIELD_TOGGLE_FLAGS = 3774; // u8
constexpr int32_t GS_FIELD_LOOKUP_FLAG = 3775;  // u8
constexpr int32_t GS_ITEM_EVENT_FLAGS = 3840;   // u8
constexpr int32_t GS_WORLD_MAP_STATE = 3872;    // 128 bytes
constexpr int32_t GS_ORB_SET_RESULT = 4111;     // u8
constexpr int32_t GS_FIELD_START_FLAGS = 4131;  // u8, bit 7: the field map starts with rain
constexpr int32_t GS_RESERVED_MASKS = 4260;     // 48 bytes
constexpr int32_t GS_RESERVED_TAIL = 4329;      // 7 bytes

// save_preview (bytes 0-79), rebuilt before every save.
constexpr int32_t SP_LEADER_LEVEL = 0;
constexpr int32_t SP_PARTY_IDS = 1;   // 3 bytes
constexpr int32_t SP_LEADER_NAME = 4; // 16 bytes
constexpr int32_t SP_LEADER_NAME_SIZE = 16;
constexpr int32_t SP_LEADER_HP = 20; // u16
constexpr int32_t SP_LEADER_MAX_HP = 22;
constexpr int32_t SP_LEADER_MP = 24;
constexpr int32_t SP_LEADER_MAX_MP = 26;
constexpr int32_t SP_MONEY = 28;          // u32
constexpr int32_t SP_SECONDS = 32;        // u32
constexpr int32_t SP_LOCATION = 36;       // 24 bytes
constexpr int32_t SP_RESERVED = 60;       // 8 bytes
constexpr int32_t SP_WINDOW_COLOURS = 68; // corners 0, 2, 1, 3 as RGB bytes
static_assert(SP_LEADER_NAME + SP_LEADER_NAME_SIZE == SP_LEADER_HP);
static_assert(SP_LOCATION + GS_LOCATION_NAME_SIZE == SP_RESERVED);
static_assert(SP_WINDOW_COLOURS + 12 == GS_SAVE_PREVIEW_SIZE);
static_assert(GS_SAVE_PREVIEW + GS_SAVE_PREVIEW_SIZE == GS_CHARACTERS);

static_assert(GS_PARTY_SLOTS + PARTY_SLOT_COUNT == GS_RESERVED_PARTY);
static_assert(GS_RESERVED_PARTY + 1 == GS_INVENTORY);
static_assert(GS_ORB_STOCK + ORB_STOCK_COUNT * 4 == GS_ORB_KEEP_AREA);
static_assert(GS_ORB_KEEP_AREA + ORB_KEEP_COUNT * 4 == GS_RESERVED_KEEP);
static_assert(GS_RESERVED_KEEP + 32 == GS_MONEY);
static_assert(GS_MONEY + 4 == GS_PLAY_SECONDS && GS_PLAY_SECONDS + 4 == GS_COUNTDOWN_SECONDS &&
              GS_COUNTDOWN_SECONDS + 4 == GS_PLAY_FRACTION &&
              GS_PLAY_FRACTION + 4 == GS_COUNTDOWN_FRACTION &&
              GS_COUNTDOWN_FRACTION + 4 == GS_LOC_MODULE_WORD);
static_assert(GS_LOC_UNUSED + 1 == GS_SCRIPT_BANKS);
static_assert(GS_PARTY_LOCK + 2 == GS_PARTY_MASK && GS_PARTY_MASK + 2 == GS_RESERVED_MASKS);
static_assert(GS_RESERVED_MASKS + 48 == GS_OPTION_A && GS_OPTION_A + 1 == GS_OPTION_B &&
              GS_OPTION_B + 1 == GS_OPTION_WORD && GS_OPTION_WORD + 2 == GS_BUTTON_MAP);
static_assert(GS_MESSAGE_SPEED + 1 == GS_RESERVED_TAIL && GS_RESERVED_TAIL + 7 == GAME_STATE_SIZE);
// The bank variables: bank b byte i lies at 2976 + 256 (b - 1) + i.
constexpr int32_t gs_bank_offset(int32_t bank, int32_t index) {
    return GS_SCRIPT_BANKS + SCRIPT_BANK_SIZE * (bank - 1) + index;
}
static_assert(gs_bank_offset(1, 16) == GS_PLAY_TIME_COPY &&
              gs_bank_offset(1, 24) == GS_BATTLE_COUNT &&
              gs_bank_offset(1, 28) == GS_MENU_SHOWN_MASK &&
              gs_bank_offset(1, 75) == GS_ORB_FLAGS &&
              gs_bank_offset(1, 95) == GS_COUNTDOWN_DIRECTION &&
              gs_bank_offset(1, 112) == GS_ARENA_POINTS && gs_bank_offset(1, 122) == GS_PARTY_FLAG);
static_assert(gs_bank_offset(2, 9) == GS_FIELD_PARTY &&
              gs_bank_offset(2, 116) == GS_HP_SCALE_FACTORS &&
              gs_bank_offset(2, 133) == GS_WORLD_FLAGS_A &&
              gs_bank_offset(2, 196) == GS_STORED_LEVELS);
static_assert(gs_bank_offset(3, 0) == GS_EXTRA_NAME && gs_bank_offset(3, 111) == GS_ORB_MENU_FLAGS);
static_assert(gs_bank_offset(4, 0) == GS_DISC && gs_bank_offset(4, 2) == GS_BATTLE_AWARD_TOTAL &&
              gs_bank_offset(4, 97) == GS_OPTIONS && gs_bank_offset(4, 104) == GS_LOCATION_NAME &&
              gs_bank_offset(4, 128) == GS_WORLD_MAP_STATE);
static_assert(gs_bank_offset(5, 111) == GS_ORB_SET_RESULT &&
              gs_bank_offset(5, 131) == GS_FIELD_START_FLAGS);

static_assert(GS_CHARACTERS + CHARACTER_RECORD_COUNT * CHARACTER_RECORD_SIZE == GS_PARTY_SLOTS);
static_assert(GS_PARTY_SLOTS + PARTY_SLOT_COUNT < GS_INVENTORY);
static_assert(GS_INVENTORY + INVENTORY_COUNT * 2 == GS_ORB_STOCK);
static_assert(GS_ORB_STOCK + ORB_STOCK_COUNT * 4 <= GS_MONEY);
static_assert(GS_LOC_RANDOM_OFFSET < GS_SCRIPT_BANKS);
static_assert(GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE == GS_DISC);
static_assert(GS_SCRIPT_BANKS + SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE == GS_PARTY_LOCK);
static_assert(GS_BUTTON_MAP + BUTTON_MAP_COUNT == GS_MESSAGE_SPEED);
static_assert(GS_MESSAGE_SPEED < GAME_STATE_SIZE);

// character_record field offsets (132-byte record).
constexpr int32_t CR_ID = 0;
constexpr int32_t CR_LEVEL = 1;
constexpr int32_t CR_BASE_STATS = 2;  // six bytes
constexpr int32_t CR_BONUS_STATS = 8; // six bytes
constexpr int32_t CR_NAME = 16;       // 12 bytes, character code
constexpr int32_t CR_NAME_SIZE = 12;
constexpr int32_t CR_WEAPON = 28;
constexpr int32_t CR_ARMOUR = 29;
constexpr int32_t CR_ACCESSORY = 30; // 255 = none
constexpr int32_t CR_STATUS = 31;
constexpr int32_t CR_ROW = 32;
constexpr int32_t CR_EXPERIENCE_BAR = 33;
constexpr int32_t CR_CURRENT_HP = 44;  // i16
constexpr int32_t CR_BASE_MAX_HP = 46; // i16
constexpr int32_t CR_CURRENT_MP = 48;  // i16
constexpr int32_t CR_BASE_MAX_MP = 50; // i16
constexpr int32_t CR_MAX_HP = 56;      // i16
constexpr int32_t CR_MAX_MP = 58;      // i16
constexpr int32_t CR_EXPERIENCE = 60;  // u32
constexpr int32_t CR_ORB_SLOTS = 64;   // 16 x u32: eight weapon, then eight armour
constexpr int32_t CR_ORB_SLOT_COUNT = 16;
constexpr int32_t CR_EXP_TO_NEXT = 128; // u32: what the next level still needs
constexpr int32_t CR_LIMIT_LEVEL = 14;
constexpr int32_t CR_LIMIT_GAUGE = 15;
constexpr int32_t CR_LEARNED_LIMITS = 34;     // u16
constexpr int32_t CR_LIMIT_UNLOCK_COUNT = 36; // u16
constexpr int32_t CR_LIMIT_LEVEL_COUNTS = 38; // 3 x u16
constexpr int32_t CR_RESERVED = 52;           // 4 bytes
constexpr int32_t CR_WEAPON_ORBS = 64;        // 8 x u32
constexpr int32_t CR_ARMOUR_ORBS = 96;        // 8 x u32
static_assert(CR_BONUS_STATS + 6 == CR_LIMIT_LEVEL && CR_LIMIT_GAUGE + 1 == CR_NAME);
static_assert(CR_ROW + 1 == CR_EXPERIENCE_BAR && CR_EXPERIENCE_BAR + 1 == CR_LEARNED_LIMITS);
static_assert(CR_LIMIT_LEVEL_COUNTS + 6 == CR_CURRENT_HP && CR_BASE_MAX_MP + 2 == CR_RESERVED &&
              CR_RESERVED + 4 == CR_MAX_HP);
static_assert(CR_WEAPON_ORBS == CR_ORB_SLOTS && CR_ARMOUR_ORBS == CR_ORB_SLOTS + 32 &&
              CR_ARMOUR_ORBS + 32 == CR_EXP_TO_NEXT && CR_EXP_TO_NEXT + 4 == CHARACTER_RECORD_SIZE);
static_assert(CR_NAME + CR_NAME_SIZE == CR_WEAPON);
static_assert(CR_ORB_SLOTS + CR_ORB_SLOT_COUNT * 4 <= CHARACTER_RECORD_SIZE);

// Raw access by offset; an access outside the record prints a debug line and reads 0 /
// writes nothing.
uint8_t gs_get_u8(int32_t offset);
uint16_t gs_get_u16(int32_t offset);
uint32_t gs_get_u32(int32_t offset);
int32_t gs_get_i32(int32_t offset);
void gs_set_u8(int32_t offset, uint8_t value);
void gs_set_u16(int32_t offset, uint16_t value);
void gs_set_u32(int32_t offset, uint32_t value);
void gs_set_i32(int32_t offset, int32_t value);
void game_state_clear(void);

// Party slots (0-2): character id, 255 = empty; an out-of-range slot reads 255.
uint8_t party_slot_id(int32_t slot);
void set_party_slot_id(int32_t slot, uint8_t id);

// Character id to record index: ids 0-8 are records 0-8, 9 and 10 are 6 and 7, 11-13
// are 0; any other id gives -1.
int32_t character_record_index(int32_t id);
// The record (132 bytes inside game_state) by index 0-8, or null.
uint8_t *character_record(int32_t index);
// The record of a character id, or null.
uint8_t *character_record_for_id(int32_t id);
// The record of the character in a party slot, or null for an empty slot.
uint8_t *party_character_record(int32_t slot);

// character_record fields.
inline int16_t cr_i16(int32_t field, const uint8_t *rec) {
    return (int16_t)le16(rec + field);
}
inline void cr_set_i16(int32_t field, int16_t value, uint8_t *rec) {
    put_le16(rec + field, (uint16_t)value);
}
// Orb slot k 0-15 (0-7 weapon, 8-15 armour).
inline uint32_t cr_orb_word(int32_t k, const uint8_t *rec) {
    return le32(rec + CR_ORB_SLOTS + 4 * k);
}
inline void cr_set_orb_word(int32_t k, uint32_t word, uint8_t *rec) {
    put_le32(rec + CR_ORB_SLOTS + 4 * k, word);
}

// Named fields.
inline uint32_t gs_money(void) {
    return gs_get_u32(GS_MONEY);
}
inline void gs_set_money(uint32_t v) {
    gs_set_u32(GS_MONEY, v);
}
inline uint32_t gs_play_seconds(void) {
    return gs_get_u32(GS_PLAY_SECONDS);
}
inline void gs_set_play_seconds(uint32_t v) {
    gs_set_u32(GS_PLAY_SECONDS, v);
}
inline int32_t gs_countdown_seconds(void) {
    return gs_get_i32(GS_COUNTDOWN_SECONDS);
}
inline void gs_set_countdown_seconds(int32_t v) {
    gs_set_i32(GS_COUNTDOWN_SECONDS, v);
}
inline uint32_t gs_play_fraction(void) {
    return gs_get_u32(GS_PLAY_FRACTION);
}
inline void gs_set_play_fraction(uint32_t v) {
    gs_set_u32(GS_PLAY_FRACTION, v);
}
inline uint32_t gs_countdown_fraction(void) {
    return gs_get_u32(GS_COUNTDOWN_FRACTION);
}
inline void gs_set_countdown_fraction(uint32_t v) {
    gs_set_u32(GS_COUNTDOWN_FRACTION, v);
}
// 1 when the countdown counts up (bit 1 of byte 3071 set), else 0.
inline int32_t gs_countdown_up(void) {
    return (gs_get_u8(GS_COUNTDOWN_DIRECTION) >> 1) & 1;
}
inline uint16_t gs_battle_count(void) {
    return gs_get_u16(GS_BATTLE_COUNT);
}
inline void gs_set_battle_count(uint16_t v) {
    gs_set_u16(GS_BATTLE_COUNT, v);
}
inline uint8_t gs_party_flag(void) {
    return gs_get_u8(GS_PARTY_FLAG);
}
inline void gs_set_party_flag(uint8_t v) {
    gs_set_u8(GS_PARTY_FLAG, v);
}
inline uint8_t gs_orb_flags(void) {
    return gs_get_u8(GS_ORB_FLAGS);
}
inline void gs_set_orb_flags(uint8_t v) {
    gs_set_u8(GS_ORB_FLAGS, v);
}
inline uint8_t gs_disc(void) {
    return gs_get_u8(GS_DISC);
}
inline void gs_set_disc(uint8_t v) {
    gs_set_u8(GS_DISC, v);
}
// The whole byte, for the checks of the record's layout; play reads only the sound bits.
inline uint8_t gs_options(void) {
    return gs_get_u8(GS_OPTIONS);
}
inline void gs_set_options(uint8_t v) {
    gs_set_u8(GS_OPTIONS, v);
}
// 1 when the options byte turns sound effects off.
inline int32_t gs_sound_effects_off(void) {
    return (gs_get_u8(GS_OPTIONS) & 0x30) != 0;
}
inline uint16_t gs_party_lock(void) {
    return gs_get_u16(GS_PARTY_LOCK);
}
inline uint16_t gs_party_mask(void) {
    return gs_get_u16(GS_PARTY_MASK);
}
inline void gs_set_party_mask(uint16_t v) {
    gs_set_u16(GS_PARTY_MASK, v);
}
inline uint8_t gs_message_speed(void) {
    return gs_get_u8(GS_MESSAGE_SPEED);
}
// Button map entry i 0-15.
uint8_t gs_button_map(int32_t i);
void gs_set_button_map(int32_t i, uint8_t value);

// Saved location record.
struct saved_location {
    uint32_t module_word;
    int16_t resume_state;
    uint16_t map_id;
    int16_t x;
    int16_t y;
    uint16_t triangle;
    uint8_t direction;
    uint8_t random_index;
    uint8_t random_offset;
};
constexpr int32_t SAVED_LOCATION_SIZE = GS_LOC_RANDOM_OFFSET + 1 - GS_LOC_MODULE_WORD;
static_assert(GS_LOC_RESUME_STATE == GS_LOC_MODULE_WORD + 4 &&
              GS_LOC_MAP_ID == GS_LOC_RESUME_STATE + 2 && GS_LOC_X == GS_LOC_MAP_ID + 4 &&
              GS_LOC_Y == GS_LOC_X + 2 && GS_LOC_TRIANGLE == GS_LOC_Y + 2 &&
              GS_LOC_DIRECTION == GS_LOC_TRIANGLE + 2 &&
              GS_LOC_RANDOM_INDEX == GS_LOC_DIRECTION + 1 &&
              GS_LOC_RANDOM_OFFSET == GS_LOC_RANDOM_INDEX + 1);

// Its fields from GS_LOC_MODULE_WORD on, listed once for reading and writing; bytes
// 2964-2965 are passed over (a writer leaves them as they are).
template <class Io, record_of<saved_location> R> void io_fields(Io &io, R &loc) {
    io.field(loc.module_word);
    io.field(loc.resume_state);
    io.field(loc.map_id);
    io.seek(io.pos + 2);
    io.field(loc.x);
    io.field(loc.y);
    io.field(loc.triangle);
    io.field(loc.direction);
    io.field(loc.random_index);
    io.field(loc.random_offset);
}

void gs_get_location(saved_location *loc);
// Writes every field; bytes 2964-2965 are left as they are.
void gs_set_location(const saved_location *loc);

// Orb stock entry i 0-199 (0xFFFFFFFF = free); out of range reads 0xFFFFFFFF.
uint32_t orb_stock_get(int32_t i);
void orb_stock_set(int32_t i, uint32_t word);
// Inventory entry i 0-319.
uint16_t inventory_get(int32_t i);
void inventory_set(int32_t i, uint16_t value);

// Script banks 1-5, index 0-255. A 16-bit variable takes its high byte from the next
// byte, which for index 255 is index 0 of the next bank.
uint8_t *script_bank(int32_t bank);
uint8_t script_bank_get_u8(int32_t bank, int32_t index);
void script_bank_set_u8(int32_t bank, int32_t index, uint8_t value);
uint16_t script_bank_get_u16(int32_t bank, int32_t index);
void script_bank_set_u16(int32_t bank, int32_t index, uint16_t value);
