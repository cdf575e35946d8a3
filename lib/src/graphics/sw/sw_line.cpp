// Line batches and the debugging outline.
#include "graphics/sw/sw_line.h"

#include <cstddef>
#include <initializer_list>

#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_span.h"
#include "graphics/sw/sw_triangle.h"
#include "graphics/sw/sw_vertex.h"
#include "host/host_display.h"

// Draws batches of depth-tested lines, and plain debugging lines without a depth test. A batch
// set-up applies the render state and picks the raster's line routine here; the draw call then
// loads vertices, clips each pair with line_clip, and sw_line_setup turns the result into start
// values and steps in the shared TRIANGLE record, from which the chosen routine writes pixels.
// Set-up therefore has to run before the draw. The debugging functions share only the clipping and
// write their colour straight to the address that sw_pixel_address returns.
void sw_line_span_select(const state_groups *groups, sw_raster *r) {
    if (!groups || !r) return;
    const bool gouraud = groups->gouraud != 0;
    switch (groups->blend_mode) {
    case 4:
        r->line = gouraud ? sw_line_gouraud : sw_line_flat;
        break;
    case 1:
        r->line = gouraud ? sw_line_gouraud_additive : sw_line_flat_additive;
        break;
    case 0:
    case 2:
    case 3:
        // These modes still load, clip and set up their lines, but end in the empty routine.
        r->line = sw_span_empty;
        break;
    // An unknown mode keeps the routine chosen by an earlier batch.
    default:
        break;
    }
}

namespace {

struct line_bounds {
    int32_t left, top, right, bottom; // inclusive
};

line_bounds bounds_of(const app_record *app) {
    const sw_state *s = sw_state_of(app);
    // The vertex buffer's right and bottom are exclusive, so one comes off: x = 0 and right = 640
    // make 639 the last column. The viewport's values below are taken as inclusive already.
    if (s && s->vb) return {s->vb->x, s->vb->y, s->vb->right - 1, s->vb->bottom - 1};
    return {app->viewport.x, app->viewport.y, app->viewport.right, app->viewport.bottom};
}

} // namespace

