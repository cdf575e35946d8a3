// SPECIAL/ENERGY: HADO's shot (see hado.h) whose cone and ball keep their brightness, with
// its own spark and rim pictures and impact sound.
#pragma once

#include <cstdint>

#include "effects/enemy/hado.h"

extern render_object *energy_set;
extern shot_kit energy_kit;
void load_fx_energy(void);
int32_t start_fx_energy(uint16_t targets, int32_t actor);
