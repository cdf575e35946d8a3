// SPECIAL/HIKARI (enemy attack 16 by its preload only): a blinding flash. A flare at the
// attacker, the stage black for two frames with every actor hidden, then a white screen
// flash that fades back and sparks on the target, struck at its frame 30. Targets 4
// frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *hikari_handle;
void load_fx_hikari(void);
int32_t start_fx_hikari(uint16_t targets, int32_t actor);
