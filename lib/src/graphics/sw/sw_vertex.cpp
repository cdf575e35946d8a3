// Vertex loading with outcodes, per-kind vertex preparation, and polygon clipping.
#include "graphics/sw/sw_vertex.h"

#include <cmath>
#include <cstring>

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_stat.h"
#include "graphics/sw/sw_triangle.h"
#include "host/host_time.h"
#include "mem/mem.h"

// Turns 32-byte source vertices into screen-space SW_VERTEX records and clips the triangles made
// from them. A load gives each vertex an outcode and prepares the ones inside; hidden ones are
// completed when a triangle needs them. sw_clip_and_draw either cuts by depth in world space,
// projects the pieces and calls itself on the fan, or cuts at the screen edges and hands the fan
// to the triangle routine. The two cuts use separate clip stages, so the nested call does not
// overwrite the outer one's new points. Viewport, matrices and scales must be set before a load,
// and stage_a's edge planes before clipping.
static const char SRC[] = "lib/src/graphics/sw/sw_vertex";

sw_vertex_buffer *sw_vertex_buffer_create(int32_t capacity) {
    if (capacity < 0) return nullptr;
    auto *vb =
        static_cast<sw_vertex_buffer *>(mem_calloc(1, sizeof(sw_vertex_buffer), SRC, __LINE__));
    if (!vb) return nullptr;
    // Capacity 0 still asks for one vertex, so a null pointer here can only mean a failed
    // allocation.
    vb->vertices = static_cast<SW_VERTEX *>(
        mem_calloc(capacity > 0 ? capacity : 1, sizeof(SW_VERTEX), SRC, __LINE__));
    if (!vb->vertices) {
        mem_free(vb, SRC, __LINE__);
        return nullptr;
    }
    vb->capacity = capacity;
    // Scales of 1 let depth and texture coordinates through unchanged until the setters run; zero
    // would flatten them.
    vb->depth_scale = 1.0f;
    vb->u_scale = vb->v_scale = 1.0f;
    return vb;
}

void sw_vertex_buffer_free(sw_vertex_buffer *vb) {
    if (!vb) return;
    mem_free(vb->vertices, SRC, __LINE__);
    mem_free(vb, SRC, __LINE__);
}

namespace {

struct bounds {
    int32_t x, y, right, bottom; // right and bottom one past the last column and line
};

// The viewport's bounds, kept inside the frame: the spans write wherever the bounds let
// the vertices go.
bounds viewport_bounds(const app_record *app) {
    const app_viewport &v = app->viewport;
    // The viewport's right and bottom are inclusive: columns 0 to 639 give x = 0 and right = 640.
    bounds b = {v.x, v.y, v.right + 1, v.bottom + 1};
    const auto *s = static_cast<const sw_state *>(app->sw_state);
    if (s) {
        const int32_t w = s->config.width, h = s->config.height;
        auto clamp = [](int32_t value, int32_t most) {
            return value < 0 ? 0 : value > most ? most : value;
        };
        b.x = clamp(b.x, w);
        b.right = clamp(b.right, w);
        b.y = clamp(b.y, h);
        b.bottom = clamp(b.bottom, h);
        if (b.right < b.x) b.right = b.x;
        if (b.bottom < b.y) b.bottom = b.y;
    }
    return b;
}

} // namespace

// Must run before a load, whose outcodes compare against these values. clip_planes_from_viewport
// takes the same bounds, so refresh both after a viewport change, or outcodes and cutting planes
// disagree.
void sw_vertex_buffer_set_viewport(sw_vertex_buffer *vb, app_record *app) {
    if (!vb || !app) return;
    bounds b = viewport_bounds(app);
    vb->x = b.x;
    vb->y = b.y;
    vb->w = b.right - b.x;
    vb->h = b.bottom - b.y;
    vb->right = b.right;
    vb->bottom = b.bottom;
}

void sw_vertex_buffer_set_world(const float_matrix *m, sw_vertex_buffer *vb) {
    if (vb && m) vb->world = *m;
}

void sw_vertex_buffer_set_transform(const float_matrix *m, sw_vertex_buffer *vb) {
    if (vb && m) vb->full = *m;
}

