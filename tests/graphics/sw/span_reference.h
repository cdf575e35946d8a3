// The span members as they first were: every pixel visited one by one with its tests in
// the loop. The rasteriser's own members must leave the frame, the depth buffer and the
// TRIANGLE exactly as these do; the differential test and the span benchmark hold them
// side by side.
#pragma once

#include <cstdint>

#include "graphics/sw/sw_types.h"

namespace span_reference {

// FLAT takes one colour for the whole triangle. GOURAUD mixes the channel tables per pixel,
// GOURAUD_LINE once per line from the left-edge values. PALETTE reads 8-bit indices, DIRECT 16-bit
// texels, and PALETTE_DX finds its indices through a table of offsets from the line's first texel.
enum color_source { FLAT, GOURAUD, GOURAUD_LINE, PALETTE, DIRECT, PALETTE_DX };
// Only OPAQUE writes depth; the two blends test it but leave it unchanged.
enum blend_kind { OPAQUE, AVERAGE, ADDITIVE };

// Channel values index the channel tables; excursions past 0..255 are clamped.
inline int32_t channel(uint64_t v) {
    // The integer part is signed, so a channel that steps below zero reads entry 0 and one that
    // reaches 256 reads entry 255.
    const int32_t i = fp32_integer(v);
    return i < 0 ? 0 : i > 255 ? 255 : i;
}

// Draws t->height lines from y_start, then writes the edge values back advanced past the last line
// so that a later call can carry on from them. Nothing is clipped here: the caller must keep the
// lines and columns inside the frame and the depth buffer.
template <int Color, bool Z, int Blend, bool Key> void span(TRIANGLE *t) {
    constexpr bool textured = Color == PALETTE || Color == DIRECT || Color == PALETTE_DX;
    constexpr bool rgb = Color == GOURAUD || Color == GOURAUD_LINE;
    constexpr bool step_uv = Color == PALETTE || Color == DIRECT;
    // A missing table, texture or palette returns before any write, so the TRIANGLE keeps its old
    // addresses and pixel total.
    if (Blend != OPAQUE && (!t->half_color_table || !t->saturation_table)) return;
    if (textured && !t->texture_address) return;
    if ((Color == PALETTE || Color == PALETTE_DX) && !t->palette_address) return;
    // Widening y_start first makes the offset a 64-bit product.
    uint8_t *line = t->screen_start + uint64_t(t->y_start) * t->pitch;
    t->line_address = line;
    uint8_t *zline = nullptr;
    if (Z) {
        zline = t->z_start + uint64_t(t->y_start) * t->z_pitch;
        t->z_line_start = zline;
    }
    // Fixed-point values are held as unsigned 64-bit words, integer part in the upper half, so
    // negative steps work by wrapping: 3.0 (0x300000000) plus -0.5 (0xFFFFFFFF80000000) gives 2.5
    // (0x280000000).
    uint64_t lx = fp32_bits(t->left_x), lx_inc = fp32_bits(t->left_x_inc);
    uint64_t rx = fp32_bits(t->right_x), rx_inc = fp32_bits(t->right_x_inc);
    uint64_t lz = 0, lz_inc = 0, dz = 0;
    if (Z) {
        lz = fp32_bits(t->left_z);
        lz_inc = fp32_bits(t->left_z_inc);
        dz = fp32_bits(t->dz_dx);
    }
    uint64_t lr = 0, lr_inc = 0, dr = 0, lg = 0, lg_inc = 0, dg = 0, lb = 0, lb_inc = 0, db = 0;
    if (rgb) {
        lr = fp32_bits(t->left_r);
        lr_inc = fp32_bits(t->left_r_inc);
        dr = fp32_bits(t->dr_dx);
        lg = fp32_bits(t->left_g);
        lg_inc = fp32_bits(t->left_g_inc);
        dg = fp32_bits(t->dg_dx);
        lb = fp32_bits(t->left_b);
        lb_inc = fp32_bits(t->left_b_inc);
        db = fp32_bits(t->db_dx);
    }
    uint64_t lu = 0, lu_inc = 0, du = 0, lv = 0, lv_inc = 0, dv = 0;
    if (textured) {
        lu = fp32_bits(t->left_u);
        lu_inc = fp32_bits(t->left_u_inc);
        lv = fp32_bits(t->left_v);
        lv_inc = fp32_bits(t->left_v_inc);
        du = fp32_bits(t->du_dx);
        dv = fp32_bits(t->dv_dx);
    }
    // The current values of the first line are the TRIANGLE's own.
    uint64_t z0 = Z ? fp32_bits(t->z) : 0;
    uint64_t r0 = rgb ? fp32_bits(t->r) : 0, g0 = rgb ? fp32_bits(t->g) : 0,
             b0 = rgb ? fp32_bits(t->b) : 0;
    uint64_t u0 = textured ? fp32_bits(t->u) : 0, v0 = textured ? fp32_bits(t->v) : 0;
    const uint32_t wm = t->texture_width_mask, hm = t->texture_height_mask;
    // The mask keeps the shift count within 0..31, where a 32-bit shift is defined.
    const int32_t bw = t->texture_bit_width & 31;
    const uint8_t *tex = t->texture_address;
    const uint32_t *pal = t->palette_address;
    const uint32_t *half = t->half_color_table, *sat = t->saturation_table;
    const int32_t *red = t->red_table, *green = t->green_table, *blue = t->blue_table;
    // DX-table reads stay inside the texture: power-of-two sizes wrap, others clamp.
    const uint64_t texels = uint64_t(wm + 1) * uint64_t(hm + 1);
    // A power of two shares no bit with the number below it: 16 x 16 gives 256 & 255 = 0, while 16
    // x 12 gives 192 & 191 = 128 and selects clamping.
    const bool texels_pow2 = (texels & (texels - 1)) == 0;
    const uint16_t flat = uint16_t(t->color);
    // Counts the width of each span, including pixels that the depth test or the colour key
    // rejects.
    int32_t total = 0;
    for (int32_t h = t->height; h > 0; h--) {
        // The right column is excluded, so spans that share an edge do not draw it twice: edges at
        // 3.75 and 6.25 cover columns 3, 4 and 5.
        const int32_t l = fp32_integer(lx), r = fp32_integer(rx);
        if (l < r) {
            total += r - l;
            // The cast comes before adding l, so l counts 16-bit pixels, while line itself
            // advances by a pitch in bytes.
            auto *c = reinterpret_cast<uint16_t *>(line) + l;
            uint16_t *d = Z ? reinterpret_cast<uint16_t *>(zline) + l : nullptr;
            uint64_t z = z0, cr = r0, cg = g0, cb = b0, u = u0, v = v0;
            uint16_t line_color = flat;
            if (Color == GOURAUD_LINE)
                line_color = uint16_t(red[channel(lr)] | green[channel(lg)] | blue[channel(lb)]);
            const uint8_t *line_tex = nullptr;
            uint64_t line_index = 0;
            if (Color == PALETTE_DX) {
                // The first texel comes from the left edge (lu, lv), not from u0 and v0, and the
                // same offset table then serves every line.
                line_index =
                    uint64_t(uint32_t(lu >> 32) & wm) + (uint64_t(uint32_t(lv >> 32) & hm) << bw);
                line_tex = tex;
            }
            // PALETTE_DX indexes this by distance from the span's left end, so it needs an entry
            // for each pixel of the widest span.
            const int32_t *table = t->dx_table_start;
            for (int32_t x = l; x < r; x++, c++) {
                const uint16_t depth = Z ? uint16_t(uint32_t(z >> 32)) : 0;
                // Smaller depths are nearer and equal ones pass, so a later pixel at the same
                // depth replaces an earlier one.
                bool draw = !Z || *d >= depth;
                uint16_t color = line_color;
                if (draw) {
                    if (Color == GOURAUD)
                        color = uint16_t(red[channel(cr)] | green[channel(cg)] | blue[channel(cb)]);
                    if (Color == PALETTE || Color == DIRECT) {
                        // Masking wraps each coordinate before they are joined: with masks of 15
                        // and a bit width of 4, u = 17 and v = 2 give 1 + (2 << 4) = 33.
                        const uint32_t ti =
                            (uint32_t(u >> 32) & wm) + ((uint32_t(v >> 32) & hm) << bw);
                        if (Color == PALETTE) {
                            const uint8_t index = tex[ti];
                            // The key tests the index, not the palette colour, and a keyed pixel
                            // leaves both frame and depth as they were.
                            if (Key && index == 0)
                                draw = false;
                            else
                                color = uint16_t(pal[index]);
                        } else {
                            uint16_t texel;
                            // The copy reads two bytes without requiring the texture address to be
                            // aligned.
                            __builtin_memcpy(&texel, tex + 2 * size_t(ti), 2);
                            if (Key && texel == 0)
                                draw = false;
                            else
                                color = texel;
                        }
                    }
                    if (Color == PALETTE_DX) {
                        // Offsets may be negative. From index 5, an offset of -10 wraps to a huge
                        // unsigned value, which the mask for 256 texels turns into 251; without a
                        // power-of-two size it becomes the last texel.
                        uint64_t i = line_index + uint64_t(int64_t(table[x - l]));
                        i = texels_pow2 ? i & (texels - 1) : (i < texels ? i : texels - 1);
                        const uint8_t index = line_tex[i];
                        if (Key && index == 0)
                            draw = false;
                        else
                            color = uint16_t(pal[index]);
                    }
                }
                // Tested again because the colour key may have cleared draw since the depth test.
                if (draw) {
                    if (Blend == OPAQUE) {
                        *c = color;
                        if (Z) *d = depth;
                    } else if (Blend == AVERAGE) {
                        *c = uint16_t(half[*c] + half[color]);
                    } else {
                        *c = uint16_t(sat[(half[color] + half[*c]) & 0xFFFF]);
                    }
                }
                // Stepping stays outside the draw test, because a rejected pixel must still move
                // depth, colour and texture on for its neighbour.
                if (Z) {
                    z += dz;
                    d++;
                }
                if (Color == GOURAUD) {
                    cr += dr;
                    cg += dg;
                    cb += db;
                }
                if (step_uv) {
                    u += du;
                    v += dv;
                }
            }
        }
        // Edge values step even when the span was empty, and the next line starts from them rather
        // than from the previous line's end.
        if (Z) {
            lz += lz_inc;
            z0 = lz;
            zline += t->z_pitch;
        }
        if (rgb) {
            lr += lr_inc;
            lg += lg_inc;
            lb += lb_inc;
            r0 = lr;
            g0 = lg;
            b0 = lb;
        }
        if (textured) {
            lu += lu_inc;
            lv += lv_inc;
            u0 = lu;
            v0 = lv;
        }
        lx += lx_inc;
        rx += rx_inc;
        line += t->pitch;
    }
    t->pixel_total += total;
    // The write-back also runs when height is zero or less; the current values then simply become
    // the left-edge ones.
    t->left_x = fp32_from_bits(lx);
    t->right_x = fp32_from_bits(rx);
    // This is now the line just below the last one drawn.
    t->line_address = line;
    if (Z) {
        t->left_z = t->z = fp32_from_bits(lz);
        t->z_line_start = zline;
    }
    if (rgb) {
        t->left_r = t->r = fp32_from_bits(lr);
        t->left_g = t->g = fp32_from_bits(lg);
        t->left_b = t->b = fp32_from_bits(lb);
    }
    if (textured) {
        t->left_u = t->u = fp32_from_bits(lu);
        t->left_v = t->v = fp32_from_bits(lv);
        if (Color == PALETTE_DX) t->dx_table = t->dx_table_start;
    }
}

// Fills table slots for which there is nothing to draw, so a caller can call any slot without a
// null test.
inline void empty(TRIANGLE *) {}

// Odd entries are shaded, 1 per pixel and 3 per line; entry 2 repeats the flat member of entry 0.
// The five tables below keep this order.
inline const sw_span_proc opaque[4] = {
    span<FLAT, true, OPAQUE, false>,
    span<GOURAUD, true, OPAQUE, false>,
    span<FLAT, true, OPAQUE, false>,
    span<GOURAUD_LINE, true, OPAQUE, false>,
};
inline const sw_span_proc opaque_no_z[4] = {
    span<FLAT, false, OPAQUE, false>,
    span<GOURAUD, false, OPAQUE, false>,
    span<FLAT, false, OPAQUE, false>,
    span<GOURAUD_LINE, false, OPAQUE, false>,
};
inline const sw_span_proc average[4] = {
    span<FLAT, true, AVERAGE, false>,
    span<GOURAUD, true, AVERAGE, false>,
    span<FLAT, true, AVERAGE, false>,
    span<GOURAUD_LINE, true, AVERAGE, false>,
};
inline const sw_span_proc average_no_z[4] = {
    span<FLAT, false, AVERAGE, false>,
    span<GOURAUD, false, AVERAGE, false>,
    span<FLAT, false, AVERAGE, false>,
    span<GOURAUD_LINE, false, AVERAGE, false>,
};
inline const sw_span_proc additive[4] = {
    span<FLAT, true, ADDITIVE, false>,
    span<GOURAUD, true, ADDITIVE, false>,
    span<FLAT, true, ADDITIVE, false>,
    span<GOURAUD_LINE, true, ADDITIVE, false>,
};
inline const sw_span_proc additive_no_z[4] = {
    span<FLAT, false, ADDITIVE, false>,
    span<GOURAUD, false, ADDITIVE, false>,
    span<FLAT, false, ADDITIVE, false>,
    span<GOURAUD_LINE, false, ADDITIVE, false>,
};

// Bit 0 of the index turns the key off, bit 1 selects direct texels, bit 2 drops depth and bit 3
// is the DX-table flag. Entry 6 is thus keyed, direct and without depth. Only entry 9 really uses
// the offsets; the other palettised entries with bit 3 step u and v.
inline const sw_span_proc tex_opaque[16] = {
    span<PALETTE, true, OPAQUE, true>,
    span<PALETTE, true, OPAQUE, false>,
    span<DIRECT, true, OPAQUE, true>,
    span<DIRECT, true, OPAQUE, false>,
    span<PALETTE, false, OPAQUE, true>,
    span<PALETTE, false, OPAQUE, false>,
    span<DIRECT, false, OPAQUE, true>,
    span<DIRECT, false, OPAQUE, false>,
    // With the DX-table flag, which direct textures never take.
    span<PALETTE, true, OPAQUE, true>,
    span<PALETTE_DX, true, OPAQUE, false>,
    empty,
    empty,
    span<PALETTE, false, OPAQUE, true>,
    span<PALETTE, false, OPAQUE, false>,
    empty,
    empty,
};
// Indexed by the same three low bits as tex_opaque, with no DX-table half: entry 5 is palettised,
// without depth and unkeyed.
inline const sw_span_proc tex_average[8] = {
    span<PALETTE, true, AVERAGE, true>,  span<PALETTE, true, AVERAGE, false>,
    span<DIRECT, true, AVERAGE, true>,   span<DIRECT, true, AVERAGE, false>,
    span<PALETTE, false, AVERAGE, true>, span<PALETTE, false, AVERAGE, false>,
    span<DIRECT, false, AVERAGE, true>,  span<DIRECT, false, AVERAGE, false>,
};
inline const sw_span_proc tex_additive[8] = {
    span<PALETTE, true, ADDITIVE, true>,  span<PALETTE, true, ADDITIVE, false>,
    span<DIRECT, true, ADDITIVE, true>,   span<DIRECT, true, ADDITIVE, false>,
    span<PALETTE, false, ADDITIVE, true>, span<PALETTE, false, ADDITIVE, false>,
    span<DIRECT, false, ADDITIVE, true>,  span<DIRECT, false, ADDITIVE, false>,
};

} // namespace span_reference
