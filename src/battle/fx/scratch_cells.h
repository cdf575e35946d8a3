// Eight shared 32-bit cells through which the scene's code passes short-lived values
// between the steps of one operation; slot i always points to cell i.
#pragma once

#include <cstdint>

constexpr int32_t SCENE_SCRATCH_COUNT = 8;

extern int32_t *const scene_scratch_slots[SCENE_SCRATCH_COUNT];
