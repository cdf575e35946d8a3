// SUMMON/GRELDON3, summon 14: the battle is taken into space. The stage is hidden behind a
// star sphere, a scrolling nebula backdrop and the earth while the view makes a full turn;
// the creature flies in, two suns rise, shards converge high above the field, the
// creature charges and fires its breath, two morphing sky models flash in over a black
// screen, and the explosion (a ground wave, a dome, rings, streaks, fireballs, a pillar)
// ends it with every target struck at frame 755.
//
// The module spans four files: the timeline, creature and camera (greldon3.cpp), the
// backdrop and sky (greldon3_sky.cpp), the suns and breath (greldon3_suns.cpp) and the
// explosion with its private sub-task pool (greldon3_explosion.cpp). What they share is
// declared here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct render_object;
struct effect_model_draw;

extern render_object *greldon3_set;

void load_fx_greldon3(void);
// A battle that ends while the summon plays: the loose sky files it still holds go.
void end_fx_greldon3_files(void);
int32_t start_fx_greldon3(uint16_t targets, int32_t actor);

// ---- shared state (reset by the entry)

extern psx_svector greldon3_angles;
extern psx_matrix greldon3_effect_matrix;
// The camera's view x the effect matrix, turned during the view's pan.
extern psx_matrix greldon3_view_effect;
// Where the creature stands in the effect frame.
extern psx_svector greldon3_creature_point;
extern psx_matrix greldon3_sky_matrix[2];
extern psx_svector greldon3_sky_angles[2];
extern psx_matrix greldon3_point;
extern psx_matrix greldon3_glow_matrix;
extern psx_matrix greldon3_beam_head_matrix;
extern psx_matrix greldon3_streak_matrix;
extern int32_t greldon3_charge_accumulator;
extern int32_t greldon3_sun_count;
extern int32_t greldon3_ray_angle;

// The loose sky files of the battle data folder, read at the timeline's first frame and
// given back at its end: the two models and their vertex deltas.
enum greldon3_sky_file : int32_t { SKY_A_LMD, SKY_C_LMD, SKY_B_PLY, SKY_D_PLY, SKY_FILES };
struct greldon3_file {
    uint8_t *data;
    int32_t size;
};
extern greldon3_file greldon3_sky_files[SKY_FILES];
extern const char *const GRELDON3_SKY_NAMES[SKY_FILES];

// File rows.
enum : int32_t {
    G3_ROW_LENS = 0, // four rows
    G3_ROW_EARTH_INNER = 4,
    G3_ROW_EARTH_OUTER = 5,
    G3_ROW_SUN_1 = 6,
    G3_ROW_SUN_2 = 7,
    G3_ROW_SHARD = 8,
    G3_ROW_SHARD_CORE = 9,
    G3_ROW_CHARGE = 10,
    G3_ROW_CHARGE_GLOW = 11,
    G3_ROW_BEAM = 12,
    G3_ROW_BEAM_HEAD = 13,
    G3_ROW_SHOCK_WAVE = 14,
    G3_ROW_SHOCK_LINES = 15,
    G3_ROW_TERA = 16,
    G3_ROW_STARS = 17,
    G3_ROW_TWINKLE = 18,
    G3_ROW_DOME = 19,
    G3_ROW_RING = 20,
    G3_ROW_STREAK = 21,
    G3_ROW_PILLAR = 22,
    G3_ROW_SKY_A = 23, // opaque, then additive
    G3_ROW_SKY_B = 25,
    G3_ROW_BOMB = 27,
    G3_ROW_COSMOS = 29,
    G3_ROW_NEBULA = 30, // three rows
    G3_ROW_WAVE = 33,
};

// The creature's bone its breath leaves from, and the mouth's place in that bone's frame.
constexpr int32_t GRELDON3_MOUTH_BONE = 6;

