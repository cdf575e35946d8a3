// SPECIAL/DAIONPA (enemy attack 132, reached by its preload row only): a stream of spinning
// note sprites flies from the attacker's joint toward the targets' centre, a rainbow rises
// in front of the camera, light bursts on every target and all are hit together at 60.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *daionpa_set;
// The rainbow's brightness step: 0 at each start, up 1 a frame for the rainbow's first 8
// frames and down 1 a frame after its 22nd.
extern int16_t daionpa_rainbow_level;
void load_fx_daionpa(void);
int32_t start_fx_daionpa(uint16_t targets, int32_t actor);
