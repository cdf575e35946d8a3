// SPECIAL/SUNA (enemy attack 12 by its preload only): a turning cone of sand and a spiral
// of sand grains whose rings keep widening, blown from the attacker's mouth at the
// targets' centre; hits on every target in frames 32-38 and every target struck at once
// at frame 35. One timeline for all the targets.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *suna_handle;
void load_fx_suna(void);
int32_t start_fx_suna(uint16_t targets, int32_t actor);

// A grain: active, its radius factor, angle and age.
struct suna_grain {
    int16_t active, radius, angle, age;
};
constexpr int32_t SUNA_GRAINS = 200;
extern suna_grain suna_grains[SUNA_GRAINS];
extern int16_t suna_cone_level;
