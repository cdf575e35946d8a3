// TIM textures: reading a TIM file (header, CLUT block, image block) into a tim_image,
// its texture layout (power-of-two size and texture page), conversion of the whole
// image, a rectangle or a grid of tiles into texture data with palettes and
// transparency, and writing a TIM back (whole or a rectangle).
#pragma once

#include <cstdint>

#include "bytes/bytes.h"

struct file_mode;
struct tex_data;

constexpr uint8_t TIM_ID = 0x10;
constexpr uint32_t TIM_FLAG_MODE_MASK = 7;
constexpr uint32_t TIM_FLAG_CLUT = 8;
constexpr int32_t TIM_BLOCK_HEADER_SIZE = 12;

enum : int32_t { TIM_MODE_4BIT = 0, TIM_MODE_8BIT = 1, TIM_MODE_16BIT = 2, TIM_MODE_24BIT = 3 };

// Conversion options.
enum : uint32_t {
    TIM_OPT_THRESHOLD = 0x1,     // colours at or below the threshold colour become black
    TIM_OPT_EXTEND_RIGHT = 0x2,  // padding columns repeat the row's last pixel
    TIM_OPT_EXTEND_BOTTOM = 0x4, // padding rows repeat the last real row
    TIM_OPT_PRINT = 0x10000,     // print the converted palettes
};

struct tim_header {
    uint32_t id; // bytes 0-3 of the file: id, version, two unchecked bytes
    uint32_t flags;
};

struct tim_block {
    uint32_t length; // including the 12-byte block header
    uint16_t x, y;
    uint16_t width; // in 16-bit units
    uint16_t height;
    uint8_t *data; // length - 12 bytes
};

// The file's records, each listed once for reading and writing.
template <class Io, record_of<tim_header> R> void io_fields(Io &io, R &h) {
    io.field(h.id);
    io.field(h.flags);
}

// A block's 12-byte header; its data follows it.
template <class Io, record_of<tim_block> R> void io_fields(Io &io, R &b) {
    io.field(b.length);
    io.field(b.x);
    io.field(b.y);
    io.field(b.width);
    io.field(b.height);
}

struct tim_image {
    tim_header *header;
    int32_t palette_count;
    tim_block *clut;  // null without a CLUT block
    tim_block *image; // null when the file ends before it
    int32_t bits_per_pixel;
    int32_t width; // image width in pixels
    int32_t height;
    int32_t tex_width; // raised to a power of two
    int32_t tex_height;
    int32_t u_offset, v_offset;
    int32_t tex_page;
    uint32_t options;
    int32_t move_transparent; // 1: transparent palette entries go to index 0
    int32_t single_palette;
    int32_t palette_index;
    uint8_t threshold[4]; // blue, green, red, spare
};

struct tex_data_set {
    int32_t count;
    tex_data **items;
};

tim_image *tim_read(const file_mode *mode, const char *path);
tim_image *tim_read_file(const char *path);
void tim_free(tim_image *tim);
void tim_compute_layout(tim_image *tim);

// Size helpers.
int32_t tim_mode(const tim_image *tim);
int32_t tim_row_pixels(int32_t mode, int32_t width_units);
// 1 when exactly one bit is set.
int tim_pow2_check(int32_t value);
// The power of two above the highest set bit; 1 for values of 0 or less.
int32_t tim_pow2_round_up(int32_t value);
uint32_t tim_expand_nibbles(uint16_t unit);
uint8_t tim_pack_nibbles(uint16_t value);

tex_data *tim_to_tex_data(int32_t x, int32_t y, int32_t width, int32_t height, tim_image *tim,
                          const char *path);
tex_data *tim_to_tex_data_whole(tim_image *tim, const char *path);
tex_data_set *tim_to_tiles(int32_t tile_width, int32_t tile_height, tim_image *tim,
                           const char *path);
tex_data_set *tex_data_set_create(int32_t count);
void tex_data_set_free(int release, tex_data_set *set);

int tim_write(int rectangle, int32_t x, int32_t y, int32_t width, int32_t height,
              const tim_image *tim, const char *path);
