// SPECIAL/KONA (enemy attack 111; by its preload only): a purple tint over 100 frames; for
// each target a wavering stream of 16 powder particles from the attacker's joint 9, a light
// blooming on the target with pink puffs raining on it, and the hit at frame 70. Targets 4
// frames apart. Its particles live in a pool of its own that one runner task moves; PINK
// keeps a pool of the same kind.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "effects/enemy/blast_pieces.h"
#include "graphics/psx.h"

struct effect_model_draw;
struct render_object;

// A pool record of 32 bytes: state 0 free, 1 live, -1 finished.
struct particle_record {
    int16_t state, counter;
    psx_svector position;
    psx_svector velocity;
    int16_t angle;
    int16_t radius; // PINK: the kind
    int16_t scale;
    int16_t frame;
    int16_t pad[2];
};
constexpr int32_t PARTICLE_POOL_SIZE = 150;
struct particle_pool {
    particle_record records[PARTICLE_POOL_SIZE];
    int16_t running; // the record being run
};
// Every record free; the runner added to the effect pool.
void particle_pool_clear(particle_pool &pool, task_routine runner);
// The first free record, made live; with none free, sound 6 at the centre and record 0
// taken again (its counter from 0).
particle_record &particle_pool_take(particle_pool &pool);
// The runner's run: each live record in index order through the particle routine, those
// finished freed; 1 when the end flag is set and the runner ended.
int32_t particle_pool_run(particle_pool &pool, void (*particle)(particle_record &),
                          int16_t end_flag);

// The pieces of the two streams: words 2-5 position, 6-9 velocity, 10 heading, 12 the step
// length (a drop's scale), 13 a puff's or burst's kind.
struct stream_piece {
    psx_svector position;
    psx_svector velocity;
    int16_t heading;
    int16_t pad;
    int16_t step;
    int16_t kind;
};

// A flash model of the set's row at the point as the camera sees it, not turned with it:
// the uniform scale times a quarter turn back about x, far colour black, the fade given and
// the cursor carried.
void facing_flash(effect_model_draw *record, render_object *set, int32_t row, const psx_svector &at,
                  int32_t scale, int16_t fade, void **cursor);
// A stream's timeline for a target: from the attacker's joint in the slot to the target's
// hit joint, the target and actor kept. Null (the target struck at once) when the pool is
// full.
blast_timeline *stream_timeline(task_routine main, int16_t target, int16_t actor, int32_t slot);

extern render_object *kona_handle;
extern int16_t kona_tint, kona_end;
extern particle_pool kona_pool;
void load_fx_kona(void);
int32_t start_fx_kona(uint16_t targets, int32_t actor);

// The stream law KONA and SHOWER share: the heading from a point to another, a
// `parts`-th of their horizontal distance, and the particle of emitter frame n
// (scale = scale_per x radius + scale_base).
int16_t kona_heading(const psx_svector &from, const psx_svector &to);
int16_t kona_step(const psx_svector &from, const psx_svector &to, int32_t parts);
void kona_emit(const psx_svector &at, int16_t heading, int16_t step, int32_t n, int32_t scale_base,
               int32_t scale_per, particle_record &r);
