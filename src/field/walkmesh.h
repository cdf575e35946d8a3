// The walkmesh, the walking step, actor movement and random encounters.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "graphics/psx.h"

// Set while the player slides along a trigger line.
extern int32_t field_slide_flag;
// The encounter-battle flag, step byte and accumulator are field_encounter_counters[0-2].
enum : int32_t { ENCOUNTER_BATTLE_FLAG = 0, ENCOUNTER_STEP = 1, ENCOUNTER_ACCUMULATOR = 2 };

void move_entities(uint16_t pad_word);
void place_player_on_walkmesh(void);
// Points the walkmesh tables at the loaded map's section 4.
void point_walkmesh_tables(void);

// --- fixed-point helpers shared by the walk, the camera and the triggers (field_math.cpp) ---


// Sine and cosine of an angle byte (256 to a turn), scaled by 4096.
int32_t field_sin(int32_t angle);
int32_t field_cos(int32_t angle);
// The direction byte from one point to another (x and y only); the distance goes to
// *distance. Two points at the same place give direction 0 and distance 0.
int32_t get_direction_to(const psx_vector *from, const psx_vector *to, int32_t *distance);
// The value at step of total steps from start to end, linearly and eased along a half
// cosine. A total of 0 or less gives end: the motion finishes at once.
int32_t field_lerp(int32_t start, int32_t end, int32_t total, int32_t step);
int32_t field_ease(int32_t start, int32_t end, int32_t total, int32_t step);
// The height at point p of the plane through vertex q spanned by edges a and b.
int32_t triangle_height(const psx_vector *a, const psx_vector *b, const psx_vector *p,
                        const psx_vector *q);
void cross_product(const psx_vector *a, const psx_vector *b, psx_vector *out);
void vector_from_to(const psx_vector *a, const psx_vector *b, psx_vector *out);

// --- the walk (movement.cpp until it moves) --------------------------------------------------

// Walks the actor toward its target; 1 while it is still walking.
int32_t walk_toward_target(field_actor_state *actor, int32_t stop_distance);
