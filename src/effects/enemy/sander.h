// special/sander (enemy attack 13): for each target a lightning bolt runs along the ground
// from under the attacker to the target in ten frames, then bursts there with debris,
// shards, rings, smoke and sparks; the target is struck in its frame 30. The stage is
// dimmed at the start and brought back once every strike has ended.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *sander_set;
// Where every bolt starts: the acting actor's joint slot 9, written by each launch.
extern psx_svector sander_origin;
void load_fx_sander(void);
int32_t start_fx_sander(uint16_t targets, int32_t actor);
