// LIMIT2/VOSKEL: every target, four frames after the one before, is struck twice by a
// lightning sprite; the second bolt lands the hit.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *voskel_handle;
void load_fx_voskel(void);
int32_t start_fx_voskel(uint16_t targets, int32_t actor);
void begin_fx_voskel(uint16_t targets, int32_t actor);
