// item/wp_ko: swords thrown straight, stopping in the target; one entry a weapon. Reached only by
// its preload.
#pragma once

#include <cstdint>

// Declared but not defined here, so the extern below compiles without pulling in the throw code;
// the fields come with effects/magic/throws.h.
struct throw_module;

extern throw_module wp_ko_module;
void load_fx_wp_ko(void);
// Variants run from 0 to 14 and match the numbers in the names. The caller gets back the result of
// throw_start as it is.
int32_t start_fx_wp_ko_0(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_1(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_2(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_3(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_4(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_5(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_6(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_7(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_8(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_9(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_10(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_11(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_12(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_13(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ko_14(uint16_t targets, int32_t actor);
