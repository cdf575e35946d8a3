// SPECIAL/AWA2 (enemy attack 79 by its preload only): a stream of bubbles on a widening,
// turning disc rolls along a ray from the attacker's joint to each target, a sheet of
// water wavers over the target under a blue dim, and the target is struck at frame 60.
// Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;
struct effect_model_draw;

extern render_object *awa2_handle;
void load_fx_awa2(void);
int32_t start_fx_awa2(uint16_t targets, int32_t actor);
void begin_fx_awa2(uint16_t targets, int32_t actor);

// What the streams along a ray (AWA2's bubbles, KAHUN's pollen) share.

// A particle record: the stream that took it (0 free), its radius, angle and age.
struct stream_grain {
    int16_t owner, radius, angle, age;
};
constexpr int32_t STREAM_GRAINS = 200;
struct stream_pool {
    stream_grain grains[STREAM_GRAINS];
    int16_t next_owner;
};
// Frees every record.
void stream_pool_clear(stream_pool *pool);
// A new stream's mark, 1-32767 in turn (0 is a free record's).
int16_t stream_pool_owner(stream_pool *pool);
// The first free record, taken for the owner at age 0; null when all 200 are in use.
stream_grain *stream_take(stream_pool *pool, int16_t owner);
// Each record of the owner turned by -128 and a step older, freed at age `life`; the
// count of them that were in use.
int32_t stream_age(stream_pool *pool, int16_t owner, int16_t life);

// A stream's slot: words 2-4 the start, 6-8 the step per frame of age, 10 the yaw, 11 the
// owner mark, 13 the spread.
struct stream_data {
    psx_svector start; // words 2-5
    psx_svector step;  // words 6-9
    int16_t yaw;       // word 10
    int16_t owner;     // word 11
    int16_t pad;       // word 12
    int16_t spread;    // word 13
};
// A stream's frame after its drawing: unless paused, the spread 8 wider, `take` new
// records in frames 1-24 (radius rand % radius_range, angle rand % 4096), its records
// aged (life 25), ended once past frame 25 with none of them left.
void stream_step(task_slot &s, stream_pool *pool, int32_t take, int32_t radius_range);
// Where a record of the stream sits: its point on the disc of radius r x age / 20, widened
// by (spread + 256) / 256, turned by the yaw and carried along the path by its age.
psx_svector stream_grain_point(const stream_data &d, const stream_grain &g);
// The brightness 0-8 of a record: 8 up to age 16, then 25 - age.
int32_t stream_grain_level(const stream_grain &g);

// The ray along the path: words 2-4 the source, 6-8 its angles (X rolled each frame), 12
// its length scale, 13 its growth, 14 its level (each ray its own, so that several targets'
// rays do not add up).
struct stream_ray_data {
    psx_svector source; // words 2-5
    psx_svector angles; // words 6-9
    int16_t pad[2];     // words 10-11
    int16_t length;     // word 12
    int16_t growth;     // word 13
    int16_t level;      // word 14
};
// What a module's rays draw with: its set, its draw cursor and its model record.
struct stream_ray_kit {
    render_object **set;
    void **cursor;
    effect_model_draw *record;
};
// Starts the stream and the ray of one target's timeline from the source to the point:
// the yaw toward the point, the stream with a twentieth of the way a frame, the ray with
// its length scale of the horizontal distance. The stream's mark comes from the pool.
void stream_launch(task_routine stream, task_routine ray, stream_ray_kit *kit, stream_pool *pool,
                   const psx_svector &source, const psx_svector &point);
// One frame of a ray task of the kit: drawn rolled about the path, then, unless paused,
// grown, its level up in frames 0-7 and down in 38-44, ended at 45.
void stream_ray_frame(task_slot &s);
