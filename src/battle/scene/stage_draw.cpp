// The stage's drawing by kind, the scene's fixed frames and the battle view.
#include "battle/scene/stage_draw.h"

#include <algorithm>
#include <cmath>

#include <cstring>
#include <initializer_list>

#include "battle/scene/camera.h"
#include "graphics/dx_mat.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"

// Places and draws the battle stage through a small tree of coordinate frames. build_battle_view
// turns the live camera and its shake into the view frame's matrix, which frames parented to it
// build on, so it has to run before draw_stage. draw_stage composes a frame, which also makes it
// the current transform, and then hands part numbers to the installed routine, so a part lands in
// whichever frame was composed last. The moving frames and the stage_bob counters keep their
// values between calls; set_up_battle_view_frames gives them their start values.
actor_coord scene_frames[SCENE_FRAMES];
actor_coord battle_view_frame;
psx_matrix battle_camera_matrix;

int16_t stage_bob[2];
int16_t actor_screen_pos[12][2];
uint32_t stage_draw_switch = 1;

namespace {

stage_part_routine g_part;

// Fade level to the colour word's top byte: level 0 gives 255, 2048 gives 127, 4095 gives 0, and
// from 4096 on it stays 0.
int32_t intensity(int32_t v) {
    return v < 4096 ? 255 - (v >> 4) : 0;
}

// With no routine set, the switch off or the layers disabled nothing is drawn, but draw_stage
// still composes and moves its frames.
void part(int32_t n) {
    if (stage_draw_switch != 1 || !psx_layers_enabled() || !g_part) return;
    const uint32_t colour = uint32_t(stage_colour[0]) << 16 | uint32_t(stage_colour[1]) << 8 |
                            stage_colour[2] | uint32_t(intensity(stage_fade_level)) << 24;
    g_part(n, colour);
}

void parts(std::initializer_list<int32_t> list) {
    for (int32_t n : list)
        part(n);
}

void compose(int32_t f) {
    compose_frame(&scene_frames[f]);
}

// The segments of the scrolling band: (wrap-to, wrap-at) for frames 2-9, in 16 bits.
constexpr int16_t WRAP[8][2] = {
    {30000, int16_t(40000)}, {20000, 30000},   {10000, 20000},           {0, 10000}, {-10000, 0},
    {-20000, -10000},        {-30000, -20000}, {int16_t(-40000), -30000}};

// Sets an absolute height from two countdowns, of period 4 and 32. From the set-up values 0 and 16
// the first call gives -40, the next three 0, and call 17 finds both at zero and gives -120.
void rocking_step() {
    int16_t ty = 0;
    if (stage_bob[0] == 0) ty = int16_t(ty - 40);
    if (stage_bob[1] == 0) ty = int16_t(ty - 80);
    scene_frames[0].ty = ty;
    stage_bob[0] = int16_t((stage_bob[0] - 1) & 3);
    stage_bob[1] = int16_t((stage_bob[1] - 1) & 31);
}

// Adds to the height instead of setting it: 16 steps up by 25 and 16 down in 32 calls, so it does
// not drift. The counters start half a period apart: from 0, frame 0 moves between -25 and 375 and
// frame 1 between -375 and 25.
void bob_step() {
    for (int f = 0; f < 2; f++) {
        scene_frames[f].ty = int16_t(scene_frames[f].ty + (stage_bob[f] > 15 ? 25 : -25));
        stage_bob[f] = int16_t((stage_bob[f] - 1) & 31);
    }
}

} // namespace

void set_stage_part_routine(stage_part_routine routine) {
    g_part = routine;
}

void set_up_battle_view_frames(int32_t kind) {
    stage_bob[0] = 0;
    stage_bob[1] = 16;
    memset(&battle_view_frame, 0, sizeof battle_view_frame);
    memset(&battle_camera_matrix, 0, sizeof battle_camera_matrix);
    for (actor_coord &f : scene_frames) {
        f.rot_x = f.rot_y = f.rot_z = 0;
        f.tx = f.ty = f.tz = 0;
        f.parent = nullptr;
    }
    scene_frames[0].parent = &battle_view_frame;
    switch (kind) {
    case 0:
        for (int32_t f = 0; f < SCENE_FRAMES; f++)
            scene_frames[f].parent = &battle_view_frame;
        // Each segment starts at its wrap-to depth (the last one's -40000 in 16 bits).
        for (int32_t f = 2; f < SCENE_FRAMES; f++)
            scene_frames[f].tz = WRAP[f - 2][0];
        break;
    case 2:
        scene_frames[1].parent = &battle_view_frame;
        scene_frames[4].parent = &battle_view_frame;
        scene_frames[4].ty = 12500;
        break;
    case 4:
        for (int32_t f : {6, 5, 4, 1})
            scene_frames[f].parent = &battle_view_frame;
        break;
    case 3:
        scene_frames[1].parent = &battle_view_frame;
        break;
    default:
        break;
    }
}

