// The sky gradient, the horizon line, the cloud band and the meteor.
#include "wm/draw/wm_sky.h"

#include <cmath>
#include <cstring>

#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "wm/draw/wm_draw.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"

wm_sky_gradient wm_sky_quad_record;

namespace {

constexpr float BAND_DEPTH = 0.999f;
constexpr float SKY_DEPTH_PLANE = 0.9999f;
constexpr uint32_t BAND_COLOUR = 0x807F7F7Fu;

int32_t horizon;
int32_t band_offset;
int32_t band_angle;
wm_screen_quad band[3];
int32_t band_count;
wm_screen_quad meteor;

uint32_t pack(const uint8_t c[3]) {
    return 0x80000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

// The flying camera's roll in radians: the camera matrix turns the ground on the screen
// (y down) by it.
float roll(void) {
    return float(wm_view_follow.roll) * (2.0f * 3.14159265f / 4096.0f);
}

// A layout point (relative to the turn centre) rolled and placed on the screen.
void place(float x, float y, float cx, float cy, float *sx, float *sy) {
    const float r = roll(), c = std::cos(r), s = std::sin(r);
    const float px = x * c - y * s + cx, py = x * s + y * c + cy;
    *sx = float(wm_screen_x) + px * wm_scale_f;
    *sy = float(wm_screen_y) + py * wm_scale_f;
}

} // namespace

uint32_t wm_vertex_colour(uint32_t console, uint8_t alpha) {
    uint32_t out = uint32_t(alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = (console >> shift & 0xFF) * 2;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

uint8_t wm_batch_alpha(const prim_batch *batch) {
    return batch && batch->state ? uint8_t(batch->state->alpha) : 255;
}

void wm_put_quad(prim_batch *batch, const host_d3d_tlvertex corners[4], int32_t palette) {
    if (!batch || !prim_batch_begin(1, batch) || !batch->vertex_cursor) return;
    if (palette >= 0 && batch->page_cursor) *batch->page_cursor = uint8_t(palette);
    // The batches take the left side first, then the right.
    host_d3d_tlvertex v[4] = {corners[0], corners[2], corners[1], corners[3]};
    // The device blends by the vertices' alpha: they carry the batch's own.
    const uint32_t alpha = uint32_t(wm_batch_alpha(batch)) << 24;
    for (host_d3d_tlvertex &c : v)
        c.color = (c.color & 0x00FFFFFFu) | alpha;
    memcpy(batch->vertex_cursor, v, sizeof v);
    prim_batch_advance(batch);
}

void wm_sky_set_colours(const uint8_t sky[3], const uint8_t hz[3]) {
    wm_sky_gradient &q = wm_sky_quad_record;
    for (int i = 0; i < 3; i++) {
        q.colour[0][i] = q.colour[1][i] = sky[i];
        q.colour[2][i] = q.colour[3][i] = hz[i];
    }
    q.top = pack(sky);
    q.bottom = pack(hz);
}

void wm_sky_default_colours(void) {
    wm_sky_set_colours(WM_SKY_DEFAULT, WM_HORIZON_DEFAULT);
    wm_sky_gradient &q = wm_sky_quad_record;
    q.x[1] = q.x[3] = float(wm_screen_width);
    q.y[2] = q.y[3] = 180.0f * wm_scale_f;
    horizon = 0;
}

void wm_sky_reset(void) {
    for (wm_screen_quad &b : band) {
        b = {};
        b.v0 = 0;
        b.v1 = 63;
        b.colour = BAND_COLOUR;
    }
    band_count = 0;
    band_offset = 0;
    band_angle = 0;
    meteor = {};
    meteor.colour = BAND_COLOUR;
    wm_meteor_on = 0;
}

void wm_update_horizon(int32_t) {
    // A ground point far ahead of the point the camera looks at, along the view's
    // heading; its height on the screen is the horizon.
    const wm_view &v = wm_current_view;
    const float fl = std::sqrt(v.forward[0] * v.forward[0] + v.forward[2] * v.forward[2]);
    float line = 0.0f;
    if (fl > 0.0f) {
        float p[3];
        wm_to_view(v.target[0] + v.forward[0] / fl * 49152.0f, v.target[1] - wm_view_follow.height,
                   v.target[2] + v.forward[2] / fl * 49152.0f, p);
        if (p[2] > 0.0f) {
            const float sy = v.centre_y - v.distance * p[1] / p[2];
            line = (sy - float(wm_screen_y)) / wm_scale_f;
        }
    }
    horizon = int32_t(line) + 26;
    wm_sky_gradient &q = wm_sky_quad_record;
    const float cx[4] = {-180, 180, -180, 180};
    const float cy[4] = {float(-horizon - 24), float(-horizon - 24), 0, 0};
    for (int i = 0; i < 4; i++)
        place(cx[i], cy[i], 160.0f, float(horizon), &q.x[i], &q.y[i]);
}

// The horizon line's getter is the sky's own interface: no step of the world map reads
// the line through it (the sky quad and the band take it inside this file).
int32_t wm_horizon_line(void) {
    return horizon;
}

// The band's offset and the angle it followed: read and set only by the tests, which
// start the band at a known offset; the map itself starts it at 0 on reset.
int32_t wm_sky_band_offset(void) {
    return band_offset;
}

void wm_set_sky_band(int32_t offset, int32_t angle) {
    band_offset = offset & 0xFF;
    band_angle = angle & 0xFFF;
}

// A getter of the sky that nothing calls and that always gives 0.
int32_t wm_sky_unused(void) {
    return 0;
}

void wm_draw_screen_quad(const wm_screen_quad *q) {
    prim_batch *b = q ? q->batch : nullptr;
    if (!b) return;
    const float us = b->u_scale, vs = b->v_scale;
    const uint32_t c = wm_vertex_colour(q->colour, 0xFF);
    const float u[4] = {float(q->u0), float(q->u1), float(q->u0), float(q->u1)};
    const float v[4] = {float(q->v0), float(q->v0), float(q->v1), float(q->v1)};
    host_d3d_tlvertex out[4];
    for (int i = 0; i < 4; i++)
        out[i] = {q->x[i], q->y[i], BAND_DEPTH, 1.0f, c, 0xFF000000u, u[i] * us, v[i] * vs};
    wm_put_quad(b, out);
}

void wm_draw_sky_band(int32_t a) {
    band_count = 0;
    const int32_t c = wm_view_follow.fog_distance != 0 ? wm_view_follow.fog_distance : 1;
    a &= 0xFFF;
    // Within half a turn of the angle the band last followed.
    int32_t p = band_angle;
    if (a - p > 2048) a -= 4096;
    if (p - a > 2048) a += 4096;
    const int32_t f = int32_t(int64_t(a - p) * c / 10000);
    // One wrap at most: a turn of more than the band's width leaves it outside 0..255.
    band_offset -= f;
    if (band_offset < 0)
        band_offset += 256;
    else if (band_offset > 255)
        band_offset -= 256;
    band_angle = int32_t(int64_t(f) * 10000 / c + p) & 0xFFF;

    const int32_t o = band_offset;
    const float t = float(horizon - (c >> 8) - 44);
    auto span = [&](int32_t n, float left, float right, int32_t u0, int32_t u1) {
        wm_screen_quad &q = band[n];
        const float xs[4] = {left, right, left, right};
        const float ys[4] = {t - 64, t - 64, t, t};
        for (int i = 0; i < 4; i++)
            place(xs[i], ys[i], 160.0f, 40.0f, &q.x[i], &q.y[i]);
        q.u0 = u0;
        q.u1 = u1;
        q.v0 = 0;
        q.v1 = 63;
        q.colour = BAND_COLOUR;
        q.batch = wm_specials.sky_band;
    };
    if (o > 191) {
        span(band_count++, -160.0f, float(o - 352), 447 - o, 255);
        span(band_count++, float(o - 352), float(o - 96), 0, 255);
    } else {
        span(band_count++, -160.0f, float(o - 96), 192 - o, 255);
    }
    span(band_count++, float(o - 96), 160.0f, 0, 255 - o);
    for (int32_t i = 0; i < band_count; i++)
        wm_draw_screen_quad(&band[i]);

    if (!wm_meteor_on) return;
    const int32_t sa = (a & 0x800) ? (a & 0xFFF) - 4096 : (a & 0xFFF);
    const float x0 = float(int32_t(int64_t(-sa) * (c - 500) / 10000) - 72);
    const float xs[4] = {x0, x0 + 144, x0, x0 + 144};
    const float ys[4] = {t - 112, t - 112, t - 48, t - 48};
    for (int i = 0; i < 4; i++)
        place(xs[i], ys[i], 160.0f, 40.0f, &meteor.x[i], &meteor.y[i]);
    meteor.u0 = meteor.v0 = 0;
    meteor.u1 = meteor.v1 = 255;
    meteor.batch = wm_specials.meteor;
    const float right_end = float(wm_screen_x) + 320.0f * wm_scale_f;
    if (meteor.x[0] < right_end && meteor.x[1] > float(wm_screen_x)) wm_draw_screen_quad(&meteor);
}

// The quad records the last band and meteor draws made: only the tests read them; the
// draw has already put them into their batches.
int32_t wm_sky_band_quads(const wm_screen_quad **out) {
    if (out) *out = band;
    return band_count;
}

const wm_screen_quad *wm_meteor_quad(void) {
    return wm_meteor_on ? &meteor : nullptr;
}

void wm_draw_sky_gradient(void) {
    // One gouraud quad from the sky colour at the top to the horizon colour at its foot.
    const wm_sky_gradient &q = wm_sky_quad_record;
    host_d3d_tlvertex out[4];
    for (int i = 0; i < 4; i++) {
        const uint8_t *c = q.colour[i];
        const uint32_t colour = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        out[i] = {q.x[i], q.y[i], SKY_DEPTH_PLANE, 1.0f, colour, 0xFF000000u, 0, 0};
    }
    wm_put_quad(wm_sky_batch, out);
}
