// limit3/e_r: under a red tint the acting actor dashes to the first actor of the hit
// list, strikes it, leaps from target to target for five strikes and runs back home.
// Each strike throws a splash sized by its damage, from the third on smoke streaks, from
// the fourth a spinning ring and a shower of rocks.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *e_r_handle;
void load_fx_e_r(void);
int32_t start_fx_e_r(uint16_t targets, int32_t actor);

extern int32_t e_r_actor;
// Positions with the word after them; the goal's fourth word is the facing there.
struct e_r_point {
    int16_t x, y, z, w;
};
extern e_r_point e_r_home, e_r_pos, e_r_goal;

// The strike point for entry k of the hit list into e_r_goal: d short of the target on the
// line from the actor (first), or d in front of the target facing it (next), d the two
// actors' sizes. The target, or 255 when the list holds none there (the goal is kept).
int32_t e_r_first_target(int32_t k);
int32_t e_r_next_target(int32_t k);

struct e_r_drop {
    int16_t active, age;
    int16_t x, y, z;
    int16_t vx, vy, vz;
    int16_t ay, size;
    int16_t pad[2];
};
static_assert(sizeof(e_r_drop) == 24);
constexpr int32_t E_R_STRIKES = 5, E_R_DROPS = 100;
extern e_r_drop e_r_splashes[E_R_STRIKES][E_R_DROPS];
