// limit2/rova1: the strikes of the seven multi-hit limits (limit ids 21-27). The acting
// actor's script drives it blow by blow: every strike calls one of the seven hit entries,
// and each adds the timeline of one kind of blow. Hits share the module's strands,
// particles, circle tables and hold values, and several may run at once.
//
// The hit types: 1 ribbons and flashes at the fist, 2 an arc swing with sparks and rays,
// 3 a floor sweep with shock rings, 4 the target carried tilted in the hand, 5 a surge of
// water from the floor, 6 the target lifted high and driven head first into the ground,
// 7 a charged glow, a lunge, rocks of the floor blown up and the target knocked skywards.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *rova1_handle;

void load_fx_rova1(void);
int32_t start_fx_rova1(uint16_t targets, int32_t actor);
int32_t start_fx_rova1_hit_1(uint16_t targets, int32_t actor);
int32_t start_fx_rova1_hit_2(uint16_t targets, int32_t actor);
int32_t start_fx_rova1_hit_3(uint16_t targets, int32_t actor);
int32_t start_fx_rova1_hit_4(uint16_t targets, int32_t actor);
int32_t start_fx_rova1_hit_5(uint16_t targets, int32_t actor);
int32_t start_fx_rova1_hit_6(uint16_t targets, int32_t actor);
int32_t start_fx_rova1_hit_7(uint16_t targets, int32_t actor);

// ---- What the hit types share (the module's own files use these).

// File rows.
enum : int32_t {
    ROVA1_ROW_HIT_1 = 0,
    ROVA1_ROW_HIT_2 = 1,
    ROVA1_ROW_WATER = 2,
    ROVA1_ROW_EXP_1 = 4,
    ROVA1_ROW_HIT_3 = 5,
    ROVA1_ROW_METEO = 6,
    ROVA1_ROW_RING = 7,
    ROVA1_ROW_SONIC = 8,
    ROVA1_ROW_WATER_COLUMN = 9,
    ROVA1_ROW_WATER_RING = 10,
    ROVA1_ROW_EXP_2 = 11,
    ROVA1_ROW_EXP_3 = 12,
    ROVA1_ROW_ROCK = 13, // 13-15
};

constexpr int32_t ROVA1_STRANDS = 8;
constexpr int32_t ROVA1_STRAND_POINTS = 48;
constexpr int32_t ROVA1_PARTICLES = 100;
constexpr int32_t ROVA1_CIRCLE = 32;

// A ring of points: head is where the next goes, tail the oldest; it keeps capacity - 1.
struct rova1_strand {
    int32_t head, tail, count, capacity, last;
    psx_svector *points[ROVA1_STRAND_POINTS];
};

struct rova1_spark {
    int16_t live, age;
    psx_svector position; // with the fourth word
    int16_t velocity[3];
    int16_t colour;
    int16_t size;
};

// The saved pose of the held target (and its fellows on the same spot).
struct rova1_hold_state {
    psx_svector position, rotation;
    uint32_t state[13]; // 0-9 the companions, 12 the target
    int32_t companions[10];
    int32_t companion_count;
};

// 1 once the module is prepared (the start entry, or the first hit without one).
extern int32_t rova1_ready;
extern int32_t rova1_mask, rova1_actor, rova1_strand_next;
extern rova1_strand rova1_strands[ROVA1_STRANDS];
extern psx_svector rova1_strand_points[ROVA1_STRANDS][ROVA1_STRAND_POINTS];
extern psx_svector rova1_circle[ROVA1_CIRCLE];
extern psx_svector rova1_ring_outer[ROVA1_CIRCLE], rova1_ring_inner[ROVA1_CIRCLE];
extern rova1_spark rova1_particles[ROVA1_PARTICLES];
extern rova1_spark *rova1_particle_base;
extern uint8_t *rova1_cursor;
extern uint8_t *rova1_shadow_cursor;
extern psx_svector rova1_centre, rova1_hand, rova1_home;
extern rova1_hold_state rova1_hold;
extern psx_svector rova1_grab, rova1_offset, rova1_pivot;
extern psx_vector rova1_axis;
extern int16_t rova1_top, rova1_bottom, rova1_height;
extern int16_t rova1_lunge[2];
extern int32_t rova1_layer;

// Word n of a task's slot (word 0 the parent, word 1 the counter, as the pools keep them).
inline int16_t *rova1_words(task_slot &s) {
    return reinterpret_cast<int16_t *>(&s);
}

