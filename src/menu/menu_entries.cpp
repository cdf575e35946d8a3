// The menu's entries behind the game-state operations: the stand-alone screens, the stash
// sub-modes and the hub's menu operations, and the table through which the game layer
// reaches them.
#include "menu/menu.h"
#include "menu/menu_module.h"
#include "menu/results.h"

#include "graphics/dx_dbg.h"

constexpr int32_t ORB_SET_COUNT = 4;

static bool orb_set_valid(int32_t set) {
    if (set >= 0 && set < ORB_SET_COUNT) return true;
    debug_printf("ERROR: NO ORB SET %d\n", (int)set);
    return false;
}

void menu_run_name_entry(int32_t argument) {
    name_entry_screen_run(argument);
}

void menu_run_shop(int32_t shop) {
    shop_screen_run(shop);
}

int32_t menu_run_load_screen(void) {
    return load_screen_run();
}

void menu_run_save_screen(void) {
    save_screen_run();
}

// The party screen run directly; no path of the game calls it.
void menu_run_party_screen(int32_t argument) {
    party_screen_run(argument);
}

void menu_stash_character(int32_t character) {
    character_stash_apply(character);
}

void menu_unstash_character(int32_t character) {
    character_unstash_apply(character);
}

void menu_op15_gather_orbs(void) {
    orb_gather_apply();
}

void menu_op16_return_orbs(void) {
    orb_return_apply();
}

void menu_op17_strip_character(int32_t character) {
    character_strip_apply(character);
}

void menu_op21_scale_hp(void) {
    menu_op21_scale_hp_apply();
}

void menu_op22_check_orb_set(int32_t set) {
    if (orb_set_valid(set)) menu_op22_check_orb_set_apply(set);
}

void menu_op23_add_orb_set(int32_t set) {
    if (orb_set_valid(set)) menu_op23_add_orb_set_apply(set);
}

void menu_register_module(menu_module_table *table) {
    table->enter = menu_module_init;
    table->exit = menu_module_exit;
    table->frame = menu_module_main;
    table->mouse = menu_module_mouse;
    table->keys = menu_module_keys;
    table->gather_orbs = menu_op15_gather_orbs;
    table->return_orbs = menu_op16_return_orbs;
    table->strip_character = menu_op17_strip_character;
    table->scale_hp = menu_op21_scale_hp;
    table->check_orb_set = menu_op22_check_orb_set;
    table->add_orb_set = menu_op23_add_orb_set;
    table->fill_special_tables = party_fill_special_tables;
    table->results_begin = battle_results_begin;
}
