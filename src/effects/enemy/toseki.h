// SPECIAL/TOSEKI (enemy attack 146): a spinning stone thrown in an arc 2000 high at each
// target, 4 frames apart; at the target it bursts into its twenty faces, which spin and
// fly apart while dust puffs out, and the target is hit in its throw's frame 20.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t TOSEKI_SHARDS = 20;

extern render_object *toseki_set;
extern psx_svector toseki_shard_offsets[TOSEKI_SHARDS];
extern psx_svector toseki_shard_velocities[TOSEKI_SHARDS];

void load_fx_toseki(void);
int32_t start_fx_toseki(uint16_t targets, int32_t actor);
// The stone's height above its straight path in flight frame n (0-19).
int32_t toseki_arc(int32_t n);
