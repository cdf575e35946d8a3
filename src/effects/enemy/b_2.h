// SPECIAL/B_2 (enemy attack 38 by its preload only): a blaster. At the attacker's joint a
// ball charges for 30 frames while three rings collapse into it; a white flash, and a
// flame-like beam reaches the target in six frames with the ball at its tip leaving rings;
// an explosion swells on the target under a dark red stage, debris flies up, a last flash
// and the hit at frame 72. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *b_2_handle;
// The levels the charges and beams of one use share: charge c, shell f, core g.
extern int16_t b_2_charge_level, b_2_shell_level, b_2_core_level;
void load_fx_b_2(void);
int32_t start_fx_b_2(uint16_t targets, int32_t actor);
// The beam's tip k frames (0-6) after it leaves the start toward the target at distance d,
// along the target's aim.
psx_svector b_2_tip(int32_t target, const psx_svector &start, int16_t d, int32_t k);
