// A fresh world map for the control, vehicle and encounter tests: the module words at
// load, control on, and the party's model 0 as the only actor and the player.
#pragma once

#include <cstring>

#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_encounter.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_vehicle.h"
#include "wm/module/wm_world.h"

inline wm_actor *wm_fresh_player(void) {
    memset(game_state, 0, sizeof game_state);
    wm_world_reset();
    wm_camera_follow_reset();
    wm_control_reset();
    wm_vehicle_reset();
    wm_encounters_reset();
    wm_variant = 0;
    // Anyone lifts a lock of owner 6: whatever lock a test left, control is on.
    wm_lock_control(6);
    wm_unlock_control(6);
    wm_actors_reset();
    wm_actor *p = wm_actor_create(0);
    wm_player = 0;
    return p;
}
