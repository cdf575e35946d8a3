// The distance drop and the shadow check of the actors' drawing.
#include "wm/draw/wm_actor_draw.h"

#include <cmath>

#include "wm/draw/wm_draw.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"

int32_t wm_drop_of(int32_t depth, int32_t screen_dx, int32_t fog_distance) {
    const int64_t d = int64_t(depth) / 4 - fog_distance;
    if (d <= 0) return 0;
    const int64_t sx = screen_dx < 0 ? -int64_t(screen_dx) : screen_dx;
    const int64_t drop = ((d * d >> 12) + (sx * sx >> 10)) >> 2;
    return drop > INT32_MAX ? INT32_MAX : int32_t(drop);
}

int32_t wm_distance_drop(int32_t x, int32_t z) {
    float p[3];
    wm_to_view(float(x), 0.0f, float(z), p);
    if (p[2] <= 0.0f) return 0;
    const wm_view &v = wm_current_view;
    const float sx = v.distance * p[0] / p[2] / wm_scale_f;
    return wm_drop_of(int32_t(p[2]), int32_t(sx), wm_fog_distance);
}

int wm_actor_shadow_check(const wm_actor *a, int32_t script_animation, int shoreline_step) {
    if (!a) return 0;
    const int32_t m = a->model;
    if (m == 3 || m == 11) return 1;
    const bool shadowed = (m >= 0 && m <= 2 && !(script_animation >= 2 && script_animation <= 5)) ||
                          m == 4 || m == 19 || m == 41 || m == 42;
    if (!shadowed) return 0;
    if (a == wm_player_actor() && shoreline_step) return 0;
    switch (a->terrain & 0x1F) {
    case 0:
    case 2:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 16:
    case 17:
    case 19:
    case 20:
    case 24:
    case 28:
    case 29:
        return 1;
    default:
        return 0;
    }
}
