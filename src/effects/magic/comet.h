// A rock falls on each target from high in front of the caster, bursts into a flash,
// a shock shell, bouncing stone chunks and dust, under a darkened stage (MAGIC/COMET).
#pragma once

#include <cstdint>

struct render_object;

extern render_object *comet_set;

void load_fx_comet(void);
int32_t start_fx_comet(uint16_t targets, int32_t actor);
void begin_fx_comet(uint16_t targets, int32_t actor);
