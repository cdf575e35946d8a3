// LIMIT/TESKADE: at the targets' centre, after 40 frames, a flash and an explosion: a
// shock sphere, a blast with a heat shell round it, tumbling fragments and a widening
// ring of smoke; every target is struck at once at frame 65.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *teskade_handle;
void load_fx_teskade(void);
int32_t start_fx_teskade(uint16_t targets, int32_t actor);
void begin_fx_teskade(uint16_t targets);
