// LIMIT2/PELOVAN: on a dark red stage the acting actor blinks from target to target ten
// times, each strike drawing blood.
#pragma once

#include <cstdint>

#include "effects/limit/blink_strike.h"

struct render_object;

extern render_object *pelovan_handle;
extern blink_state pelovan_state;
void load_fx_pelovan(void);
int32_t start_fx_pelovan(uint16_t targets, int32_t actor);
void begin_fx_pelovan(uint16_t targets, int32_t actor);
