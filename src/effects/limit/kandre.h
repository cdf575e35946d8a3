// LIMIT/KANDRE: a glow at the acting actor, a band behind its blade, then an impact, a
// white flash and the hit on each target.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *kandre_handle;
void load_fx_kandre(void);
int32_t start_fx_kandre(uint16_t targets, int32_t actor);

// The blade samples the sweep keeps: base and tip, in world space.
struct kandre_sample {
    psx_svector base, tip;
};
constexpr int32_t KANDRE_TRAIL = 16;
extern kandre_sample kandre_trail[KANDRE_TRAIL];
extern int32_t kandre_trail_index;
