// blue/vellor: an enemy skill played by a creature figure, the battle's extra model (actor
// slot 3), in two forms. Form 0 brings the figure down over the target (or the targets'
// middle), rings or scatters puffs around it, strikes every target at frame 54 and lifts
// it away. Form 1 brings it down over the user, hops it toward the first target with ever
// longer hops, leaps onto the target and rebounds with a tumble, striking it. Reached only
// by its preload.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *vellor_handle;
void load_fx_vellor(void);
int32_t start_fx_vellor_0(uint16_t targets, int32_t actor);
int32_t start_fx_vellor_1(uint16_t targets, int32_t actor);

// The frames a hop from height y with vertical speed vy and acceleration a takes to come
// down onto the floor height (a decaying by a sixteenth a frame); 99 when it never does.
int32_t fx_vellor_hop_frames(int32_t y, int32_t vy, int32_t a, int32_t floor);
