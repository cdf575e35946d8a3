// SPECIAL/NADARE (enemy attack 33): an avalanche sweeps across the battlefield throwing up
// snow and shaking the view; every target is then buried under a snow mound that crumbles
// away from the ground up, and all are struck together on frame 90.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t NADARE_TRIANGLES = 36;

extern render_object *nadare_set;
// 1: the avalanche comes from -z; -1 (the targets nearer -z than the attacker) from +z.
extern int16_t nadare_side;
extern psx_vector nadare_body_scale;
// The working mound that every target's mound draws (restored at each start), each
// triangle's fall offset and the order they fall in.
extern uint8_t nadare_mound[];
extern const size_t nadare_mound_size;
extern psx_svector nadare_offsets[NADARE_TRIANGLES];
extern int16_t nadare_order[NADARE_TRIANGLES];

void load_fx_nadare(void);
int32_t start_fx_nadare(uint16_t targets, int32_t actor);
