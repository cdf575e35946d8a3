// blue/dragonn: at the first target a light spins facing the camera while four model parts
// flash in shrinking, then grow out again; the first target is struck at frame 55.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *dragonn_handle;
extern int32_t dragonn_target;
void load_fx_dragonn(void);
int32_t start_fx_dragonn(uint16_t targets, int32_t actor);
