// BLUE/KAENN (enemy attack 70, reached by its preload row only): fire breathed from bone 2
// of the attacker's model. Four emitters fixed to that bone feed a private array of 200
// flame particles that swell out, wobble, drift up and burn out; every target is hit at 50.
// The flames follow the bone as the attacker moves and do not depend on the targets.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t KAENN_PARTICLES = 200;

// A flame: -1 free, 0 in use; its age; where it was born; the full extent of its swell; a
// vertical drift with its speed and the speed's change; the swell's angle rate; its life.
struct kaenn_particle {
    int16_t in_use;
    int16_t age;
    psx_svector start;
    int16_t velocity[3];
    int16_t drift;
    int16_t drift_speed;
    int16_t drift_change;
    int16_t wobble;
    int16_t life;
};

extern render_object *kaenn_set;
extern kaenn_particle kaenn_particles[KAENN_PARTICLES];
void load_fx_kaenn(void);
int32_t start_fx_kaenn(uint16_t targets, int32_t actor);
