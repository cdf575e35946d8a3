// SPECIAL/REZA2 (enemy attack 5): a muzzle flash at the attacker's joint and ten rays that
// spiral from it to each target and coil up there, leaving glowing segments in a pool of
// line records drawn as fading blue quads; the target is struck at frame 10 and flashes.
#pragma once

#include <cstdint>

#include "effects/enemy/bakyu.h"

struct render_object;

constexpr int32_t REZA2_LINES = 500;
extern render_object *reza2_set;
extern fx_line_record reza2_lines[REZA2_LINES];
// Which way the rays coil: 1, or -1 once a target stands at a smaller z than the attacker's
// joint; 1 again at each start.
extern int16_t reza2_side;
void load_fx_reza2(void);
int32_t start_fx_reza2(uint16_t targets, int32_t actor);
