// SPECIAL/NAPARM (enemy attack 107 and item 55 by their preload rows only) and its twin
// SPECIAL/ROKET (enemy attack 63): a projectile from the attacker's joint 9 to each
// target, a blast dome on the ground under it that grows, turns and morphs toward a
// second dome, a ring, bouncing fragments, rolling dust and a trembling camera. NAPARM's
// missile flies straight in 10 frames and strikes at frame 40; ROKET's rocket flies a
// 20-frame arc, the stage dims toward red and it strikes at frame 50. Targets 4 frames
// apart.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/blast_pieces.h"

struct render_object;
struct host_d3d_lvertex;
struct polygon_vector;

// The tasks of a twin, so that the shared pieces add the twin's own.
struct naparm_tasks {
    task_routine main, puff, plume, missile, ring, dome, dust;
};

// What a twin keeps: its set and cursor, the dome level and morph step all its domes
// share, its rows and its draw records.
struct naparm_module {
    render_object *handle;
    void *cursor;
    int16_t level;
    int32_t step;
    const naparm_tasks *tasks;
    int16_t row_missile, row_ring, row_flame, row_dust, row_streak;
    const int16_t *puff_rows;
    const int32_t *puff_scales;
    int16_t puff_kinds;
    int16_t life, missile_at, impact_at, hit_at; // the timeline's frames
    int16_t plume_rise, plume_spread, plume_fall;
    int32_t launch_sound; // per target (NAPARM), or 0 (ROKET plays it once in the begin)
    int16_t rocket;       // ROKET: the arc, the red dim
    effect_sprite_draw puff, dust, smoke, flame;
    effect_model_draw missile, ring, dome;
    blast_kit fragments;
};
extern naparm_module naparm;

// The morph's rows: the second dome (never drawn) and the dome itself.
constexpr int32_t NAPARM_ROW_TARGET = 1, NAPARM_ROW_DOME = 2;

// One morph pass of the twin's dome toward the second dome at its current step (0-30);
// nothing unless both models are loaded.
void naparm_morph(naparm_module &m);
// The pass's callback: vertex j of the dome set from its source position toward the
// second dome's vertex by the step.
void fx_naparm_morph_vertex(int32_t j, host_d3d_lvertex *target, polygon_vector *sources,
                            host_d3d_lvertex *dome);

// The draw records at their starting values and the fragments' kit (the blast kit's
// debris on the twin's row), for the twin `self` whose set and cursor the kit reads.
void naparm_records(naparm_module &m, naparm_module &self, int16_t fragment_row);
// The twins' shared pieces: the entry's reset, the per-target timeline and its tasks.
void naparm_start(naparm_module &m);
void naparm_launch(naparm_module &m, int16_t target, int16_t actor);
void naparm_main(naparm_module &m);
void naparm_puff(naparm_module &m);
void naparm_plume(naparm_module &m);
void naparm_ring(naparm_module &m);
void naparm_dome(naparm_module &m);
void naparm_dust(naparm_module &m);
// The projectile's own record: words 2-4 position, 6-8 velocity, 10 the heading.
struct naparm_shot {
    psx_svector position;
    psx_svector velocity;
    int16_t heading;
};
// The puff of the kind at the point (kind 0 moving by the velocity).
void naparm_add_puff(naparm_module &m, const psx_svector &at, const psx_svector &velocity,
                     int16_t kind);

void load_fx_naparm(void);
int32_t start_fx_naparm(uint16_t targets, int32_t actor);
