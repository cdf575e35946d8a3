// The world map's data files: names, the reads from the world-map archive, the small
// tables (texture animation, texts, field entries, arctangents, encounters) and the
// field entry that a leave to a field map writes.
#pragma once

#include <cstdint>

constexpr int WM_ARCHIVE_SLOT = 5;

constexpr int32_t WM_TA_BYTES = 57344;
constexpr int32_t WM_SCRIPT_BYTES = 28672;
constexpr int32_t WM_MES_BYTES = 4096;
constexpr int32_t WM_FIELD_TABLE_BYTES = 1536;
constexpr int32_t WM_ATN_BYTES = 1024;
constexpr int32_t WM_ENCOUNTER_BYTES = 2208;

constexpr int32_t WM_ANIMATED_TEXTURES = 22;
constexpr int32_t WM_DESTINATIONS = 64;

enum : int32_t {
    WM_EXT_MAP = 0,
    WM_EXT_BOT = 1,
    WM_EXT_TXZ = 2,
    WM_EXT_EV = 3,
    WM_EXT_BSZ = 4,
    WM_EXT_STXZ = 5,
};

struct wm_texture_animation_record {
    uint8_t frame_count;
    uint8_t ticks_per_frame;
};

struct wm_field_entry {
    int16_t x, y;
    uint16_t triangle;
    uint16_t map_id;
    uint8_t direction;
};

// The buffers the files are read into, as read.
extern uint8_t wm_ta_buffer[WM_TA_BYTES];
extern uint8_t wm_script_buffer[WM_SCRIPT_BYTES];
extern uint8_t wm_mes_buffer[WM_MES_BYTES];
extern uint8_t wm_field_table[WM_FIELD_TABLE_BYTES];
extern uint8_t wm_atn_table[WM_ATN_BYTES];
extern uint8_t wm_encounter_table[WM_ENCOUNTER_BYTES];
// The texture animation count as used (0-22).
extern int32_t wm_texture_animation_count;
// The 22 animated terrain numbers and the first frame of each.
extern const uint16_t WM_ANIMATED_BATCH[WM_ANIMATED_TEXTURES];
extern const uint8_t WM_ANIMATED_FIRST_FRAME[WM_ANIMATED_TEXTURES];

// The file-set character of a file number (0-9, A-C); '0' outside 0-12.
char wm_file_char(int32_t number);
const char *wm_file_path(int32_t extension, int32_t number);
const char *wm_file_name(int32_t extension, int32_t number);

// Reads an archive entry (folder dropped) into the buffer, at most `size` bytes: 0 when
// read, 1 when the name is absent.
int32_t wm_read_archive_file(const char *name, int32_t size, void *buffer);
// Reads `size` bytes at `offset` of a plain file: 0 when read, 1 when it cannot be
// opened or read.
int32_t wm_read_file_part(const char *path, int32_t offset, int32_t size, void *buffer);

// Loads a disk file whole and unpacks its LZSS block into the destination, at most
// `capacity` bytes (nothing calls it); the callback runs when given. The unpacked size,
// or -1 when the file cannot be read or unpacked.
int32_t wm_load_packed_file(const char *path, int32_t unused, void *destination, int32_t capacity,
                            void (*callback)(void));

// Reads the six archive files of the variant (wm_variant chosen).
void wm_read_tables(int32_t variant);

// Record i of the texture animation table; false outside the count.
bool wm_texture_animation(int32_t i, wm_texture_animation_record *out);
// The animation frame for record i at tick t, counted from the record's first frame;
// -1 for a record with no frames or no ticks.
int32_t wm_animation_frame(const wm_texture_animation_record &record, uint32_t tick);

// A text of "mes"; null outside 0..count-1 or past the buffer.
const uint8_t *wm_text(int32_t index);
// Field entry (destination 0-63, side 0-1).
bool wm_field_entry_at(int32_t destination, int32_t side, wm_field_entry *out);
// Exit kind 0 with the code; codes naming destinations 1-64 write their entry into the
// field request; 0 when the code names no entry.
int wm_set_field_entry(uint32_t code);
// The arctangent table's entry r (0-511).
int16_t wm_atn(int32_t r);
