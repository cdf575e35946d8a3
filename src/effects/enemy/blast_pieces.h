// The pieces the blast and lightning attacks (SPECIAL/JIBAKU2, special/sander) build their
// bursts from: sparks, smoke puffs, bouncing debris, shard streaks, rings, the twelve-shard
// burst and the ring trio. The code is one; each module keeps its own kit (its set, its
// rows, its draw records and constants), and every piece's task finds its kit in the first
// pointer cell of its slot.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psx.h"

struct render_object;

struct blast_kit {
    render_object **set;
    void **cursor;             // the module's draw cursor (sequence-pool pieces use the battle's)
    const int16_t *spark_rows; // variant -> row
    int16_t spark_row_count;
    int16_t common_row; // a row without its own image: drawn on common texture 3 (-1 none)
    int16_t smoke_row, debris_row, shard_row, ring_row;
    int16_t debris_small, debris_large; // debris scale below sprite frame 4, from 4 on
    int16_t debris_life;                // frames; the last 8 fade out
    int16_t burst_num, burst_den;       // the burst shards' speed, num / den of a sine
    int16_t trio_radius;
    fx_pool spark_pool, debris_pool;
    effect_sprite_draw spark{}, smoke{}, debris{}, shard{};
    effect_model_draw ring{};
    psx_vector ring_scale{}; // rewritten before each ring draw
};

// The module's draw records at their starting values.
void blast_kit_reset(blast_kit *kit);

// Sparks play their row's table once; variant 5 alone moves (and is drawn larger).
void blast_spark(blast_kit *kit, const psx_svector &at, const psx_svector &velocity,
                 int16_t variant);
void blast_smoke(blast_kit *kit, const psx_svector &at);
void blast_debris(blast_kit *kit, const psx_svector &at, const psx_svector &velocity,
                  int16_t frame);
void blast_ring(blast_kit *kit, const psx_svector &at);
// Twelve shards fanning over three quarters of a turn from the ground point.
void blast_burst(blast_kit *kit, const psx_svector &ground);
// Ring `index` (0-2) of the trio around the ground point.
void blast_trio_ring(blast_kit *kit, const psx_svector &ground, int32_t index);

// Flat pictures at a point, made current. Facing the camera: a uniform scale and a turn
// about the line of sight. Turned with the camera: a uniform scale of the camera's
// rotation followed by the piece's own turn (a streak along its flight, a shadow flat on
// the ground).
void blast_facing_matrix(const psx_svector &at, int32_t scale, int16_t turn);
void blast_view_turned_matrix(const psx_svector &at, int32_t scale, const psx_svector &angles);
// The brightness of a piece that holds at 8, then fades out over its last 8 frames.
int32_t blast_fade_out(int32_t frame, int32_t life);

// An attack's timeline for one target: words 2-4 a start point, 6-8 the point it aims at,
// 10 a facing it keeps, 14 the target, 15 the acting actor.
struct blast_timeline {
    psx_svector start;
    psx_svector point;
    int16_t facing;
    int16_t pad[3];
    int16_t target;
    int16_t actor;
};
// Adds the target's timeline with its target and actor written (the rest cleared). When
// the pool is full the target is struck at once, since the timeline carries its hit, and
// null comes back.
blast_timeline *blast_add_timeline(task_routine main, int16_t target, int16_t actor);

// A point moved by rand % (2 * half) - half on each axis.
psx_svector blast_scatter(const psx_svector &at, int32_t half);
// The world position of the joint in the actor's joint slot (0-15).
psx_svector blast_joint_slot(int32_t actor, int32_t slot);
