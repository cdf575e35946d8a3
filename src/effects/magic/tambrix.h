// MAGIC/TAMBRIX: six comets fall onto the targets' area, each bursting with a blast, a
// ring, bouncing stones and bomb sprites; the hits come from the action's hit list.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *tambrix_set;
void load_fx_tambrix(void);
int32_t start_fx_tambrix(uint16_t targets, int32_t actor);
void begin_fx_tambrix(uint16_t targets, int32_t actor);
