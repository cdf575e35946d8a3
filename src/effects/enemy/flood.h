// The flood that rolls across the arena (SPECIAL/GESUI1 and the tidal wave): a textured
// water surface of 16 by 20 tiles, 200 above the ground across x -8000 to 8000, whose rows
// run n x s further along z each frame while a crest up to 2500 high rises and runs along
// it; the texture repeats mirrored every four tiles. Built every frame from textured quad
// packets, opaque at level 128 and semi-transparent below it. Each module keeps its own
// state.
#pragma once

#include <cstdint>

struct prim_batch;

constexpr int32_t FLOOD_SINES = 4096;

struct flood_state {
    int16_t direction; // +1, or -1 mirrored along z
    int16_t level;     // 0-128, the surface's grey
    int16_t speed;     // s: 400 at the start, 3 less each frame
    int16_t sine[FLOOD_SINES];
};

// The state's start: direction +1, level 0, speed 400, the sine table filled.
void flood_reset(flood_state *flood);
// The crest's height at a (0 outside 0-2048) in column c (highest in the middle ones).
int32_t flood_height(const flood_state &flood, int32_t a, int32_t c);
// A pair of texture coordinates mirrored within their tile: the first t -> 256 - t (255
// for 0), the second t -> 256 - t (0 for 255).
void flood_mirror_uv_pair(uint8_t *first, uint8_t *second);
// Frame n of the surface under the battle camera: the opaque quads bound to one row's
// texture (set 4), the semi-transparent ones to the other's (set 1).
void flood_draw(const flood_state &flood, int32_t n, prim_batch *opaque, prim_batch *blended);
// After frame n's draw: slower by 3; the level 0, 32, 64, 96, then 128 from frame 4, down
// by 16 a frame after frame 42.
void flood_step(flood_state *flood, int32_t n);