// The parent's local matrix is used as it stands, so a parent has to be composed before its
// children. The translation is turned by the parent's rotation and added to its position: under an
// unturned parent at x 100, a frame with tx 20 ends at 120.
void compose_frame(actor_coord *frame) {
    psx_matrix own;
    const psx_svector angles = {frame->rot_x, frame->rot_y, frame->rot_z, 0};
    psx_rot_matrix_yxz(&angles, &own);
    if (frame->parent) {
        const psx_matrix &p = frame->parent->local;
        psx_matrix out;
        psx_vector t = {frame->tx, frame->ty, frame->tz}, pt;
        scene_rotate(&p, &t, &pt);
        scene_mul_rotation(&p, &own, &out);
        out.t[0] = p.t[0] + pt.x;
        out.t[1] = p.t[1] + pt.y;
        out.t[2] = p.t[2] + pt.z;
        frame->local = out;
    } else {
        own.t[0] = frame->tx;
        own.t[1] = frame->ty;
        own.t[2] = frame->tz;
        frame->local = own;
    }
    psx_set_rot_matrix(&frame->local);
    psx_set_trans_matrix(&frame->local);
}

void draw_stage(const stage_shape *stage, int32_t paused) {
    if (!stage) return;
    psx_set_far_color(stage_colour[0], stage_colour[1], stage_colour[2]);
    compose(0);
    const int32_t n = stage->part_count, h = stage->header_b;
    // The values 1 and 2 drop two groups of parts, and 4 a subgroup of what 1 covers; kind 2 tests
    // 1 alone. Motion inside a dropped branch stops with it.
    const uint8_t hide = stage_hide_flags;
    switch (stage->kind) {
    case 0:
        if (!(hide & 2)) {
            // Frame 0 is already composed, so the new height shows on the next call.
            if (!paused) rocking_step();
            parts({1, 5, 6, 7, 11});
        }
        if (!(hide & 1)) {
            if (!(hide & 4)) {
                compose(1);
                parts({4, 3, 2});
            }
            for (int32_t s = 2; s < SCENE_FRAMES; s++) {
                compose(s);
                actor_coord &f = scene_frames[s];
                // Equality is enough because each segment's span of 10000 is ten steps of 1000.
                // Frame 2 runs from 30000 past 32767, where 16 bits turn it negative, and meets
                // its limit 40000 as -25536. It then goes back to where frame 3's span ends, and
                // as the segments draw the same three parts the band stays continuous.
                if (f.tz == WRAP[s - 2][1]) f.tz = WRAP[s - 2][0];
                if (!paused) f.tz = int16_t(f.tz + 1000);
                parts({8, 9, 10});
            }
        }
        break;
    case 1:
    case 5:
        if (!(hide & 2)) {
            part(1);
            // header_b splits the parts from 5 up: with header_b 9 and 12 parts, 5 to 8 belong to
            // this group and 9 to 12 to the other.
            for (int32_t p = 5; p < h; p++)
                part(p);
        }
        if (!(hide & 1)) {
            if (!(hide & 4)) parts({2, 3, 4});
            for (int32_t p = h; p <= n; p++)
                part(p);
        }
        break;
    case 2:
        if (!(hide & 1)) {
            parts({1, 7});
            compose(1);
            parts({2, 8});
            compose(2);
            // 125 steps of 100 bring ty exactly to -12500, so the equality test is met; frame 4
            // runs from 12500 to 0 in the same way. Both changes come after the compose and show
            // on the next call.
            if (scene_frames[2].ty == -12500) scene_frames[2].ty = 0;
            if (!paused) scene_frames[2].ty = int16_t(scene_frames[2].ty - 100);
            parts({3, 4, 5, 9, 10});
            compose(4);
            if (scene_frames[4].ty == 0) scene_frames[4].ty = 12500;
            if (!paused) scene_frames[4].ty = int16_t(scene_frames[4].ty - 100);
            parts({3, 4, 5, 9, 10});
            compose(3);
            part(6);
            if (!paused) bob_step();
        }
        break;
    case 3:
        if (!(hide & 2)) part(1);
        if (!(hide & 1)) {
            if (!(hide & 4)) parts({2, 3, 4});
            // The turn comes before the compose here, so it shows in the same call. Ten unpaused
            // calls turn the three frames by 10, 20 and 40.
            const int16_t spin[3] = {1, 2, 4};
            for (int32_t i = 0; i < 3; i++) {
                if (!paused)
                    scene_frames[1 + i].rot_y = int16_t(scene_frames[1 + i].rot_y + spin[i]);
                compose(1 + i);
                part(5 + i);
            }
        }
        break;
    case 4:
        if (!(hide & 2)) parts({1, 5});
        if (!(hide & 1)) {
            if (!(hide & 4)) {
                part(2);
                compose(4);
                parts({3, 4});
            }
            const int16_t roll[3] = {8, 6, 4};
            for (int32_t i = 0; i < 3; i++) {
                if (!paused) {
                    scene_frames[1 + i].rot_z = int16_t(scene_frames[1 + i].rot_z + roll[i]);
                    scene_frames[1 + i].ty = -2500;
                }
                compose(1 + i);
            }
            // Drawn after the loop, so it takes frame 3, the last one composed.
            part(8);
        }
        break;
    default:
        break;
    }
}

