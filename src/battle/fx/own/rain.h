// The battle's rain: 256 drops falling as streaks onto the stage, each splashing for
// seven frames and coming back high above; drawn with a rainy stage.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct prim_batch;

constexpr int32_t RAIN_DROPS = 256;
// The stage it rains on.
constexpr int32_t RAIN_STAGE = 58;

struct rain_drop {
    psx_svector position;
    uint8_t state; // 0 falling, 1-7 splash frame, 8 respawn
    uint8_t u;     // the splash cell
};
extern rain_drop battle_rain_drops[RAIN_DROPS];
// The texture of the splashes ("RAIN7.TIM"), made when the battle's 3-D data exists.
extern prim_batch *battle_rain_batch;

void init_battle_rain(void);
void update_battle_rain(void);
void release_battle_rain(void);
