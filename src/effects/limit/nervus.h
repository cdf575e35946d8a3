// LIMIT/NERVUS: at every target two textured ribbons start on opposite sides of a wide
// circle, wind inward along the floor in opposite senses, then climb in a tight spiral and
// shorten away, shedding sparkles; each target is struck at frame 15 of its own task.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *nervus_set;
void load_fx_nervus(void);
int32_t start_fx_nervus(uint16_t targets, int32_t actor);
void begin_fx_nervus(uint16_t targets, int32_t actor);

// Two ribbon records a target, enough for all ten actors; a start hands them out from 0.
constexpr int32_t NERVUS_RIBBONS = 20;
