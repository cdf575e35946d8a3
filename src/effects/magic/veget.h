// ITEM/VEGET (items 62-69): one of eight vegetables thrown from the user to land before
// each target, bounce, sparkle and fade; each target is struck at frame 39 of its throw.
// Reached only by its preload.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *veget_handle;
void load_fx_veget(void);
int32_t start_fx_veget_0(uint16_t targets, int32_t actor);
int32_t start_fx_veget_1(uint16_t targets, int32_t actor);
int32_t start_fx_veget_2(uint16_t targets, int32_t actor);
int32_t start_fx_veget_3(uint16_t targets, int32_t actor);
int32_t start_fx_veget_4(uint16_t targets, int32_t actor);
int32_t start_fx_veget_5(uint16_t targets, int32_t actor);
int32_t start_fx_veget_6(uint16_t targets, int32_t actor);
int32_t start_fx_veget_7(uint16_t targets, int32_t actor);

// What the tests read: the flag that turns every vegetable in flight to its glowing copy.
extern int32_t veget_switched;
