// SPECIAL/KONOHA (enemy attack 35 by its preload only): a whirlwind of sixty leaves raised
// beside the attacker, carried to the targets' centre, tightened and lifted, then
// scattered in all directions while every target is struck at once at frame 40. One
// timeline for all the targets.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *konoha_handle;
extern int16_t konoha_leaf_level;
void load_fx_konoha(void);
int32_t start_fx_konoha(uint16_t targets, int32_t actor);
