// Triangle set-up in FP_32: edges from the integer pixel positions, plane gradients from
// one reciprocal of the doubled area, and the two parts of the walk.
#include "graphics/sw/sw_triangle.h"

#include <cmath>
#include <cstring>

#include "graphics/directx.h"
#include "graphics/dx_stat.h"
#include "graphics/vertex_op.h"
#include "host/host_time.h"

// The 24-bit mantissa m stands for m x 2^(e - 150), so scaling by 2^32 leaves a shift by e - 118.
// For 1.5, e is 127 and m is 0xC00000; shifting left by 9 gives integer 1 and decimal 0x80000000.
// Zero and denormals have e = 0 and shift out to nothing.
void float_to_fp32(float f, FP_32 *out) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    const int32_t e = int32_t(bits >> 23 & 0xFF);
    const uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int32_t s = e - 118;
    uint64_t v;
    if (s < 0)
        v = -s < 32 ? m >> -s : 0;
    else if (s < 32)
        v = m << s;
    else if (s < 64)
        v = uint64_t(uint32_t(m << (s - 32))) << 32;
    else
        v = 0;
    // The sign goes on after the shift, which makes the truncation go toward zero. -1.5 becomes
    // integer -2 with decimal 0x80000000, a floor plus a positive fraction.
    if (bits >> 31) v = ~v + 1;
    out->decimal = uint32_t(v);
    out->integer = int32_t(uint32_t(v >> 32));
}

// Works in unsigned arithmetic, so the most negative value wraps to itself instead of overflowing
// a signed word.
void fp32_negate(FP_32 *f) {
    *f = fp32_from(int64_t(~uint64_t(fp32_value(*f)) + 1));
}

void float_to_fp32_rounded(float f, FP_32 *out) {
    // Out-of-range values clamp to the 32-bit limits. NaN fails both comparisons and needs its own
    // test, because converting it to an integer is undefined. 1.5 gives n = 98304, hence integer 1
    // and decimal 0x80000000.
    const double scaled = std::nearbyint(double(f) * 65536.0);
    const int32_t n = scaled >= 2147483647.0    ? 2147483647
                      : scaled <= -2147483648.0 ? int32_t(-2147483647 - 1)
                      : std::isnan(scaled)      ? 0
                                                : int32_t(scaled);
    out->integer = n >> 16;
    out->decimal = uint32_t(n) << 16;
}

float sw_int_to_float(int32_t i, const sw_raster *r) {
    return i >= 0 && i < SW_TABLE_SIZE ? r->int_to_float[i] : float(i);
}

float sw_reciprocal(int32_t i, const sw_raster *r) {
    if (i >= 0 && i < SW_TABLE_SIZE) return r->reciprocal[i];
    return i ? 1.0f / float(i) : 0.0f;
}

// ---- set-up: plane gradients

