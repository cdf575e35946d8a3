// special/daisenp (enemy attacks 85 and 86, item 48; by its preload only): a whirlwind of
// dust at the targets (variant 0) or one that crosses them on a snaking line (variant 1),
// every target struck at frame 55.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *daisenp_handle;
// 0 or 1, set by the entry.
extern int32_t daisenp_variant;
// The spawner's present position after its last step: the dust drifts toward it.
extern psx_svector daisenp_attractor;
void load_fx_daisenp(void);
int32_t start_fx_daisenp_0(uint16_t targets, int32_t actor);
int32_t start_fx_daisenp_1(uint16_t targets, int32_t actor);
