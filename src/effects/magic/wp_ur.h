// item/wp_ur: throwing stars and a coin; one entry a weapon. The stars fly flat and
// spinning (style 0), come back like a boomerang (style 1) or go as a volley of seven
// darts (style 2); the coin entry sprays 24 coins over every target (style 3). Reached only
// by its preload.
#pragma once

#include <cstdint>

struct throw_module;

extern throw_module wp_ur_module;
void load_fx_wp_ur(void);
int32_t start_fx_wp_ur_0(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_1(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_2(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_3(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_4(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_5(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_6(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_7(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_8(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_9(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_10(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_11(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_12(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_13(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ur_14(uint16_t targets, int32_t actor);

// What the tests read of the coin spray: the targets it shares its coins over (at most 6).
int32_t wp_ur_coin_targets(void);
