// What the small enemy-skill and spell modules share about their targets: the hit joint,
// a size-based radius, the turn that faces a point's model toward the camera, and a rand
// remainder whose bound comes from actor data.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct effect_sprite_draw;
struct render_object;

// The actor's hit joint (joint entry 0), or the joint of another entry.
psx_svector skill_joint(int32_t actor, int32_t entry = 0);
// The actor's size plus add, at most cap.
int16_t skill_radius(int32_t actor, int32_t add, int32_t cap);
// The facing of the actor at rest (its y angle).
int16_t skill_facing(int32_t actor);
// The battle camera's eye in world coordinates.
psx_svector skill_camera_eye(void);
// The rotation about a vertical axis that turns the model's -z axis toward the camera
// seen from point p (horizontal direction only); translation 0.
void skill_face_camera(const psx_svector *p, psx_matrix *out);
// rand() % n for an n taken from actor data (a joint height, a size): n of 0 or below
// gives 0, so that a joint at or under the floor neither divides by zero nor flips the
// range. The number is drawn all the same.
int32_t skill_rand_below(int32_t n);
// A box spread: rand() % (2 x h) - h, h at least 0.
int32_t skill_rand_spread(int32_t h);
// A point of the box over the floor around the centre: x and z spread by h, y from the
// floor up to height above it (x, then y, then z drawn).
psx_svector skill_box_point(const psx_svector *centre, int32_t h, int32_t height);
// Strikes every actor 0-9 of the mask, lowest first.
void skill_hit_all(uint16_t mask);
// The rotation scaled uniformly (4096 = 1.0; held at what the console matrix's 16-bit
// elements take, so that a growing model stops growing rather than turning inside out)
// and moved to the point, made current under the camera.
void skill_model_at(psx_matrix *rotation, int32_t scale, const psx_svector *point);
// The model of the set's row under the current matrix with the record's mirror word,
// fade and texture variant (no uv scroll, blend 0); the draw cursor goes back into *cursor.
void skill_draw_model(render_object *set, int32_t row, uint32_t mirror, int16_t fade,
                      int16_t variant, void **cursor);
// Frame `frame` of the sprite table of the set's row at a point, facing the camera at the
// scale and pushed by push (negative: toward the camera); the draw cursor goes back into
// *cursor.
void skill_sprite_at(effect_sprite_draw *record, render_object *set, int32_t row,
                     const psx_svector *point, int32_t scale, int32_t push, int32_t frame,
                     void **cursor);
