// Ground quads, shadows, fog strength, draw modes and tints of the world map's models.
#include "wm/draw/wm_pose.h"

#include <cmath>
#include <cstring>

#include "dbg/dbg.h"
#include "graphics/dx_graph.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/terrain/wm_block.h"

const wm_tint WM_TINT_TABLE[WM_TINTS] = {{50, 50, -30, 0},   {-30, 50, -30, 0}, {-30, 50, 50, 0},
                                         {-80, -80, -80, 0}, {69, 17, -147, 0}, {0, -255, -255, 0},
                                         {-17, -15, 10, 0}};

void wm_set_quad_texture(wm_ground_quad *q, int32_t u, int32_t v, int32_t w, int32_t h) {
    if (!q) return;
    const int32_t us[4] = {u, u + w, u, u + w}, vs[4] = {v, v, v + h, v + h};
    for (int i = 0; i < 4; i++) {
        q->u[i] = uint8_t(us[i]);
        q->v[i] = uint8_t(vs[i]);
    }
    q->colour = 0x80404040u;
    q->palette = 0;
}

int wm_draw_ground_quad(int32_t a, int32_t b, int32_t y, int32_t angle, wm_ground_quad *q,
                        int32_t dy) {
    if (!q) return 0;
    const double r = double(angle & 4095) * (2.0 * M_PI / 4096.0);
    const float c = float(std::cos(r)), s = float(std::sin(r));
    const float cx[4] = {float(-a), float(a), float(-a), float(a)};
    const float cz[4] = {float(-b), float(-b), float(b), float(b)};
    const wm_view &v = wm_current_view;
    float depth[4];
    float nearest = 1e30f;
    for (int i = 0; i < 4; i++) {
        float p[3];
        wm_to_view(float(q->x) + cx[i] * c + cz[i] * s, float(y),
                   float(q->z) - cx[i] * s + cz[i] * c, p);
        depth[i] = p[2];
        if (p[2] <= 0.0f) return 0;
        q->sx[i] = v.centre_x + v.distance * p[0] / p[2];
        q->sy[i] = v.centre_y - v.distance * p[1] / p[2] + float(dy);
        if (p[2] < nearest) nearest = p[2];
    }
    if (nearest > 65535.0f) return 0;
    prim_batch *batch = q->batch;
    if (!batch) return 1;
    const uint32_t colour = wm_vertex_colour(q->colour, 0xFF);
    host_d3d_tlvertex out[4];
    for (int i = 0; i < 4; i++)
        out[i] = {q->sx[i],
                  q->sy[i],
                  nearest / 40000.0f,
                  1.0f / depth[i],
                  colour,
                  0xFF000000u,
                  float(q->u[i]) * batch->u_scale,
                  float(q->v[i]) * batch->v_scale};
    wm_put_quad(batch, out);
    return 1;
}

wm_shadow_size wm_shadow_of(int32_t model, int32_t h) {
    wm_shadow_size out;
    out.darkness = h < 8448 ? 32 - (h >> 8) : 0;
    const int32_t s = 100 - (h >> 6);
    switch (model) {
    case 3:
        out.half_width = 2 * s;
        out.half_depth = 6 * s;
        break;
    case 4:
    case 19:
    case 41:
    case 42:
        out.half_width = out.half_depth = s * 3 / 2;
        break;
    case 11:
        out.half_width = 6 * s;
        out.half_depth = 12 * s;
        break;
    default:
        out.half_width = out.half_depth = s;
        break;
    }
    return out;
}

int wm_draw_shadow(const wm_actor *a, int32_t ground, int32_t roll) {
    if (!a) return 0;
    const wm_shadow_size z = wm_shadow_of(a->model, a->y - ground);
    // High above the ground the shadow has gone (and its size would turn over).
    if (z.darkness <= 0 || z.half_width <= 0) return 0;
    wm_ground_quad q = {};
    switch (a->model) {
    case 3:
        wm_set_quad_texture(&q, 24, 16, 14, 31);
        break;
    case 10:
        wm_set_quad_texture(&q, 16, 0, 15, 15);
        break;
    case 11:
        wm_set_quad_texture(&q, 0, 0, 23, 47);
        break;
    default:
        wm_set_quad_texture(&q, 24, 0, 15, 15);
        break;
    }
    const uint32_t d = uint32_t(z.darkness);
    q.colour = 0x80000000u | d * 0x010101u;
    q.batch = wm_specials.shadow;
    auto wrap = [](int32_t v, int32_t size) {
        if (v >= size / 2) v -= size;
        if (v < -size / 2) v += size;
        return v;
    };
    q.x = wrap(a->x - wm_view_origin_x, WM_WORLD_X);
    q.z = wrap(a->z - wm_view_origin_z, WM_WORLD_Z);
    return wm_draw_ground_quad(z.half_width, z.half_depth, ground,
                               a->direction + a->turn + 4 * roll + 2048, &q, 0);
}

int32_t wm_fog_strength(int32_t model, int32_t depth) {
    switch (model) {
    case 17:
    case 18:
    case 26:
    case 27:
    case 28:
    case 30: {
        const int32_t s = 255 - ((depth / 4 - 4000) >> 3);
        return s < 0 ? 0 : s > 255 ? 255 : s;
    }
    default:
        return -1;
    }
}

int32_t wm_draw_mode(int32_t model, uint16_t terrain) {
    if (model == 29) return 14;
    if (wm_variant == 2 || model == 3 || model == 25) return 0;
    switch (terrain & 0x1F) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 18:
    case 25:
    case 26:
        return 14;
    default:
        return 0;
    }
}

void wm_tinted(const uint8_t in[3], int32_t tint, uint8_t out[3]) {
    if (tint < 0 || tint >= WM_TINTS) {
        if (tint != 0) debug_printf("ERROR: WORLD MAP TINT %d OUTSIDE 0-%d\n", tint, WM_TINTS - 1);
        memcpy(out, in, 3);
        return;
    }
    const int16_t t[3] = {WM_TINT_TABLE[tint].r, WM_TINT_TABLE[tint].g, WM_TINT_TABLE[tint].b};
    for (int i = 0; i < 3; i++) {
        const int32_t v = in[i] + t[i];
        out[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

void wm_quarter_turn_matrix(float out[4][4]) {
    memset(out, 0, sizeof(float) * 16);
    out[0][0] = 1.0f;
    out[1][2] = 1.0f;
    out[2][1] = -1.0f;
    out[3][3] = 1.0f;
}