void line_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1, line_clip_result *out,
               app_record *app) {
    if (!out) return;
    *out = {};
    // The result counts as rejected until done() stores the clipped ends, so each early return
    // below means that nothing is visible.
    out->rejected = 1;
    if (!app) return;
    const line_bounds b = bounds_of(app);
    if (b.right < b.left || b.bottom < b.top) return;
    // These describe the line as passed in, before clipping. sw_line_setup reads the sign of dy to
    // learn whether the ends were exchanged.
    out->dx = x1 - x0;
    out->dy = y1 - y0;
    out->ady = out->dy < 0 ? -out->dy : out->dy;
    out->rows = out->ady + 1;
    auto done = [&](int64_t a0, int64_t c0, int64_t a1, int64_t c1) {
        out->x0 = int32_t(a0);
        out->y0 = int32_t(c0);
        out->x1 = int32_t(a1);
        out->y1 = int32_t(c1);
        out->rejected = 0;
    };
    // Handled apart because the code below divides by dy. A horizontal line keeps its direction,
    // so x1 may be less than x0 in the result.
    if (y0 == y1) {
        if (y0 < b.top || y0 > b.bottom) return;
        if (x1 < x0) {
            if (x0 < b.left || x1 > b.right) return;
            if (x1 < b.left) x1 = b.left;
            if (x0 > b.right) x0 = b.right;
        } else {
            if (x1 < b.left || x0 > b.right) return;
            if (x0 < b.left) x0 = b.left;
            if (x1 > b.right) x1 = b.right;
        }
        done(x0, y0, x1, y1);
        return;
    }
    // From here on the line runs downwards, so dy is above 0 and the top and bottom tests each
    // concern one known end.
    if (y1 < y0) {
        int32_t t = x0;
        x0 = x1;
        x1 = t;
        t = y0;
        y0 = y1;
        y1 = t;
    }
    if (y0 > b.bottom || y1 < b.top) return;
    // 64-bit values keep the products of distance and slope below from overflowing.
    int64_t X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
    const int64_t dx = X1 - X0, dy = Y1 - Y0;
    if (dx == 0) {
        if (X0 < b.left || X0 > b.right) return;
        if (Y0 < b.top) Y0 = b.top;
        if (Y1 > b.bottom) Y1 = b.bottom;
    } else if (dx > 0) {
        if (X1 < b.left || X0 > b.right) return;
        if (Y0 < b.top) {
            // Moves the start along the line to the top edge. If it is past the right edge by
            // then, a line going right cannot come back, so it is rejected.
            X0 += (b.top - Y0) * dx / dy;
            if (X0 > b.right) return;
            Y0 = b.top;
        }
        if (Y1 > b.bottom) {
            // With a bottom of 479, the line (0,460)-(100,500) loses 21 rows: 21 * 100 / 40 = 52,
            // so it ends at (48,479).
            X1 -= (Y1 - b.bottom) * dx / dy;
            if (X1 < b.left) return;
            Y1 = b.bottom;
        }
        if (X0 < b.left) {
            // For (-10,0)-(90,50) and a left edge of 0, y grows by 10 * 50 / 100 = 5, and the line
            // starts at (0,5).
            Y0 += (b.left - X0) * dy / dx;
            if (Y0 > b.bottom) return;
            X0 = b.left;
        }
        if (X1 > b.right) {
            Y1 -= (X1 - b.right) * dy / dx;
            if (Y1 < b.top) return;
            X1 = b.right;
        }
    } else {
        if (X0 < b.left || X1 > b.right) return;
        if (Y0 < b.top) {
            X0 += (b.top - Y0) * dx / dy;
            if (X0 < b.left) return;
            Y0 = b.top;
        }
        if (Y1 > b.bottom) {
            X1 -= (Y1 - b.bottom) * dx / dy;
            if (X1 > b.right) return;
            Y1 = b.bottom;
        }
        if (X1 < b.left) {
            // dx is negative here, so the end moves up: (100,0)-(-20,60) with a left edge of 0
            // adds 20 * 60 / -120 = -10 and ends at (0,50).
            Y1 += (b.left - X1) * dy / dx;
            if (Y1 < b.top) return;
            X1 = b.left;
        }
        if (X0 > b.right) {
            Y0 -= (X0 - b.right) * dy / dx;
            if (Y0 > b.bottom) return;
            X0 = b.right;
        }
    }
    done(X0, Y0, X1, Y1);
}

// ---- set-up and routines

