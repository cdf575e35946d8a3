// LIMIT/TEMLOR: an aura swells at the acting actor's chest while wind ribbons spiral in
// around it; then sparkles spiral down around every target, each struck at frame 81.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *temlor_set;
void load_fx_temlor(void);
int32_t start_fx_temlor(uint16_t targets, int32_t actor);
void begin_fx_temlor(uint16_t targets, int32_t actor);

#include "graphics/psx.h"

// The wind records: 100, each with a ring of its last eight points, freed as they age out.
constexpr int32_t TEMLOR_WINDS = 100;
struct temlor_wind {
    int16_t used;
    int16_t head; // where the next trail point goes
    int16_t angle;
    int16_t step;
    int16_t age;
    psx_svector offset; // radius, rise, 0
    psx_svector trail[8];
};
extern temlor_wind temlor_winds[TEMLOR_WINDS];
