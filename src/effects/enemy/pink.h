// SPECIAL/PINK (enemy attack 112; by its preload only): a purple tint, a cone of light from
// the attacker's joint 8 toward the targets' centre, a swirling swarm of stars drifting to
// it, a light on every target with balls and hearts popping out of the ground, and all
// targets struck together at frame 80. One timeline for all targets.
#pragma once

#include <cstdint>

#include "effects/enemy/kona.h"

struct render_object;

// A star of the swarm: live, its radius and angle on the disc, its age in frames.
struct pink_star {
    int16_t live, radius, angle, age;
};
constexpr int32_t PINK_STARS = 200;

extern render_object *pink_handle;
extern int16_t pink_tint, pink_cone_level, pink_end;
extern pink_star pink_stars[PINK_STARS];
extern particle_pool pink_pool;
void load_fx_pink(void);
int32_t start_fx_pink(uint16_t targets, int32_t actor);