// Joins the camera matrix with the view frame's own angles and offset, the offset first turned by
// the camera's rotation. The result becomes both the view frame's local matrix and the current
// transform, while battle_camera_matrix keeps the camera without the shake.
void build_battle_view(void) {
    // The shake replaces ty and tz on each call, so nothing else stored there survives; tx and the
    // angles are used as they stand.
    battle_view_frame.ty = camera_shake;
    battle_view_frame.tz = camera_shake_z;
    // Up is the battle's -y. A look-at up along z instead collapses a camera that looks
    // straight along z to one point and rolls every camera turned off the x = focus plane
    // (a view along +z stood upside down); the nudge in the look-at is for -y too.
    const psx_vector up = {0, -4096, 0};
    build_look_at_matrix(&battle_camera_matrix, &battle_camera.eye, &battle_camera.focus, &up);
    psx_matrix own, out;
    const psx_svector angles = {battle_view_frame.rot_x, battle_view_frame.rot_y,
                                battle_view_frame.rot_z, 0};
    psx_rot_matrix_yxz(&angles, &own);
    scene_mul_rotation(&battle_camera_matrix, &own, &out);
    psx_vector t = {battle_view_frame.tx, battle_view_frame.ty, battle_view_frame.tz}, pt;
    scene_rotate(&battle_camera_matrix, &t, &pt);
    out.t[0] = battle_camera_matrix.t[0] + pt.x;
    out.t[1] = battle_camera_matrix.t[1] + pt.y;
    out.t[2] = battle_camera_matrix.t[2] + pt.z;
    // 4096 is 1.0 in fixed point, so this scale leaves the size unchanged.
    const psx_vector scale = {4096, 4096, 4096};
    psx_scale_matrix(&out, &scale);
    battle_view_frame.local = out;
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
}

int32_t screen_point_of(const float_matrix *screen, const float_vector3 *p, int16_t out[2]) {
    float_vector4 h, s;
    mat_transform4(screen, p, &h);
    // The negated test also turns away a w that is not a number.
    if (!(h.w > 0.0f)) {
        out[0] = out[1] = -1;
        return 0;
    }
    vec_project(&h, &s);
    // The clamp below would let a NaN through to the integer conversion, which is undefined. As
    // (-1, -1) can also be a real point, callers have to go by the return value.
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) {
        out[0] = out[1] = -1;
        return 0;
    }
    // A point just in front of the eye projects far outside the screen: keep it at the
    // edge of what a screen word holds.
    out[0] = int16_t(std::clamp(s.x, -32768.0f, 32767.0f));
    out[1] = int16_t(std::clamp(s.y, -32768.0f, 32767.0f));
    return 1;
}
