// LIMIT/QUELD: the thrown blade (limit id 2) and the waves it sends from where it struck
// to every target of a following start (limit id 79).
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *queld_handle;
void load_fx_queld(void);
int32_t start_fx_queld(uint16_t targets, int32_t actor);
int32_t start_fx_queld_2(uint16_t targets, int32_t actor);

// What the id-2 effect leaves for the id-79 effect: 1 while an id-2 effect is the latest
// start, its first target and the point its blade struck.
extern int32_t queld_primary;
extern int32_t queld_first_target;
extern psx_svector queld_wave_origin;

// The blades in flight keep their orientation here, one record a blade: one for the
// throw, one for each target of a wave (at most nine: the acting actor is never one).
constexpr int32_t QUELD_BLADES = 10;
extern psx_matrix queld_matrices[QUELD_BLADES];

// The burst's particles: sprite frame (puffs) or 0 / -1 when ended (lines); scale (puffs)
// or age (lines); position; velocity.
struct queld_particle {
    int16_t word0, word1;
    int16_t x, y, z;
    int16_t vx, vy, vz;
};
constexpr int32_t QUELD_PARTICLES = 100;
extern queld_particle queld_particles[QUELD_PARTICLES];
