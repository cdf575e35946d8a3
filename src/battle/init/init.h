// Compressed-section archives and the kernel loading: the section cursor over an archive
// in memory ({u16 packed length, u16 unpacked size, u16 id, gzip member}, ended by a 0
// length), sized blocks, and load_kernel_data, which fills the kernel tables, the glyph
// widths and the text area from kernel/kernel.bin and kernel/window.bin.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"

constexpr int32_t SECTION_HEADER_SIZE = 6;
constexpr uint16_t SECTION_END = 0xFFFF;

// The archive records, each listed once for the reader and the writer. A section's
// header; its gzip member of packed_size bytes follows, and a packed size of 0 ends the
// archive.
struct section_header {
    uint16_t packed_size;
    uint16_t size; // unpacked
    uint16_t id;
};

template <class Io, record_of<section_header> R> void io_fields(Io &io, R &h) {
    io.field(h.packed_size);
    io.field(h.size);
    io.field(h.id);
}

// A sized block's header; its gzip member follows.
struct sized_block_header {
    uint32_t size;
    uint32_t spare; // bytes of words cleared after the data
};
constexpr int32_t SIZED_BLOCK_HEADER_SIZE = 8;

template <class Io, record_of<sized_block_header> R> void io_fields(Io &io, R &h) {
    io.field(h.size);
    io.field(h.spare);
}

// Section cursor. The archive occupies `size` bytes; a header or member that runs past
// them ends the walk like the end mark does (section_truncated then reports it).
void set_section_cursor(const uint8_t *archive, int32_t size);
uint16_t section_id(void);       // SECTION_END at the end
int32_t section_size(void);      // unpacked size, 0 at the end
int32_t section_truncated(void); // 1 when the walk stopped at a damaged header
// Unpacks the section at the cursor (at most `capacity` bytes) and returns gunzip's
// result; the cursor advances only when that equals the unpacked size. -1 at the end.
int32_t unpack_next_section(uint8_t *out, int32_t capacity);
// Moves the cursor past the section by its packed length; 0 at the end.
int32_t skip_section(void);
// Unpacks the first section with the id; -1 when there is none.
int32_t unpack_section_by_id(const uint8_t *archive, int32_t size, uint8_t *out, int32_t capacity,
                             int32_t id);
// A sized block {u32 size, u32 spare, gzip member} of `block_size` bytes: unpacks the
// member, then clears spare / 4 words from out + (size rounded down to a multiple of 4),
// never past `capacity`. Returns gunzip's result.
int32_t unpack_sized_block(const uint8_t *block, int32_t block_size, uint8_t *out,
                           int32_t capacity);

// Kernel data. load_kernel_data always returns 1; a missing or damaged file leaves the
// tables it would fill as they were, with one error line per damaged section.
int32_t load_kernel_data(void);
void unpack_window_sections(const uint8_t *archive, int32_t size);
void unpack_kernel_sections(const uint8_t *archive, int32_t size);
// Reloads the initial character records (kernel.bin section 3) into game_state; 1 on
// success.
int32_t load_initial_characters(void);
// Byte 16 of an attack record (kinds 0-2: index + 0, 56, 72) or an item record (kind 4,
// index 0-127); -1 for any other kind or index, or a byte of 255.
int32_t get_kernel_record_byte(int32_t kind, int32_t index);
