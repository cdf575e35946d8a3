// What the actor drawing shares with the sprites and shadows: how far a distant point
// sinks below the horizon, and which actors cast a shadow.
#pragma once

#include <cstdint>

struct wm_actor;

// The drop of a ground point at (x, z) from the view origin: 0 until the fog distance,
// then growing with depth and with the distance from the screen's middle.
int32_t wm_distance_drop(int32_t x, int32_t z);
// The drop from the depth and the screen x distance from the middle (layout pixels).
int32_t wm_drop_of(int32_t depth, int32_t screen_dx, int32_t fog_distance);
// 1 when the actor's shadow is drawn this update.
int wm_actor_shadow_check(const wm_actor *actor, int32_t script_animation, int shoreline_step);