void sw_vertex_buffer_set_depth(float offset, float scale, sw_vertex_buffer *vb) {
    if (!vb) return;
    vb->depth_offset = offset;
    vb->depth_scale = scale;
}

void sw_vertex_buffer_set_texture_scale(float u, float v, sw_vertex_buffer *vb) {
    if (!vb) return;
    vb->u_scale = u;
    vb->v_scale = v;
}

// ---- source vertices

namespace {

inline float source_float(const uint8_t *s, int offset) {
    float f;
    memcpy(&f, s + offset, 4);
    return f;
}

inline uint32_t source_color(const SW_VERTEX *v, const sw_raster *r) {
    if (!v->source) return v->color;
    if (r->vb && r->vb->unlit) return 0xFFFFFFFFu;
    uint32_t c;
    memcpy(&c, v->source + 16, 4);
    return c;
}

// The point (x, y, z, 1) times m, summed in double.
VERTEX transform_point(const float_matrix &m, float x, float y, float z) {
    VERTEX out;
    // Writing o[0] to o[3] relies on VERTEX holding x, y, z and w as consecutive floats. The point
    // is a row vector, so row 3 of m is the translation.
    float *o = &out.x;
    for (int c = 0; c < 4; c++)
        o[c] = float(double(x) * m.m[0][c] + double(y) * m.m[1][c] + double(z) * m.m[2][c] +
                     double(m.m[3][c]));
    return out;
}

// Coordinates this far out do not fit an FP_32 pixel: they count as outside.
const float PIXEL_RANGE = 1073741824.0f;

// Outcodes 1-8 of a projected vertex and, when inside, its FP_32 pixel position.
uint32_t screen_outcode(SW_VERTEX *v, const sw_vertex_buffer *vb) {
    uint32_t code = 0;
    // Written as negations so that NaN counts as outside: a NaN x sets both left and right.
    // Returning before float_to_fp32 keeps values that do not fit out of the conversion.
    if (!(v->x >= -PIXEL_RANGE)) code |= SW_CLIP_LEFT;
    if (!(v->x <= PIXEL_RANGE)) code |= SW_CLIP_RIGHT;
    if (!(v->y >= -PIXEL_RANGE)) code |= SW_CLIP_TOP;
    if (!(v->y <= PIXEL_RANGE)) code |= SW_CLIP_BOTTOM;
    if (code) return code;
    float_to_fp32(v->x, &v->pixel_x);
    float_to_fp32(v->y, &v->pixel_y);
    const int32_t px = v->pixel_x.integer, py = v->pixel_y.integer;
    if (px < vb->x) code |= SW_CLIP_LEFT;
    // The far bound itself still counts as inside: with right = 640, pixel 640 passes and 641 is
    // clipped.
    if (px > vb->right) code |= SW_CLIP_RIGHT;
    if (py < vb->y) code |= SW_CLIP_TOP;
    if (py > vb->bottom) code |= SW_CLIP_BOTTOM;
    return code;
}

uint32_t depth_outcode(float z) {
    // Testing the sign bit near-clips -0.0 along with negative depths. A depth of exactly 1 gets
    // the far code, as does a NaN with a clear sign bit.
    if (std::signbit(z)) return SW_CLIP_NEAR;
    if (!(z < 1.0f)) return SW_CLIP_FAR;
    return 0;
}

// The outcode is decided in the order behind, depth, screen, and a later test runs only if the
// earlier ones passed, so codes of two groups do not mix. Vertices keep pointers into source, so
// that memory must stay valid and unchanged while they are completed or clipped.
void load(bool transformed, int32_t n, const void *source, sw_vertex_buffer *vb, sw_raster *r) {
    if (!vb || !r) return;
    const uint64_t start = host_cycle_counter();
    // Starting values for the OR and the AND. They remain when the call is refused or n is 0, and
    // clip_and then has every bit set, as if all vertices lay outside.
    vb->clip_or = 0;
    vb->clip_and = ~0u;
    if (n > vb->capacity || n < 0 || (n > 0 && !source)) {
        debug_print("ERROR: SW VERTEX OVERFLOW \n");
        return;
    }
    const auto *src = static_cast<const uint8_t *>(source);
    const sw_vertex_proc prepare = r->routines.prepare;
    uint32_t clip_or = 0, clip_and = ~0u;
    for (int32_t i = 0; i < n; i++) {
        SW_VERTEX &v = vb->vertices[i];
        const uint8_t *s = src + size_t(i) * 32;
        v.source = s;
        v.visible = 0;
        v.completed = 0;
        v.clip = 0;
        const float x = source_float(s, 0), y = source_float(s, 4), z = source_float(s, 8);
        if (transformed) {
            const VERTEX h = transform_point(vb->full, x, y, z);
            if (h.w > 0.0f) {
                v.x = h.x / h.w;
                v.y = h.y / h.w;
                v.z = h.z / h.w;
                v.w = 1.0f / h.w;
                v.hw = h.w;
            } else {
                // There is no usable divide for w at or below 0, so x, y, z and w keep whatever
                // the record held before and must not be read while this flag is set.
                v.clip = SW_CLIP_BEHIND;
            }
        } else {
            const float rhw = source_float(s, 12);
            v.x = x;
            v.y = y;
            v.z = z;
            v.w = rhw;
            if (!(rhw > 0.0f)) v.clip = SW_CLIP_BEHIND;
        }
        if (!v.clip) v.clip = depth_outcode(v.z);
        if (!v.clip) v.clip = screen_outcode(&v, vb);
        if (!v.clip) {
            // Depth has to be tested before this, because prepare may rescale z in place. The
            // visible flag then tells sw_clip_and_draw not to complete the vertex again.
            if (prepare) prepare(&v, r);
            v.visible = 1;
        }
        clip_or |= v.clip;
        clip_and &= v.clip;
    }
    vb->clip_or = clip_or;
    vb->clip_and = clip_and;
    frame_stats *stats = r->app ? r->app->stats : nullptr;
    if (stats) stats->transform_cycles += int64_t(host_cycle_counter() - start);
}

} // namespace

