// The streak spells: from a spot on the ground, a fan of glowing cells shoots out every
// frame for ten frames, each cell slowing and curling upward as it fades; the hit comes
// at frame 10. MAGIC/REZIST and MAGIC/MIRT fan out under each target, BLUE/HOWIN once
// under the middle of its targets (or under its caster when the caster is one of them).
#pragma once

#include <cstdint>

struct render_object;

extern render_object *rezist_set, *mirt_set, *howin_set;

void load_fx_rezist(void);
int32_t start_fx_rezist(uint16_t targets, int32_t actor);

void load_fx_mirt(void);
int32_t start_fx_mirt(uint16_t targets, int32_t actor);
void begin_fx_mirt(uint16_t targets, int32_t actor);

void load_fx_howin(void);
int32_t start_fx_howin(uint16_t targets, int32_t actor);
// The actor HOWIN's fan centres on: the caster when in the mask, else the middle target
// (the lower middle one of an even count); -1 when the mask names no actor 0-9.
int32_t howin_centre(uint16_t targets, int32_t actor);
