// MAGIC/BREAK: at every target at once a spinning wind rises from the ground and grows
// tall, a shell comes up around the target and fades, and with the hit a flat ring
// spreads over the ground.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *break_set;
// The angles of every wind model: each running wind turns it a little every frame, and
// nothing resets it.
extern psx_svector break_spin;
void load_fx_break(void);
int32_t start_fx_break(uint16_t targets, int32_t actor);