void sw_transform_vertices(int32_t n, const void *source, sw_vertex_buffer *vb, sw_raster *r) {
    load(true, n, source, vb, r);
}

void sw_load_tl_vertices(int32_t n, const void *source, sw_vertex_buffer *vb, sw_raster *r) {
    load(false, n, source, vb, r);
}

// ---- per-kind vertex routines

namespace {

// Snap selects preparation, which moves the vertex to its whole pixel; without it a hidden vertex
// keeps its exact position and is marked completed. Depth is scaled in place, so a second run
// would apply it twice: with scale 0.5 and offset 0, 0.8 would become 0.4 and then 0.2. The
// completed flag prevents that for hidden vertices shared between triangles.
template <bool Snap, bool Z, bool RGB, bool UV, bool Color>
void attributes(SW_VERTEX *v, sw_raster *r) {
    if (v->completed) return;
    const sw_vertex_buffer *vb = r->vb;
    if (Snap) {
        v->x = sw_int_to_float(v->pixel_x.integer, r);
        v->y = sw_int_to_float(v->pixel_y.integer, r);
    } else {
        v->completed = 1;
    }
    if (Z && vb) v->z = v->z * vb->depth_scale + vb->depth_offset;
    if (!v->source) return;
    if (UV && vb) {
        v->u = source_float(v->source, 24) * vb->u_scale;
        v->v = source_float(v->source, 28) * vb->v_scale;
    }
    const uint32_t c = source_color(v, r);
    if (RGB) {
        v->r = float(c >> 16 & 0xFF);
        v->g = float(c >> 8 & 0xFF);
        v->b = float(c & 0xFF);
    }
    if (Color) v->color = c;
}

inline float clamp255(float f) {
    return f > 0.0f ? (f < 255.0f ? f : 255.0f) : 0.0f;
}

// Finishes a point made at a screen edge, for which intersect set only x and y. Attributes are
// stepped from f along the gradients: with f->x = 10, v->x = 110 and dr_dx = 0.5, red grows by 50.
// The gradients must already be those of the current triangle.
template <bool Z, bool RGB, bool UV>
void clip_finish(sw_gradients *g, TRIANGLE *, SW_VERTEX *f, SW_VERTEX *v, sw_raster *r) {
    float_to_fp32(v->x, &v->pixel_x);
    float_to_fp32(v->y, &v->pixel_y);
    // Below 0 becomes 0; past the viewport's far bounds is held at them.
    const int32_t right = r->vb ? r->vb->right : 0, bottom = r->vb ? r->vb->bottom : 0;
    if (v->pixel_x.integer < 0 || !(v->x >= 0.0f)) v->pixel_x = {0, 0};
    if (v->pixel_y.integer < 0 || !(v->y >= 0.0f)) v->pixel_y = {0, 0};
    if (r->vb && v->pixel_x.integer > right) v->pixel_x = {0, right};
    if (r->vb && v->pixel_y.integer > bottom) v->pixel_y = {0, bottom};
    // The offsets below are measured from the snapped position, so the attributes belong to the
    // pixel used and not to the exact crossing.
    v->x = sw_int_to_float(v->pixel_x.integer, r);
    v->y = sw_int_to_float(v->pixel_y.integer, r);
    const float a = v->x - f->x, b = v->y - f->y;
    if (Z) v->z = f->z + a * g->dz_dx + b * g->dz_dy;
    if (RGB) {
        v->r = clamp255(f->r + a * g->dr_dx + b * g->dr_dy);
        v->g = clamp255(f->g + a * g->dg_dx + b * g->dg_dy);
        v->b = clamp255(f->b + a * g->db_dx + b * g->db_dy);
    }
    if (UV) {
        v->u = f->u + a * g->du_dx + b * g->du_dy;
        v->v = f->v + a * g->dv_dx + b * g->dv_dy;
    }
    v->color = f->color;
    v->completed = 1;
}

} // namespace

