// SPECIAL/MAGMA2 (enemy attack 118, reached by its preload row only): the magma fountain
// played once for all targets, larger and faster, its red tint and the camera's tremble
// twice as strong; every target struck at frame 60.
#pragma once

#include <cstdint>

struct render_object;
struct fountain_kit;

extern render_object *magma2_set;
extern fountain_kit magma2_kit;
void load_fx_magma2(void);
int32_t start_fx_magma2(uint16_t targets, int32_t actor);
