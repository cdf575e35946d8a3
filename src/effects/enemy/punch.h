// SPECIAL/PUNCH (enemy attacks 129 and 130): one fist (second entry) or two (first entry)
// fly from the attacker's hands to each target in 6 frames, 4 frames apart per target,
// leaving after-images that fade over four frames; at the hit a red flash and a jolt of
// the view.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *punch_set;
extern int16_t punch_hit_frame;
extern int16_t punch_both_fists;
extern int32_t punch_flash_level;

void load_fx_punch(void);
int32_t start_fx_punch_1(uint16_t targets, int32_t actor);
int32_t start_fx_punch_2(uint16_t targets, int32_t actor);
// The red byte of a flash at its level (taken modulo 256).
int32_t punch_flash_red(int32_t n);