namespace {

// The six stepping words the line routines keep in the TRIANGLE.
struct line_steps {
    // count is the number of pixels. After each one the colour address moves by step bytes, and by
    // carry_step as well when fraction overflows its 32-bit sum; the z_ pair does the same for the
    // depth address.
    int32_t count;
    int32_t step, carry_step;
    uint32_t fraction;
    int32_t z_step, z_carry_step;
};

// Borrows fields of the TRIANGLE's left_u and left_v, whose earlier values are lost. steps_load
// has to read them back in the same places; the casts only change signedness.
void steps_store(const line_steps &s, TRIANGLE *t) {
    t->left_u.decimal = uint32_t(s.count);
    t->left_u.integer = s.step;
    t->left_u_inc.decimal = uint32_t(s.carry_step);
    t->left_u_inc.integer = int32_t(s.fraction);
    t->left_v.decimal = uint32_t(s.z_step);
    t->left_v.integer = s.z_carry_step;
}

line_steps steps_load(const TRIANGLE *t) {
    return {int32_t(t->left_u.decimal),     t->left_u.integer,
            int32_t(t->left_u_inc.decimal), uint32_t(t->left_u_inc.integer),
            int32_t(t->left_v.decimal),     t->left_v.integer};
}

inline int32_t channel(uint64_t v) {
    const int32_t i = fp32_integer(v);
    // Interpolation can run slightly past either end colour, and the result indexes a table, so it
    // is held to 0..255.
    return i < 0 ? 0 : i > 255 ? 255 : i;
}

template <bool Gouraud, bool Additive> void line(TRIANGLE *t) {
    const line_steps s = steps_load(t);
    if (Additive && (!t->half_color_table || !t->saturation_table)) return;
    uint8_t *c =
        t->screen_start + uint64_t(t->y_start) * t->pitch + 2 * uint64_t(t->left_x.integer);
    uint8_t *d = t->z_start + uint64_t(t->y_start) * t->z_pitch + 2 * uint64_t(t->left_x.integer);
    t->z_line_start = d;
    uint64_t z = fp32_bits(t->z), dz = fp32_bits(t->dz_dx);
    uint64_t r = 0, g = 0, b = 0, dr = 0, dg = 0, db = 0;
    if (Gouraud) {
        r = fp32_bits(t->r);
        g = fp32_bits(t->g);
        b = fp32_bits(t->b);
        dr = fp32_bits(t->dr_dx);
        dg = fp32_bits(t->dg_dx);
        db = fp32_bits(t->db_dx);
    }
    uint32_t f = 0;
    for (int32_t i = 0; i < s.count; i++) {
        auto *pixel = reinterpret_cast<uint16_t *>(c);
        auto *depth = reinterpret_cast<uint16_t *>(d);
        // z is 32.32 fixed point; the low 16 bits of its integer part are what the depth buffer
        // stores.
        const uint16_t zv = uint16_t(uint32_t(z >> 32));
        // Smaller is nearer, and equal depths pass, so of two coinciding lines the later one
        // shows.
        if (*depth >= zv) {
            uint16_t color = uint16_t(t->color);
            if (Gouraud)
                color = uint16_t(t->red_table[channel(r)] | t->green_table[channel(g)] |
                                 t->blue_table[channel(b)]);
            // Halving both colours first leaves room for their sum, and the second table doubles
            // it up to the channel's limit: 20 and 10 become 10 + 5 = 15, then 30. Depth is left
            // alone, so additive lines do not hide what is drawn later.
            if (Additive) {
                *pixel = uint16_t(
                    t->saturation_table[(t->half_color_table[color] + t->half_color_table[*pixel]) &
                                        0xFFFF]);
            } else {
                *pixel = color;
                *depth = zv;
            }
        }
        const uint32_t before = f;
        f += s.fraction;
        c += s.step;
        d += s.z_step;
        // An unsigned sum smaller than before has wrapped, which means one whole step across the
        // main direction. With fraction 0x80000000 this happens after every second pixel.
        if (f < before) {
            c += s.carry_step;
            d += s.z_carry_step;
        }
        // A falling depth has a negative step; as 64-bit two's complement, the wrapping addition
        // then subtracts.
        z += dz;
        if (Gouraud) {
            r += dr;
            g += dg;
            b += db;
        }
    }
}

} // namespace

void sw_line_flat(TRIANGLE *t) {
    line<false, false>(t);
}
void sw_line_gouraud(TRIANGLE *t) {
    line<true, false>(t);
}
void sw_line_flat_additive(TRIANGLE *t) {
    line<false, true>(t);
}
void sw_line_gouraud_additive(TRIANGLE *t) {
    line<true, true>(t);
}

