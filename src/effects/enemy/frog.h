// SPECIAL/FROG (enemy attack 126, reached by its preload row only): four searchlight
// beams sweep from the attacker's joint at each target in turn, 4 frames apart, with
// sparkles where the beams end, then a flash and a swarm of sparkles on the target; each
// target hit at its own frame 50. Each shot's beams keep aiming at their own target.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct effect_model_draw;
struct render_object;

extern render_object *frog_set;
// The beams' shared brightness: 0 at each start, every beam adds 1 a frame for its first 8
// frames and takes 1 a frame after its 24th.
extern int16_t frog_level;
void load_fx_frog(void);
int32_t start_fx_frog(uint16_t targets, int32_t actor);

// A bloom facing the camera at a world point: the model of the row at the point's view
// position, a diagonal of base + growth x n turned a quarter about x to face the eye, far
// colour black, fade 256 n (the flashes of the beam and wave attacks).
void draw_facing_bloom(effect_model_draw *record, render_object *set, int32_t row,
                       const psx_svector &at, int32_t base, int32_t growth, int32_t n,
                       void **cursor);
