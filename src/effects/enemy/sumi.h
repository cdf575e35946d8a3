// SPECIAL/SUMI (enemy attack 21 and item 58 by their preload rows only): two lines of ink
// blobs from the attacker's mouth to each target, bursting into a splash that sheds a
// droplet a frame. Mode 0 spits 9 pairs and hits at frame 12, mode 1 spits 3 pairs and
// hits at frame 10. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *sumi_handle;
void load_fx_sumi(void);
int32_t start_fx_sumi_0(uint16_t targets, int32_t actor);
int32_t start_fx_sumi_1(uint16_t targets, int32_t actor);
