// The world map's sky: the gradient quad down to the horizon line, the drifting band of
// cloud just above it that scrolls when the camera turns, and the meteor picture. All are
// screen-space quads in the 320 x 240 layout, multiplied by the display scale.
#pragma once

#include <cstdint>

struct prim_batch;

// A gouraud quad: corners 0-1 on top, 2-3 at the bottom, with their colours.
struct wm_sky_gradient {
    float x[4], y[4];
    uint32_t top, bottom; // packed 0x80RRGGBB
    uint8_t colour[4][3];
};
extern wm_sky_gradient wm_sky_quad_record;

// A screen-space textured quad: corners in the 320 x 240 layout (0 top left, 1 top right,
// 2 bottom left, 3 bottom right), texture rectangle, colour and batch.
struct wm_screen_quad {
    float x[4], y[4];
    int32_t u0, v0, u1, v1;
    uint32_t colour;
    prim_batch *batch;
};

constexpr uint8_t WM_SKY_DEFAULT[3] = {0, 0, 255};
constexpr uint8_t WM_HORIZON_DEFAULT[3] = {250, 255, 255};

void wm_sky_reset(void);
void wm_sky_default_colours(void);
// Sets the gradient's colours from the sky and horizon components.
void wm_sky_set_colours(const uint8_t sky[3], const uint8_t horizon[3]);
// The horizon line and the gradient's corners for the camera angle (4096 a turn).
void wm_update_horizon(int32_t angle);
int32_t wm_horizon_line(void);
// The band's offset (0-255) and the angle it last followed.
int32_t wm_sky_band_offset(void);
void wm_set_sky_band(int32_t offset, int32_t angle);
// The band and the meteor for the camera angle; nothing without the sky.
void wm_draw_sky_band(int32_t angle);
// The band quads the last draw made (up to 3) and the meteor's, for the tests.
int32_t wm_sky_band_quads(const wm_screen_quad **out);
const wm_screen_quad *wm_meteor_quad(void);
int32_t wm_sky_unused(void);
void wm_draw_screen_quad(const wm_screen_quad *quad);
// The gradient into the sky batch.
void wm_draw_sky_gradient(void);

struct host_d3d_tlvertex;
// One screen quad into a batch: corners top left, top right, bottom left, bottom right;
// a palette row (0 or more) for batches that keep one per primitive.
void wm_put_quad(prim_batch *batch, const host_d3d_tlvertex corners[4], int32_t palette = -1);
// A console colour (0x80 full) as a vertex colour, the top byte as alpha.
uint32_t wm_vertex_colour(uint32_t console, uint8_t alpha);
// The vertex alpha a batch's blend mode draws with (255 without a state).
uint8_t wm_batch_alpha(const prim_batch *batch);

// What the world map shows over its terrain each update, in the frame's order: the
// horizon and band; the fades and the overlay; the actors' models, shadows and sprites.
// And their state back to that of a new map.
void wm_look_sky(void);
void wm_look_fades_overlay(void);
void wm_look_models(void);
void wm_look_reset(void);
