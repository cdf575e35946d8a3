// SPECIAL/SARCHI (enemy attack 17 by its preload only): four searchlight beams sweep from
// the attacker over each target in mirrored pairs while the stage dims a quarter; sparks
// where the even beams reach the target's distance; the hit at frame 16. Targets 4 frames
// apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *sarchi_handle;
// The beams' shared level: 0 at each start, every beam adds 1 a frame for its first 8
// frames and takes 1 a frame from its 25th.
extern int16_t sarchi_beam_level;
void load_fx_sarchi(void);
int32_t start_fx_sarchi(uint16_t targets, int32_t actor);
