// The camera's per-frame steps around the player control, its matrix and projection,
// the view-blocked correction, the blackout and the flyer's ground clearance.
#include "wm/module/wm_camera.h"

#include "wm/draw/wm_draw.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"

// Turns the player's position and the camera controls into the matrix, projection centre and view
// the world is drawn with. The steps share wm_view_follow for their own state and wm_camera for
// mode, yaw and smoothed values. wm_camera_pitch stores the pitch that wm_camera_matrix reads, and
// wm_camera_view in turn reads that matrix and the offsets left by wm_set_projection, so they have
// to run in that order. The view correction feeds the next pitch step, and the ground clearance
// leaves above_ground for the player control.
wm_camera_follow wm_view_follow;

namespace {

int32_t clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Blend runs from 0 on the ground to 256 in flight. Both starting centres, 160 and 120, meet at
// 90; at blend 128 from 160 the centre is 125, the projection distance 300 and the camera distance
// 7000.
void blend_values(void) {
    wm_camera_follow &f = wm_view_follow;
    const int32_t b = f.blend;
    f.centre_y = wm_camera.previous_mode != 0 ? 160 - 70 * b / 256 : 120 - 30 * b / 256;
    f.projection_distance = 400 - 200 * b / 256;
    wm_camera.smoothed_distance = 10000 - 6000 * b / 256;
    f.fog_distance = 5000 - 2500 * b / 256;
}

// 4.12 product of two 3 x 3 rotations.
void multiply(const int32_t a[3][3], const int32_t b[3][3], int32_t out[3][3]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            int64_t sum = 0;
            for (int k = 0; k < 3; k++)
                sum += int64_t(a[i][k]) * b[k][j];
            out[i][j] = int32_t(sum >> 12);
        }
}

void rotation(int axis, int32_t angle, int32_t out[3][3]) {
    const int32_t c = psx_rcos(angle & 4095), s = psx_rsin(angle & 4095);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out[i][j] = i == j ? 4096 : 0;
    // u and v are the two axes that the rotation mixes; the row and column of the rotation axis
    // itself stay those of the identity.
    const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
    out[u][u] = c;
    out[v][v] = c;
    // About y the sine's signs turn over, as in the console's own rotations.
    out[u][v] = axis == 1 ? s : -s;
    out[v][u] = axis == 1 ? -s : s;
}

} // namespace

void wm_camera_follow_reset(void) {
    wm_view_follow = {};
    // These must not stay 0: the blend sets the distances only during a take-off or landing, so
    // until then the view uses what is set here.
    wm_view_follow.centre_y = wm_view_follow.centre_target = 160;
    wm_view_follow.projection_distance = 400;
    wm_view_follow.fog_distance = 5000;
    wm_view_follow.flight_target = 2000;
}

void wm_camera_set_mode(int32_t mode) {
    mode &= 3;
    wm_set_camera_mode(mode);
    if (mode <= 1 && wm_variant != 3) wm_camera.yaw = 0;
    // A centre of 120 is the one wm_set_projection turns into no vertical offset. In mode 3
    // wm_camera_ease ignores this target, because the flight blend owns the centre.
    wm_view_follow.centre_target = mode == 0 ? 120 : 160;
}

void wm_set_relative_direction(int32_t direction) {
    wm_camera.relative_direction = (direction + wm_camera.yaw - 2048) & 4095;
}

void wm_camera_height_step(void) {
    const wm_actor *p = wm_player_actor();
    wm_camera_follow &f = wm_view_follow;
    if (!p || wm_camera.control_mode == 2) return;
    const int32_t d = p->y - f.height;
    // A standing player within 200 of the camera height leaves it alone, so the camera may rest
    // that far off; a moving player is followed at any difference.
    if (!(p->flags & WM_ACTOR_MOVED) && d <= 200 && d >= -200) return;
    // An eighth of the gap is closed each frame: from 0 towards 400 the height goes to 50, then
    // 93. Within 50 it snaps to the player.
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
        // Zero means no override, so the pitch step goes back to the tables of the mode.
        c.distance_override = c.pitch_override = 0;
        break;
    case 1:
        c.yaw = (c.yaw + c.yaw_speed) & 4095;
        // The lower limits also keep both overrides away from 0, which would switch them off;
        // starting from 0, a small step lands on 1000 and 1152 at once.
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
    // The old yaw is brought within half a turn of the new one so that the average goes the short
    // way. With yaw 10 and smoothed yaw 4090 it becomes -6, and the result is -5; readers mask the
    // negative value.
    int32_t s = c.smoothed_yaw;
    while (s - c.yaw > 2048)
        s -= 4096;
    while (c.yaw - s > 2048)
        s += 4096;
    c.smoothed_yaw = (c.yaw + 15 * s) / 16;
}

