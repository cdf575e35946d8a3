// MAGIC/HITMARK (enemy attack 125): the actor in slot 4 fires two guns while a line of fire
// sweeps across the field from a fixed point for 45 frames: sparks where it strikes the wall
// x = -3300, shards, sparks and star flashes where it passes through an upright cylinder
// around (0, 1700). Laid out in fixed world positions; no hit event. Its set and loader are
// named apart from the battle's own hit marks (EFFECT/HITMARK).
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

struct hitmark_shard {
    int16_t life; // 0 free, 15 at birth
    psx_svector position, velocity, angles, spin;
};
constexpr int32_t HITMARK_SHARDS = 600;

extern render_object *hitmark_attack_set;
extern hitmark_shard hitmark_shards[HITMARK_SHARDS];
extern int32_t hitmark_sound_done;
extern psx_svector hitmark_origin;
void load_fx_hitmark_attack(void);
int32_t start_fx_hitmark(uint16_t targets, int32_t actor);
// Where the line from the origin along d enters and leaves the cylinder: 0, or -1 when it
// misses it (only d's x and z count).
int32_t hitmark_cross(const psx_svector *d, psx_svector *a, psx_svector *b);
// The first free shard given its life; when all live, shard 0 as it is.
hitmark_shard *hitmark_alloc_shard(void);
