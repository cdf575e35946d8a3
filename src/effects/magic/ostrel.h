// magic/ostrel: the white-out of magic 52, drawn in front of the camera: sparks burst
// toward the viewer, a glow swells and the screen brightens band by band to white; the
// stage vanishes into black, two chains of rings slide across the view and the light
// withdraws from the middle outward; every target is hit and the stage returns.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *ostrel_handle;
extern int32_t ostrel_targets;
extern int16_t ostrel_fade;

void load_fx_ostrel(void);
int32_t start_fx_ostrel(uint16_t targets, int32_t actor);

// The white-out's bands in 2-D (every coordinate doubled): thirty of one colour (0x00BBGGRR)
// h high from the top; and h-high bands up and down from the middle line y 90 that leave
// a gap of `gap` bands each way and grow lighter by `step` a band outward.
void ostrel_draw_bands_in(int32_t h, uint32_t colour);
void ostrel_draw_bands_out(int32_t h, uint32_t step, int32_t gap);
