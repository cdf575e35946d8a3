// The field fades.
#pragma once

#include <cstdint>

#include "field/field.h"

struct app_record;

// The colour the fade is taking the screen to (red, green, blue); the module clears the
// screen with it when it switches a map in place.
extern uint8_t fade_screen_colour[3];
extern int32_t fade_tint_mode_a, fade_tint_mode_b;

void fade_create(app_record *app);
void fade_destroy(void);
// The fade a map entry starts with: a fade-in from black.
void fade_reset(void);
void fade_step(void);
