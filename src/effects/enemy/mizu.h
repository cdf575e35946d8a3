// SPECIAL/MIZU (enemy attack 6): a jet of water stretches from the attacker's mouth joint
// to each target over four frames, then thins away; splashes at the target and the hit at
// frame 10. Targets 4 frames apart; all jets of one start grow and thin on one shared
// counter and scale.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *mizu_handle;
// Set by the entry; the jets grow the counter in their first four frames and thin the
// scale's x and z from their fifth, never below 0.
extern int32_t mizu_growth;
extern psx_vector mizu_jet_scale;
void load_fx_mizu(void);
int32_t start_fx_mizu(uint16_t targets, int32_t actor);
