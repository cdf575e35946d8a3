// SPECIAL/MIZUFUKI (enemy attack 74, reached by its preload row only): a jet of water drops
// from the attacker at each target in turn, 4 frames apart, splashes about the target, and
// a spinning geyser under it with spray, a rising spiral column and mist; the target is
// hit at 55 of its shot. Each drop keeps its own shot's frames-to-target and target, so
// that an earlier shot's drops splash on their own target.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *mizufuki_set;
extern int16_t mizufuki_geyser_level;
void load_fx_mizufuki(void);
int32_t start_fx_mizufuki(uint16_t targets, int32_t actor);
// The frames a drop at 1000 a frame along d takes to the target: d.z / v.z (1 when v.z is
// 0).
int16_t mizufuki_frames_to_target(int32_t dz, int32_t vz);
