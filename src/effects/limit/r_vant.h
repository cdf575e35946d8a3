// LIMIT/R_VANT: a rapid burst of shots. On each shot frame a muzzle flash at the acting
// actor and, at a random point on the next listed result's actor, a flash, a burst and
// fifteen sparks, with that result's indexed hit; the burst ends at the list's end.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *r_vant_handle;
void load_fx_r_vant(void);
int32_t start_fx_r_vant(uint16_t targets, int32_t actor);
void begin_fx_r_vant(uint16_t targets, int32_t actor);
