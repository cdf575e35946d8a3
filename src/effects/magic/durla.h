// MAGIC/DURLA: a textured model raised under every target at once, each struck at once.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *durla_set;
void load_fx_durla(void);
int32_t start_fx_durla(uint16_t targets, int32_t actor);
void begin_fx_durla(uint16_t targets, int32_t actor);
