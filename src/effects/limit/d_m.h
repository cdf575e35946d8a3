// LIMIT3/D_M: for each target a long creature body of 14 segments along a chain of points
// comes from far behind the acting actor straight at the target, undulating; there it
// circles and rises while embers fall from it, a glow and a ring of 32 sprites open and
// the stage darkens; the target is struck, two showers of embers rise round the acting
// actor, and the body fades out as the stage brightens again.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *d_m_handle;
constexpr int32_t D_M_CHAIN = 16;
extern psx_svector d_m_chain[D_M_CHAIN]; // the newest at (d_m_head + 1) & 15
extern int16_t d_m_head;                 // the entry written next; it counts down
extern int16_t d_m_glow;                 // the body's visibility, 0-16
void load_fx_d_m(void);
int32_t start_fx_d_m(uint16_t targets, int32_t actor);
void begin_fx_d_m(uint16_t targets, int32_t actor);
