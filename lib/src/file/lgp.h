// LGP archives: fifteen numbered slots, each an open archive with its directory, its
// two-character lookup table and its folder groups for names that occur more than once;
// lookup by name, entry sizes and positional reads, the archive folder prefix, and thin
// wrappers over buffered streams with little-endian reads and writes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "bytes/bytes.h"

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

// The archive's records in file form, each listed once for reading and writing.
// The header: a zero word, ten bytes naming the maker, the entry count.
struct lgp_header {
    uint16_t zero;
    char maker[10];
    uint32_t count;
};
constexpr int LGP_HEADER_RECORD = 16;

// A directory entry: the name (only the first 16 bytes are kept in memory), the offset
// of its data header, a flag byte and its conflict group (0: none).
struct lgp_entry_record {
    char name[LGP_NAME_SIZE];
    uint32_t offset;
    uint8_t flag;
    uint16_t conflict;
};
constexpr int LGP_ENTRY_RECORD = 27;

// The data header of an entry.
struct lgp_data_header {
    char name[LGP_NAME_SIZE];
    uint32_t size;
};

template <class Io, record_of<lgp_header> R> void io_fields(Io &io, R &h) {
    io.field(h.zero);
    io.field(h.maker);
    io.field(h.count);
}

template <class Io, record_of<lgp_entry_record> R> void io_fields(Io &io, R &e) {
    io.field(e.name);
    io.field(e.offset);
    io.field(e.flag);
    io.field(e.conflict);
}

// A lookup table cell: the first entry (1-based, 0 for none) and the count.
template <class Io, record_of<lgp_cell> R> void io_fields(Io &io, R &c) {
    io.field(c.first);
    io.field(c.count);
}

// A folder of a conflict group and the index of its entry.
template <class Io, record_of<lgp_folder> R> void io_fields(Io &io, R &f) {
    io.field(f.folder);
    io.field(f.entry);
}

template <class Io, record_of<lgp_data_header> R> void io_fields(Io &io, R &h) {
    io.field(h.name);
    io.field(h.size);
}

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
    // The archive file's own name, for the lines that tell of a damaged entry.
    char name[64];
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
