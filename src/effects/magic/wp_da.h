// item/wp_da: hands that glide in and climb away (style 0) or tumble on an arc (style 1); one entry
// a weapon. Reached only by its preload.
#pragma once

#include <cstdint>

struct throw_module;

extern throw_module wp_da_module;
void load_fx_wp_da(void);
int32_t start_fx_wp_da_0(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_1(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_2(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_3(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_4(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_5(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_6(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_7(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_8(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_9(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_10(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_11(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_12(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_13(uint16_t targets, int32_t actor);
int32_t start_fx_wp_da_14(uint16_t targets, int32_t actor);
