// The item-use sparkles: entries with no data of their own, drawing animated sparkles of
// the battle's common effect texture over each target's body (or falling around it) and
// striking the target after a fixed number of frames.
#pragma once

#include <cstdint>

int32_t start_fx_sparkle_item0(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_magic1(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_item1(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_item3(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_item4(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_item5(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_item7(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_item8(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_spare1(uint16_t targets, int32_t actor);
int32_t start_fx_sparkle_spare2(uint16_t targets, int32_t actor);
int32_t start_fx_fall_item14(uint16_t targets, int32_t actor);
void begin_fx_fall_item14(uint16_t targets, int32_t actor);