namespace {

// The table entries are joined by OR without a shift, so each table must hold its channel's bits
// already in place. The alpha byte is ignored.
inline uint32_t color_pixel(uint32_t argb, const TRIANGLE *t) {
    return uint32_t(t->red_table[argb >> 16 & 0xFF] | t->green_table[argb >> 8 & 0xFF] |
                    t->blue_table[argb & 0xFF]);
}

struct grad_pair {
    float x, y;
};

// Solves the plane through the three values by Cramer's rule, with the determinants' reciprocals
// from setup. For corners (0,0), (4,0), (0,4) with values 0, 8, 4, a is 1/16 and b is -1/16,
// giving 2 per pixel in x and 1 per line in y.
inline grad_pair gradient(const sw_gradients *g, float a0, float a1, float a2) {
    const float d1 = a1 - a0, d2 = a2 - a0;
    return {(d1 * g->dy2 - d2 * g->dy1) * g->a, (d1 * g->dx2 - d2 * g->dx1) * g->b};
}

// Flat: 0 none, 1 the first vertex's colour, 2 the channel-wise average of the three.
template <bool Z, bool RGB, bool UV, int Flat, bool DX>
void setup(sw_gradients *g, TRIANGLE *t, sw_edge_list *e) {
    const SW_VERTEX *v0 = e->v[0], *v1 = e->v[1], *v2 = e->v[2];
    g->dx1 = v1->x - v0->x;
    g->dx2 = v2->x - v0->x;
    g->dy1 = v1->y - v0->y;
    g->dy2 = v2->y - v0->y;
    // When the three points lie on one line the area is 0 and the gradients become infinite or
    // NaN; float_to_fp32 turns those into steps of 0.
    g->a = 1.0f / (g->dx1 * g->dy2 - g->dx2 * g->dy1);
    g->b = 1.0f / (g->dx2 * g->dy1 - g->dx1 * g->dy2);
    if (Z) {
        grad_pair p = gradient(g, v0->z, v1->z, v2->z);
        // The float pair stays in g for left_attributes to combine with an edge slope; the FP_32
        // copy in t is the step from pixel to pixel.
        g->dz_dx = p.x;
        g->dz_dy = p.y;
        t->dz_dx = fp32_of(p.x);
    }
    if (RGB) {
        grad_pair r = gradient(g, v0->r, v1->r, v2->r);
        grad_pair gr = gradient(g, v0->g, v1->g, v2->g);
        grad_pair b = gradient(g, v0->b, v1->b, v2->b);
        g->dr_dx = r.x;
        g->dr_dy = r.y;
        g->dg_dx = gr.x;
        g->dg_dy = gr.y;
        g->db_dx = b.x;
        g->db_dy = b.y;
        t->dr_dx = fp32_of(r.x);
        t->dg_dx = fp32_of(gr.x);
        t->db_dx = fp32_of(b.x);
    }
    if (UV) {
        grad_pair u = gradient(g, v0->u, v1->u, v2->u);
        grad_pair v = gradient(g, v0->v, v1->v, v2->v);
        g->du_dx = u.x;
        g->du_dy = u.y;
        g->dv_dx = v.x;
        g->dv_dy = v.y;
        t->du_dx = fp32_of(u.x);
        t->dv_dx = fp32_of(v.x);
    }
    if (Flat == 1) t->color = color_pixel(v0->color, t);
    if (Flat == 2) {
        uint32_t avg = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            // Three channels of 255 add up to 765, so third_table must reach at least that index.
            uint32_t sum = (v0->color >> shift & 0xFF) + (v1->color >> shift & 0xFF) +
                           (v2->color >> shift & 0xFF);
            avg |= uint32_t(t->third_table[sum]) << shift;
        }
        t->color = color_pixel(avg, t);
    }
    // Entry k is the texel offset k pixels from a start at 0, with v's integer part moved up by
    // the texture width's bits. With du = 1.5, dv = 0.5 and a bit width of 8, entries 0 to 3 are
    // 0, 1, 259 and 260. The cap keeps the fill inside a table of SW_TABLE_SIZE entries.
    if (DX && t->dx_table_start) {
        int32_t n = e->x_extent;
        if (n > SW_TABLE_SIZE) n = SW_TABLE_SIZE;
        const uint64_t du = fp32_bits(t->du_dx), dv = fp32_bits(t->dv_dx);
        uint64_t u = 0, v = 0;
        const int32_t bw = t->texture_bit_width;
        for (int32_t k = 0; k < n; k++, u += du, v += dv)
            t->dx_table_start[k] = int32_t(uint32_t(u >> 32) + (uint32_t(v >> 32) << (bw & 31)));
    }
}

// ---- parts

template <bool Z, bool RGB, bool UV>
void left_attributes(const SW_VERTEX *v, float slope, const sw_gradients *g, TRIANGLE *t) {
    // One line down the left edge moves slope pixels across, so the line step is the x gradient
    // times slope plus the y gradient. With dz_dx = 2, slope = 0.5 and dz_dy = 1, depth grows by 2
    // per line.
    if (Z) {
        t->left_z = t->z = fp32_of(v->z);
        t->left_z_inc = fp32_of(g->dz_dx * slope + g->dz_dy);
    }
    if (RGB) {
        t->left_r = t->r = fp32_of(v->r);
        t->left_r_inc = fp32_of(g->dr_dx * slope + g->dr_dy);
        t->left_g = t->g = fp32_of(v->g);
        t->left_g_inc = fp32_of(g->dg_dx * slope + g->dg_dy);
        t->left_b = t->b = fp32_of(v->b);
        t->left_b_inc = fp32_of(g->db_dx * slope + g->db_dy);
    }
    if (UV) {
        t->left_u = t->u = fp32_of(v->u);
        t->left_u_inc = fp32_of(g->du_dx * slope + g->du_dy);
        t->left_v = t->v = fp32_of(v->v);
        t->left_v_inc = fp32_of(g->dv_dx * slope + g->dv_dy);
    }
}

