// Three small effect modules of the battle itself: the actor aura (rings and sparks rising
// around an actor), the barrier (a shield model on a struck actor) and the gun fire
// (muzzle flashes, ejected shells, ground flashes). Their tasks live in the sequence pool.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *aura_set;
extern render_object *barrier_set;
extern render_object *gun_set;

void load_fx_limit(void);
void load_fx_s_baria(void);
void load_fx_mgun(void);

// type 0-3: ring 1 (types 0 and 3), ring 2 (type 1), ring 3 (type 2); type 3 adds sparks.
void start_actor_aura(int32_t actor, int32_t type);
void start_barrier_ba(int32_t actor);
void start_barrier_mba(int32_t actor);
void start_barrier_rif(int32_t actor);
// shots: frames to fire (bit 7: no shells); joint -1 is the actor's auxiliary frame.
void start_gun_fire(int16_t tag, int32_t actor, int32_t joint, int16_t offset, int32_t start,
                    int32_t shots);
// A shell thrown from a point (also what each gun shot adds).
void start_gun_shell(const int16_t *position, const int16_t *velocity, int32_t actor,
                     int16_t facing);
void start_dim_ground_flash(const int16_t *position);
// A screen flash of one frame in and one out, two frames apart.
void start_gun_screen_flash(void);

// fx_world.common_texture(FX_COMMON_TEXTURE_B + type) is the second getter's common effect
// texture of that type (B1-B3); below it, the first getter's (A1-A3).
constexpr int32_t FX_COMMON_TEXTURE_B = 4;
