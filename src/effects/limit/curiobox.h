// LIMIT2/CURIOBOX: a toy dropped on the targets, one entry a toy: a huge hammer swung down
// beside them that raises dust where it strikes (kind 0), or one of three models dropped
// from above onto their centre, landing with a ring of puffs (kinds 1-3). Every target is
// struck 16 frames after the start.
#pragma once

#include <cstdint>

struct render_object;
struct rsd_resource;

extern render_object *curiobox_handle;
// The drop's model, fetched once by the drop's set-up: a later drop replaces it for a
// drop still falling.
extern rsd_resource *curiobox_drop_model;
void load_fx_curiobox(void);
int32_t start_fx_curiobox(uint16_t targets, int32_t actor);
int32_t start_fx_curiobox_2(uint16_t targets, int32_t actor);
int32_t start_fx_curiobox_3(uint16_t targets, int32_t actor);
int32_t start_fx_curiobox_4(uint16_t targets, int32_t actor);

// The signed heading from the targets' centre toward the acting actor.
int16_t curiobox_heading(int32_t dx, int32_t dz);