template <bool Z, bool RGB, bool UV> int first_part(TRIANGLE *t, sw_edge_list *e, sw_gradients *g) {
    const sw_edge &l = e->edges[0], &r = e->edges[2];
    int side = 0;
    // The part ends where the shorter side ends, and side names that side, as it needs a new edge.
    // Left 3 lines and right 5 give side 1 and height 3; equal heights give 0 and no second part.
    if (l.remaining < r.remaining)
        side = 1;
    else if (r.remaining < l.remaining)
        side = 2;
    t->height = side == 2 ? r.remaining : l.remaining;
    const SW_VERTEX *lv = e->v[l.from], *rv = e->v[r.from];
    t->y_start = lv->pixel_y.integer;
    t->left_x = {0, lv->pixel_x.integer};
    t->left_x_inc = l.slope_fp;
    t->right_x = {0, rv->pixel_x.integer};
    t->right_x_inc = r.slope_fp;
    left_attributes<Z, RGB, UV>(lv, l.slope, g, t);
    return side;
}

template <bool Z, bool RGB, bool UV>
void second_part(int side, TRIANGLE *t, sw_edge_list *e, sw_gradients *g) {
    // Reloads just the side whose edge ended. The other side's x, and for side 2 the left
    // attributes too, carry on from the TRIANGLE, so the span routine must leave them stepped past
    // the first part.
    if (side == 1) {
        const sw_edge &l = e->edges[1];
        const SW_VERTEX *v = e->v[l.from];
        t->height = l.remaining;
        t->y_start = v->pixel_y.integer;
        t->left_x = {0, v->pixel_x.integer};
        t->left_x_inc = l.slope_fp;
        left_attributes<Z, RGB, UV>(v, l.slope, g, t);
    } else if (side == 2) {
        const sw_edge &r = e->edges[3];
        const SW_VERTEX *v = e->v[r.from];
        t->height = r.remaining;
        t->y_start = v->pixel_y.integer;
        t->right_x = {0, v->pixel_x.integer};
        t->right_x_inc = r.slope_fp;
    }
}

} // namespace

// Kinds 1 and 3 share a set-up. The part tables below must keep the same Z, RGB and UV flags per
// index, because left_attributes reads gradients that only a matching setup has written.
const sw_setup_proc sw_setup_routines[10] = {
    setup<true, false, false, 1, false>, setup<true, true, false, 0, false>,
    setup<true, false, false, 2, false>, setup<true, true, false, 0, false>,
    setup<true, false, true, 0, false>,  setup<false, false, false, 1, false>,
    setup<false, true, false, 0, false>, setup<false, false, false, 2, false>,
    setup<false, true, false, 0, false>, setup<false, false, true, 0, false>,
};

const sw_setup_proc sw_setup_tex_dx = setup<true, false, true, 0, true>;

const sw_first_part_proc sw_first_part_routines[10] = {
    first_part<true, false, false>, first_part<true, true, false>,
    first_part<true, false, false>, first_part<true, true, false>,
    first_part<true, false, true>,  first_part<false, false, false>,
    first_part<false, true, false>, first_part<false, false, false>,
    first_part<false, true, false>, first_part<false, false, true>,
};

const sw_second_part_proc sw_second_part_routines[10] = {
    second_part<true, false, false>, second_part<true, true, false>,
    second_part<true, false, false>, second_part<true, true, false>,
    second_part<true, false, true>,  second_part<false, false, false>,
    second_part<false, true, false>, second_part<false, false, false>,
    second_part<false, true, false>, second_part<false, false, true>,
};

// ---- the triangle routine

static void edge_make(int32_t from, int32_t to, const int32_t *x, const int32_t *y,
                      const sw_raster *r, sw_edge *out) {
    out->from = from;
    out->to = to;
    out->dx = x[to] - x[from];
    out->dy = y[to] - y[from];
    out->remaining = out->dy;
    float slope = 0.0f;
    // The tables are indexed by magnitude, so the sign is put back afterwards: dx = -3 over dy = 4
    // gives -(3 x 0.25) = -0.75. The callers pass edges that run downwards, so dy is at least 1.
    if (out->dx != 0) {
        const float mag = sw_int_to_float(out->dx < 0 ? -out->dx : out->dx, r);
        slope = (out->dx < 0 ? -mag : mag) * sw_reciprocal(out->dy, r);
    }
    out->slope = slope;
    out->slope_fp = fp32_of(slope);
}

