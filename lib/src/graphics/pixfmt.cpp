// Pixel formats: filling the record, packing and unpacking colours, screen tables.
#include "graphics/pixfmt.h"

#include "graphics/directx.h"
#include "host/host_display.h"

int32_t bit_count(uint32_t word) {
    int32_t n = 0;
    for (; word; word &= word - 1)
        n++;
    return n;
}

int32_t bit_lowest(uint32_t word) {
    if (!word) return 0;
    int32_t i = 0;
    while (!(word & 1u)) {
        word >>= 1;
        i++;
    }
    return i;
}

int32_t pixfmt_channel_loss(int32_t bits) {
    return bits >= 1 ? 8 - bits : 0;
}

static void set_channel(uint32_t mask, int32_t *bits, uint32_t *mask_out, int32_t *shift,
                        int32_t *loss, int32_t *max) {
    *bits = bit_count(mask);
    *mask_out = mask;
    *shift = bit_lowest(mask);
    *loss = pixfmt_channel_loss(*bits);
    *max = *bits >= 1 ? int32_t((1u << *bits) - 1) : 0;
}

void pixfmt_set(int32_t bits_per_pixel, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
                uint32_t alpha_mask, pixel_format *pf) {
    pf->bits_per_pixel = bits_per_pixel;
    pf->bytes_per_pixel = bits_per_pixel / 8 + (bits_per_pixel & 1);
    set_channel(red_mask, &pf->red_bits, &pf->red_mask, &pf->red_shift, &pf->red_loss,
                &pf->red_max);
    set_channel(green_mask, &pf->green_bits, &pf->green_mask, &pf->green_shift, &pf->green_loss,
                &pf->green_max);
    set_channel(blue_mask, &pf->blue_bits, &pf->blue_mask, &pf->blue_shift, &pf->blue_loss,
                &pf->blue_max);
    set_channel(alpha_mask, &pf->alpha_bits, &pf->alpha_mask, &pf->alpha_shift, &pf->alpha_loss,
                &pf->alpha_max);
}

void pixfmt_from_ddpf(const host_ddpixelformat *ddpf, pixel_format *pf) {
    pf->palettised = 0;
    pf->palette_bits = 0;
    // Tested in this order; the later flag wins.
    static const struct {
        uint32_t flag;
        int32_t bits;
    } indexed[] = {{HOST_DDPF_PALETTEINDEXED1, 1},
                   {HOST_DDPF_PALETTEINDEXED2, 2},
                   {HOST_DDPF_PALETTEINDEXED4, 4},
                   {HOST_DDPF_PALETTEINDEXED8, 8}};
    for (const auto &i : indexed)
        if (ddpf->flags & i.flag) {
            pf->palettised = 1;
            pf->palette_bits = i.bits;
        }
    pf->indexed_to_8 = ddpf->flags & HOST_DDPF_PALETTEINDEXEDTO8 ? 1 : 0;
    if (ddpf->flags & HOST_DDPF_RGB)
        pixfmt_set(int32_t(ddpf->rgb_bit_count), ddpf->r_mask, ddpf->g_mask, ddpf->b_mask,
                   ddpf->a_mask, pf);
}

void pixfmt_from_desc(const pixfmt_desc *desc, pixel_format *pf) {
    pf->palettised = desc->palettised;
    if (desc->palettised) pf->palette_bits = desc->bits_per_pixel;
    pixfmt_set(desc->bits_per_pixel, desc->red_mask, desc->green_mask, desc->blue_mask,
               desc->alpha_mask, pf);
}

// A channel byte scaled to max, rounded to the nearest step.
static uint32_t round_channel(uint32_t byte, int32_t max) {
    uint32_t v = byte * uint32_t(max);
    return v / 255 + (v % 255 > 127 ? 1 : 0);
}

