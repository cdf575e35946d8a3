// LGP archives: fifteen numbered slots, each an open archive with its directory, its
// two-character lookup table and its folder groups for names that occur more than once;
// lookup by name, entry sizes and positional reads, the archive folder prefix, and thin
// wrappers over buffered streams with little-endian reads and writes.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int LGP_SLOT_COUNT = 15;
constexpr int LGP_KEY_COUNT = 30;
constexpr int LGP_MAX_CONFLICTS = 1000;
constexpr int LGP_NAME_SIZE = 20;
constexpr int LGP_FOLDER_SIZE = 128;
// The data header of an entry: name and u32 size; the data follows it.
constexpr int LGP_DATA_HEADER = 24;

struct lgp_entry {
    char name[16];
    uint32_t offset;
    uint8_t flag;
    uint16_t conflict;
};

struct lgp_cell {
    uint16_t first;
    uint16_t count;
};

struct lgp_folder {
    char folder[LGP_FOLDER_SIZE];
    uint16_t entry;
};

struct lgp_conflict {
    int32_t count;
    lgp_folder *folders;
};

struct lgp_slot {
    FILE *stream;
    lgp_entry *entries;
    int32_t entry_count;
    lgp_cell *lookup;
    int32_t conflict_count;
    lgp_conflict conflicts[LGP_MAX_CONFLICTS];
    // A second descriptor on the same file for positional reads, which leave the stream
    // alone and are safe while another thread reads the slot; and the file's length,
    // against which every offset and size from the file is checked.
    int descriptor;
    int64_t length;
};

// Opening and closing.
int lgp_open(const char *path, int slot);
int lgp_close(int slot);
int lgp_close_all(void);
// The slot's tables (null for a slot number outside 0-14); for tools that list archives.
const lgp_slot *lgp_get_slot(int slot);

// Keys: lgp_key_char folds one character; the two keys of a name index the lookup table.
int lgp_key_char(int c);
// 1 with both keys when the name's first two characters give a cell of the table.
int lgp_name_keys(const char *name, int *first, int *second);

// Finding and reading.
uint32_t lgp_find(const char *path, int slot);
uint32_t lgp_entry_size(uint32_t offset, int slot);
int lgp_read(uint32_t offset, int slot, void *buffer, uint32_t size);
int lgp_read_next(int slot, void *buffer, uint32_t size);
int lgp_seek(uint32_t offset, int slot);
int lgp_skip(int32_t bytes, int slot);
FILE *lgp_get_stream(int slot);

// The archive folder prefix and the slot last used by the file layer.
int lgp_set_folder(const char *path);
int lgp_clear_folder(void);
void lgp_set_current_slot(int slot);
int lgp_get_current_slot(void);

// Stream wrappers (the stream first); reads and writes give 1 only for a whole transfer.
FILE *lgp_fopen(const char *path, const char *mode);
void lgp_fclose(FILE *stream);
int lgp_fseek(FILE *stream, int64_t offset, int origin);
int64_t lgp_ftell(FILE *stream);
int64_t lgp_stream_size(FILE *stream);
int lgp_read_u8(FILE *stream, uint8_t *value);
int lgp_read_u16(FILE *stream, uint16_t *value);
int lgp_read_u32(FILE *stream, uint32_t *value);
int lgp_read_bytes(FILE *stream, void *buffer, uint32_t count);
int lgp_write_bytes(FILE *stream, const void *buffer, uint32_t count);
int lgp_write_u8(FILE *stream, uint8_t value);
int lgp_write_u16(FILE *stream, uint16_t value);
int lgp_write_u32(FILE *stream, uint32_t value);
