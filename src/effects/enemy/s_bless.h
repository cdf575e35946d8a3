// special/s_bless: the arena shockwave (see saikyo.h) after eight lightning pillars strike
// at random points of the arena; its wave sends out a wheel of electric arcs.
#pragma once

#include <cstdint>

#include "effects/enemy/saikyo.h"

extern render_object *s_bless_set;
extern shock_kit s_bless_kit;
void load_fx_s_bless(void);
int32_t start_fx_s_bless(uint16_t targets, int32_t actor);
