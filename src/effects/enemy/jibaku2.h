// SPECIAL/JIBAKU2 (enemy attack 67): the attacker blows itself up. For each target in turn
// the whole blast plays at the attacker's hit joint: crackling sparks, then debris, a fan
// of shards, rings, smoke and arcs, then a second crackle; the target is struck in its own
// frame 40. The stage darkens fully for the first 39 frames of the attack.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *jibaku2_set;
void load_fx_jibaku2(void);
int32_t start_fx_jibaku2(uint16_t targets, int32_t actor);
