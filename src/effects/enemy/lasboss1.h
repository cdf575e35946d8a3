// SPECIAL/LASBOSS1 (enemy attack 142): a charged laser. Energy gathers at the attacker's
// muzzle for 70 frames while smoke spirals round it and the view quakes; a red flash and
// a glare, then a wide beam along the battle's z axis with segments racing down it that
// thin out, plasma and billowing smoke; every target is hit at frame 180; a camera script
// swings round the scene.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *lasboss1_set;
extern int32_t lasboss1_beam_width;
extern const int16_t LASBOSS1_CAMERA_SCRIPT[];
extern const int32_t LASBOSS1_CAMERA_WORDS;

void load_fx_lasboss1(void);
int32_t start_fx_lasboss1(uint16_t targets, int32_t actor);
// The red flash's colour in its frame n (0-59): red, and green and blue alike.
void lasboss1_red(int32_t n, int32_t *red, int32_t *grey);
