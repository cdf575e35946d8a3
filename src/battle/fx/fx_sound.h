// Effect sounds placed left or right by where the effect is on the console screen.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

// Codes 33, 34 and 35 play two, three and four effects together; any other code one.
void play_effect_sound(int32_t code, int32_t pan, int32_t id1, int32_t id2 = 0, int32_t id3 = 0,
                       int32_t id4 = 0);
// 0 left, 64 centre, 127 right. Every pan comes from pan_of_width: x across a screen of
// the given width (clamped to it) spread over 0-127.
int32_t pan_of_width(int32_t x, int32_t width);
// A projected x, 0-319 across the screen the effects project onto.
int32_t pan_of_screen_x(int32_t x);
// An x in the battle view's pixels (an actor's last screen x).
int32_t pan_of_view_x(int32_t x);
// Where the point projects through the camera. Leaves the camera's view matrix current.
int32_t pan_of_point(const psx_svector *point);
int32_t pan_of_targets(uint16_t mask);

// Where effect sounds go: the sound layer's multi-effect call (tests record it).
extern void (*effect_sound_out)(int32_t pan, int32_t id1, int32_t id2, int32_t id3, int32_t id4);
