// SPECIAL/SYAKU: a charged blast (see tyokyu.h) with its own rows, colour and timings.
#pragma once

#include <cstdint>

#include "effects/enemy/tyokyu.h"

extern render_object *syaku_set;
extern charged_kit syaku_kit;
void load_fx_syaku(void);
int32_t start_fx_syaku(uint16_t targets, int32_t actor);
