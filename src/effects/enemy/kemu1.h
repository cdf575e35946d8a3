// SPECIAL/KEMU1 (enemy attack 64, item 9): a smoke ball runs 16 frames from the attacker's
// mouth joint to each target's hit joint, leaving a puff a frame; the hit lands in the
// ball's 16th frame. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *kemu1_handle;
void load_fx_kemu1(void);
int32_t start_fx_kemu1(uint16_t targets, int32_t actor);
