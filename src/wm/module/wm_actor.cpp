// The actor pool, its script order and the player.
#include "wm/module/wm_actor.h"

#include <cstring>

#include "wm/module/wm_module.h"

wm_actor wm_actors[WM_ACTORS];
int16_t wm_actor_list[WM_ACTORS];
int32_t wm_actor_count;
int32_t wm_player = -1;

void wm_actors_reset(void) {
    for (wm_actor &a : wm_actors)
        a = {};
    wm_actor_count = 0;
    wm_player = -1;
}

wm_actor *wm_actor_of_model(int32_t model) {
    for (int32_t i = 0; i < wm_actor_count; i++) {
        wm_actor &a = wm_actors[wm_actor_list[i]];
        if (a.model == model) return &a;
    }
    return nullptr;
}

wm_actor *wm_actor_create(int32_t model) {
    for (int32_t i = 0; i < WM_ACTORS; i++) {
        wm_actor &a = wm_actors[i];
        if (a.in_use) continue;
        a = {};
        a.in_use = 1;
        a.model = model;
        wm_actor_list[wm_actor_count++] = int16_t(i);
        return &a;
    }
    wm_error(WM_ERROR_NO_ACTOR);
    return nullptr;
}

void wm_actor_leave_list(wm_actor *actor) {
    if (!actor) return;
    const int16_t index = int16_t(actor - wm_actors);
    for (int32_t i = 0; i < wm_actor_count; i++)
        if (wm_actor_list[i] == index) {
            memmove(&wm_actor_list[i], &wm_actor_list[i + 1],
                    size_t(wm_actor_count - i - 1) * sizeof wm_actor_list[0]);
            wm_actor_count--;
            break;
        }
}

void wm_actor_enter_list(wm_actor *actor) {
    if (!actor || !actor->in_use) return;
    const int16_t index = int16_t(actor - wm_actors);
    for (int32_t i = 0; i < wm_actor_count; i++)
        if (wm_actor_list[i] == index) return;
    if (wm_actor_count < WM_ACTORS) wm_actor_list[wm_actor_count++] = index;
}

void wm_actor_remove(wm_actor *actor) {
    if (!actor) return;
    const int16_t index = int16_t(actor - wm_actors);
    wm_actor_leave_list(actor);
    if (wm_player == index) wm_player = -1;
    for (wm_actor &a : wm_actors)
        if (a.carried == actor) a.carried = nullptr;
    *actor = {};
}

wm_actor *wm_player_actor(void) {
    return wm_player >= 0 && wm_player < WM_ACTORS && wm_actors[wm_player].in_use
               ? &wm_actors[wm_player]
               : nullptr;
}

void wm_actor_frame_start(wm_actor *actor) {
    if (!actor) return;
    actor->prev_x = actor->x;
    actor->prev_y = actor->y;
    actor->prev_z = actor->z;
    actor->flags &= uint8_t(~WM_ACTOR_MOVED);
}
