// SUMMON/LASTBOSS: the last boss's death. The boss in slot 4 pulses white under a dimmed
// stage among white flashes, rays and bursts; at frame 199 every polygon of its model
// (read from its model file, posed by its bones) becomes a piece that drifts, shrinks,
// fades to white and shoots away, front pieces first, while the swarm slides off; at 650
// the screen fades to white in the sequence pool and stays white. A camera script holds
// the view on the boss. Started by the battle's boss-death hook, whatever the mask.
#pragma once

#include <cstdint>

#include "effects/frame/poly_parts.h"
#include "graphics/psx.h"

struct render_object;

constexpr char LASTBOSS_MODEL_FILE[] = "ENEMY331.DAT";
constexpr int32_t LASTBOSS_ACTOR = 4;

extern render_object *lastboss_set;
extern poly_model lastboss_model;
extern poly_piece lastboss_pieces[POLY_MAX_PIECES];
// The first piece of each part (-1: not captured).
extern int16_t lastboss_part_first[POLY_MAX_PIECES];
extern psx_svector lastboss_centre;
extern psx_matrix lastboss_swarm;
extern const int16_t LASTBOSS_FLASH_FRAMES[17];
extern const int16_t LASTBOSS_CAMERA_SCRIPT[];
extern const int32_t LASTBOSS_CAMERA_WORDS;

void load_fx_lastboss(void);
// The entry (the boss-death hook that the registry fills carries the entry's name).
int32_t start_fx_lastboss_death(uint16_t targets, int32_t actor);
// The boss's fade level in timeline frame f (0-199).
int32_t lastboss_pulse(int32_t f);
// A burst's scale in its frame n (0-3) for its size.
int32_t lastboss_burst_scale(int32_t size, int32_t n);
// A ray's fade in its frame n (0-44).
int32_t lastboss_ray_fade(int32_t n);
// A piece's start frame for its captured centre z and a draw of rand % 200.
int16_t lastboss_start_frame(int32_t z, int32_t r);
