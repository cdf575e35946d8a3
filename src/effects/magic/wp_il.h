// item/wp_il: rods thrown straight (style 0) or spinning and climbing (style 1), the style drawn
// anew at each throw; one entry a weapon. Reached only by its preload.
#pragma once

#include <cstdint>

struct throw_module;

extern throw_module wp_il_module;
void load_fx_wp_il(void);
int32_t start_fx_wp_il_0(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_1(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_2(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_3(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_4(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_5(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_6(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_7(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_8(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_9(uint16_t targets, int32_t actor);
int32_t start_fx_wp_il_10(uint16_t targets, int32_t actor);
