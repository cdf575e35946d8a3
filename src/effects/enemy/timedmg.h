// SPECIAL/TIMEDMG (enemy attack 119 by its preload only): time bends around the first
// target. The picture around its hit joint is grabbed into a render layer and redrawn as a
// polar mesh that sinks into a funnel and then ripples in rings, while sixteen dials tumble
// around it and a clock's two hands turn over it; the target is struck at frame 39. Works
// in screen space about the projection's centre.
#pragma once

#include <cstdint>

struct render_object;

constexpr int32_t TIMEDMG_RINGS = 17, TIMEDMG_SPOKES = 16, TIMEDMG_RADIUS = 60;

extern render_object *timedmg_handle;
extern int32_t timedmg_layer; // -1 when none is held
extern int16_t timedmg_centre[2];
extern int16_t timedmg_offset[TIMEDMG_RINGS][TIMEDMG_SPOKES][2];
extern int32_t timedmg_push[TIMEDMG_RINGS];
void load_fx_timedmg(void);
int32_t start_fx_timedmg(uint16_t targets, int32_t actor);
// The mesh at rest: ring a at radius 60 a / 16, its push factor (1 - a / 16) squared.
void fx_timedmg_build_mesh(void);
// The centre of the patch at the screen point, kept 60 pixels inside the battle viewport so
// that the patch stays on screen.
void timedmg_clamp_centre(int32_t x, int32_t y);
// The mesh's push d, phase b and ripple c at its frame a (0-44).
void timedmg_warp(int32_t a, int32_t *d, int32_t *b, int32_t *c);
// The dials' and hands' colour and the dials' ring radius at frame b (0-44).
void timedmg_dial(int32_t b, int32_t *colour, int32_t *radius);
