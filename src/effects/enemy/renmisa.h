// SPECIAL/RENMISA: two missiles at each target (see hado.h), each with an exhaust flame, a
// line of smoke and sparks, then the ground impact; hit at 50.
#pragma once

#include <cstdint>

#include "effects/enemy/hado.h"

extern render_object *renmisa_set;
extern shot_kit renmisa_kit;
void load_fx_renmisa(void);
int32_t start_fx_renmisa(uint16_t targets, int32_t actor);
