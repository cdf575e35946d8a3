// LIMIT2/KORVASSE: on a dark blue stage the acting actor blinks from target to target
// fifteen times; each strike lands with a hit mark, blood and thirty drops, a flare and a
// white flash.
#pragma once

#include <cstdint>

#include "effects/limit/blink_strike.h"

struct render_object;

extern render_object *korvasse_handle;
extern blink_state korvasse_state;
void load_fx_korvasse(void);
int32_t start_fx_korvasse(uint16_t targets, int32_t actor);
void begin_fx_korvasse(uint16_t targets, int32_t actor);
