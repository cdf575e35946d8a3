// LIMIT/DURBLOW: in front of the acting actor a spinning blow and three sound-wave shells
// burst out with sparks. Each target is struck, or, when its result carries result flag
// 4, flung away spinning and shrinking with its shadow under it, then put back where it
// stood and marked done.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *durblow_handle;
void load_fx_durblow(void);
int32_t start_fx_durblow(uint16_t targets, int32_t actor);
void begin_fx_durblow(uint16_t targets, int32_t actor);