// The second half repeats the first without depth: kind 1 is entry 1 with the z test and entry 6
// without.
const sw_vertex_proc sw_prepare_routines[10] = {
    attributes<true, true, false, false, true>, attributes<true, true, true, false, true>,
    attributes<true, true, false, false, true>, attributes<true, true, true, false, true>,
    attributes<true, true, false, true, false>, attributes<true, false, false, false, true>,
    attributes<true, false, true, false, true>, attributes<true, false, false, false, true>,
    attributes<true, false, true, false, true>, attributes<true, false, false, true, false>,
};

const sw_vertex_proc sw_complete_routines[10] = {
    attributes<false, true, false, false, true>, attributes<false, true, true, false, true>,
    attributes<false, true, false, false, true>, attributes<false, true, true, false, true>,
    attributes<false, true, false, true, true>,  attributes<false, false, false, false, true>,
    attributes<false, false, true, false, true>, attributes<false, false, false, false, true>,
    attributes<false, false, true, false, true>, attributes<false, false, false, true, true>,
};

const sw_clip_vertex_proc sw_clip_finish_routines[10] = {
    clip_finish<true, false, false>, clip_finish<true, true, false>,
    clip_finish<true, true, false>,  clip_finish<true, true, false>,
    clip_finish<true, false, true>,  clip_finish<false, false, false>,
    clip_finish<false, true, false>, clip_finish<false, true, false>,
    clip_finish<false, true, false>, clip_finish<true, false, true>,
};

const sw_vertex_proc sw_prepare_all = attributes<true, true, true, true, true>;
const sw_vertex_proc sw_complete_all = attributes<false, true, true, true, true>;
const sw_clip_vertex_proc sw_clip_finish_all = clip_finish<true, true, true>;

// ---- clip stages

void clip_stage_clear(clip_stage *stage) {
    // This zeroes the planes too, so they have to be filled again before the stage can clip.
    if (stage) memset(stage, 0, sizeof *stage);
}

void clip_planes_from_viewport(clip_stage *stage, app_record *app) {
    if (!stage || !app) return;
    bounds b = viewport_bounds(app);
    stage->planes[0] = float(b.x);
    stage->planes[1] = float(b.right);
    stage->planes[2] = float(b.y);
    stage->planes[3] = float(b.bottom);
    // The far plane is pulled in by 5: far_plane = 1000 gives 995. sw_clip_and_draw subtracts the
    // same amount when it sets stage_b, so change both together.
    stage->planes[4] = app->projection_params.near_plane;
    stage->planes[5] = app->projection_params.far_plane - 5.0f;
}

