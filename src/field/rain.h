// Field rain, the gateway arrows and the field sound hooks.
#pragma once

#include <cstdint>

#include "field/field.h"

extern int32_t field_rain_intensity;

void field_shared_record_setup(void);
void field_sound_record_setup(void);
void rain_init(void);
void rain_free(void);
void rain_step(void);
void rain_lines(void);
void gateway_arrows(void);
