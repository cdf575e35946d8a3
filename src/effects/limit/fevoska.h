// LIMIT3/FEVOSKA: a brawl. Eight times between runs 31 and 68 the acting actor stands
// beside the struck actor of the next result and the result is shown, while grey smoke
// puffs rise around the actor and over the targets.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *fevoska_handle;
extern psx_svector fevoska_centre;
extern int16_t fevoska_strike; // the next strike, 0-8
void load_fx_fevoska(void);
int32_t start_fx_fevoska(uint16_t targets, int32_t actor);
void begin_fx_fevoska(uint16_t targets, int32_t actor);
