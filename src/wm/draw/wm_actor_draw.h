// What the actor drawing shares with the sprites and shadows: how far a distant point
// sinks below the horizon, and which actors cast a shadow.
#pragma once

#include <cstdint>

#include "wm/draw/wm_pose.h"

struct app_record;
struct wm_actor;
struct wm_model;
struct wm_block_vertex;

// What the drawing keeps of an actor between updates: placed this frame, its animation
// and frame, the frame sub-count and animation rate, model 6's animation state, whether
// its shadow is drawn, and the tint its model shows.
struct wm_actor_look {
    int32_t placed;
    int32_t animation, frame;
    int32_t sub_count, rate;
    int32_t state6;
    int32_t shadow;
    int32_t draw_height;
    // What the frame's drawing poses: the model and the carried one, null when none.
    wm_model *model, *carried_model;
    wm_pose pose, carried_pose;
};
extern wm_actor_look wm_actor_looks[];
wm_actor_look *wm_look_of(const wm_actor *actor);

// The animation an actor shows: the script's when set, else moving (squared horizontal
// move above 99) or standing; limited to the model's last animation.
int32_t wm_choose_animation(const wm_actor *actor, int32_t moved_squared, int32_t last_animation);
// Steps the frame of an animation of `frames` frames by the rate: above 15 the sub-count
// grows by 2 and the frame by sub-count / (rate / 16); else by 1. Past the end: the last
// frame when held, else 0.
void wm_advance_frame(wm_actor_look *look, int32_t frames, int hold);
// The slope of a ground triangle as two angles in 4096ths of a turn, about x and about z:
// the arctangents of the corner sums of its normal over its negated height part.
void wm_ground_slope(const wm_block_vertex corners[3], int32_t out[2]);
// One easing step of a lean angle towards the slope's angle.
int32_t wm_lean_step(int32_t old, int32_t slope);
// Model 6's animation state after one update on a terrain kind.
int32_t wm_model6_state(int32_t state, int32_t frame, int32_t kind);
// Once a frame: every placed actor of the list is animated, placed and posed, with its
// shadow check; `app` (when given) gets the models' projection and tints.
void wm_actors_update_models(app_record *app);
// Draws the models posed by the last update; 0 when none was drawn.
int32_t wm_draw_actor_models(app_record *app);

// The drop of a ground point at (x, z) from the view origin: 0 until the fog distance,
// then growing with depth and with the distance from the screen's middle.
int32_t wm_distance_drop(int32_t x, int32_t z);
// The drop from the depth and the screen x distance from the middle (layout pixels).
int32_t wm_drop_of(int32_t depth, int32_t screen_dx, int32_t fog_distance);
// 1 when the actor's shadow is drawn this update.
int wm_actor_shadow_check(const wm_actor *actor, int32_t script_animation, int shoreline_step);
