// weapon/kel_u (enemy attack 155): light gathers at a joint of the attacking boss while
// streaks and motes converge on it, rocks and smoke burst out around it, then a ball of
// light flies along the aim toward the targets, a wave spreads, the screen whitens and
// every target is hit on frame 80.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *kel_u_handle;
// The source joint, the aim along which the ball flies, and the point the smoke is pushed
// away from once the ball leaves (frame 60); the flag stays set after the effect.
extern psx_svector kel_u_source;
extern psx_matrix kel_u_aim;
extern psx_svector kel_u_push_point;
extern int16_t kel_u_push;

void load_fx_kel_u(void);
int32_t start_fx_kel_u(uint16_t targets, int32_t actor);

// One smoke puff's push away from P while within 2000 of it (x and y only): 0 when the
// puff sits on P itself (it ends then), else 1.
int32_t kel_u_push_away(psx_svector *position, const psx_svector *p);
