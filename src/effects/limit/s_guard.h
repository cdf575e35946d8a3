// LIMIT/S_GUARD: the stage dims toward amber; over each target five spirals of stars wind
// down from high above, tightening onto it; then twenty stars spray up from it, it is
// struck and the stage brightens again.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *s_guard_set;
void load_fx_s_guard(void);
int32_t start_fx_s_guard(uint16_t targets, int32_t actor);
void begin_fx_s_guard(uint16_t targets, int32_t actor);

// The spirals' stars share 150 records, drawn and aged by one runner.
constexpr int32_t S_GUARD_STARS = 150;
