// SPECIAL/HADOHO: a charged blast (see tyokyu.h) with its own rows, colour and timings.
#pragma once

#include <cstdint>

#include "effects/enemy/tyokyu.h"

extern render_object *hadoho_set;
extern charged_kit hadoho_kit;
void load_fx_hadoho(void);
int32_t start_fx_hadoho(uint16_t targets, int32_t actor);
