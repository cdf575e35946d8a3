// The save files: ten files of fifteen slots, each slot the check word and the whole game
// state; the CRC, the slot buffer of the open file and its preview rows, and moving a
// slot into and out of the live state. A file is written whole through a new file that
// replaces the old one, and read into the buffer when it begins with the magic.
#pragma once

#include <cstdint>

constexpr uint32_t SAVE_MAGIC = 0x06277371;
constexpr int32_t SAVE_FILE_COUNT = 10;
constexpr int32_t SAVE_SLOT_COUNT = 15;
constexpr int32_t SAVE_SLOT_SIZE = 4340;
constexpr int32_t SAVE_BUFFER_SIZE = SAVE_SLOT_COUNT * SAVE_SLOT_SIZE; // 65,100
constexpr int32_t SAVE_HEADER_SIZE = 9;
constexpr int32_t SAVE_FILE_SIZE = SAVE_HEADER_SIZE + SAVE_BUFFER_SIZE; // 65,109
constexpr int32_t SAVE_PREVIEW_ROW_SIZE = 84;
// Slot lists show three of the fifteen rows.
constexpr int32_t SAVE_VISIBLE_SLOTS = 3;

// save_read_file results.
enum : int32_t {
    SAVE_READ_NOT_OPENED = 0,
    SAVE_READ_OK = 1,
    SAVE_READ_NO_MEMORY = 4,
    SAVE_READ_BAD_FILE = 8, // no magic
};
// file_status values.
enum : uint8_t { SAVE_FILE_ABSENT = 0, SAVE_FILE_PRESENT = 1, SAVE_FILE_WILL_CREATE = 2 };

extern uint8_t *slot_buffer; // SAVE_BUFFER_SIZE bytes while a file is open, else null
extern uint8_t file_status[SAVE_FILE_COUNT];
extern uint8_t file_is_new[SAVE_FILE_COUNT];
extern int32_t new_game_chosen;
extern uint16_t used_slot_mask;
extern uint8_t last_position;
extern uint8_t preview_table[SAVE_SLOT_COUNT][SAVE_PREVIEW_ROW_SIZE];
// Set by a test to save somewhere else than the application path's "save" folder.
extern const char *save_folder_override;

// CRC-16/GENIBUS of `count` bytes.
uint16_t save_checksum(uint16_t count, const uint8_t *bytes);
// "%ssave/save%02d.kv3" of the application path; 1 when it fits.
int save_file_name(int32_t file, char *out, int32_t capacity);
// Refills file_status and file_is_new, making the save folder when it is missing.
void save_scan_files(int32_t create);
// Mode 0 reads an existing file, mode 1 also prepares a new one. SAVE_READ_* result.
int32_t save_read_file(int32_t mode, int32_t file);
// Argument file << 4 | slot; the slot list's position goes into the file's position byte.
// 0 when the file was written, 1 when it was not (the file on disk is then as it was).
int32_t save_write_slot(int32_t file_and_slot, int32_t top_row, int32_t cursor_row);
// 1 when the slot's stored CRC matches its record in the buffer.
int32_t save_slot_check(int32_t slot);
// Copies the slot over save_crc and game_state and applies its window colours; 0, or -1
// for a slot out of range or no buffer.
int32_t save_slot_to_state(int32_t slot);
int32_t save_slot_preview_copy(int32_t slot);
int32_t save_buffer_alloc(void);
void save_buffer_free(void);
// Rebuilds the save preview (bytes 0-79) from the live state.
void save_header_build(void);
// The stored slot-list position, clamped to the list: row 0-2, top row 0-12.
void save_position_rows(uint8_t position, int32_t *top_row, int32_t *cursor_row);

// The file format itself, for the game and the tools: file bytes <-> header and buffer.
// A file with the magic is read whatever its size, the slots it lacks as zeros;
// SAVE_PARSE_SIZE tells that its size was not a save file's. A refusal prints one debug line.
enum : int { SAVE_PARSE_REFUSED, SAVE_PARSE_WHOLE, SAVE_PARSE_SIZE };
int save_file_parse(const uint8_t *bytes, int32_t size, uint8_t *position, uint16_t *mask,
                    uint8_t *buffer);
void save_file_compose(uint8_t position, uint16_t mask, const uint8_t *buffer, uint8_t *out);

// Accessors with no caller in the game.
const uint8_t *save_preview_row(int32_t slot);
int32_t save_unused_a(void);
int32_t save_unused_b(void);
