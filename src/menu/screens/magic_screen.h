// Menu screen 2: the spells, summons and enemy skills a member's orbs give, and casting
// the restoring spells outside battle on one member or the whole party.
#pragma once

#include <cstdint>

#include "menu/menu_layer.h"
#include "menu/navigator.h"

enum : int32_t {
    MAGIC_STATE_KIND = 0,
    MAGIC_STATE_CAST = 1,
    MAGIC_STATE_MAGIC = 2,
    MAGIC_STATE_SUMMONS = 3,
    MAGIC_STATE_ENEMY_SKILLS = 4,
};

struct magic_screen_record {
    int32_t state;
    int32_t caster;
    int32_t all_targets;
    navigator nav[5]; // kind, target, magic, summon, enemy skill
    const menu_rect *windows;
};
extern magic_screen_record magic_screen;

void magic_screen_init(int32_t ignored);
void magic_screen_main(int32_t frame);
void magic_screen_draw_member(void);
// The magic entry under the magic list's cursor.
int32_t magic_entry_index(void);
// Casts magic entry `entry` of the caster on party slot `target` (or the party when
// `all`): 1 cast, MP paid and sound 263; 0 refused. The missing-MP case also opens the
// popup.
int32_t magic_cast(int32_t caster, int32_t entry, int32_t target, int32_t all);
// What a restoring spell's power comes to for the caster.
int32_t magic_power(int32_t caster);
