// The scene tasks of weapon/s_nova that its timeline starts: every model, sprite and
// primitive the solar-system attack shows. Each is an effect task whose slot words are
// laid out as s_nova_piece.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

// A scene task's own words: position 2-4, vector 6-8, life 10, variant 11, scale 12,
// span 13.
struct s_nova_piece {
    psx_svector position;
    int16_t v[3];
    int16_t w9;
    int16_t life;
    int16_t variant;
    int16_t scale;
    int16_t span;
    int16_t w14, w15;
};

// Adds the task with its words and its counter; null when the pool is full.
s_nova_piece *s_nova_add(task_routine routine, psx_svector position,
                         const int16_t *vector = nullptr, int16_t life = 0, int16_t variant = 0,
                         int16_t scale = 0, int16_t span = 0, int16_t counter = 0);

// Module-wide values of the scenes: the comet's start and end scales (set before each comet),
// the galaxy's angles, the debris drag factor (3584 until the debris has run 140 frames),
// the watched comet's end (a flag set when it ends, not a look at its slot).
extern psx_vector s_nova_comet_from, s_nova_comet_to;
extern psx_svector s_nova_galaxy_angles;
extern int32_t s_nova_drag;
extern int16_t s_nova_watched_comet_ended;
extern int16_t s_nova_watching;

// Back to the starting values at each play: the galaxy's angles (256, 0, 0) and the drag
// factor 3584, which would otherwise carry on from the last play and drift for ever.
void s_nova_reset_scene(void);
// Fills the 200 background stars; empties the star stream.
void scatter_background_stars(void);
void s_nova_clear_star_stream(void);
// The star stream's live dots (what the tests read of it).
int32_t s_nova_star_stream_live(void);

void fx_s_nova_stage_spin(int32_t);
void fx_s_nova_star_field(int32_t);
void fx_s_nova_nebula(int32_t);
void fx_s_nova_cosmos(int32_t);
void fx_s_nova_tendou(int32_t);
void fx_s_nova_formula_slide(int32_t);
void fx_s_nova_formula_column(int32_t);
void fx_s_nova_formula(int32_t);
void fx_s_nova_comet(int32_t);
void fx_s_nova_galaxy(int32_t);
void fx_s_nova_caption(int32_t);
void fx_s_nova_burst_slow(int32_t);
void fx_s_nova_saturn(int32_t);
void fx_s_nova_saturn_ring(int32_t);
void fx_s_nova_ice_shard(int32_t);
void fx_s_nova_jupiter(int32_t);
void fx_s_nova_ray(int32_t);
void fx_s_nova_burst(int32_t);
void fx_s_nova_planet_sprite(int32_t);
void fx_s_nova_planet(int32_t);
void fx_s_nova_meteor(int32_t);
void fx_s_nova_lens_flare(int32_t);
void fx_s_nova_sun_birth(int32_t);
void fx_s_nova_sun_corona(int32_t);
void fx_s_nova_flash_line(int32_t);
void fx_s_nova_flash_ring(int32_t);
void fx_s_nova_impact(int32_t);
void fx_s_nova_earth(int32_t);
void fx_s_nova_sun_swell(int32_t);
void fx_s_nova_debris(int32_t);
void fx_s_nova_nova_glow(int32_t);
void fx_s_nova_nova_ring(int32_t);
void fx_s_nova_nova_core(int32_t);
void fx_s_nova_star_stream(int32_t);

// The shattering planets: the three meshes' faces ordered nearest-first toward a point at
// 64 a frame (start_face_order), then activated in that order after each planet's break.
// Two sets of face buffers; the timeline selects set 1 or 2.
void start_face_order(int32_t mesh, psx_svector point);
void s_nova_select_faces(int32_t set);
// The order of the current mesh's faces and its count; a mesh's face count.
const int16_t *s_nova_face_order(int32_t *count);
int32_t s_nova_mesh_faces(int32_t mesh);
void fx_s_nova_face_order(int32_t);
void fx_s_nova_pluto_shatter(int32_t);
void fx_s_nova_mercury_shatter(int32_t);
void fx_s_nova_venus_shatter(int32_t);

// The morphs: the gas giant's vertices between its two shapes by blend (0-256), the sun's
// between key shapes step and step + 1 by blend (0-2 thirds).
void s_nova_morph_giant(int32_t blend);
void s_nova_morph_sun(int32_t step, int32_t blend);
int32_t s_nova_giant_blend(void);