uint32_t pixfmt_pack(uint32_t argb, const pixel_format *pf) {
    if (pf->palettised) return 0xFFFFFFFFu;
    uint32_t value = round_channel((argb >> 16) & 0xFF, pf->red_max) << pf->red_shift;
    value |= round_channel((argb >> 8) & 0xFF, pf->green_max) << pf->green_shift;
    value |= round_channel(argb & 0xFF, pf->blue_max) << pf->blue_shift;
    if (pf->alpha_bits >= 1)
        value |= ((argb >> 24) * uint32_t(pf->alpha_max) / 255) << pf->alpha_shift;
    return value;
}

// A channel of a pixel value widened to a byte; a channel without bits gives 0.
static uint32_t widen_channel(uint32_t value, uint32_t mask, int32_t shift, int32_t max) {
    if (max < 1) return 0;
    return ((value & mask) >> shift) * 255 / uint32_t(max);
}

static uint32_t palette_entry(int64_t index, const pixel_format *pf) {
    if (!pf->palette || index < 0 || index >= pf->palette_entries) return 0xFFFF0000u;
    return pf->palette[index];
}

uint32_t pixfmt_unpack(uint32_t value, const pixel_format *pf) {
    if (pf->palettised) return palette_entry(value, pf);
    uint32_t r = widen_channel(value, pf->red_mask, pf->red_shift, pf->red_max);
    uint32_t g = widen_channel(value, pf->green_mask, pf->green_shift, pf->green_max);
    uint32_t b = widen_channel(value, pf->blue_mask, pf->blue_shift, pf->blue_max);
    uint32_t a = pf->alpha_bits >= 1
                     ? widen_channel(value, pf->alpha_mask, pf->alpha_shift, pf->alpha_max)
                     : 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t pixfmt_unpack_at(uint32_t value, int32_t row, const pixel_format *pf) {
    if (pf->palettised)
        return palette_entry(int64_t(value) + int64_t(row) * pf->entries_per_palette, pf);
    return pixfmt_unpack(value, pf);
}

static void build_table(int32_t *table, int shift, const pixel_format *pf) {
    int32_t black = int32_t(pixfmt_pack(0xFF000000u, pf));
    table[0] = table[1] = black;
    for (uint32_t v = 0; v < 256; v++)
        table[2 + v] = int32_t(pixfmt_pack(0xFF000000u | (v << shift), pf));
    int32_t full = int32_t(pixfmt_pack(0xFF000000u | (0xFFu << shift), pf));
    table[258] = table[259] = full;
}

void pixfmt_build_channel_tables(int32_t *red_table, int32_t *green_table, int32_t *blue_table,
                                 const pixel_format *pf) {
    build_table(red_table, 16, pf);
    build_table(green_table, 8, pf);
    build_table(blue_table, 0, pf);
}

uint32_t color_to_pixel_by_tables(const int32_t *red_table, const int32_t *green_table,
                                  const int32_t *blue_table, uint32_t argb) {
    return uint32_t(red_table[(argb >> 16) & 0xFF] | green_table[(argb >> 8) & 0xFF] |
                    blue_table[argb & 0xFF]);
}

uint32_t app_color_to_pixel(uint32_t argb, app_record *app) {
    if (!app || !app->red_table_zero || !app->green_table_zero || !app->blue_table_zero) return 0;
    return color_to_pixel_by_tables(app->red_table_zero, app->green_table_zero,
                                    app->blue_table_zero, argb);
}

uint32_t app_rgb_to_pixel(uint32_t red, uint32_t green, uint32_t blue) {
    app_record *app = app_get();
    if (!app || app->display_format.palettised) return 0;
    const pixel_format &pf = app->display_format;
    uint32_t value = ((red & 0xFF) >> pf.red_loss << pf.red_shift) |
                     ((green & 0xFF) >> pf.green_loss << pf.green_shift) |
                     ((blue & 0xFF) >> pf.blue_loss << pf.blue_shift);
    if (pf.alpha_bits >= 1) value |= 255u >> pf.alpha_loss << pf.alpha_shift;
    return value;
}
