// SPECIAL/TRIANGLE (enemy attack 39 by its preload only): a crackling triangle of light
// with three spinning corners flickers in, glides high over each target, spins faster,
// shrinks and sinks; the stage dims to grey, two electric rings open on the floor, a
// pulsing light throws twelve rays across the screen, sparks burst and a glow flashes
// before the hit at frame 63. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *triangle_handle;
// The prisms' level c and the rings' level d, shared by every target and cleared at each
// start.
extern int16_t triangle_prism_level, triangle_ring_level;

void load_fx_triangle(void);
int32_t start_fx_triangle(uint16_t targets, int32_t actor);
