// The span family as one template: each member fixes its colour source, depth use,
// colour key and blend at compile time so that no test stays in the pixel loop.
#include "graphics/sw/sw_span.h"

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_init.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/sw/sw_triangle.h"
#include "graphics/sw/sw_vertex.h"

namespace {

enum color_source { FLAT, GOURAUD, GOURAUD_LINE, PALETTE, DIRECT, PALETTE_DX };
enum blend_kind { OPAQUE, AVERAGE, ADDITIVE };

// Channel values index the channel tables; excursions past 0..255 are clamped.
inline int32_t channel(uint64_t v) {
    const int32_t i = fp32_integer(v);
    return i < 0 ? 0 : i > 255 ? 255 : i;
}

template <int Color, bool Z, int Blend, bool Key> void span(TRIANGLE *t) {
    constexpr bool textured = Color == PALETTE || Color == DIRECT || Color == PALETTE_DX;
    constexpr bool rgb = Color == GOURAUD || Color == GOURAUD_LINE;
    constexpr bool step_uv = Color == PALETTE || Color == DIRECT;
    if (Blend != OPAQUE && (!t->half_color_table || !t->saturation_table)) return;
    if (textured && !t->texture_address) return;
    if ((Color == PALETTE || Color == PALETTE_DX) && !t->palette_address) return;
    uint8_t *line = t->screen_start + uint64_t(t->y_start) * t->pitch;
    t->line_address = line;
    uint8_t *zline = nullptr;
    if (Z) {
        zline = t->z_start + uint64_t(t->y_start) * t->z_pitch;
        t->z_line_start = zline;
    }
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
    const int32_t bw = t->texture_bit_width & 31;
    const uint8_t *tex = t->texture_address;
    const uint32_t *pal = t->palette_address;
    const uint32_t *half = t->half_color_table, *sat = t->saturation_table;
    const int32_t *red = t->red_table, *green = t->green_table, *blue = t->blue_table;
    // DX-table reads stay inside the texture: power-of-two sizes wrap, others clamp.
    const uint64_t texels = uint64_t(wm + 1) * uint64_t(hm + 1);
    const bool texels_pow2 = (texels & (texels - 1)) == 0;
    const uint16_t flat = uint16_t(t->color);
    int32_t total = 0;
    for (int32_t h = t->height; h > 0; h--) {
        const int32_t l = fp32_integer(lx), r = fp32_integer(rx);
        if (l < r) {
            total += r - l;
            auto *c = reinterpret_cast<uint16_t *>(line) + l;
            uint16_t *d = Z ? reinterpret_cast<uint16_t *>(zline) + l : nullptr;
            uint64_t z = z0, cr = r0, cg = g0, cb = b0, u = u0, v = v0;
            uint16_t line_color = flat;
            if (Color == GOURAUD_LINE)
                line_color = uint16_t(red[channel(lr)] | green[channel(lg)] | blue[channel(lb)]);
            const uint8_t *line_tex = nullptr;
            uint64_t line_index = 0;
            if (Color == PALETTE_DX) {
                line_index =
                    uint64_t(uint32_t(lu >> 32) & wm) + (uint64_t(uint32_t(lv >> 32) & hm) << bw);
                line_tex = tex;
            }
            const int32_t *table = t->dx_table_start;
            for (int32_t x = l; x < r; x++, c++) {
                const uint16_t depth = Z ? uint16_t(uint32_t(z >> 32)) : 0;
                bool draw = !Z || *d >= depth;
                uint16_t color = line_color;
                if (draw) {
                    if (Color == GOURAUD)
                        color = uint16_t(red[channel(cr)] | green[channel(cg)] | blue[channel(cb)]);
                    if (Color == PALETTE || Color == DIRECT) {
                        const uint32_t ti =
                            (uint32_t(u >> 32) & wm) + ((uint32_t(v >> 32) & hm) << bw);
                        if (Color == PALETTE) {
                            const uint8_t index = tex[ti];
                            if (Key && index == 0)
                                draw = false;
                            else
                                color = uint16_t(pal[index]);
                        } else {
                            uint16_t texel;
                            __builtin_memcpy(&texel, tex + 2 * size_t(ti), 2);
                            if (Key && texel == 0)
                                draw = false;
                            else
                                color = texel;
                        }
                    }
                    if (Color == PALETTE_DX) {
                        uint64_t i = line_index + uint64_t(int64_t(table[x - l]));
                        i = texels_pow2 ? i & (texels - 1) : (i < texels ? i : texels - 1);
                        const uint8_t index = line_tex[i];
                        if (Key && index == 0)
                            draw = false;
                        else
                            color = uint16_t(pal[index]);
                    }
                }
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
    t->left_x = fp32_from_bits(lx);
    t->right_x = fp32_from_bits(rx);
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

} // namespace

void sw_span_empty(TRIANGLE *) {}

const sw_span_proc sw_span_opaque[4] = {
    span<FLAT, true, OPAQUE, false>,
    span<GOURAUD, true, OPAQUE, false>,
    span<FLAT, true, OPAQUE, false>,
    span<GOURAUD_LINE, true, OPAQUE, false>,
};
const sw_span_proc sw_span_opaque_no_z[4] = {
    span<FLAT, false, OPAQUE, false>,
    span<GOURAUD, false, OPAQUE, false>,
    span<FLAT, false, OPAQUE, false>,
    span<GOURAUD_LINE, false, OPAQUE, false>,
};
const sw_span_proc sw_span_average[4] = {
    span<FLAT, true, AVERAGE, false>,
    span<GOURAUD, true, AVERAGE, false>,
    span<FLAT, true, AVERAGE, false>,
    span<GOURAUD_LINE, true, AVERAGE, false>,
};
const sw_span_proc sw_span_average_no_z[4] = {
    span<FLAT, false, AVERAGE, false>,
    span<GOURAUD, false, AVERAGE, false>,
    span<FLAT, false, AVERAGE, false>,
    span<GOURAUD_LINE, false, AVERAGE, false>,
};
const sw_span_proc sw_span_additive[4] = {
    span<FLAT, true, ADDITIVE, false>,
    span<GOURAUD, true, ADDITIVE, false>,
    span<FLAT, true, ADDITIVE, false>,
    span<GOURAUD_LINE, true, ADDITIVE, false>,
};
const sw_span_proc sw_span_additive_no_z[4] = {
    span<FLAT, false, ADDITIVE, false>,
    span<GOURAUD, false, ADDITIVE, false>,
    span<FLAT, false, ADDITIVE, false>,
    span<GOURAUD_LINE, false, ADDITIVE, false>,
};

const sw_span_proc sw_span_tex_opaque[16] = {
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
    sw_span_empty,
    sw_span_empty,
    span<PALETTE, false, OPAQUE, true>,
    span<PALETTE, false, OPAQUE, false>,
    sw_span_empty,
    sw_span_empty,
};
const sw_span_proc sw_span_tex_average[8] = {
    span<PALETTE, true, AVERAGE, true>,  span<PALETTE, true, AVERAGE, false>,
    span<DIRECT, true, AVERAGE, true>,   span<DIRECT, true, AVERAGE, false>,
    span<PALETTE, false, AVERAGE, true>, span<PALETTE, false, AVERAGE, false>,
    span<DIRECT, false, AVERAGE, true>,  span<DIRECT, false, AVERAGE, false>,
};
const sw_span_proc sw_span_tex_additive[8] = {
    span<PALETTE, true, ADDITIVE, true>,  span<PALETTE, true, ADDITIVE, false>,
    span<DIRECT, true, ADDITIVE, true>,   span<DIRECT, true, ADDITIVE, false>,
    span<PALETTE, false, ADDITIVE, true>, span<PALETTE, false, ADDITIVE, false>,
    span<DIRECT, false, ADDITIVE, true>,  span<DIRECT, false, ADDITIVE, false>,
};

// ---- choice and binding

static bool texture_palettised(const texture *tex) {
    return tex && tex->format && tex->format->format.palettised;
}

void sw_select_routines(uint32_t raster_flags, const state_groups *groups, span_routine_set *set) {
    if (!groups || !set) return;
    const int i = groups->values[RS_Z_TEST] ? 0 : 5;
    const int32_t blend = groups->blend_mode;
    const texture *tex = groups->current_texture;
    if (tex) {
        set->kind = SW_TEXTURED;
        const int k = SW_TEXTURED + i;
        set->setup = sw_setup_routines[k];
        set->first_part = sw_first_part_routines[k];
        set->second_part = sw_second_part_routines[k];
        set->prepare = sw_prepare_routines[k];
        set->complete = sw_complete_routines[k];
        set->clip_finish = sw_clip_finish_routines[k];
        int b = (i ? 4 : 0) + (groups->values[RS_COLOR_KEY] ? 0 : 1) +
                (texture_palettised(tex) ? 0 : 2);
        switch (blend) {
        case 0:
            set->span = sw_span_tex_average[b];
            break;
        case 1:
            set->span = sw_span_tex_additive[b];
            break;
        case 2:
        case 3:
            set->span = sw_span_empty;
            break;
        case 4:
            if ((raster_flags & SW_RASTER_DX_TABLE) && texture_palettised(tex)) {
                set->setup = sw_setup_tex_dx;
                b += 8;
            }
            set->span = sw_span_tex_opaque[b];
            break;
        default:
            break;
        }
        return;
    }
    int kind = groups->gouraud ? SW_GOURAUD : SW_FLAT;
    if (kind == SW_GOURAUD) {
        if (raster_flags & SW_RASTER_LINE_GOURAUD)
            kind = SW_GOURAUD_LINE;
        else if (raster_flags & SW_RASTER_AVERAGED)
            kind = SW_FLAT_AVERAGED;
    }
    set->kind = kind;
    const int k = kind + i;
    set->setup = sw_setup_routines[k];
    set->first_part = sw_first_part_routines[k];
    set->second_part = sw_second_part_routines[k];
    set->prepare = sw_prepare_routines[k];
    set->complete = sw_complete_routines[k];
    set->clip_finish = sw_clip_finish_routines[k];
    switch (blend) {
    case 4:
        set->span = i ? sw_span_opaque_no_z[kind] : sw_span_opaque[kind];
        break;
    case 0:
        set->span = i ? sw_span_average_no_z[kind] : sw_span_average[kind];
        break;
    case 1:
        set->span = i ? sw_span_additive_no_z[kind] : sw_span_additive[kind];
        break;
    case 2:
    case 3:
        set->span = sw_span_empty;
        break;
    default:
        break;
    }
}

static int32_t lowest_bit(uint32_t v) {
    if (!v) return 0;
    int32_t n = 0;
    while (!(v & 1u)) {
        v >>= 1;
        n++;
    }
    return n;
}

void sw_bind_texture(render_group *group, app_record *app) {
    if (!app) return;
    auto *s = static_cast<sw_state *>(app->sw_state);
    state_groups *groups = app->state_groups;
    if (!s || !groups) return;
    TRIANGLE *t = s->tri;
    texture *tex = groups->current_texture;
    if (tex) {
        const tex_data *d = tex->data;
        int32_t w = d ? d->format.width : 0, h = d ? d->format.height : 0;
        if (w < 1 || h < 1) w = h = 1;
        t->texture_bit_width = lowest_bit(uint32_t(w));
        t->texture_width_mask = uint32_t(w - 1);
        t->texture_height_mask = uint32_t(h - 1);
        t->texture_address =
            d ? static_cast<const uint8_t *>(d->sw_copy ? d->sw_copy : d->pixels) : nullptr;
        t->palette_address = nullptr;
        t->semi_transparent_palette_address = nullptr;
        const tex_palette *p = tex->palette;
        if (texture_palettised(tex) && p && p->screen_pixels) {
            const int32_t page = tex->current_page < 0 ? 0 : tex->current_page;
            const int64_t first = int64_t(page) * p->entries_per_page;
            int64_t size = int64_t(1) << p->bits;
            if (p->entries > size) size = p->entries;
            if (first + 256 <= size) {
                t->palette_address = p->screen_pixels + first;
                t->semi_transparent_palette_address = p->translated + first;
            } else {
                // A page near the table's end: texel indices reach 255, so the page is
                // copied into 256 entries of the state's own.
                for (int64_t k = 0; k < 256; k++) {
                    const bool in = first + k < size;
                    s->page_pixels[k] = in ? p->screen_pixels[first + k] : 0;
                    s->page_half[k] = in && p->translated ? p->translated[first + k] : 0;
                }
                t->palette_address = s->page_pixels;
                t->semi_transparent_palette_address = s->page_half;
            }
        }
        if (s->vb) {
            s->vb->u_scale = sw_int_to_float(w, &s->raster);
            s->vb->v_scale = sw_int_to_float(h, &s->raster);
        }
    }
    sw_select_routines(group ? group->raster_options : 0, groups, &s->raster.routines);
}
