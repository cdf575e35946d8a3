// The terrain pass: streaming each update, the probe search that moves the player onto
// walkable ground, the smoothed view centre, the 5x5 visibility mask and the drawing of
// the visible ready blocks.
#pragma once

#include <cstdint>

#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_ground.h"

struct wm_probe {
    int32_t x, y, z, w;
    int16_t offset_x, offset_z;
    const wm_block *block;
    const wm_block_triangle *triangle;
    int16_t column, row;
    int16_t status; // 1 pending, 2 allowed, 3 refused, 4 block searched without a result
    int16_t angle;
    int16_t height;
    uint16_t terrain;
};

enum : int16_t {
    WM_PROBE_PENDING = 1,
    WM_PROBE_ALLOWED = 2,
    WM_PROBE_REFUSED = 3,
    WM_PROBE_NONE = 4,
};

constexpr int32_t WM_TRIES = 8;
constexpr int32_t WM_PROBES_PER_TRY = 5;

struct wm_pass_state {
    wm_probe sets[2][WM_TRIES][WM_PROBES_PER_TRY];
    int32_t preferred; // 0 set A, 1 set B
    int32_t preferred_passes;
    int32_t centre_x, centre_y, centre_z, centre_w;
    int32_t smoothing;
    // Where the last pass put the player; the player's record carries it on, and only
    // checks read these back.
    int32_t ground_x, ground_y, ground_z;
    const wm_block *ground_block;
    const wm_block_triangle *ground_triangle;
    int32_t done;
    int32_t landing_mode;
    int32_t landing_distance;
    int32_t wide_turns;
    int32_t chosen_set, chosen_try; // -1 none; the try taken last, for the checks
    char debug_text[100];
};
extern wm_pass_state wm_pass;

void wm_pass_reset(void);
void wm_visible_block_mask(int32_t x, int32_t z, int32_t angle, uint8_t mask[25]);
void wm_wrap_position(int32_t *x, int32_t *z);
int wm_follow_view_centre(int32_t x, int32_t y, int32_t z, int32_t request);
void wm_arm_landing(int32_t distance);
int wm_terrain_pass_done(void);
// The whole per-update step with the view angle.
void wm_terrain_frame(int32_t angle, int32_t draw);
