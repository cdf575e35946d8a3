// LIMIT3/SOLBRECK: the acting actor holds an explosive stick whose fuse starts to spit
// sparks; it throws the stick, which tumbles in an arc to the targets' centre; a blast
// swells there while 20 pieces of debris fly out and bounce; all targets are struck 20
// runs after the blast.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *solbreck_handle;
extern uint16_t solbreck_mask;
extern psx_svector solbreck_fuse;  // the fuse tip in the stick's own frame
extern psx_svector solbreck_spark; // the reach of one spark, (0, 0, length)
extern psx_svector solbreck_turn;  // the thrown stick's angles
void load_fx_solbreck(void);
int32_t start_fx_solbreck(uint16_t targets, int32_t actor);
void begin_fx_solbreck(uint16_t targets, int32_t actor);
// The fuse sparks of a stick turned by rotation and standing at point: ten streaks from
// the fuse tip and ten dots, each 100-199 from it in a random direction.
void fx_solbreck_sparks(const psx_svector *point, const psx_matrix *rotation);