void sw_line_setup(const SW_VERTEX *first, const SW_VERTEX *second, const line_clip_result *clip,
                   sw_raster *r) {
    if (!first || !second || !clip || clip->rejected || !r || !r->tri || !r->line || r->discard)
        return;
    TRIANGLE *t = r->tri;
    // The end that starts the line takes the depth and colours of the input vertex there.
    const bool upwards = clip->dy < 0;
    // line_clip exchanges the ends of a line that goes up, so its start then belongs to the second
    // vertex. A horizontal line has dy = 0 and keeps its order.
    const SW_VERTEX *a = upwards ? second : first, *b = upwards ? first : second;
    const int32_t x0 = clip->x0, y0 = clip->y0, x1 = clip->x1, y1 = clip->y1;
    t->y_start = y0;
    t->left_x = {0, x0};
    t->color = uint32_t(t->red_table[a->color >> 16 & 0xFF] | t->green_table[a->color >> 8 & 0xFF] |
                        t->blue_table[a->color & 0xFF]);
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    // Steps are in bytes, and a pixel has two of them in the colour and the depth buffer alike.
    const int32_t sx = dx < 0 ? -2 : 2;
    const int32_t line_step = dy < 0 ? -t->pitch : t->pitch;
    const int32_t z_line_step = dy < 0 ? -t->z_pitch : t->z_pitch;
    line_steps s = {1, 0, 0, 0, 0, 0};
    int32_t length = 0;
    if (adx == 0 && ady == 0) {
        s.count = 1;
    } else if (ady == 0) {
        // Both ends are drawn: x from 10 to 14 is 5 pixels, but only 4 intervals for depth and
        // colour to change over.
        s = {adx + 1, sx, 0, 0, sx, 0};
        length = adx;
    } else if (adx == 0) {
        s = {ady + 1, line_step, 0, 0, z_line_step, 0};
        length = ady;
    } else if (adx == ady) {
        // The ratio would be exactly 1 here, and its fraction 0 would never carry. One combined
        // step moves along both axes instead.
        s = {adx + 1, sx + line_step, 0, 0, sx + z_line_step, 0};
        length = adx;
    } else if (ady < adx) {
        // The ratio is below 1, so its fraction says everything. adx = 8 and ady = 2 give 0.25, or
        // 0x40000000: the line moves one row after every fourth pixel.
        const float ratio = sw_int_to_float(ady, r) * sw_reciprocal(adx, r);
        s = {adx + 1, sx, line_step, fp32_of(ratio).decimal, sx, z_line_step};
        length = adx;
    } else {
        // The same with the axes exchanged: each pixel moves one row, and a carry moves one
        // column.
        const float ratio = sw_int_to_float(adx, r) * sw_reciprocal(ady, r);
        s = {ady + 1, line_step, sx, fp32_of(ratio).decimal, z_line_step, sx};
        length = ady;
    }
    steps_store(s, t);
    // A single point has no interval, so the steps are zero and no reciprocal of 0 is asked for.
    const float inv = length ? sw_reciprocal(length, r) : 0.0f;
    t->z = fp32_of(a->z);
    t->dz_dx = fp32_of(length ? (b->z - a->z) * inv : 0.0f);
    // The raster's kind decides this, while sw_line_span_select goes by the state's gouraud flag.
    // Both have to say Gouraud for a shaded line, or the routine interpolates from zero channels.
    if (r->routines.kind == SW_GOURAUD) {
        t->r = fp32_of(a->r);
        t->g = fp32_of(a->g);
        t->b = fp32_of(a->b);
        t->dr_dx = fp32_of(length ? (b->r - a->r) * inv : 0.0f);
        t->dg_dx = fp32_of(length ? (b->g - a->g) * inv : 0.0f);
        t->db_dx = fp32_of(length ? (b->b - a->b) * inv : 0.0f);
    } else {
        t->r = t->g = t->b = fp32_of(0.0f);
        t->dr_dx = t->dg_dx = t->db_dx = fp32_of(0.0f);
    }
    r->line(t);
}

// One load of at most the buffer's capacity: lines of index pairs from vertex 0 on.
static void draw_lines(const uint8_t *vertices, int32_t vertex_count, const uint16_t *indices,
                       int32_t lines, sw_state *s, app_record *app) {
    sw_raster *r = &s->raster;
    sw_vertex_buffer *vb = s->vb;
    vb->unlit = 0;
    sw_load_tl_vertices(vertex_count, vertices, vb, r);
    // Nothing can be visible when the whole load lies outside one common clip plane.
    if (vb->clip_and) return;
    for (int32_t i = 0; i < lines; i++) {
        const uint16_t i0 = indices[2 * i], i1 = indices[2 * i + 1];
        // An index past the loaded vertices would read whatever an earlier load left there, so its
        // line is skipped.
        if (i0 >= vertex_count || i1 >= vertex_count) continue;
        SW_VERTEX *a = &vb->vertices[i0], *b = &vb->vertices[i1];
        // A shared bit means that both ends are outside the same plane, and so is everything
        // between them.
        if (a->clip & b->clip) continue;
        // line_clip knows only screen x and y, so a line with an end beyond the near or far plane
        // or behind the viewer is dropped whole, not shortened.
        if ((a->clip | b->clip) & (SW_CLIP_NEAR | SW_CLIP_FAR | SW_CLIP_BEHIND)) continue;
        line_clip_result clip;
        line_clip(a->pixel_x.integer, a->pixel_y.integer, b->pixel_x.integer, b->pixel_y.integer,
                  &clip, app);
        if (clip.rejected) continue;
        // sw_line_setup reads depth and colours from the vertices, so the complete routine has to
        // run before it on each end not yet marked visible.
        for (SW_VERTEX *v : {a, b})
            if (!v->visible && r->routines.complete) r->routines.complete(v, r);
        sw_line_setup(a, b, &clip, r);
    }
}