int sw_front_facing(const SW_VERTEX *a, const SW_VERTEX *b, const SW_VERTEX *c) {
    // With a = (0, 0), b = (10, 0) and c = (0, 10) this asks 0 > -100, which is front facing. A
    // triangle of zero area compares equal and counts as not front facing.
    return (a->y - b->y) * (c->x - b->x) > (a->x - b->x) * (c->y - b->y);
}

int32_t sw_fan_index(int32_t triangle, int32_t k) {
    if (triangle == 0) return k;
    // (2, 3, 0), (3, 4, 0), ...
    return k == 2 ? 0 : triangle + 1 + k;
}

namespace {

enum { PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM, PLANE_NEAR, PLANE_FAR };

bool inside(const SW_VERTEX *v, int plane, const clip_stage *s) {
    // A visible vertex has already passed the outcode tests. Comparing its snapped position again
    // could contradict them and cut a triangle at a vertex that is on screen.
    if (v->visible) return true;
    const float p = s->planes[plane];
    switch (plane) {
    case PLANE_LEFT:
        return v->x >= p;
    case PLANE_RIGHT:
        return v->x <= p;
    case PLANE_TOP:
        return v->y >= p;
    case PLANE_BOTTOM:
        return v->y <= p;
    case PLANE_NEAR:
        return v->world[2] >= p;
    default:
        return v->world[2] <= p;
    }
}

// The u of a prepared vertex may already be scaled, so the raw value is read from the source. A
// vertex without a source holds the unscaled result of intersect, and project applies the scale
// later.
float source_u(const SW_VERTEX *v) {
    return v->source ? source_float(v->source, 24) : v->u;
}
float source_v(const SW_VERTEX *v) {
    return v->source ? source_float(v->source, 28) : v->v;
}

// Screen edges get only x and y here, and clip_finish supplies the rest. Near and far cuts
// interpolate world position, texture coordinates and colour, which is linear only before the
// perspective divide. Equal coordinates fall back to p, avoiding a division by zero.
void intersect(const SW_VERTEX *p, const SW_VERTEX *q, int plane, const clip_stage *s,
               const sw_raster *r, SW_VERTEX *out) {
    memset(out, 0, sizeof *out);
    const float value = s->planes[plane];
    if (plane <= PLANE_RIGHT) {
        out->x = value;
        out->y = q->x == p->x ? p->y : p->y + (q->y - p->y) * ((value - p->x) / (q->x - p->x));
        return;
    }
    if (plane <= PLANE_BOTTOM) {
        out->y = value;
        out->x = q->y == p->y ? p->x : p->x + (q->x - p->x) * ((value - p->y) / (q->y - p->y));
        return;
    }
    // World z running from 2 to 10 with the plane at 4 gives t = 2 / 8 = 0.25, a quarter of the
    // way from p to q.
    const float t =
        q->world[2] == p->world[2] ? 0.0f : (value - p->world[2]) / (q->world[2] - p->world[2]);
    for (int i = 0; i < 3; i++)
        out->world[i] = p->world[i] + (q->world[i] - p->world[i]) * t;
    out->u = source_u(p) + (source_u(q) - source_u(p)) * t;
    out->v = source_v(p) + (source_v(q) - source_v(p)) * t;
    auto channel = [r](const SW_VERTEX *v, int shift) {
        return v->source ? float(source_color(v, r) >> shift & 0xFF)
                         : (shift == 16  ? v->r
                            : shift == 8 ? v->g
                                         : v->b);
    };
    out->r = channel(p, 16) + (channel(q, 16) - channel(p, 16)) * t;
    out->g = channel(p, 8) + (channel(q, 8) - channel(p, 8)) * t;
    out->b = channel(p, 0) + (channel(q, 0) - channel(p, 0)) * t;
}

// Clips the polygon in `in` against each plane of the list in turn; the result stays in
// the stage.
int32_t clip_polygon(clip_stage *s, SW_VERTEX **in, int32_t n, const int *planes,
                     int32_t plane_count, const sw_raster *r) {
    // With no plane to apply, the result is `in` itself and lasts only as long as the caller's
    // array.
    SW_VERTEX **list = in;
    for (int32_t k = 0; k < plane_count && n >= 1; k++) {
        const int plane = planes[k];
        // Each plane has its own output list and row of new vertices, so points made for an
        // earlier plane stay intact while later planes read them.
        SW_VERTEX **out = s->output[plane];
        int32_t m = 0;
        for (int32_t i = 0; i < n && m < 8; i++) {
            SW_VERTEX *p = list[i], *q = list[i + 1 < n ? i + 1 : 0];
            const bool pin = inside(p, plane, s), qin = inside(q, plane, s);
            // Each edge p to q adds q when it is inside, preceded by the crossing point when the
            // edge passes the plane. With a outside and b and c inside, the output is crossing, b,
            // c, crossing: four vertices in the same winding.
            if (pin && qin) {
                out[m++] = q;
            } else if (pin != qin) {
                SW_VERTEX *v = &s->new_vertices[plane][m];
                intersect(p, q, plane, s, r, v);
                out[m++] = v;
                if (qin && m < 8) out[m++] = q;
            }
        }
        s->last_plane = plane;
        list = out;
        n = m;
    }
    s->result = list;
    s->result_count = n;
    return n;
}

bool made_by(const clip_stage *s, const SW_VERTEX *v) {
    const SW_VERTEX *first = &s->new_vertices[0][0];
    return v >= first && v < first + 6 * 8;
}

// A vertex of near/far clipping, or a hidden input, projected by the screen matrix.
void project(SW_VERTEX *v, const sw_raster *r) {
    const sw_vertex_buffer *vb = r->vb;
    const VERTEX h = transform_point(r->app->screen_matrix, v->world[0], v->world[1], v->world[2]);
    // Set even when the point turns out to be behind, so that the complete routine does not scale
    // it again.
    v->completed = 1;
    if (!(h.w > 0.0f)) {
        v->clip = SW_CLIP_BEHIND;
        return;
    }
    v->x = h.x / h.w;
    v->y = h.y / h.w;
    v->z = h.z / h.w;
    v->w = 1.0f / h.w;
    v->hw = h.w;
    v->clip = screen_outcode(v, vb);
    if (!v->clip) {
        v->x = sw_int_to_float(v->pixel_x.integer, r);
        v->y = sw_int_to_float(v->pixel_y.integer, r);
        v->visible = 1;
    }
    v->z = v->z * vb->depth_scale + vb->depth_offset;
    v->u *= vb->u_scale;
    v->v *= vb->v_scale;
}

inline int64_t elapsed(uint64_t start) {
    return int64_t(host_cycle_counter() - start);
}

} // namespace

