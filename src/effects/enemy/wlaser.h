// SPECIAL/WLASER (enemy attack 91; by its preload only): two beams from two of the
// attacker's joints stretched to each target's hit joint, glows and explosions around it;
// each target struck at its frame 10. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *wlaser_handle;
void load_fx_wlaser(void);
int32_t start_fx_wlaser(uint16_t targets, int32_t actor);
