// MAGIC/RIFREK: at every target three shells eight frames apart, each swelling at its own
// rate; the targets are struck at frame 24.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *rifrek_set;
extern int32_t rifrek_scale;
void load_fx_rifrek(void);
int32_t start_fx_rifrek(uint16_t targets, int32_t actor);
