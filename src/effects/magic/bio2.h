// MAGIC/BIO2: at each target in turn, four frames apart, four wobbling fume sheets, ten
// puffs and five rising bubbles; the target is struck at its frame 20.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *bio2_set;
void load_fx_bio2(void);
int32_t start_fx_bio2(uint16_t targets, int32_t actor);
