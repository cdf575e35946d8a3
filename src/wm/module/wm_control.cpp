// Player control: the pad moves the player in the map's axes (up is -z, where the camera
// at yaw 0 looks) or relative to the camera, turns the camera, and opens the menu.
#include "wm/module/wm_control.h"

#include "input/pad.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_sound.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"

// Turns the pad into the player's movement, facing and camera yaw, one frame at a time.
// wm_control_update either runs wm_player_control or, while the terrain is unfinished, stores the
// presses for the next run. The control first settles mode and yaw, then builds a step from the
// pad, turns it by that yaw and hands it to move_player, which adds the currents and tests for
// collisions. Presses are found by comparing with wm_previous_held, so it is updated only after
// every edge has been used.
uint32_t wm_previous_held;
uint32_t wm_waiting_presses;

namespace {

// The result lies in -2047 to 2048; exactly half a turn stays positive.
int32_t wrap_half(int32_t a) {
    a &= 4095;
    return a > 2048 ? a - 4096 : a;
}

bool relative_control(void) {
    return wm_camera.mode >= 2 || wm_variant == 3;
}

} // namespace

int32_t wm_control_speed(int32_t model) {
    int32_t s = 30;
    if (wm_is_carrier(model))
        s = 60;
    else if (model == 3)
        s = 120;
    else if (model == 5)
        s = 60;
    else if (model == 6)
        s = 45;
    // The step per frame is twice the table value: 60 by default, 120 for carriers and model 5, 90
    // for model 6 and 240 for model 3.
    return 2 * s;
}

// Right wins when left and right are held together, while up and down cancel out. The direction
// may be negative, so callers mask it, and a return of 0 tells them to keep the old facing.
int wm_pad_vector(uint32_t held, int32_t s, int32_t *dx, int32_t *dz, int32_t *direction) {
    const bool left = held & WM_PAD_LEFT, right = held & WM_PAD_RIGHT;
    const bool up = held & WM_PAD_UP, down = held & WM_PAD_DOWN;
    int32_t x = 0, z = 0, d = 0;
    int any = 0;
    if (left) x = -s, d = -1024, any = 1;
    if (right) x = s, d = 1024, any = 1;
    if (up != down) {
        const int32_t side = x > 0 ? 1 : x < 0 ? -1 : 0;
        if (side) {
            // Three quarters on each axis keeps a diagonal about as fast as a straight step: 60
            // becomes 45 and 45, a length of about 64.
            x = side * s * 3 / 4;
            z = (up ? -1 : 1) * s * 3 / 4;
            d = side * (up ? 1536 : 512);
        } else {
            z = up ? -s : s;
            d = up ? 2048 : 0;
        }
        any = 1;
    }
    *dx = x;
    *dz = z;
    *direction = d;
    return any;
}

void wm_control_reset(void) {
    wm_previous_held = 0;
    wm_waiting_presses = 0;
}

namespace {

constexpr int32_t CURRENTS_KIND = 14;

// The end of a frame of the player's move: on the currents' kind they push it, the
// engine of model 5 sounds while it moves, and the move is tested against the others.
void move_player(wm_actor *p, int32_t dx, int32_t dz) {
    // The push comes before the sound and the move, so drifting counts as moving for both.
    if ((p->terrain & 31) == CURRENTS_KIND) wm_apply_push(&dx, &dz);
    if (p->model == 5) wm_loop_effect(dx || dz ? 493 : -493);
    wm_actor_move(p, dx, dz);
    wm_actor_blocked(p, nullptr);
}

// The flyer's roll and flight pitch ease, and the player's tilt follows them.
void ease_roll(wm_actor *p, int32_t bank, int32_t input) {
    wm_camera_follow &f = wm_view_follow;
    // A larger k is slower: a bank moves the roll by a thirty-second of the gap, levelling out
    // ends at an eighth. The added half rounds, so a bank of 128 starts the roll with 4, then 8.
    const int32_t k =
        ((p->flags & WM_ACTOR_MOVED) && (f.roll > 15 || f.roll < -15)) || bank != 0 ? 5 : 3;
    f.roll = (((1 << k) - 1) * f.roll + bank + (1 << (k - 1))) >> k;
    f.flight_pitch = (3 * f.flight_pitch + input) >> 2;
    wm_player_tilt[0] = f.flight_pitch + 4;
    wm_player_tilt[1] = f.roll * 4;
    wm_player_tilt[2] = -f.roll * 2;
    // The snap to level needs the bank test: the first step of a turn is only 4 and would
    // otherwise be cleared every frame.
    if (bank == 0 && f.roll <= 4 && f.roll >= -4) f.roll = 0;
}

// The height step of the camera-relative control without flying input; returns the
// flight pitch input.
int32_t climb_or_dive(wm_actor *p, bool up, bool down) {
    const wm_camera_follow &f = wm_view_follow;
    if (wm_variant == 2) {
        // Up dives and down rises, 60 a frame. The limits are tested before the step, so a dive
        // can end as low as -5059.
        if (up && p->y >= -4999 && f.above_ground) {
            p->y -= 60;
            return 10;
        }
        if (down && p->y < -3000) {
            p->y += 60;
            return -10;
        }
        return 0;
    }
    if (wm_camera.mode != 3) return 0;
    // Up descends, but not at 500 or below, near the ground or over kind 27. Above the flight
    // height the flyer sinks without any input.
    if ((up && p->y > 500 && f.above_ground && (p->terrain & 31) != 27) || p->y > f.flight_target) {
        p->y -= 100;
        return 10;
    }
    if (down && p->y < f.flight_target - 100) {
        p->y += 100;
        return -10;
    }
    return 0;
}

} // namespace

