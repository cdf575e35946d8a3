// Full-screen operations of the effects: the flash, the stage-dim ramp, flat colour and
// black-veil quads, the black gradient band, the fade to black and the battle's opening
// curtain. Coordinates are those of the battle view (fx_view).
#pragma once

#include <cstdint>

// The slots of the one flash task and the one stage-dim task of the effect pool (-1 none).
extern int16_t flash_task_slot;
extern int16_t stage_dim_task_slot;
// Written by the fade-to-black task; the battle menu fades its own drawing by them.
extern int16_t battle_fade_level;
extern uint8_t battle_screen_faded;

// The flash rises from 0 to full over n frames, then holds; a running flash restarts.
int32_t screen_flash_in(int32_t n);
// The flash falls to 0 over n frames and ends; 0 without a flash.
int32_t screen_flash_out(int32_t n);
// Ramps stage_fade_level to value over n frames; ignored while a ramp runs.
void start_stage_dim(int32_t value, int32_t n);

void *fill_screen_colour(uint8_t r, uint8_t g, uint8_t b);
void *fill_screen_blend(uint8_t level, int32_t unused_a, int32_t unused_b);
void *draw_black_band(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t top_alpha,
                      uint8_t bottom_alpha);

// Sequence-pool tasks: the fade to black and the opening curtain; -1 when the pool is full.
int16_t start_fade_to_black(void);
int16_t start_battle_curtain(void);

// A reset of the task pools drops the flash and dim tasks and the fade to black: their
// slots are forgotten and the veil is lifted.
void forget_screen_tasks(void);
