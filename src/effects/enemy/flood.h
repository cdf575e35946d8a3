// The flood that rolls across the arena (SPECIAL/GESUI1 and the tidal wave): a textured
// water surface of 16 by 20 tiles, 200 above the ground across x -8000 to 8000, whose rows
// run n x s further along z each frame while a crest up to 2500 high rises and runs along
// it; the texture repeats mirrored every four tiles. Built every frame from textured quad
// packets, opaque at level 128 and semi-transparent below it. Each module keeps its own
// state.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"

struct prim_batch;
struct render_object;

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

// The attacks built on a flood (the sewer flood, the tidal wave): one timeline for all targets
// darkens the stage for a moment and starts the surface; splashes burst at every target from frame
// 37 to 43 and all are hit at 40. Each module keeps its own record; its three tasks call the steps
// below with it.
struct flood_attack {
    render_object **set;
    flood_state *flood;
    int16_t splash_row, spray_row;   // the splash's own picture; the spray on common texture 3
    int16_t opaque_row, blended_row; // the surface's textures at level 128 and below it
    uint16_t mask;
    void *cursor;
    effect_sprite_draw splash;
};

// The begin: the timeline added with the attacker's joint 9 and the targets' centre (every
// target struck at once when it cannot be), the flow turned back to -1 when the centre
// lies at a smaller z than the joint (nearer 1) or at a larger one (nearer 0), the opening
// sound.
void flood_attack_begin(flood_attack *attack, uint16_t mask, int32_t actor, task_routine main,
                        int32_t nearer);
// The running task's steps: the timeline's frame (surface and splash name the module's
// tasks), the surface's frame (50 frames), a splash playing its table once.
void flood_attack_main(flood_attack *attack, task_routine surface, task_routine splash);
void flood_attack_surface(flood_attack *attack);
void flood_attack_splash(flood_attack *attack);
