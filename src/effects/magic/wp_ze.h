// item/wp_ze: weapons lobbed to stick in the target (style 0), thrown straight (style 1)
// or driven through it trailing two spiral ribbons (style 2); one entry a weapon. Reached
// only by its preload.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct throw_module;

extern throw_module wp_ze_module;
void load_fx_wp_ze(void);
int32_t start_fx_wp_ze_0(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_1(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_2(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_3(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_4(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_5(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_6(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_7(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_8(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_9(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_10(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_11(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_12(uint16_t targets, int32_t actor);
int32_t start_fx_wp_ze_13(uint16_t targets, int32_t actor);

// The ribbons' sample rings: 24 slots, read back from the newest; a ring that has come
// round shows at most 23.
struct wp_ze_ring {
    int32_t head, tail, count;
    psx_svector slot[24];
};
extern wp_ze_ring wp_ze_rings[2];
void fx_wp_ze_ribbon_reset(void);
void fx_wp_ze_ribbon_push(wp_ze_ring *ring, const psx_svector *sample);
// The k-th newest sample (0 the newest).
psx_svector wp_ze_ring_sample(const wp_ze_ring *ring, int32_t k);
