// SPECIAL/COLD1 (enemy attack 8 by its preload only): a spinning cone of cold and a spiral
// of fine dots from the attacker's mouth to each target, then an ice block sliding through
// it; bursts on the target from frame 37 and the hit at frame 40. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *cold1_handle;
void load_fx_cold1(void);
int32_t start_fx_cold1(uint16_t targets, int32_t actor);

// The dot records the streams share: the stream that owns it (0 free), its radius factor,
// angle and age.
struct cold1_particle {
    int16_t owner, radius, angle, age;
};
constexpr int32_t COLD1_PARTICLES = 200;
extern cold1_particle cold1_particles[COLD1_PARTICLES];
