// Getting off: a short press of 0x0040 asks to leave where the ground allows it, the
// next frame is the getting-off frame, and the frame after it puts the rider down.
#include "wm/module/wm_vehicle.h"

#include "input/pad.h"
#include "wm/draw/wm_overlay.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_encounter.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_sound.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"

int32_t wm_hold_count;

namespace {

bool flying(const wm_actor *p) {
    return p->model == 3 || (p->model == 5 && p->fixed_height);
}

// The frame after the getting-off frame.
void get_off(void) {
    wm_actor *v = wm_player_actor();
    wm_ride.boarding_state = 0;
    wm_unlock_control(2);
    if (!v) return;
    if (v->x == v->prev_x && v->z == v->prev_z) {
        // Nowhere to step: a flyer goes up again.
        if (v->model == 3 || v->model == 4) v->refuses = 0;
        if (flying(v)) wm_camera.take_off = 1;
        return;
    }
    wm_encounter_counter = -30;
    if (v->model == 3) {
        v->fixed_height = 0;
        v->refuses = 0;
    }
    v->x = v->prev_x;
    v->y = v->prev_y;
    v->z = v->prev_z;
    wm_view_follow.roll = 0;
    if (v->model == 5 && v->fixed_height) {
        v->fixed_height = 0;
        return;
    }
    // The vehicle left behind hears of it; model 4, which refuses requests while it is
    // ridden, takes this one and refuses again.
    if (v->model == 4) v->refuses = 0;
    wm_request_model(v->model, 5);
    if (v->model == 4) v->refuses = 1;
    if (wm_is_carrier(v->model)) {
        const int16_t d = int16_t(wm_angle_to(v->prev_x, v->prev_z, v->x, v->z) & 4095);
        v->direction = v->move_direction = int16_t((d - 1024) & 4095);
        v->turn = 0;
        int32_t popped;
        wm_ride_pop(&popped);
        const int32_t carrier_model = v->model;
        // The rider steps down as the current actor; the player only off models 4 and 19.
        if (wm_actor *rider = wm_dismount_from(v)) {
            wm_scripts.current = rider;
            if (carrier_model == 4 || carrier_model == 19) wm_set_player(rider);
            rider->animation = 2;
            rider->direction = int16_t((d - 1024) & 4095);
        }
        wm_play_music(1);
        wm_lock_control(6);
        if (carrier_model == 4) wm_request_track_start();
        if (carrier_model == 41 || carrier_model == 42)
            wm_set_player(wm_actor_of_model(wm_party_special_code()));
        wm_ride.remembered_x = v->x;
        wm_ride.remembered_y = v->y;
        wm_ride.remembered_z = v->z;
        return;
    }
    // The new record comes first: with the pool full the ride stack stays as it was.
    wm_actor *rider = wm_actor_take();
    if (!rider) return;
    int32_t p = 0;
    if (!wm_ride_pop(&p)) {
        wm_actor_remove(rider);
        return;
    }
    if (wm_is_carrier(p)) {
        int32_t under = 0;
        wm_ride_peek(&under);
        wm_actor_set_model(rider, under);
        wm_set_player(rider);
        if (wm_actor *carrier = wm_actor_create(p)) {
            carrier->x = carrier->prev_x = v->x;
            carrier->y = carrier->prev_y = v->y;
            carrier->z = carrier->prev_z = v->z;
            wm_scripts.current = carrier;
            wm_ride_link();
        }
    } else {
        wm_actor_set_model(rider, p);
        wm_set_player(rider);
        if (v->model == 3) wm_restore_overlay_mode();
    }
    rider->x = rider->prev_x = v->x;
    rider->y = rider->prev_y = v->y;
    rider->z = rider->prev_z = v->z;
    rider->facing = v->facing;
    rider->direction = v->direction;
    wm_actor *now = wm_player_actor();
    wm_play_music(now && wm_is_carrier(now->model) ? 2 : 1);
    if (v->model == 6) wm_loop_effect(-492);
    if (v->model == 5) wm_loop_effect(-493);
    if (now) wm_follow_view_centre(now->x, now->y, now->z, 1);
}

} // namespace

void wm_vehicle_reset(void) {
    wm_hold_count = 0;
}

void wm_boarding_step(int32_t board_now) {
    if (wm_camera.take_off != 0 || wm_variant == 3) return;
    if (wm_ride.boarding_state == 0 && board_now) {
        wm_board();
        return;
    }
    const wm_actor *p = wm_player_actor();
    const bool held = pad_held(WM_PAD_CANCEL) != 0;
    bool short_press = p && wm_control_on() && !held && wm_hold_count >= 1 && wm_hold_count <= 14;
    if (short_press && wm_is_carrier(p->model) && pad_held(WM_PAD_DIRECTIONS)) short_press = false;
    if (short_press && p->model == 13 && (p->terrain & 31) != 18) short_press = false;
    if (short_press) {
        wm_leave_vehicle_check();
    } else if (wm_ride.boarding_state == 1) {
        wm_ride.boarding_state = 2;
    } else if (wm_ride.boarding_state == 2) {
        get_off();
    }
    wm_hold_count = held ? wm_hold_count + 1 : 0;
}

void wm_step_off(int32_t distance) {
    wm_actor *p = wm_player_actor();
    if (!p) return;
    p->x = p->prev_x;
    p->z = p->prev_z;
    int32_t dx = 0, dz;
    if (p->model == 5 || p->model == 13) {
        dz = distance ? distance : p->fixed_height ? 100 : 800;
        wm_turn(p->facing + p->turn, &dx, &dz);
    } else {
        dz = 300;
        wm_turn(p->facing + p->turn + 1024, &dx, &dz);
    }
    wm_actor_move(p, dx, dz);
}
