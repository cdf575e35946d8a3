// SPECIAL/KAKUSAN (enemy attack 140, reached by its preload row only): a fan of 20
// flickering beams and one long ray from the attacker's joint toward the targets' average
// hit point, a glowing core at the joint and a glow on the ground at its feet, while sparks
// burst on every target; all are hit together at frame 40.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *kakusan_set;
// The core's and the glow's brightness steps (8 at each start, one less a frame from the
// timeline's frame 33 on).
extern int16_t kakusan_core_count, kakusan_glow_count;
void load_fx_kakusan(void);
int32_t start_fx_kakusan(uint16_t targets, int32_t actor);