void sw_draw_line_chunk(prim_chunk *chunk, app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s || !chunk || !chunk->vertices || !chunk->indices) return;
    // Index pairs follow one pattern from vertex 0 on: a long chunk is drawn in runs.
    int32_t lines = chunk->index_count / 2;
    // Each line owns two vertices, so whichever runs out first, indices or vertices, sets the
    // number of lines.
    if (chunk->vertex_count / 2 < lines) lines = chunk->vertex_count / 2;
    int32_t most = s->vb->capacity / 2;
    if (most < 1) most = 1;
    if (lines <= most) {
        draw_lines(chunk->vertices, chunk->vertex_count, chunk->indices, lines, s, app);
        return;
    }
    for (int32_t first = 0; first < lines; first += most) {
        // With a capacity of 2048, most is 1024, and 2500 lines are drawn in runs of 1024, 1024
        // and 452.
        const int32_t run = lines - first < most ? lines - first : most;
        // 64 bytes are the two vertices of one line. The vertex pointer moves on, but the indices
        // start from the beginning again, because each run is loaded at vertex 0.
        draw_lines(chunk->vertices + size_t(first) * 64, run * 2, chunk->indices, run, s, app);
    }
}

static void setup_lines(render_group *group, app_record *app) {
    if (group && group->use_states && group->states)
        gfx_apply_render_state_restored(group->states, app);
    sw_bind_texture(group, app);
    // Comes last because it reads app->state_groups as the calls above have left it.
    if (sw_state *s = sw_state_of(app)) sw_line_span_select(app->state_groups, &s->raster);
}

void sw_batch_setup_lines(render_group *group, prim_chunk *, app_record *app) {
    setup_lines(group, app);
}

void sw_batch_setup_lines3(render_group *group, prim_chunk *, app_record *app) {
    setup_lines(group, app);
}

void sw_batch_draw_lines(render_group *, prim_chunk *chunk, app_record *app) {
    sw_draw_line_chunk(chunk, app);
}

void sw_batch_draw_lines3(render_group *, prim_chunk *chunk, app_record *app) {
    sw_draw_line_chunk(chunk, app);
}

// ---- debugging lines

uint16_t *sw_pixel_address(int32_t x, int32_t y, app_record *app) {
    // Looks in the own block first, then in the separate frame, then in the display's pixels. x
    // and y are not checked against any size, so callers must clip them first.
    sw_state *s = sw_state_of(app);
    if (s && s->config.own_block && s->block)
        return reinterpret_cast<uint16_t *>(s->block) + int64_t(y) * (SW_BLOCK_PITCH / 2) + x;
    if (s && s->config.separate_buffer && s->frame)
        return reinterpret_cast<uint16_t *>(s->frame + int64_t(y) * s->pitch) + x;
    if (!app || !app->display_format.pixels) return nullptr;
    return reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(app->display_format.pixels) +
                                        int64_t(y) * app->display_format.pitch) +
           x;
}

