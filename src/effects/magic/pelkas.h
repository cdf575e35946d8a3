// BLUE/PELKAS: two copies of one model spin in opposite senses above the targets' centre
// while the stage is tinted yellow; every target is struck at frame 49.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *pelkas_handle;
extern uint16_t pelkas_targets;
void load_fx_pelkas(void);
int32_t start_fx_pelkas(uint16_t targets, int32_t actor);
