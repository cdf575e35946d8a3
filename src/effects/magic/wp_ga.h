// item/wp_ga: weapons tumbling on an arc and rebounding; one entry a weapon. Reached only by its
// preload.
#pragma once

#include <cstdint>

// The declaration is enough to name the module; code that reads its fields needs the full type.
struct throw_module;

// Defined in wp_ga.cpp and shared by the loader and every entry below.
extern throw_module wp_ga_module;
void load_fx_wp_ga(void);
// The number in the name is the variant handed to throw_start, so the numbers cannot be swapped
// freely.
int32_t start_fx_wp_ga_0(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_1(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_2(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_3(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_4(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_5(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_6(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_7(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_8(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_9(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_10(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_11(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ga_12(uint16_t targets, int32_t actor);
