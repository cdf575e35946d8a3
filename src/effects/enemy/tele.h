// SPECIAL/TELE (enemy attack 76; by its preload only): the stage darkens and a beam from
// the attacker sweeps once across the battlefield along x, ploughing up fragments and
// dust; each target the sweep passes is struck by sparks, rings and flashes, its hit at
// its impact's frame 20. A target the sweep never reaches is struck when the sweep ends.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *tele_set;
// The targets the sweep has still to strike.
extern int16_t tele_mask;
void load_fx_tele(void);
int32_t start_fx_tele(uint16_t targets, int32_t actor);