void wm_player_control(uint32_t held) {
    wm_actor *p = wm_player_actor();
    if (!p) return;
    // Presses stored during unfinished terrain frames count once here, even if the button has been
    // released since.
    const uint32_t pressed = (held & ~wm_previous_held) | wm_waiting_presses;
    wm_waiting_presses = 0;
    wm_camera_state &c = wm_camera;
    wm_camera_follow &f = wm_view_follow;
    if (c.mode <= 1 && wm_variant != 3 && (held & (WM_PAD_L1 | WM_PAD_R1))) wm_camera_set_mode(2);
    uint32_t dirs = held;
    if (p->model == 5 && (held & WM_PAD_CANCEL)) dirs &= ~WM_PAD_DIRECTIONS;
    // Confirm drives model 13 forward by standing in for up, and it overrides down.
    if (p->model == 13 && c.mode == 2 && wm_variant != 2 && (held & WM_PAD_CONFIRM))
        dirs = (dirs & ~WM_PAD_DOWN) | WM_PAD_UP;
    const int32_t s = wm_control_speed(p->model);
    // This runs before the relative control is chosen, so the new mode already steers this frame.
    // A pitch override blocks the switch.
    if ((pressed & (WM_PAD_R2 | WM_PAD_L2)) && c.mode != 3 && wm_variant != 2 && wm_variant != 3 &&
        c.pitch_override == 0)
        wm_camera_set_mode(c.mode == 0 ? 2 : 0);
    int32_t dx, dz, pad_direction;
    const int any = wm_pad_vector(dirs, s, &dx, &dz, &pad_direction);
    const bool left = dirs & WM_PAD_LEFT, right = dirs & WM_PAD_RIGHT;
    const bool up = dirs & WM_PAD_UP, down = dirs & WM_PAD_DOWN;
    if (relative_control()) {
        const bool fly = c.mode == 3 && (held & WM_PAD_FLY);
        if (wm_variant == 3) {
            c.yaw = (c.yaw + wm_wander(dirs, (pressed & WM_PAD_CONFIRM) != 0, c.yaw)) & 4095;
        } else if (!fly) {
            // Walking backwards in mode 2 swaps the steering sides; the shoulder buttons keep
            // theirs.
            const bool swap = c.mode == 2 && wm_variant != 2 && down;
            const bool turn_left = swap ? right : left, turn_right = swap ? left : right;
            int32_t lc = ((held & WM_PAD_L1) ? 1 : 0) + (turn_left ? 1 : 0);
            int32_t rc = ((held & WM_PAD_R1) ? 1 : 0) + (turn_right ? 1 : 0);
            // Each button held on a side turns 16, doubled when neither up nor down is held: left
            // alone turns 32, left with up 16. Both sides together cancel.
            int32_t ls = 16 * lc, rs = 16 * rc;
            if (!up && !down) ls *= 2, rs *= 2;
            if (wm_variant == 2 && !(held & WM_PAD_L1)) ls /= 2;
            if (wm_variant == 2 && !(held & WM_PAD_R1)) rs /= 2;
            c.yaw = (c.yaw - ls + rs) & 4095;
        }
        int32_t bank = left ? 128 : right ? -128 : 0;
        if (c.mode == 3 || wm_variant == 2) {
            const bool go = fly ? (dirs & WM_PAD_DIRECTIONS) != 0 : (held & WM_PAD_CONFIRM) != 0;
            const int32_t input = go ? s : 0;
            // The forward speed closes a quarter of the gap each frame, so at 240 it starts with
            // 60, then 105; variant 2 takes the full speed at once.
            f.forward_speed = wm_variant == 2 ? input : (3 * f.forward_speed + input) / 4;
            if (fly) {
                dx = left ? -input : right ? input : 0;
                dz = up ? -f.forward_speed : down ? f.forward_speed : 0;
            } else {
                dx = 0;
                dz = -f.forward_speed;
            }
            if (!(held & WM_PAD_CONFIRM)) bank = 0;
        } else if (any) {
            // This facing lasts only in variant 3; in the other variants it is set again below
            // from the relative direction.
            p->direction = int16_t((pad_direction - c.yaw) & 4095);
        }
        // The step was built as if the camera looked along yaw 0, so it has to be turned by the
        // yaw just updated.
        wm_turn(-c.yaw, &dx, &dz);
        const int32_t input = fly ? 0 : climb_or_dive(p, up, down);
        if (c.mode == 3) ease_roll(p, bank, input);
        if (wm_variant != 3) {
            if (any) {
                int32_t r = wrap_half(pad_direction + 2048);
                // Unless down is held the model turns only half way to the side, as the camera
                // turns too: at yaw 0, right alone faces 1536 instead of 1024.
                if (!down) r /= 2;
                c.relative_direction = r;
            }
            const int32_t rel = c.mode == 2 && wm_variant != 2 ? c.relative_direction : 0;
            p->direction = int16_t((rel - c.yaw + 2048) & 4095);
        }
    } else {
        f.roll /= 2;
        if (any) p->direction = int16_t(pad_direction & 4095);
    }
    if (p->model == 6) {
        // Only a change between no direction and some direction starts a pitch fade, so holding
        // the pad does not restart it.
        const bool was = wm_previous_held & WM_PAD_DIRECTIONS, now = held & WM_PAD_DIRECTIONS;
        if (now && !was) wm_fade_sound_pitch(8, 32);
        if (!now && was) wm_fade_sound_pitch(8, 0);
    }
    if (p->model == 13 && (pressed & WM_PAD_CANCEL) && (p->terrain & 31) == 3) {
        if (wm_variant == 2)
            wm_rise();
        else
            wm_sink();
    }
    if (pressed & (WM_PAD_START | WM_PAD_SELECT)) {
        if (wm_variant == 0)
            wm_set_overlay_mode((c.overlay_mode + 1) % 3);
        else
            wm_set_overlay_mode(c.overlay_mode == 0 ? 2 : 0);
    }
    if ((pressed & WM_PAD_MENU) && wm_phase == 1) wm_menu_button(p);
    if (held & (WM_PAD_L1 | WM_PAD_R1 | WM_PAD_LEFT | WM_PAD_RIGHT)) wm_random_byte();
    wm_previous_held = held;
    move_player(p, dx, dz);
}

void wm_control_update(int terrain_done, int message_open) {
    if (!wm_player_actor() || !wm_control_on() || message_open) return;
    // Presses are collected instead of acted on, because one that is let go before the next
    // control run would not show in the held buttons.
    if (terrain_done)
        wm_player_control(pad_held(0xFFFFu));
    else
        wm_waiting_presses |= pad_pressed(0xFFFFu);
}

void wm_player_drift(void) {
    wm_actor *p = wm_player_actor();
    // With no step of its own the player is moved by the push alone, and the collision test still
    // applies.
    if (p && (p->terrain & 31) == CURRENTS_KIND) move_player(p, 0, 0);
}

void wm_menu_button(const wm_actor *p) {
    if (p->model == 3) {
        wm_request_system(6);
        return;
    }
    const bool walker = p->model == 0 || p->model == 1 || p->model == 2 || p->model == 6;
    // The menu opens only on foot or with model 6, and not on the currents.
    if (!walker || (p->terrain & 31) == CURRENTS_KIND) return;
    wm_fade_to_black(16);
    wm_lock_control(1);
    // Leaving phase 1 also keeps a further press from starting the fade again, since the control
    // asks for phase 1.
    wm_phase = 2;
}
