// The map of the whole world in the lower right corner: small, large or none, with the
// player's and five creatures' blinking icons and the camera's cone.
#pragma once

#include <cstdint>

// The mode set while the player was not riding model 3.
extern int32_t wm_overlay_remembered;
int32_t wm_overlay_mode(void);
// Mode 1 gives way to the remembered mode (the player left model 3).
void wm_restore_overlay_mode(void);
// Back to the small map, remembered likewise.
void wm_overlay_reset(void);

// Map unit and origin in screen pixels for the mode in force.
struct wm_overlay_layout {
    int32_t unit;
    int32_t x0, y0;
    int32_t large;
};
// 0 when the overlay draws nothing.
int wm_overlay_layout_now(wm_overlay_layout *out);
// Top left corner of an icon for a world position.
void wm_overlay_icon_at(const wm_overlay_layout &l, int32_t x, int32_t z, int32_t *sx, int32_t *sy);
// The texture row of icon i (0 the player) at a tick.
int32_t wm_overlay_blink_row(int32_t icon, uint32_t tick, int32_t large);
void wm_draw_overlay(int32_t yaw);
