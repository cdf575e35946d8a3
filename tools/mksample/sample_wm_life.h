// What lives on the sample world map: a vehicle to board south of the start, and an
// encounter region west of it (the screen's left) whose battles are the hall's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sample_wm.h"

// The vehicle (model 6) stands south (+z) of the start: walking down with confirm held
// boards it.
constexpr int32_t SAMPLE_WM_VEHICLE_MODEL = 6;
constexpr int32_t SAMPLE_WM_VEHICLE_X = SAMPLE_WM_START_X,
                  SAMPLE_WM_VEHICLE_Z = SAMPLE_WM_START_Z + 1200;
// Encounter region 1 covers these cells of grass.
constexpr int32_t SAMPLE_WM_BATTLE_REGION = 1;
constexpr int32_t SAMPLE_WM_BATTLES_X0 = SAMPLE_WM_START_X - 12288,
                  SAMPLE_WM_BATTLES_X1 = SAMPLE_WM_START_X - 2560;
constexpr int32_t SAMPLE_WM_BATTLES_Z0 = SAMPLE_WM_START_Z - 1536,
                  SAMPLE_WM_BATTLES_Z1 = SAMPLE_WM_START_Z + 4096;

// The terrain word's region bits (9-13) at a point, to be or-ed into its texture word.
uint16_t sample_wm_region_bits(int32_t x, int32_t z);
// enc_w.bin: region 1's grass record rolls at every 17th step and picks the hall's
// battles.
std::vector<uint8_t> sample_wm_encounters(void);
// The scripts of the vehicle, in the assembler's text.
std::string sample_wm_life_script(void);
