// magic/pavra: the rock of magic 36 (and of enemy attack 133): one rock rises under each
// target in turn, a frame apart, holds while the target is hit, and sinks.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *pavra_handle;
void load_fx_pavra(void);
int32_t start_fx_pavra(uint16_t targets, int32_t actor);