// take_off is positive for a take-off, negative for a landing and 0 when neither runs. A
// blend_speed of 0 marks the first frame of a blend, which is why it has to end at 0 as well.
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
            // The yaw is kept as a signed angle so that scaling it by the blend takes the short
            // way to 0: 3072 becomes -1024, and half way the yaw is 3584.
            f.start_yaw = (c.yaw & 4095) >= 2048 ? (c.yaw & 4095) - 4096 : c.yaw & 4095;
        }
        // The speed grows below half way and shrinks above it; its steps stop short of
        // the far end, which is taken when the speed is back at 0 so that a take-off ends
        // at the flight height and a landing on the ground.
        f.blend_speed += f.blend < 128 ? 2 : -2;
        // From 0 the blend runs 2, 6, 12 up to 132 at speed 22, then slows to 242 at speed 2; the
        // 22nd frame finds speed 0 and sets 256.
        const bool done = f.blend_speed == 0;
        f.blend = done ? (c.take_off > 0 ? 256 : 0) : clamp(f.blend + f.blend_speed, 0, 256);
        blend_values();
        if (p) {
            const int32_t ground = wm_pass.ground_y;
            const int32_t to = c.take_off > 0 ? f.flight_target : p->prev_y;
            p->y = ground + (to - ground) * f.blend / 256;
            p->flags |= WM_ACTOR_KEEP_HEIGHT;
        }
        // Modes 0 and 1 look along yaw 0, so a landing has to turn back to it before
        // wm_camera_set_mode resets the yaw, or the view would jump.
        if (c.previous_mode <= 1) c.yaw = (f.blend * f.start_yaw / 256) & 4095;
        if (done) {
            if (c.take_off < 0) {
                wm_camera_set_mode(c.previous_mode);
                wm_lock_control(2);
            }
            c.take_off = 0;
        }
    }
    // During a landing the mode is still 3, so a return to mode 0 already eases towards that
    // mode's pitch and distance.
    const int32_t index = c.take_off < 0 && c.previous_mode == 0 ? 0 : c.mode & 3;
    const int32_t pitch_target =
        c.pitch_override ? c.pitch_override : WM_CAMERA_PITCH[index] + f.pitch_correction;
    c.smoothed_pitch = (pitch_target + 3 * c.smoothed_pitch) / 4;
    const int32_t distance_target =
        c.distance_override ? c.distance_override : WM_CAMERA_DISTANCE[index];
    c.smoothed_distance = (distance_target + 3 * c.smoothed_distance) / 4;
    // Flight pitch and smoothed pitch are mixed by the blend; at blend 256 and height 4000 the
    // pitch is 125 + 1750 = 1875.
    f.pitch = (((f.height >> 5) + 1750) * f.blend + (256 - f.blend) * c.smoothed_pitch) >> 8;
    return f.pitch;
}

void wm_camera_matrix(int32_t smoothed_yaw) {
    wm_camera_follow &f = wm_view_follow;
    const int64_t d = wm_camera.smoothed_distance;
    // Where the camera stands from the point it looks at, rotated up by the pitch.
    const int64_t ry = -(d * psx_rsin(f.pitch & 4095)) >> 12;
    const int64_t rz = (d * psx_rcos(f.pitch & 4095)) >> 12;
    int64_t index = 511;
    // The slope from camera to target, times 256, with the camera height taken in. It is clamped
    // to 0 to 511, and a zero horizontal distance takes the steepest entry instead of dividing by
    // zero.
    if (rz != 0) index = (ry * 16 - f.height) * 256 / (rz * 16);
    f.slope_index = int32_t(index < 0 ? 0 : index > 511 ? 511 : index);
    f.view_angle = (wm_atn(f.slope_index) + 2048) & 4095;
    int32_t z[3][3], x[3][3], y[3][3], zx[3][3], r[3][3];
    rotation(2, f.roll, z);
    rotation(0, f.view_angle, x);
    rotation(1, smoothed_yaw, y);
    // The order matters: a world vector is turned by the yaw first, then by the view angle and
    // last by the roll, so the roll stays about the viewing axis.
    multiply(z, x, zx);
    multiply(zx, y, r);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            f.matrix.m[i][j] = int16_t(r[i][j]);
    f.matrix.t[0] = f.matrix.t[1] = 0;
    f.matrix.t[2] = int32_t(d);
}

int32_t wm_camera_facing(void) {
    return (2048 - wm_camera.smoothed_yaw) & 4095;
}

int32_t wm_camera_look_ahead_angle(void) {
    return (-wm_camera_facing()) & 4095;
}

// The view angle the sky reads reaches it through the view built from the camera matrix
// (the horizon is projected through that view), so this getter has no caller.
int32_t wm_camera_pitch_angle(void) {
    return wm_view_follow.view_angle;
}

