// item/wp_ha: guns tumbling on an arc and rebounding; one entry a weapon. Reached only by its
// preload.
#pragma once

#include <cstdint>

// The incomplete type is enough for the extern declaration; code that touches the module's fields
// must also include effects/magic/throws.h.
struct throw_module;

extern throw_module wp_ha_module;
void load_fx_wp_ha(void);
// The number in the name is the variant passed on, and the result is what throw_start returned,
// unchanged.
int32_t start_fx_wp_ha_0(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_1(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_2(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_3(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_4(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_5(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_6(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_7(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_8(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_9(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_10(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_11(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ha_12(uint16_t targets, int32_t actor);
