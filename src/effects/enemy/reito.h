// SPECIAL/REITO (enemy attack 95): the stage darkens toward blue; for each target, 4 frames
// apart, a turning triangle of ice shards streams from the attacker's joint to it, an ice
// crystal grows over it while frost swirls down round it, and the crystal crumbles away
// from the ground up before the hit on the target's frame 65.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t REITO_TRIANGLES = 80;

extern render_object *reito_set;
// Toward the target served last, shared by every running shard and glow.
extern psx_matrix reito_aim;
// The working crystal every target's crystal draws (restored at each start), each
// triangle's fall offset and the order they fall in.
extern uint8_t reito_crystal[];
extern const size_t reito_crystal_size;
extern psx_svector reito_offsets[REITO_TRIANGLES];
extern int16_t reito_order[REITO_TRIANGLES];

void load_fx_reito(void);
int32_t start_fx_reito(uint16_t targets, int32_t actor);
