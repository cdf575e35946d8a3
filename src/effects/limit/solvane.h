// limit2/solvane: the stage darkens to a dull yellow; on every target two animated
// columns rise and smoke spreads, each target with a smoke pool of its own; every target
// is hit at frame 35.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *solvane_handle;
void load_fx_solvane(void);
int32_t start_fx_solvane(uint16_t targets, int32_t actor);

struct solvane_puff {
    int16_t active, age;
    int16_t x, y, z;
    int16_t vx, vy, vz;
    int16_t size;
    int16_t pad[3];
};
static_assert(sizeof(solvane_puff) == 24);
constexpr int32_t SOLVANE_POOLS = 10, SOLVANE_PUFFS = 100;
// One pool for each actor index.
extern solvane_puff solvane_smoke[SOLVANE_POOLS][SOLVANE_PUFFS];