// Draws without a depth test, working from both ends towards the middle, two pixels per round at
// each end. line_draw clips the coordinates beforehand.
void sw_draw_line_bresenham(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t color,
                            app_record *app) {
    auto plot = [app, color](int32_t x, int32_t y, bool swapped) {
        uint16_t *p = swapped ? sw_pixel_address(y, x, app) : sw_pixel_address(x, y, app);
        if (p) *p = color;
    };
    if (x0 == x1) {
        // From the upper end; the lower end is not written.
        const int32_t top = y0 < y1 ? y0 : y1;
        const int32_t n = y0 < y1 ? y1 - y0 : y0 - y1;
        // A line from y = 5 to y = 9 writes rows 5 to 8; a single point still writes its one
        // pixel.
        for (int32_t i = 0; i < (n ? n : 1); i++)
            plot(x0, top + i, false);
        return;
    }
    int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t sign_x = dx < 0 ? -1 : 1, sign_y = dy < 0 ? -1 : 1;
    dx *= sign_x;
    dy *= sign_y;
    // The direction of y while x grows: for (10,5)-(2,9) the signs differ, so y falls from 9 to 5
    // as x goes from 2 to 10.
    const int32_t step = sign_x == sign_y ? 1 : -1;
    bool swapped = false;
    // A steep line has its axes exchanged so that the loops can always advance x; plot() exchanges
    // them back.
    if (dy > dx) {
        int32_t t = x0;
        x0 = y0;
        y0 = t;
        t = x1;
        x1 = y1;
        y1 = t;
        t = dx;
        dx = dy;
        dy = t;
        swapped = true;
    }
    // Start from the smaller coordinate; both ends move inwards together.
    int32_t x = x0, y = y0, xe = x1, ye = y1;
    if (x0 > x1) {
        x = x1;
        y = y1;
        xe = x0;
        ye = y0;
    }
    // The two ends are plotted first, leaving dx - 1 pixels, and each round writes four. For dx =
    // 10 that is 9 = 2 * 4 + 1: two rounds and one pixel left over.
    const int32_t steps = (dx - 1) / 4, left = (dx - 1) % 4;
    plot(x, y, swapped);
    plot(xe, ye, swapped);
    // Negative when the slope is below one half. Two neighbouring pixels then never both step, so
    // pattern 4 is not needed; in the other case pattern 1 is not.
    const int32_t incr2 = 4 * dy - 2 * dx;
    // Patterns of two pixels from each end: 1 flat, 2 step after, 3 step before, 4 both.
    auto pattern = [&](int kind) {
        switch (kind) {
        case 1:
            plot(x, y, swapped);
            plot(++x, y, swapped);
            plot(xe, ye, swapped);
            plot(--xe, ye, swapped);
            break;
        case 2:
            plot(x, y, swapped);
            plot(++x, y += step, swapped);
            plot(xe, ye, swapped);
            plot(--xe, ye -= step, swapped);
            break;
        case 3:
            plot(x, y += step, swapped);
            plot(++x, y, swapped);
            plot(xe, ye -= step, swapped);
            plot(--xe, ye, swapped);
            break;
        default:
            plot(x, y += step, swapped);
            plot(++x, y += step, swapped);
            plot(xe, ye -= step, swapped);
            plot(--xe, ye -= step, swapped);
            break;
        }
    };
    if (incr2 < 0) {
        const int32_t c = 2 * dy, incr1 = 2 * c;
        // Trace of (0,0)-(9,2): d = 8 - 9 = -1 picks the flat pattern, then d = 7 is not below c =
        // 4 and picks pattern 3. Columns 0 to 2 land on row 0, 3 to 6 on row 1 and 7 to 9 on row
        // 2.
        int32_t d = incr1 - dx;
        for (int32_t i = 0; i < steps; i++) {
            ++x;
            --xe;
            if (d < 0) {
                pattern(1);
                d += incr1;
            } else {
                pattern(d < c ? 2 : 3);
                d += incr2;
            }
        }
        // One to three pixels remain in the middle: the first two continue from the near end, the
        // third comes from the far end.
        if (left) {
            const int kind = d < 0 ? 1 : d < c ? 2 : 3;
            if (kind == 1) {
                plot(++x, y, swapped);
                if (left > 1) plot(++x, y, swapped);
                if (left > 2) plot(--xe, ye, swapped);
            } else if (kind == 2) {
                plot(++x, y, swapped);
                if (left > 1) plot(++x, y += step, swapped);
                if (left > 2) plot(--xe, ye, swapped);
            } else {
                plot(++x, y += step, swapped);
                if (left > 1) plot(++x, y, swapped);
                if (left > 2) plot(--xe, ye -= step, swapped);
            }
        }
    } else {
        const int32_t c = 2 * (dy - dx), incr1 = 2 * c;
        // For (0,0)-(5,4), d = -4 + 5 = 1 picks pattern 4, giving rows 0, 1, 2, 2, 3, 4. At dx ==
        // dy both c and incr1 are 0, so d stays positive and each pixel steps.
        int32_t d = incr1 + dx;
        for (int32_t i = 0; i < steps; i++) {
            ++x;
            --xe;
            if (d > 0) {
                pattern(4);
                d += incr1;
            } else {
                pattern(d < c ? 2 : 3);
                d += incr2;
            }
        }
        if (left) {
            if (d > 0) {
                plot(++x, y += step, swapped);
                if (left > 1) plot(++x, y += step, swapped);
                if (left > 2) plot(--xe, ye -= step, swapped);
            } else if (d < c) {
                plot(++x, y, swapped);
                if (left > 1) plot(++x, y += step, swapped);
                if (left > 2) plot(--xe, ye, swapped);
            } else {
                plot(++x, y += step, swapped);
                if (left > 1) plot(++x, y, swapped);
                if (left > 2) {
                    // Only d strictly above c moves the far end's pixel by a row; on a tie it
                    // stays on the row of its neighbour.
                    if (d > c)
                        plot(--xe, ye -= step, swapped);
                    else
                        plot(--xe, ye, swapped);
                }
            }
        }
    }
}

