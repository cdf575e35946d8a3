// SUMMON/morv1, summon 17: a one-target attack. The stage darkens under falling rain and
// rising smoke while the screen flashes; the creature appears before the first target
// holding its weapon at its bone 8, throws it up, the weapon flies off between two turning
// sky domes and falls onto the first target, the only one struck, at frame 365.
//
// morv1.cpp holds the timeline, the creature, the weapon and the pictures; morv1_rain.cpp
// the rain ring and the private pool of smoke particles.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *morv1_set;
extern psx_matrix morv1_effect_matrix;
// view x effect, rebuilt by the timeline every frame (also while paused).
extern psx_matrix morv1_view_effect;
// The lowest target of the mask; -1 for an empty mask (nobody is struck).
extern int32_t morv1_first_target;

void load_fx_morv1(void);
int32_t start_fx_morv1(uint16_t targets, int32_t actor);

// ---- rain and smoke (morv1_rain.cpp)

constexpr int32_t MORV1_PARTICLES = 500;
constexpr int32_t MORV1_DROPS = 360;

// Effect tasks the timeline adds.
void fx_morv1_rain(int32_t slot);
void fx_morv1_smoke_streams(int32_t slot);
void fx_morv1_bone_smoke(int32_t slot);
void fx_morv1_smoke_burst(int32_t slot);
