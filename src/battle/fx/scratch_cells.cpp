#include "battle/fx/scratch_cells.h"

namespace {
int32_t g_cells[SCENE_SCRATCH_COUNT];
} // namespace

// Fixed before any of the program's code runs: constant initialisation.
int32_t *const scene_scratch_slots[SCENE_SCRATCH_COUNT] = {
    &g_cells[0], &g_cells[1], &g_cells[2], &g_cells[3],
    &g_cells[4], &g_cells[5], &g_cells[6], &g_cells[7],
};
