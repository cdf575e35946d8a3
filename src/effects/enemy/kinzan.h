// SPECIAL/KINZAN (enemy attack 84, reached by its preload row only): spinning coins thrown
// out of the attacker's joint, once per target, bouncing on the floor under a flickering
// gold tint; each target struck at its frame 60.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;
struct piece_kit;

extern render_object *kinzan_set;
extern piece_kit kinzan_kit;
extern int16_t kinzan_tint;
extern psx_svector kinzan_source;
void load_fx_kinzan(void);
int32_t start_fx_kinzan(uint16_t targets, int32_t actor);
// The gold fill of the level in the timeline's frame: (k, k, k / 2), k = level x (3 + f %
// 2) / 4, clamped to 255 (the timelines of several targets add to one level).
void kinzan_fill(int32_t level, int32_t frame);
