// magic/durma: one target (or the middle of several) covered by a shrinking burst, a swarm
// of small sprites and three turning columns, under two flashes and a red stage.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *durma_set;
void load_fx_durma(void);
int32_t start_fx_durma(uint16_t targets, int32_t actor);
void begin_fx_durma(uint16_t targets);