void fx_rova1_init(void);
void begin_fx_rova1(uint16_t mask, int32_t actor, int32_t type);
int32_t fx_rova1_first_target(uint32_t mask);
// The world position of a point given in the frame of the actor's bone.
void fx_rova1_bone_point(int32_t actor, int32_t bone, const psx_svector *offset, psx_svector *out);
// The position of the actor's hit joint.
psx_svector fx_rova1_hit_joint(int32_t actor);
// An n-point circle of radius r in the xy plane.
void fx_rova1_circle_into(psx_svector *table, int32_t n, int32_t r);
void fx_rova1_circle(int32_t n, int32_t r);
void fx_rova1_strand_push(rova1_strand *strand, psx_svector *point);
void fx_rova1_strand_push_arc(rova1_strand *strand, psx_svector *store, const psx_svector *point,
                              const psx_svector *centre, int32_t step);
// A fan of n gouraud triangles over the first n points of rova1_circle, under the current
// matrix.
void fx_rova1_disc(int32_t n, const uint8_t *centre, const uint8_t *rim);
void fx_rova1_sparkle_pair(int32_t flag);
// rand() % (2n) - n.
int32_t fx_rova1_jitter(int32_t n);
// The view-space gouraud packet of n (2-4) points projected earlier into slots: code with
// its colours, through the module's draw cursor.
void fx_rova1_packet(uint8_t code, int32_t n, const float (*slots)[4], const uint8_t (*rgb)[3]);
// The model matrix (rotation, scale per axis, translation) under the camera, made current.
void fx_rova1_place(const psx_matrix *rotation, int32_t sx, int32_t sy, int32_t sz,
                    const psx_svector *at);
// A model of the set drawn under the current matrix with fade and blend.
void fx_rova1_draw_model(int32_t row, int32_t fade, int32_t blend);
// The 0-4096 fade of counter c over the runs from start to life.
int32_t fx_rova1_fade(int32_t c, int32_t start, int32_t life);
// The 128-to-0 grey of the same (the blended models).
int32_t fx_rova1_grey(int32_t c, int32_t start, int32_t life);

// Shared tasks and their set-ups. Each returns the task's slot or null when the pool is
// full; their words are as the tasks read them.
task_slot *fx_rova1_add_flash(int32_t debris, const psx_svector *point, int32_t scale, int32_t row);
task_slot *fx_rova1_add_trail(task_routine trail, int32_t capacity, int32_t growth);
task_slot *fx_rova1_add_sparks(const psx_svector *at, int32_t size, int32_t speed, int32_t runs,
                               int32_t per_run, int32_t life, int32_t particle_life);
task_slot *fx_rova1_add_ray(int32_t life, int32_t bend, int32_t bend_step, int32_t width_step,
                            int32_t length, int32_t length_step);
task_slot *fx_rova1_add_burst(int32_t second, const psx_svector *at, int32_t scale);
void fx_rova1_trail(int32_t);
void fx_rova1_trail_7(int32_t);
void fx_rova1_swing_trail(int32_t);
void fx_rova1_sweep_trail(int32_t);

// The target hold: the first run saves the target and the actors on its spot and marks
// them; each later run copies the target's place to them; the last puts them all back.
void fx_rova1_hold_first(int32_t target, int32_t face_home);
void fx_rova1_hold_follow(int32_t target);
void fx_rova1_hold_last(int32_t target);
// The end of each run of a hold task: the companions follow, and on the last run every one
// goes back and the task ends; else the counter advances.
void fx_rova1_hold_close(task_slot &s, int32_t target, int32_t last);
// The end of each run of a growing model task (scale word 6, speed 7, life 12): it ends at
// its life; else, unless paused, the scale grows by the speed, which loses 1/decay of
// itself (0: none), and the counter advances. 1 when it advanced (the caller adds its own).
int32_t fx_rova1_grow(task_slot &s, int32_t decay);

// The hit types' timelines.
void fx_rova1_main_1(int32_t);
void fx_rova1_main_2(int32_t);
void fx_rova1_main_3(int32_t);
void fx_rova1_main_4(int32_t);
void fx_rova1_main_5(int32_t);
void fx_rova1_main_6(int32_t);
void fx_rova1_main_7(int32_t);
// Smallest and largest joint height of the actor (its own height for both when it has no
// joints, so that nothing that hangs from them wraps).
void fx_rova1_extent(int32_t actor, int16_t *top, int16_t *bottom);
// The surge's mesh frame k (0-12) as the module keeps it.
struct mesh_blob;
const mesh_blob *fx_rova1_surge_frame(int32_t k);
