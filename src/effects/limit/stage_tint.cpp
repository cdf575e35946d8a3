/*
 * Turns a frame number into the shared stage colour and fade level, stopping the fall at 0 so that
 * late frames stay untinted.
 */
#include "effects/limit/stage_tint.h"

#include "battle/fx/fx_world.h"

void limit_stage_tint(int32_t f, int32_t fall, uint8_t r, uint8_t g, uint8_t b) {
    stage_colour[0] = r, stage_colour[1] = g, stage_colour[2] = b;
    const int32_t level = f < 8 ? 256 * f : f < fall ? 2048 : 2048 - 256 * (f - fall);
    stage_fade_level = int16_t(level > 0 ? level : 0);
}

void limit_stage_untint(void) {
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    stage_fade_level = 0;
}
