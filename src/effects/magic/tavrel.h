// blue/tavrel: the module's picture laid over the middle of the screen as thin strips,
// each shifted sideways by a travelling sine, so that it ripples in, stands, and ripples
// out again while the stage darkens; a spinning light at the first target throws cells
// around it, and the first target is struck at frame 55.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *tavrel_handle;
void load_fx_tavrel(void);
int32_t start_fx_tavrel(uint16_t targets, int32_t actor);

constexpr int32_t TAVREL_STRIPS = 166;
// Sine x 4096 of an angle in 4096ths of a turn (its low 12 bits), from the module's own
// quarter-wave table.
int32_t tavrel_sin(int32_t angle);
// The picture for one frame: strip i shifted by amplitude x sin(phase + i x step), grey g.
void tavrel_draw_strips(int32_t amplitude, int32_t step, int32_t phase, int32_t grey);
