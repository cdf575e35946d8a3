// The thunder spells: a bolt on each target in turn (MAGIC/THUNDER), a bolt with rings of
// sparks (MAGIC/KESTRAVO), a bolt that throws up stones under each target (MAGIC/THUNDER3)
// and five strikes among all the targets under a flickering sky (MAGIC/THUNDER4).
#pragma once

#include <cstdint>

struct render_object;

extern render_object *thunder_set, *kestravo_set, *thunder3_set, *thunder4_set;

void load_fx_thunder(void);
int32_t start_fx_thunder(uint16_t targets, int32_t actor);

void load_fx_kestravo(void);
int32_t start_fx_kestravo(uint16_t targets, int32_t actor);
void begin_fx_kestravo(uint16_t targets, int32_t actor);

void load_fx_thunder3(void);
int32_t start_fx_thunder3(uint16_t targets, int32_t actor);
void begin_fx_thunder3(uint16_t targets, int32_t actor);

// The dispatch's all-target cell start_fx_thunder4 holds this entry.
void load_fx_thunder4(void);
int32_t start_fx_thunder4_all(uint16_t targets, int32_t actor);
void begin_fx_thunder4(uint16_t targets, int32_t actor);