void wm_set_projection(void) {
    wm_camera_follow &f = wm_view_follow;
    wm_swap_frame_record();
    int32_t x = 0, y = f.centre_y - 120;
    if (wm_camera.shake) {
        // A byte shifted down by 6 leaves 0 to 3, so the shake moves each axis by -2 to 1 before
        // scaling.
        x = (wm_random_byte() >> 6) - 2;
        y = f.centre_y + (wm_random_byte() >> 6) - 122;
    }
    f.projection_x = x * wm_scale;
    f.projection_y = y * wm_scale;
}

void wm_view_correction(void) {
    wm_camera_follow &f = wm_view_follow;
    if (wm_phase != 1 || wm_variant == 2) return;
    // The level filters out flicker: from 0 under a constant block it runs 32, 60, 84, 105, 123,
    // 139 and passes 128 on the sixth frame.
    f.blocked_level = (7 * f.blocked_level + 256 * (wm_view_blocked ? 1 : 0)) / 8;
    const int32_t blocked = f.blocked_level > 128;
    f.blocked_run = blocked ? f.blocked_run + 1 : 0;
    if (blocked != f.blocked) {
        f.blocked = blocked;
        f.correcting = 0;
        f.correction_countdown = 15;
    }
    const wm_actor *p = wm_player_actor();
    // Time counts only while the player moves or after 15 blocked frames in a row. Once the view
    // is clear, a standing player therefore keeps the corrected pitch until moving again.
    if ((p && (p->flags & WM_ACTOR_MOVED)) || f.blocked_run > 14) f.correction_countdown--;
    if (f.correction_countdown < 0) f.correcting = 1;
    if (!f.correcting) return;
    if (f.blocked)
        f.pitch_correction = f.pitch_correction - 5 < -350 ? -350 : f.pitch_correction - 5;
    else
        f.pitch_correction = f.pitch_correction + 5 > 0 ? 0 : f.pitch_correction + 5;
}

void wm_blackout(int32_t kind) {
    wm_camera_follow &f = wm_view_follow;
    if (kind == 1) {
        wm_lock_control(4);
        wm_fade_to_black(4);
        f.blackout = 1;
    } else if (kind == 4) {
        wm_unlock_control(4);
        wm_fade_from_black(16);
        f.blackout = 0;
    }
}

void wm_blackout_step(void) {
    // State 2 tells that the screen is fully black, so it has to wait for the fade to finish.
    if (wm_view_follow.blackout == 1 && wm_fade_done()) wm_view_follow.blackout = 2;
}

void wm_ground_clearance(void) {
    wm_camera_follow &f = wm_view_follow;
    wm_actor *p = wm_player_actor();
    if (!p) return;
    const bool flying = wm_camera.mode == 3 && wm_camera.take_off == 0;
    if (!flying && !(wm_variant == 2 && wm_terrain_pass_done())) return;
    const int32_t ground = p->ground_height;
    // wm_player_control reads this before it lowers the flyer, so it also has to be refreshed when
    // nothing is corrected.
    f.above_ground = p->y > ground + 200;
    if (f.above_ground || wm_camera.take_off != 0) return;
    if (p->model == 13) {
        // Model 13 is never lifted above -3000 here: ground at -4000 gives -3800, ground at -3100
        // gives -3000.
        p->y = ground + 200 < -3000 ? ground + 200 : -3000;
    } else if (p->model == 3) {
        p->y = ground + 200;
    } else if (ground > 1999) {
        p->x = p->prev_x;
        p->y = p->prev_y;
        p->z = p->prev_z;
    } else {
        p->y = ground + 200;
    }
}

void wm_camera_view(int32_t x, int32_t z) {
    const wm_camera_follow &f = wm_view_follow;
    wm_view &v = wm_current_view;
    // The view's axes are the camera rotation's rows: its y row points down the screen.
    for (int j = 0; j < 3; j++) {
        v.right[j] = float(f.matrix.m[0][j]) / 4096.0f;
        v.up[j] = -float(f.matrix.m[1][j]) / 4096.0f;
        v.forward[j] = float(f.matrix.m[2][j]) / 4096.0f;
    }
    // The camera stands the translation's distance back along its forward axis from the
    // point it looks at, at the camera height.
    const float d = float(f.matrix.t[2]);
    // The view works relative to the view origin, so x and z are shifted by it while the height is
    // not.
    v.target[0] = float(x - wm_view_origin_x);
    v.target[1] = float(f.height);
    v.target[2] = float(z - wm_view_origin_z);
    for (int i = 0; i < 3; i++)
        v.eye[i] = v.target[i] - v.forward[i] * d;
    v.distance = float(f.projection_distance) * wm_scale_f;
    // The offsets were already multiplied by the scale in wm_set_projection and must not be scaled
    // again here.
    v.centre_x = float(wm_screen_x) + float(wm_screen_width) / 2.0f + float(f.projection_x);
    v.centre_y = float(wm_screen_y) + float(wm_screen_height) / 2.0f + float(f.projection_y);
}
