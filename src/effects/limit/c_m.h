// LIMIT3/C_M: a staged blast of 250 frames. The stage fades to black while a core of light
// with stars, orbs and inflowing shards gathers above the acting actor; a burst and a wave
// shoot toward the targets; then a white fill fading through red, an exploding column with
// rocks, smoke and a shaking camera, and rings cover the targets, all hit at frame 230.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *c_m_handle;
void load_fx_c_m(void);
int32_t start_fx_c_m(uint16_t targets, int32_t actor);

extern uint16_t c_m_mask;
extern psx_svector c_m_centre;
extern psx_matrix c_m_aim;
// The levels the entry resets before every start.
extern int16_t c_m_wave_level;
extern int16_t c_m_star_level;
extern int16_t c_m_flash_colour[3];
extern int16_t c_m_orb_scale;
extern int16_t c_m_core_scale;
