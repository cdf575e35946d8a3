// The walkmesh, the walking step, actor movement and random encounters.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "graphics/psx.h"

// Set while the player slides along a trigger line.
extern int32_t field_slide_flag;
// Gravity of a jump, 20.12 per frame squared.
constexpr int32_t JUMP_GRAVITY = 16000;
// The encounter-battle flag, step byte and accumulator are field_encounter_counters[0-2].
enum : int32_t { ENCOUNTER_BATTLE_FLAG = 0, ENCOUNTER_STEP = 1, ENCOUNTER_ACCUMULATOR = 2 };

void move_entities(uint16_t pad_word);
// Points the walkmesh tables at the loaded map's section 4 (a map that resumes).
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

// --- the walkmesh (walkmesh.cpp) --------------------------------------------------------------

// Section 4: a u32 count n (low 16 bits used), n triangles of three vertices (x, y, z, pad as
// i16), then n x 3 neighbour indices (i16, negative a wall), one per edge: edge k runs from
// vertex k to vertex k + 1 (mod 3).
constexpr int32_t WALKMESH_TRIANGLE_SIZE = 24;
constexpr int32_t WALKMESH_NEIGHBOUR_SIZE = 6;
// Results of walkmesh_walk.
enum : int32_t { WALK_REACHED = 0, WALK_BLOCKED_POS = 8, WALK_BLOCKED_NEG = -8 };

// Checks a walkmesh section: 1, or 0 with one debug line (too short for its count, or a
// neighbour index not below the count). A refused section leaves an empty walkmesh.
int32_t walkmesh_check(const uint8_t *data, uint32_t size);
// Points the walkmesh at a section (checked first); 1, or 0 leaving an empty walkmesh
// (null data: no walkmesh, without a debug line).
int32_t walkmesh_set(const uint8_t *data, uint32_t size);
int32_t walkmesh_triangle_count(void);
// Vertex k (0-2) of triangle t; 0 when t is not a triangle of the walkmesh.
int32_t walkmesh_vertex(int32_t t, int32_t k, psx_vector *out);
// The neighbour across edge k of triangle t; -1 (a wall) outside the walkmesh.
int32_t walkmesh_neighbour(int32_t t, int32_t k);
// 1 when the point (world units) is inside triangle t or on its edges.
int32_t walkmesh_inside(int32_t t, int32_t px, int32_t py);
// The ground height of triangle t at (px, py) in world units into *z; 0 without t.
int32_t walkmesh_height(int32_t t, int32_t px, int32_t py, int32_t *z);
// 1 when the triangle's lock bit in the request is set.
int32_t walkmesh_locked(int32_t t);
// The triangle and edge (0-2) of the last blocked walk; -1 before one.
extern int32_t walkmesh_last_blocked_triangle;
extern int32_t walkmesh_last_blocked_edge;

// Walks across the walkmesh from *triangle toward the point (x, y in 20.12): WALK_REACHED
// with *triangle the triangle holding it, or +-8 blocked by a wall or a locked neighbour
// (*edge the blocking edge, the sign that of its dot product with the probe offset).
// point->z becomes the ground height, in world units, of the triangle reached. A walk that
// goes round in a corrupt mesh stops blocked after as many crossings as there are triangles.
int32_t walkmesh_walk(uint16_t *triangle, psx_vector *point, const psx_vector *offset,
                      psx_vector *edge);
// 1 when another actor stands in the way of the actor at the point (x, y in 20.12, z in
// world units); the player touching an actor sets that actor's touch request.
int32_t actor_collision(int32_t actor, const psx_vector *point);
// One walking step of the actor by its speed in its move direction; 1 when it moved.
int32_t walk_step(int32_t actor);
// Places the player on the destination triangle at a fresh map start.
void place_player(void);

// --- actor movement (movement.cpp) -------------------------------------------------------------

// Walks the actor toward its target; 1 while it is still walking.
int32_t walk_toward_target(field_actor_state *actor, int32_t stop_distance);
void update_actor_animation(int32_t actor);
void set_shoulder_offset(uint16_t pad_word, int32_t actor);
