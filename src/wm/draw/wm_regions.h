// The colour regions' blend of the terrain light and the sky toward the region near the
// player, the three full-screen fade channels (black, and two snow overlays) and the depth
// colour ramp of the second variant.
#pragma once

#include <cstdint>

// Blends the light and sky toward every enabled region near the point, in index order.
void wm_apply_regions(int32_t x, int32_t y, int32_t z);
// The light components the last blend gave (16ths of the terrain light), for the tests.
void wm_region_light_values(int32_t out[3]);

// Channel levels move, and the non-zero ones draw their full-screen quads.
void wm_fades_frame(void);
// The flash flag: channel 0 draws grey for the next update that it draws, then clears it.
extern int32_t wm_flash_flag;
void wm_flash(void);
void wm_clear_flash(void);

struct wm_ramp_entry {
    uint32_t packed; // 0xAARRGGBB
    float rgba[4];
};
constexpr int32_t WM_RAMP_ENTRIES = 256;
extern wm_ramp_entry wm_depth_ramp[WM_RAMP_ENTRIES];
void wm_build_depth_ramp(void);
