// limit3/s_d: the battle becomes a starry sky and stars rain on the targets. The stage
// darkens and is hidden, a field of screen stars fades in, three kinds of falling stars
// pour down over the targets with rings flashing on the ground and a shooting star, and
// the actors of the action's hit list are struck one every four frames from frame 40.
#pragma once

#include <array>
#include <cstdint>

struct render_object;

extern render_object *s_d_handle;
void load_fx_s_d(void);
int32_t start_fx_s_d(uint16_t targets, int32_t actor);

constexpr int32_t S_D_RANDOM = 256;
// Fixed numbers 0-32767 that the field and the rays draw from in turn; every use first
// steps the index on.
extern const std::array<int16_t, S_D_RANDOM> s_d_random_table;
extern int32_t s_d_random_index;
int32_t s_d_next_random_index(void);

// A falling star: flake (ray count), spin star (spin and its speed) or drop star.
struct s_d_star {
    int16_t active, age;
    int16_t x, y, z;
    int16_t spin;
    int16_t vx, vy, vz;
    int16_t ay;
    int16_t rays_or_spin_speed;
    int16_t size;
};
static_assert(sizeof(s_d_star) == 24);
constexpr int32_t S_D_FLAKES = 180, S_D_SPIN_STARS = 120, S_D_DROP_STARS = 120;
extern s_d_star s_d_flakes[S_D_FLAKES];
extern s_d_star s_d_spin_stars[S_D_SPIN_STARS];
extern s_d_star s_d_drop_stars[S_D_DROP_STARS];

struct s_d_field_star {
    int16_t active, number, x, y;
};
constexpr int32_t S_D_FIELD_STARS = 30;
extern s_d_field_star s_d_field_stars[S_D_FIELD_STARS];
