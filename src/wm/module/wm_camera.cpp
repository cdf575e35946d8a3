// The camera's per-frame steps around the player control.
#include "wm/module/wm_camera.h"

#include "wm/module/wm_actor.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "wm/terrain/wm_pass.h"

wm_camera_follow wm_view_follow;

namespace {

int32_t clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

void blend_values(void) {
    wm_camera_follow &f = wm_view_follow;
    const int32_t b = f.blend;
    f.centre_y = wm_camera.previous_mode != 0 ? 160 - 70 * b / 256 : 120 - 30 * b / 256;
    f.projection_distance = 400 - 200 * b / 256;
    wm_camera.smoothed_distance = 10000 - 6000 * b / 256;
    f.fog_distance = 5000 - 2500 * b / 256;
}

} // namespace

void wm_camera_follow_reset(void) {
    wm_view_follow = {};
    wm_view_follow.centre_y = wm_view_follow.centre_target = 160;
    wm_view_follow.projection_distance = 400;
    wm_view_follow.fog_distance = 5000;
    wm_view_follow.flight_target = 2000;
}

void wm_camera_set_mode(int32_t mode) {
    mode &= 3;
    wm_set_camera_mode(mode);
    if (mode <= 1 && wm_variant != 3) wm_camera.yaw = 0;
    wm_view_follow.centre_target = mode == 0 ? 120 : 160;
}

void wm_camera_height_step(void) {
    const wm_actor *p = wm_player_actor();
    wm_camera_follow &f = wm_view_follow;
    if (!p || wm_camera.control_mode == 2) return;
    const int32_t d = p->y - f.height;
    if (!(p->flags & WM_ACTOR_MOVED) && d <= 200 && d >= -200) return;
    const int32_t eased = (7 * f.height + p->y) / 8;
    if (d < 51 && d > -51)
        f.height = p->y;
    else if (eased != f.height)
        f.height = eased;
    else
        f.height += d > 0 ? 50 : -50;
}

void wm_camera_control_step(void) {
    wm_camera_state &c = wm_camera;
    switch (c.control_mode) {
    case 0:
        c.yaw = (c.yaw + c.yaw_speed) & 4095;
        c.distance_override = c.pitch_override = 0;
        break;
    case 1:
        c.yaw = (c.yaw + c.yaw_speed) & 4095;
        c.distance_override = clamp(c.distance_override + c.zoom_speed, 1000, 15000);
        c.pitch_override = clamp(c.pitch_override + c.pitch_speed, 1152, 1920);
        break;
    default:
        break;
    }
}

void wm_camera_ease(void) {
    wm_camera_state &c = wm_camera;
    wm_camera_follow &f = wm_view_follow;
    if (c.mode != 3) f.centre_y = (3 * f.centre_y + f.centre_target) / 4;
    int32_t s = c.smoothed_yaw;
    while (s - c.yaw > 2048)
        s -= 4096;
    while (c.yaw - s > 2048)
        s += 4096;
    c.smoothed_yaw = (c.yaw + 15 * s) / 16;
}

int32_t wm_camera_pitch(void) {
    wm_camera_state &c = wm_camera;
    wm_camera_follow &f = wm_view_follow;
    wm_actor *p = wm_player_actor();
    if (c.take_off != 0) {
        if (f.blend_speed == 0) {
            if (c.take_off > 0) {
                wm_camera_set_mode(3);
                f.flight_target = p && p->model == 3 ? 4000 : 2000;
            }
            f.start_yaw = (c.yaw & 4095) >= 2048 ? (c.yaw & 4095) - 4096 : c.yaw & 4095;
        }
        // The speed grows below half way and shrinks above it; its steps stop short of
        // the far end, which is taken when the speed is back at 0 so that a take-off ends
        // at the flight height and a landing on the ground.
        f.blend_speed += f.blend < 128 ? 2 : -2;
        const bool done = f.blend_speed == 0;
        f.blend = done ? (c.take_off > 0 ? 256 : 0) : clamp(f.blend + f.blend_speed, 0, 256);
        blend_values();
        if (p) {
            const int32_t ground = wm_pass.ground_y;
            const int32_t to = c.take_off > 0 ? f.flight_target : p->prev_y;
            p->y = ground + (to - ground) * f.blend / 256;
            p->flags |= WM_ACTOR_KEEP_HEIGHT;
        }
        if (c.previous_mode <= 1) c.yaw = (f.blend * f.start_yaw / 256) & 4095;
        if (done) {
            if (c.take_off < 0) {
                wm_camera_set_mode(c.previous_mode);
                wm_lock_control(2);
            }
            c.take_off = 0;
        }
    }
    const int32_t index = c.take_off < 0 && c.previous_mode == 0 ? 0 : c.mode & 3;
    const int32_t pitch_target =
        c.pitch_override ? c.pitch_override : WM_CAMERA_PITCH[index] + f.pitch_correction;
    c.smoothed_pitch = (pitch_target + 3 * c.smoothed_pitch) / 4;
    const int32_t distance_target =
        c.distance_override ? c.distance_override : WM_CAMERA_DISTANCE[index];
    c.smoothed_distance = (distance_target + 3 * c.smoothed_distance) / 4;
    f.pitch = (((f.height >> 5) + 1750) * f.blend + (256 - f.blend) * c.smoothed_pitch) >> 8;
    return f.pitch;
}