void sw_clip_and_draw(int transformed, int cull_off, SW_VERTEX *a, SW_VERTEX *b, SW_VERTEX *c,
                      span_routine_set *set, sw_raster *r) {
    if (!a || !b || !c || !set || !r || !r->vb || !r->app) return;
    const uint64_t start = host_cycle_counter();
    int64_t elsewhere = 0; // cycles of the triangle routine and of nested clipping
    frame_stats *stats = r->app->stats;
    // A shared bit means all three vertices lie beyond the same side, so nothing can show. One
    // vertex to the left and two above share none and go on.
    if (a->clip & b->clip & c->clip) {
        if (stats) stats->clip_cycles += elapsed(start);
        return;
    }
    const uint32_t clip_or = a->clip | b->clip | c->clip;
    if (clip_or & (SW_CLIP_NEAR | SW_CLIP_FAR | SW_CLIP_BEHIND)) {
        // Pre-transformed vertices have no world position to cut, so their triangle is dropped
        // whole. This also bounds the recursion: the nested call passes 0 and cannot nest again.
        if (transformed) {
            SW_VERTEX *in[3] = {a, b, c};
            bool behind = false, beyond = false;
            for (SW_VERTEX *v : in) {
                // An earlier triangle may have scaled or projected this shared vertex already.
                // Reloading raw values and clearing completed lets project apply the scales
                // exactly once.
                if (!v->visible && v->source) {
                    const uint32_t color = source_color(v, r);
                    v->u = source_float(v->source, 24);
                    v->v = source_float(v->source, 28);
                    v->r = float(color >> 16 & 0xFF);
                    v->g = float(color >> 8 & 0xFF);
                    v->b = float(color & 0xFF);
                    v->color = color;
                    v->completed = 0;
                }
                if (v->source) {
                    const VERTEX w =
                        transform_point(r->vb->world, source_float(v->source, 0),
                                        source_float(v->source, 4), source_float(v->source, 8));
                    v->world[0] = w.x;
                    v->world[1] = w.y;
                    v->world[2] = w.z;
                }
                if (v->clip & SW_CLIP_BEHIND) behind = true;
            }
            clip_stage *s = &r->stage_b;
            // The planes of the projection in use now.
            s->planes[PLANE_NEAR] = r->app->projection_params.near_plane;
            s->planes[PLANE_FAR] = r->app->projection_params.far_plane - 5.0f;
            for (SW_VERTEX *v : in)
                if (v->world[2] > s->planes[PLANE_FAR]) beyond = true;
            const int planes[2] = {PLANE_NEAR, PLANE_FAR};
            // The far cut is added only when a vertex lies beyond it and none is behind; otherwise
            // the near plane alone is used.
            const int32_t n = clip_polygon(s, in, 3, planes, !behind && beyond ? 2 : 1, r);
            if (n >= 3) {
                SW_VERTEX *poly[8];
                memcpy(poly, s->result, sizeof(SW_VERTEX *) * size_t(n));
                for (int32_t i = 0; i < n; i++) {
                    SW_VERTEX *v = poly[i];
                    if (made_by(s, v)) v->color = a->color;
                    if (!v->visible && !v->completed) project(v, r);
                }
                for (int32_t t = 0; t < n - 2; t++) {
                    const uint64_t inner = host_cycle_counter();
                    sw_clip_and_draw(0, cull_off, poly[sw_fan_index(t, 0)],
                                     poly[sw_fan_index(t, 1)], poly[sw_fan_index(t, 2)], set, r);
                    elsewhere += elapsed(inner);
                }
            }
        }
        if (stats) stats->clip_cycles += elapsed(start) - elsewhere;
        return;
    }
    if (!sw_front_facing(a, b, c)) {
        if (!cull_off) {
            if (stats) stats->clip_cycles += elapsed(start);
            return;
        }
        // Exchanging a and c reverses the winding for the steps below. The new a is also the base
        // vertex that clip_finish steps from.
        SW_VERTEX *swap = a;
        a = c;
        c = swap;
    }
    clip_stage *s = &r->stage_a;
    SW_VERTEX *in[3] = {a, b, c};
    int planes[4];
    int32_t plane_count = 0;
    // Bit p of an outcode stands for plane p, so the enum and the SW_CLIP_ bits must keep the same
    // order. A clip_or of 5 gives planes 0 and 2, left and top.
    for (int p = 0; p < 4; p++)
        if (clip_or & (1u << p)) planes[plane_count++] = p;
    const int32_t n = clip_polygon(s, in, 3, planes, plane_count, r);
    if (n >= 3) {
        SW_VERTEX *poly[8];
        memcpy(poly, s->result, sizeof(SW_VERTEX *) * size_t(n));
        // The order matters: hidden vertices get their attributes first, setup then receives the
        // whole unclipped triangle, and only after that can clip_finish read the gradients for the
        // new points.
        for (SW_VERTEX *v : in)
            if (!v->visible && set->complete) set->complete(v, r);
        sw_edge_list *e = &r->edges;
        e->v[0] = a;
        e->v[1] = b;
        e->v[2] = c;
        if (set->setup) set->setup(&r->gradients, r->tri, e);
        for (int32_t i = 0; i < n; i++)
            if (made_by(s, poly[i]) && set->clip_finish)
                set->clip_finish(&r->gradients, r->tri, a, poly[i], r);
        for (int32_t t = 0; t < n - 2; t++) {
            const uint64_t inner = host_cycle_counter();
            r->triangle(poly[sw_fan_index(t, 0)], poly[sw_fan_index(t, 1)],
                        poly[sw_fan_index(t, 2)], set, r);
            elsewhere += elapsed(inner);
        }
    }
    if (stats) stats->clip_cycles += elapsed(start) - elsewhere;
}
