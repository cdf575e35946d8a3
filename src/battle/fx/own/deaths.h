// Death and disappearance animations by kind: the body reddens or greys and fades while
// it spins, rises twisting, flattens or shakes; at the end the actor is gone and, for most
// kinds, reset. Kinds 0, 2, 3, 7, 8, 17 and 18 run in the effect pool, 1 and 10 in the
// actor pool.
#pragma once

#include <cstdint>

// The task's slot, or -1 (a kind without an animation, or a full pool).
int16_t start_death_animation(int32_t actor, int32_t kind, int32_t sound);
// The death sound plays on channel 3 through the game's sound command entry point (tests
// listen in here).
constexpr int32_t DEATH_SOUND_CHANNEL = 3;
extern int (*death_sound_command)(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d,
                                  int32_t e);
// The death sound's pan for an actor's screen x: its place across the view, 0-127.
int32_t death_sound_pan(int32_t screen_x);