// The effect's ease curve (the camera player's common form).
int32_t greldon3_ease(int32_t t, int32_t w);
// The view's turn at step t (0-179) of the pan: a full turn about the camera's vertical in
// four eased quarters, applied to the view-effect matrix.
void greldon3_pan(int32_t t);
// The point of the effect frame through view x effect, facing the screen with a uniform
// scale; push moves it along the view's depth by the unit ray's z. Made current, returned.
psx_matrix *greldon3_point_matrix(const psx_svector &point, int32_t scale, int32_t push);
// Draws the model of the row with the current matrix through the record.
void greldon3_draw_row(effect_model_draw &record, int32_t row);
// The same after loading m.
void greldon3_draw_row_at(effect_model_draw &record, int32_t row, const psx_matrix &m);
// view x m, loaded and drawn.
void greldon3_draw_in_view(effect_model_draw &record, int32_t row, const psx_matrix &m);
// The creature's mouth bone, or null without a creature.
const psx_matrix *greldon3_mouth_bone(void);

// ---- the tasks of the other files

// Backdrop and sky.
void fx_greldon3_earth(int32_t);
void fx_greldon3_stars(int32_t);
void fx_greldon3_cosmos(int32_t);
void fx_greldon3_sky(int32_t);
void fx_greldon3_blackout(int32_t);
void fx_greldon3_twinkle(int32_t);
void fx_greldon3_star_burst(int32_t);
// The cosmos tiles' and nebulae's scroll of the view (half a pixel per 4096th of a turn).
void greldon3_backdrop_offsets(const psx_matrix &view, int32_t *a, int32_t *b);

// A sky model: a primitive list whose textured quads are drawn with every vertex moved by
// morph / 4096 of its delta. Returns 0 (drawing nothing) when the list or the deltas do not
// hold what the quads name.
struct greldon3_sky_draw {
    const uint8_t *model;
    size_t size;
    uint32_t flags;
    int16_t fade;
    int16_t page_bits;
};
int32_t greldon3_draw_sky(const greldon3_sky_draw &record, const uint8_t *deltas, size_t delta_size,
                          int32_t morph, int32_t reuse_last_22);

// Suns, shards and breath.
void fx_greldon3_sun_spawner(int32_t);
void fx_greldon3_shard_spawner(int32_t);
void fx_greldon3_shard_core(int32_t);
void fx_greldon3_charge_spawner(int32_t);
void fx_greldon3_charge_glow(int32_t);
void fx_greldon3_ray_spawner(int32_t);
void fx_greldon3_beam(int32_t);
void fx_greldon3_shock_wave(int32_t);
void fx_greldon3_shock_lines(int32_t);

// Explosion and the private pool.
void fx_greldon3_clear_subtasks(void);
void fx_greldon3_run_subtasks(int32_t);
void fx_greldon3_pillar(int32_t);
void fx_greldon3_fireball_spawner(int32_t);
void fx_greldon3_blast_core(int32_t);
void fx_greldon3_dome(int32_t);
void fx_greldon3_ground_wave(int32_t);
void fx_greldon3_blast_ring_spawner(int32_t);
void fx_greldon3_streak_spawner(int32_t);
// Gives back the ground wave's mesh (the timeline's end).
void greldon3_free_ground_wave(void);

// The private pool: 500 sub-tasks, each a routine and 16 words (word 0 -1 ends it, word 1
// its frame counter).
constexpr int32_t GRELDON3_SUBTASKS = 500;
struct greldon3_subtask {
    int16_t word[16];
};
using greldon3_subtask_routine = void (*)(greldon3_subtask *);
// The lowest free slot takes the routine; its state with words 0 and 1 cleared, or null.
greldon3_subtask *fx_greldon3_add_subtask(greldon3_subtask_routine routine);
// How many sub-tasks a spawner adds at its frame f (0-29).
int32_t greldon3_spawn_count(int32_t f);

// The ground wave: 33 rings of 16 vertices, heights and speeds per ring.
constexpr int32_t GRELDON3_RINGS = 33, GRELDON3_SEGMENTS = 16;
struct greldon3_ground_wave {
    psx_svector vertex[GRELDON3_RINGS][GRELDON3_SEGMENTS];
    int32_t height[GRELDON3_RINGS];
    int32_t speed[GRELDON3_RINGS];
    uint8_t colour[GRELDON3_RINGS][4];
    // Per quad (ring, segment) the texture coordinates of its four corners.
    uint8_t uv[GRELDON3_RINGS - 1][GRELDON3_SEGMENTS][4][2];
};
extern greldon3_ground_wave *greldon3_wave;
int32_t fx_greldon3_build_ground_wave(void);
void fx_greldon3_kick_ground_wave(int32_t force);
void fx_greldon3_step_ground_wave(void);