void line_draw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t color, app_record *app) {
    line_clip_result clip;
    // Must come before the drawing, since sw_pixel_address turns any coordinate into an address.
    line_clip(x0, y0, x1, y1, &clip, app);
    if (clip.rejected) return;
    sw_draw_line_bresenham(clip.x0, clip.y0, clip.x1, clip.y1, color, app);
}

void sw_draw_triangle_outline(uint16_t color, const SW_VERTEX *a, const SW_VERTEX *b,
                              const SW_VERTEX *c, app_record *app) {
    // All three corners are needed; each edge is then clipped on its own, so a triangle partly
    // outside still shows its visible edges.
    if (!a || !b || !c) return;
    line_draw(a->pixel_x.integer, a->pixel_y.integer, b->pixel_x.integer, b->pixel_y.integer, color,
              app);
    line_draw(b->pixel_x.integer, b->pixel_y.integer, c->pixel_x.integer, c->pixel_y.integer, color,
              app);
    line_draw(a->pixel_x.integer, a->pixel_y.integer, c->pixel_x.integer, c->pixel_y.integer, color,
              app);
}

void sw_draw_edge_list(const sw_raster *r, app_record *app) {
    if (!r) return;
    const sw_edge_list &e = r->edges;
    auto draw = [&](const sw_edge &edge, uint16_t color) {
        const SW_VERTEX *from = e.v[edge.from], *to = e.v[edge.to];
        if (from && to)
            line_draw(from->pixel_x.integer, from->pixel_y.integer, to->pixel_x.integer,
                      to->pixel_y.integer, color, app);
    };
    for (int side = 0; side < 2; side++) {
        const int32_t count = side ? e.right_count : e.left_count;
        // Left edges are in slots 0 and 1, right edges in 2 and 3. The first edge of a side is
        // drawn with 0 and the second with 0xFFFF, which tells them apart on screen.
        for (int32_t k = 0; k < count && k < 2; k++)
            draw(e.edges[2 * side + k], k ? 0xFFFF : 0);
    }
}

void sw_plot_triangle_vertices(uint16_t color, const SW_VERTEX *a, const SW_VERTEX *b,
                               const SW_VERTEX *c, app_record *app) {
    // Writes to the display's pixels only, unlike line_draw, which prefers the block or the
    // separate frame.
    if (!app || !app->display_format.pixels) return;
    const line_bounds bounds = bounds_of(app);
    for (const SW_VERTEX *v : {a, b, c}) {
        if (!v) continue;
        const int32_t x = v->pixel_x.integer, y = v->pixel_y.integer;
        // Corners are tested one by one against inclusive bounds, so one outside is skipped and
        // the others are still marked.
        if (x < bounds.left || x > bounds.right || y < bounds.top || y > bounds.bottom) continue;
        auto *p = static_cast<uint8_t *>(app->display_format.pixels) +
                  int64_t(y) * app->display_format.pitch + 2 * int64_t(x);
        *reinterpret_cast<uint16_t *>(p) = color;
    }
}
