// What the limit modules share beyond the effect frame: the points they take of actors
// (the hit joint, the place, the blade frame of the acting actor's root), one-sound
// calls with the pan of a point, and the strike that still lands when the task that
// carries it cannot be added.
#pragma once

#include <cstdint>

#include "battle/fx/targeting.h"
#include "graphics/psx.h"

struct effect_model_draw;
struct effect_sprite_draw;
struct render_object;
struct spt_record;

// The world position of the actor's hit joint.
psx_svector *limit_hit_point(int32_t actor, psx_svector *out);
// The actor's root position on the stage.
psx_svector *limit_actor_point(int32_t actor, psx_svector *out);
// The actor's size, as the push of a sprite drawn at its hit joint (toward the camera).
int16_t limit_hit_push(int32_t actor);

// One effect sound with the pan of a world point, or of the actor's position.
void limit_sound_at(int32_t id, const psx_svector *point);
void limit_sound_at_actor(int32_t id, int32_t actor);

// Loads the acting actor's root frame in world space (the frame its weapon swings with)
// as the current matrix, so that psx_rot_trans of a point of that frame gives the
// point's world position. 0, with nothing loaded, when the actor has no such frame.
int32_t limit_load_blade_frame(int32_t actor);
// A point of the blade frame in world space (the frame loaded as above).
psx_svector limit_blade_point(const psx_svector *local);

// The strike of a task that could not be added: the target is hit at once rather than
// never. Every hit the module carries in a child task falls back to this (fx_strike_now of
// the effect frame, named for the limit modules' use).
void limit_strike_now(int32_t target);
// for_each_target_timed, whose every target is struck at once when its task cannot be
// added (the per-target tasks carry the hits).
void limit_for_each_target(uint16_t mask, int16_t arg, int16_t interval, target_callback callback);
// queue_hit_event for each actor of bits 0-9 of the mask, lowest first.
void limit_strike_all(uint16_t mask);
// The indexed hit: the scene shows damage-list entry `entry` on the actor.
void limit_strike_entry(int32_t actor, int32_t entry);

// Frame `frame` of the sprite table of the set's row in the record's colour, under the
// current matrix, the cursor carried; the table, for the sprite task's end (null: none).
spt_record *limit_draw_sprite(effect_sprite_draw *record, render_object *set, int32_t row,
                              int32_t frame, void **cursor);
// A flying piece's step: the point moved by its velocity, then each axis of the velocity
// kept by keep / 4096 and y raised by fall.
void limit_drift(psx_svector *point, int16_t *velocity, int32_t keep, int32_t fall);
// The model of the set's row under the local matrix (its translation a world point) put
// behind the camera's view, far colour black, the record's fade as given, the cursor
// carried.
void limit_draw_model(effect_model_draw *record, render_object *set, int32_t row,
                      const psx_matrix &local, int16_t fade, void **cursor);
