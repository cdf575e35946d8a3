// The words the script commands set, and the small operations on them.
#include "wm/module/wm_world.h"

#include <cstring>
#include <initializer_list>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "graphics/psx.h"
#include "menu/game_state.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_overlay.h"
#include "wm/draw/wm_sky.h"
#include "wm/draw/wm_sprites.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_msg.h"
#include "wm/module/wm_sound.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"

wm_camera_state wm_camera;
// Both tables are indexed by the camera mode, which wm_set_camera_mode keeps within 0-3.
const int32_t WM_CAMERA_DISTANCE[4] = {10000, 7000, 7000, 4000};
const int32_t WM_CAMERA_PITCH[4] = {1500, 1800, 1800, 1800};
wm_saved_point wm_saved_points[WM_SAVED_POINTS];
wm_colour_region wm_colour_regions[WM_COLOUR_REGIONS];
wm_fade_channel wm_fades[3];
wm_emitter_timer wm_emitter_timers[WM_EMITTER_TIMERS];
int32_t wm_model_tints[WM_MODELS];
int32_t wm_meteor_on;
wm_track_words wm_track;
wm_ride_state wm_ride;
wm_message_layout wm_message_words;

namespace {

// Index of the region the setters below write to, or -1 for none, in which case they drop their
// values without an error line.
int32_t current_region = -1;

// Clamps where a plain cast would wrap: 300 gives 255, not 44, and -5 gives 0.
uint8_t byte_of(int32_t v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

void wm_camera_reset(void) {
    wm_camera = {};
    // These equal entry 0 of the two tables, matching the mode 0 that the clearing leaves;
    // otherwise the smoothed values would start from zero.
    wm_camera.smoothed_distance = 10000;
    wm_camera.smoothed_pitch = 1500;
}

void wm_set_camera_mode(int32_t mode) {
    wm_camera.previous_mode = wm_camera.mode;
    wm_camera.mode = mode & 3;
}

void wm_set_overlay_mode(int32_t mode) {
    wm_camera.overlay_mode = mode & 3;
    // Riding model 3 shows its own map; the mode before it comes back afterwards.
    const wm_actor *p = wm_player_actor();
    if (!p || p->model != 3) wm_overlay_remembered = wm_camera.overlay_mode;
}

void wm_camera_control_mode(int32_t mode) {
    wm_camera.control_mode = mode;
    // Mode 1 starts from the current camera mode's own view, so camera mode 3 gives 4000 and 1800.
    // The overrides are copies: a later change of camera mode does not alter them.
    if (mode == 1) {
        wm_camera.distance_override = WM_CAMERA_DISTANCE[wm_camera.mode & 3];
        wm_camera.pitch_override = WM_CAMERA_PITCH[wm_camera.mode & 3];
    }
}

wm_saved_point *wm_saved_point_at(int32_t p) {
    if (p < 0 || p >= WM_SAVED_POINTS) {
        debug_printf("ERROR: WORLD MAP SAVED POINT %d OUTSIDE 0-2\n", p);
        return nullptr;
    }
    return &wm_saved_points[p];
}

void wm_regions_reset(void) {
    for (wm_colour_region &r : wm_colour_regions) {
        r = {};
        for (int i = 0; i < 3; i++) {
            r.light[i] = WM_REGION_DEFAULT_LIGHT;
            // A region's colours start as the sky's own, so one that sets only its light
            // leaves the sky as it is.
            r.sky[i] = WM_SKY_DEFAULT[i];
            r.horizon[i] = WM_HORIZON_DEFAULT[i];
        }
    }
    current_region = -1;
    // The models' lighting starts from the world map's own back and far colours, not
    // those another module left.
    if (wm_variant == 2)
        psx_set_back_color(32, 32, 48);
    else
        psx_set_back_color(64, 64, 64);
    psx_set_far_color(0, 0, 0);
    wm_set_terrain_light_mode(wm_variant == 2 ? 1 : 0);
}

// The choice lasts until the next valid call, because an index out of range returns before
// current_region changes. An enable of -1 keeps the region's enabled byte, so a region can be
// edited without switching it on or off.
wm_colour_region *wm_select_region(int32_t index, int32_t enable) {
    if (index < 0 || index >= WM_COLOUR_REGIONS) {
        debug_printf("ERROR: WORLD MAP COLOUR REGION %d OUTSIDE 0-15\n", index);
        return nullptr;
    }
    current_region = index;
    if (enable != -1) wm_colour_regions[index].enabled = uint8_t(enable);
    return &wm_colour_regions[index];
}

wm_colour_region *wm_current_region(void) {
    return current_region >= 0 ? &wm_colour_regions[current_region] : nullptr;
}

// Replaces only the block part of the position and keeps the 13-bit offset, so it can be called
// before or after wm_set_region_offset. Column 2 with offset 100 gives 2 * 8192 + 100 = 16484. A
// block outside 36 by 28 changes neither coordinate.
void wm_set_region_block(int32_t column, int32_t row) {
    wm_colour_region *r = wm_current_region();
    if (!r || column < 0 || column > 35 || row < 0 || row > 27) return;
    r->x = (r->x & 0x1FFF) | column << 13;
    r->z = (r->z & 0x1FFF) | row << 13;
}

void wm_set_region_offset(int32_t x, int32_t z) {
    wm_colour_region *r = wm_current_region();
    if (!r) return;
    // The mask keeps an offset from spilling into the block bits: 8192 becomes 0 and -1 becomes
    // 8191, both in the same block.
    r->x = (r->x & ~0x1FFF) | (x & 0x1FFF);
    r->z = (r->z & ~0x1FFF) | (z & 0x1FFF);
}

// Light is stored in 16 bits without clamping, unlike the sky and horizon bytes, since its
// ordinary values, such as the default 1774, exceed 255.
void wm_set_region_light(int32_t red, int32_t green, int32_t blue) {
    if (wm_colour_region *r = wm_current_region()) {
        r->light[0] = uint16_t(red);
        r->light[1] = uint16_t(green);
        r->light[2] = uint16_t(blue);
    }
}

void wm_set_region_sky(int32_t red, int32_t green, int32_t blue) {
    if (wm_colour_region *r = wm_current_region()) {
        r->sky[0] = byte_of(red);
        r->sky[1] = byte_of(green);
        r->sky[2] = byte_of(blue);
    }
}

void wm_set_region_horizon(int32_t red, int32_t green, int32_t blue) {
    if (wm_colour_region *r = wm_current_region()) {
        r->horizon[0] = byte_of(red);
        r->horizon[1] = byte_of(green);
        r->horizon[2] = byte_of(blue);
    }
}

void wm_set_region_fade(int32_t distance) {
    if (wm_colour_region *r = wm_current_region()) r->fade = distance;
}

void wm_set_region_radius(int32_t radius) {
    if (wm_colour_region *r = wm_current_region()) r->radius = radius;
}

// No caller: the region blend measures every region itself.
int32_t wm_region_distance(int32_t x, int32_t y, int32_t z) {
    const wm_colour_region *r = wm_current_region();
    return r ? wm_wrapped_distance(x, y, z, r->x, r->y, r->z) : 0;
}

// No caller: 0x321 turns the actor toward the region's point itself.
int32_t wm_region_angle(int32_t x, int32_t z) {
    const wm_colour_region *r = wm_current_region();
    return r ? wm_angle_to(x, z, r->x, r->z) : 0;
}

void wm_fades_reset(void) {
    // Channel 0 starts at its full level of 255, so the map begins black until wm_fade_from_black
    // is called; the two overlays start at 0 with a maximum of 128.
    wm_fades[0] = {255, 0, 255, 0, 0, 0};
    wm_fades[1] = {0, 0, 128, 0, 0, 0};
    wm_fades[2] = {0, 0, 128, 0, 0, 0};
}

// Sets only the speed. When the level is already at its end the speed becomes 0, so wm_fade_done
// answers 1 at once and a caller waiting for the fade is not held up.
void wm_fade_to_black(int32_t speed) {
    wm_fades[0].speed = wm_fades[0].level < 255 ? speed : 0;
}

void wm_fade_from_black(int32_t speed) {
    wm_fades[0].speed = wm_fades[0].level > 0 ? -speed : 0;
}

void wm_overlay_on(int32_t channel) {
    if (channel < 0 || channel > 2) return;
    wm_fade_channel &c = wm_fades[channel];
    if (c.level < c.maximum) c.speed = 16;
}

// No command turns a snow overlay off; the pulse's timer does it through its speed.
void wm_overlay_off(int32_t channel) {
    if (channel < 0 || channel > 2) return;
    wm_fade_channel &c = wm_fades[channel];
    if (c.level > 0) c.speed = -16;
}

void wm_overlay_pulse(int32_t channel) {
    if (channel < 0 || channel > 2) return;
    wm_overlay_on(channel);
    // The timer is set even when the overlay is already at its maximum, so a repeated pulse starts
    // the count again from 100.
    wm_fades[channel].timer = 100;
}

int wm_fade_done(void) {
    return wm_fades[0].speed == 0;
}

void wm_set_emitter_timer(int32_t index, int32_t model, int32_t type, int32_t period) {
    if (index < 0 || index >= WM_EMITTER_TIMERS) {
        debug_printf("ERROR: WORLD MAP EMITTER TIMER %d OUTSIDE 0-1\n", index);
        return;
    }
    // Replaces whatever the slot held, with the countdown at 0 and the timer on.
    wm_emitter_timers[index] = {model, type, period, 0, 1};
}

void wm_stop_emitter_timer(int32_t index) {
    if (index < 0 || index >= WM_EMITTER_TIMERS) {
        debug_printf("ERROR: WORLD MAP EMITTER TIMER %d OUTSIDE 0-1\n", index);
        return;
    }
    wm_emitter_timers[index].on = 0;
}

void wm_tint_model(int32_t model, int32_t tint) {
    if (model >= 0 && model < WM_MODELS) wm_model_tints[model] = tint;
}

void wm_set_meteor_actor(int32_t on) {
    wm_meteor_on = on != 0;
}

void wm_track_reset(void) {
    wm_track = {};
}

void wm_request_track_start(void) {
    wm_track.start_requested = 1;
}

void wm_set_follow_mode(int32_t mode) {
    wm_track.follow_mode = mode;
}

int wm_followers_busy(void) {
    for (int32_t f : wm_track.follower_flags)
        if (f) return 1;
    return 0;
}

void wm_ride_reset(void) {
    wm_ride = {};
}

void wm_ride_push(int32_t model) {
    // A ninth model is dropped rather than written past the array.
    if (wm_ride.count < WM_RIDE_STACK) wm_ride.stack[wm_ride.count++] = uint8_t(model);
}

int wm_ride_pop(int32_t *model) {
    if (wm_ride.count <= 0) return 0;
    *model = wm_ride.stack[--wm_ride.count];
    return 1;
}

int wm_ride_peek(int32_t *model) {
    if (wm_ride.count <= 0) return 0;
    *model = wm_ride.stack[wm_ride.count - 1];
    return 1;
}

// Moves either the player or the scripts' current actor to the rider, never both; a caller that
// needs both must set the other itself.
void wm_dismount(int32_t for_player) {
    wm_actor *rider = wm_dismount_from(for_player ? wm_player_actor() : wm_scripts.current);
    if (!rider) return;
    if (for_player)
        wm_set_player(rider);
    else
        wm_scripts.current = rider;
}

wm_actor *wm_dismount_from(wm_actor *carrier) {
    // The rider record stays with its carrier: it has no place in the list.
    if (!carrier || !wm_actor_in_pool(carrier->carried)) return nullptr;
    wm_actor *rider = carrier->carried;
    // The link is cut as the rider returns to the list, so the record is not held in both places
    // and wm_ride_link can use this carrier again.
    carrier->carried = nullptr;
    wm_actor_enter_list(rider);
    rider->x = carrier->x;
    rider->y = carrier->y;
    rider->z = carrier->z;
    rider->w = carrier->w;
    // The previous position is copied too, since get_off takes a difference between it and the
    // present one as movement.
    rider->prev_x = carrier->prev_x;
    rider->prev_y = carrier->prev_y;
    rider->prev_z = carrier->prev_z;
    rider->facing = carrier->facing;
    rider->turn = carrier->turn;
    rider->direction = carrier->direction;
    rider->move_direction = carrier->move_direction;
    rider->flags |= WM_ACTOR_ON_READY;
    return rider;
}

// The current actor becomes the carrier and the player its rider. The player's record leaves the
// list but is not removed, and from then on is reached through carried. Nothing changes if the
// carrier is the player or already carries an actor.
void wm_ride_link(void) {
    wm_actor *player = wm_player_actor(), *carrier = wm_scripts.current;
    if (!player || !wm_actor_in_pool(carrier) || carrier == player || carrier->carried) return;
    wm_actor_leave_list(player);
    carrier->carried = player;
    wm_player = int32_t(carrier - wm_actors);
}

void wm_set_message_geometry(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (x < 8) x = 8;
    if (y < 8) y = 8;
    // The right edge is kept to 312 and the bottom to 224: x 200 with width 150 would end at 350,
    // so x becomes 162. This comes after the minimum of 8 and overrides it, so a width of 310
    // gives x 2.
    if (x + width >= 313) x = 312 - width;
    if (y + height >= 225) y = 224 - height;
    wm_message_words.set = 1;
    wm_message_words.x = x;
    wm_message_words.y = y;
    wm_message_words.width = width;
    wm_message_words.height = height;
    wm_message_apply_layout();
}

void wm_set_message_style(int32_t mode, int32_t flags) {
    wm_message_words.mode = mode;
    wm_message_words.flags = flags;
    wm_message_apply_layout();
}

void wm_world_reset(void) {
    wm_camera_reset();
    memset(wm_saved_points, 0, sizeof wm_saved_points);
    // Reads wm_variant to choose the back colour and terrain light mode, so the variant must be
    // set before this reset.
    wm_regions_reset();
    wm_fades_reset();
    wm_look_reset();
    for (wm_emitter_timer &t : wm_emitter_timers)
        t = {};
    for (int32_t &t : wm_model_tints)
        t = WM_NO_TINT;
    wm_meteor_on = 0;
    wm_track_reset();
    wm_ride_reset();
    wm_message_words = {};
}

// Models that keep their rider's record in carried while ridden; boarding any other model removes
// the record, and get_off makes a new one from the ride stack.
int wm_is_carrier(int32_t model) {
    return model == 4 || model == 19 || model == 41 || model == 42;
}

void wm_board(void) {
    wm_actor *player = wm_player_actor(), *a = wm_scripts.current;
    // Model 5 takes off where it stands: no actor is boarded and no model pushed. To match,
    // get_off clears fixed_height and returns without popping.
    if (player && player->model == 5 && wm_ride.take_off_value) {
        player->fixed_height = 1;
        wm_camera.take_off = 1;
        return;
    }
    if (!wm_actor_in_pool(a) || !player || a == player || a->refuses) return;
    wm_follow_view_centre(a->x, a->y, a->z, a->model == 3 ? -1 : 1);
    // Must come before the player's record is removed, as the model is read from it and get_off
    // needs it to rebuild the rider.
    wm_ride_push(player->model);
    if (wm_is_carrier(a->model)) {
        wm_ride_link();
        wm_play_music(2);
        return;
    }
    // A player on a carrier leaves two records, and the rider's goes first because it is reached
    // through the carrier's. Both models are on the stack by now: model 0 riding 4 that boards 6
    // leaves 0, 4. get_off pops 4 for the carrier and peeks at 0 for its rider.
    if (player->carried) wm_actor_remove(player->carried);
    wm_actor_remove(player);
    wm_player = int32_t(a - wm_actors);
    if (a->model == 6) wm_loop_effect(492);
    if (a->model == 3) {
        a->fixed_height = 1;
        wm_camera.take_off = 1;
        wm_emit_puff(a);
        if (wm_music_slot() <= 5) {
            // Both bounds are inclusive: 1000 and 1199 choose music 1, while 999 and 1200 choose
            // 3.
            const int32_t progress = le16(game_state + GS_SCRIPT_BANKS);
            wm_play_music(progress >= 1000 && progress <= 1199 ? 1 : 3);
        }
    }
}

int wm_can_leave_here(void) {
    const wm_actor *p = wm_player_actor();
    if (!p) return 0;
    // The low five bits of the terrain word are the ground's kind; the higher bits are ignored, so
    // 37 counts as kind 5.
    const int32_t k = p->terrain & 31;
    auto in = [k](std::initializer_list<int32_t> kinds) {
        for (int32_t v : kinds)
            if (v == k) return true;
        return false;
    };
    if (wm_is_carrier(p->model)) return in({0, 1, 8, 9, 10, 11, 16, 17, 19, 20, 25, 29});
    switch (p->model) {
    case 3:
        return k == 0;
    case 5:
        return in({4, 5, 6});
    case 6:
        return in({0, 1, 7, 8, 9, 10, 11, 16, 17, 19, 20, 25, 29});
    case 13:
        // Any ground passes here, but wm_boarding_step lets model 13's short press through only on
        // kind 18.
        return 1;
    default:
        return 0;
    }
}

void wm_leave_vehicle_check(void) {
    wm_actor *p = wm_player_actor();
    if (!p) return;
    // State 0 is required so that a second press cannot restart a getting-off under way.
    // wm_boarding_step then moves 1 to 2 and calls get_off, which returns it to 0.
    if (wm_ride.boarding_state == 0 && wm_can_leave_here()) {
        // A flyer has to land first: wm_boarding_step does nothing while take_off is not 0, so the
        // state waits at 1. Other vehicles lock control instead, and get_off unlocks it.
        if (p->model == 3 || (p->model == 5 && p->fixed_height))
            wm_camera.take_off = -1;
        else
            wm_lock_control(2);
        wm_ride.boarding_state = 1;
        if (p->model == 3 || p->model == 4) p->refuses = 1;
    }
    // Tested whether or not getting off was allowed, so kind 27 makes its request on every call
    // with a player.
    if ((p->terrain & 31) == 27) wm_request_system(9);
}
