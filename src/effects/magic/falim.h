// MAGIC/FALIM: a flat vortex opens on the ground at the targets' centre, its colours
// cycling; a ring spins up in its middle, glowing cells arc into it, and the targets whose
// result carries the first result flag are drawn into it, shrinking to nothing, then put
// back at their place and size with their action marked done. No hit event.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t FALIM_ROTATIONS = 14;
extern render_object *falim_set;
extern uint16_t falim_mask;
extern psx_svector falim_centre;
// The vortex texture's palette in its fourteen rotations: entries 0 and 1 stay, 2-15 turn.
extern uint32_t falim_palettes[FALIM_ROTATIONS][16];
// 1 once the rotations were built from the texture's own palette.
extern int32_t falim_palettes_built;
void load_fx_falim(void);
// The actor drawn into the centre over 30 frames, shrinking to nothing, then put back at
// its place and size with its part of the action done (the second heart's pull too).
void falim_pull_actor(int32_t actor, const psx_svector *centre);
int32_t start_fx_falim(uint16_t targets, int32_t actor);
