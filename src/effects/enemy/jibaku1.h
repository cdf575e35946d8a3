// SPECIAL/JIBAKU1 (enemy attack 28 by its preload only): a small self-destruct. For each
// target in turn, 4 frames apart, ten explosion sprites go off around the attacker's hit
// joint in ten frames while that target is struck at once, in its timeline's first frame.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *jibaku1_set;
void load_fx_jibaku1(void);
int32_t start_fx_jibaku1(uint16_t targets, int32_t actor);
