// The stage tint of the short limit effects: the stage fades toward a colour over 8
// frames, holds at half, and fades back from the falling frame, the level written
// straight into the stage fade word every frame the timeline runs.
#pragma once

#include <cstdint>

// Writes the colour and the level of frame f: 256 f below 8, 2048 until fall, then
// 2048 - 256 (f - fall).
void limit_stage_tint(int32_t f, int32_t fall, uint8_t r, uint8_t g, uint8_t b);
// The stage back: colour black, level 0.
void limit_stage_untint(void);
