// SPECIAL/ONPA (enemy attack 11 by its preload only): ten growing wave rings sent from the
// attacker's mouth to each target, then a ring of eight sparks bursting outward round it;
// the hit at frame 23, the timeline's last. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *onpa_handle;
void load_fx_onpa(void);
int32_t start_fx_onpa(uint16_t targets, int32_t actor);
