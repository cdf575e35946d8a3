// The pixel format record (a surface's size and rows, and where each channel lies in
// a pixel word), its filling from device and short descriptions, conversion between
// ARGB 8888 colours and pixel values, and the screen's per-channel lookup tables.
#pragma once

#include <cstdint>

struct app_record;
struct host_ddpixelformat;

struct pixel_format {
    int32_t width;
    int32_t height;
    int32_t pitch;
    void *pixels;
    int32_t palettised;
    int32_t palette_bits;
    int32_t indexed_to_8;
    int32_t palette_entries;
    int32_t entries_per_palette;
    uint32_t *palette;
    int32_t bits_per_pixel;
    int32_t bytes_per_pixel;
    int32_t red_bits, green_bits, blue_bits, alpha_bits;
    uint32_t red_mask, green_mask, blue_mask, alpha_mask;
    int32_t red_shift, green_shift, blue_shift, alpha_shift;
    int32_t red_loss, green_loss, blue_loss, alpha_loss;
    int32_t red_max, green_max, blue_max, alpha_max;
};

// The engine's short format description.
struct pixfmt_desc {
    int32_t palettised;
    int32_t bits_per_pixel;
    uint32_t red_mask, green_mask, blue_mask, alpha_mask;
};

// Entries of a screen lookup table: two low guards, channel values 0-255, two high
// guards.
const int PIXFMT_TABLE_ENTRIES = 260;

int32_t bit_count(uint32_t word);
int32_t bit_lowest(uint32_t word);
int32_t pixfmt_channel_loss(int32_t bits);
void pixfmt_set(int32_t bits_per_pixel, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
                uint32_t alpha_mask, pixel_format *pf);
void pixfmt_from_ddpf(const host_ddpixelformat *ddpf, pixel_format *pf);
void pixfmt_from_desc(const pixfmt_desc *desc, pixel_format *pf);
uint32_t pixfmt_pack(uint32_t argb, const pixel_format *pf);
uint32_t pixfmt_unpack(uint32_t value, const pixel_format *pf);
uint32_t pixfmt_unpack_at(uint32_t value, int32_t row, const pixel_format *pf);
// Each table argument is the address of the table's first (guard) entry.
void pixfmt_build_channel_tables(int32_t *red_table, int32_t *green_table, int32_t *blue_table,
                                 const pixel_format *pf);
uint32_t app_color_to_pixel(uint32_t argb, app_record *app);
// Each table argument is the address of the table's entry for channel value 0.
uint32_t color_to_pixel_by_tables(const int32_t *red_table, const int32_t *green_table,
                                  const int32_t *blue_table, uint32_t argb);
uint32_t app_rgb_to_pixel(uint32_t red, uint32_t green, uint32_t blue);
