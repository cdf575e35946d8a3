// SPECIAL/HO_DEN: rings spin up at the attacker's joint while a glow gathers, then a
// crackling bolt with a ball and arcs strikes each target (see hado.h), hit at 35.
#pragma once

#include <cstdint>

#include "effects/enemy/hado.h"

extern render_object *ho_den_set;
extern shot_kit ho_den_kit;
void load_fx_ho_den(void);
int32_t start_fx_ho_den(uint16_t targets, int32_t actor);
