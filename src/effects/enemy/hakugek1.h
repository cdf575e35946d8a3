// SPECIAL/HAKUGEK1 (enemy attack 88; by its preload only): HAKUGEK2's blow struck twice:
// bursts at two of the attacker's joints, then two eruptions on opposite sides of each
// target, 800 units from it on the line at an eighth of a turn; each target struck at its
// frame 35. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *hakugek1_set;
void load_fx_hakugek1(void);
int32_t start_fx_hakugek1(uint16_t targets, int32_t actor);
