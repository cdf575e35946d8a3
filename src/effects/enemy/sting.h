// weapon/weapon1 (enemy attacks 150 and 151): the boss's ground spikes. The first entry
// pictures the stage's ground into two layers, raises two mirror-image spikes wrapped in
// that picture through seven key shapes while dust rises from them and the view shakes,
// and brings the boss's two limbs (actors 5 and 6) up out of the earth, drawn from its
// limb model file cut off at ground level; a camera script moves the view. The second
// entry sinks the limbs again amid dust. Neither uses the mask: nobody is hit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/frame/poly_parts.h"
#include "graphics/psx.h"

struct render_object;

constexpr char WEAPON1_MODEL_FILE[] = "ENEMY012.DAT";
constexpr int32_t WEAPON1_SPIKE_VERTICES = 341;
constexpr int32_t WEAPON1_KEYS = 7;
constexpr uint16_t WEAPON1_LIMBS = 0x60; // actors 5 and 6

extern render_object *weapon1_set;
extern poly_model weapon1_model;
extern const psx_svector (&WEAPON1_KEY_SHAPES)[WEAPON1_KEYS][WEAPON1_SPIKE_VERTICES];
extern int32_t weapon1_layers[2];
extern int16_t weapon1_spike_fade;
extern const int16_t WEAPON1_CAMERA_SCRIPT[];
extern const int32_t WEAPON1_CAMERA_WORDS;

// The working mesh the spikes deform: its vertex i, 0 outside.
int32_t weapon1_working_vertex(int32_t i, psx_svector *out);

void load_fx_weapon1(void);
int32_t start_fx_weapon1_1(uint16_t targets, int32_t actor);
int32_t start_fx_weapon1_2(uint16_t targets, int32_t actor);

// The view shake of a shake task's frame n; 0 from its end on.
int32_t weapon1_shake_level(int32_t n, int32_t amplitude, int32_t up, int32_t hold, int32_t down);
// The vertex the next spike smoke rises from when the search starts at start: the first
// from there (wrapping) still climbing to its key shape; -1 for none.
int32_t weapon1_smoke_vertex(int32_t start);
