// LIMIT3/TREVAL: two volleys of twenty missiles fall from high above the acting actor onto
// the targets' area, trailing puffs and bursting, while 18 results are shown one after
// another; then a wide beam stands on the targets' centre and narrows, the screen flashes
// white and fades, fires flare up round the centre and every target is struck. The large
// effect holds effect_busy from its begin to its end.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *treval_handle;
extern uint16_t treval_mask;
extern psx_svector treval_centre;
extern int16_t treval_flash_level;
extern int16_t treval_strike; // the results shown so far, 0-18
void load_fx_treval(void);
int32_t start_fx_treval(uint16_t targets, int32_t actor);
void begin_fx_treval(uint16_t targets, int32_t actor);
