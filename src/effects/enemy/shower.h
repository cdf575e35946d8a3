// SPECIAL/SHOWER (enemy attack 80; by its preload only): KONA's wavering stream from the
// attacker's joint 9 to each target, denser and each particle with a droplet circling it,
// then a ring of bursts about the target, a light and droplets splashing up from the
// ground; each target struck at its frame 90. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *shower_handle;
void load_fx_shower(void);
int32_t start_fx_shower(uint16_t targets, int32_t actor);
