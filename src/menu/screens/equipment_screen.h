// Menu screen 4: changing one party member's weapon, armour and accessory against the
// inventory, with the statistics of the worn piece beside a candidate's.
#pragma once

#include <cstdint>

#include "menu/menu_layer.h"
#include "menu/navigator.h"

constexpr int32_t EQUIPMENT_CANDIDATES = 320;

struct equipment_screen_record {
    int32_t state; // 0 kind, 1 candidate
    int32_t slot;
    int32_t changed;
    navigator nav[2]; // kind, candidates
    uint8_t candidates[EQUIPMENT_CANDIDATES];
    int32_t candidate_count;
    const menu_rect *windows; // top, help, slots, statistics, candidates
};
extern equipment_screen_record equipment_screen;

void equipment_screen_init(int32_t ignored);
void equipment_screen_main(int32_t frame);
// Kind 0 weapon, 1 armour, 2 accessory: the count of candidates.
int32_t equipment_candidates_build(int32_t kind);
// Equips piece `index` of `kind` on party slot `slot`: the new piece leaves the inventory
// and the old one goes back; orbs whose slot the new piece lacks go to the stock. 0 (and
// nothing changed) when the old piece would find no room in the inventory.
int32_t equipment_equip(int32_t slot, int32_t kind, int32_t index);
// Takes off the slot's accessory into the inventory; 0 when there is no room for it.
int32_t equipment_remove_accessory(int32_t slot);
void equipment_draw_slots(int32_t x, int32_t y, const uint8_t *layout);
void equipment_draw_stats(int32_t x, int32_t y);
// 1 when an entry of that code could be added to the inventory without loss.
int32_t inventory_has_room(int32_t code);
