// SPECIAL/DOKUFUKI (enemy attack 122; attack 9 by its preload only): a swinging stream of
// 32 drops blown from the attacker's joint to each target, a splash arc just before the
// hit at the target's frame 50. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *dokufuki_handle;
// The entry of the acting actor's joints the spray leaves from: 6, or 8 for the second
// entry; kept from the last entry used.
extern int32_t dokufuki_joint_variant;
void load_fx_dokufuki(void);
int32_t start_fx_dokufuki(uint16_t targets, int32_t actor);
int32_t start_fx_dokufuki_2(uint16_t targets, int32_t actor);
