// magic/ormly: the extra model shown over the targets in two forms: rising over sparks
// (form A), or rising or falling through rings and motes while the stage and the actors
// darken (form B); each in two variants of the spark colour.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *ormly_set;
void load_fx_ormly(void);
int32_t start_fx_ormly_0(uint16_t targets, int32_t actor);
int32_t start_fx_ormly_1(uint16_t targets, int32_t actor);
int32_t start_fx_ormly_2(uint16_t targets, int32_t actor);
int32_t start_fx_ormly_3(uint16_t targets, int32_t actor);
void begin_fx_ormly_0(uint16_t targets, int32_t actor);
void begin_fx_ormly_1(uint16_t targets, int32_t actor);
