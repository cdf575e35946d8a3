// SPECIAL/RE_DO: a charged blast (see tyokyu.h) with its own rows, colour and timings.
#pragma once

#include <cstdint>

#include "effects/enemy/tyokyu.h"

extern render_object *re_do_set;
extern charged_kit re_do_kit;
void load_fx_re_do(void);
int32_t start_fx_re_do(uint16_t targets, int32_t actor);