static void edges_build(int32_t top, int32_t bottom, const int32_t *x, const int32_t *y,
                        const sw_raster *r, sw_edge_list *e) {
    const int32_t mid = r->middle[bottom][top];
    e->left_count = e->right_count = 0;
    // Flat top: left and right are decided by x, whatever the vertex order. If both top corners
    // share a pixel, the counts stay 0 and nothing is drawn.
    if (y[top] == y[mid]) {
        if (x[top] == x[mid]) return;
        const int32_t left = x[top] < x[mid] ? top : mid;
        const int32_t right = left == top ? mid : top;
        edge_make(left, bottom, x, y, r, &e->edges[0]);
        edge_make(right, bottom, x, y, r, &e->edges[2]);
        e->left_count = e->right_count = 1;
    } else if (y[bottom] == y[mid]) {
        // Flat bottom: the sides come from the vertex order, not from x, so previous[top] has to
        // be the left neighbour. The two cases below rely on the same winding.
        edge_make(top, r->previous[top], x, y, r, &e->edges[0]);
        edge_make(top, r->next[top], x, y, r, &e->edges[2]);
        e->left_count = e->right_count = 1;
    } else if (mid == r->previous[top]) {
        // The middle vertex is on the left, so edges 0 and 1 split that side. Slot 3 keeps stale
        // data, which second_part does not read for side 1.
        edge_make(top, mid, x, y, r, &e->edges[0]);
        edge_make(mid, bottom, x, y, r, &e->edges[1]);
        edge_make(top, bottom, x, y, r, &e->edges[2]);
        e->left_count = 2;
        e->right_count = 1;
    } else {
        edge_make(top, bottom, x, y, r, &e->edges[0]);
        edge_make(top, mid, x, y, r, &e->edges[2]);
        edge_make(mid, bottom, x, y, r, &e->edges[3]);
        e->left_count = 1;
        e->right_count = 2;
    }
}

void sw_draw_triangle(SW_VERTEX *a, SW_VERTEX *b, SW_VERTEX *c, span_routine_set *set,
                      sw_raster *r) {
    if (!a || !b || !c || !set || !r || !r->tri || r->discard) return;
    const uint64_t start = host_cycle_counter();
    sw_edge_list *e = &r->edges;
    e->v[0] = a;
    e->v[1] = b;
    e->v[2] = c;
    const int32_t x[3] = {a->pixel_x.integer, b->pixel_x.integer, c->pixel_x.integer};
    const int32_t y[3] = {a->pixel_y.integer, b->pixel_y.integer, c->pixel_y.integer};
    int32_t min_x = x[0], max_x = x[0], top = 0, bottom = 0;
    for (int32_t i = 1; i < 3; i++) {
        // Strict comparisons keep the lower index on ties, so a flat top or bottom is represented
        // by its first vertex.
        if (x[i] < min_x) min_x = x[i];
        if (x[i] > max_x) max_x = x[i];
        if (y[i] < y[top]) top = i;
        if (y[i] > y[bottom]) bottom = i;
    }
    // Past this check top and bottom are different vertices at least one line apart, which the
    // middle lookup and the slope division need.
    if (max_x - min_x < 1 || y[bottom] - y[top] < 1) return;
    TRIANGLE *t = r->tri;
    // Must be stored before setup runs, since the DX table fill takes its length from it.
    e->x_extent = max_x - min_x;
    set->setup(&r->gradients, t, e);
    edges_build(top, bottom, x, y, r, e);
    frame_stats *stats = r->app ? r->app->stats : nullptr;
    if (e->left_count >= 1) {
        const int side = set->first_part(t, e, &r->gradients);
        uint64_t spans = host_cycle_counter();
        set->span(t);
        uint64_t spent = host_cycle_counter() - spans;
        // The second part reuses the TRIANGLE as the first span call left it, so nothing may reset
        // the record in between.
        if (side) {
            set->second_part(side, t, e, &r->gradients);
            spans = host_cycle_counter();
            set->span(t);
            spent += host_cycle_counter() - spans;
        }
        // Only the span calls count as triangle cycles; the edge work and second_part land in the
        // set-up figure.
        if (stats) {
            stats->triangle_cycles += int64_t(spent);
            stats->setup_cycles += int64_t(host_cycle_counter() - start - spent);
        }
    } else if (stats) {
        stats->setup_cycles += int64_t(host_cycle_counter() - start);
    }
}

void sw_draw_triangle_tex(SW_VERTEX *a, SW_VERTEX *b, SW_VERTEX *c, span_routine_set *set,
                          sw_raster *r) {
    if (!a || !b || !c || !r) return;
    const vertex_op *op = r->op;
    // The depth is written into the vertices themselves and stays there after the call. Equal
    // values also make the depth gradients 0, so the whole triangle lies at one depth.
    if (op && op->mesh[1] == 2 && r->vb) {
        const float z = op->mesh_depth * r->vb->depth_scale + r->vb->depth_offset;
        a->z = b->z = c->z = z;
    }
    sw_draw_triangle(a, b, c, set, r);
}
