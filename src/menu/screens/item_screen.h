// Menu screen 1: using items on party members, the key items, and arranging the
// inventory by hand or by one of seven orders.
#pragma once

#include <cstdint>

#include "menu/menu_layer.h"
#include "menu/navigator.h"

enum : int32_t {
    ITEM_STATE_COMMANDS = 0,
    ITEM_STATE_LIST = 1,
    ITEM_STATE_TARGET = 2,
    ITEM_STATE_KEY_ITEMS = 3,
    ITEM_STATE_ORDERS = 4,
    ITEM_STATE_BY_HAND = 5,
};

struct item_screen_record {
    int32_t state;
    navigator nav[6];
    uint8_t key_item_list[64];
    // The held column is kept with the hold; the marker is placed from the held index.
    int32_t hold_phase, hold_index, hold_column;
    uint8_t popup_text[80];
    const menu_rect *windows; // top, help, main, arrange orders
};
extern item_screen_record item_screen;

void item_screen_init(int32_t ignored);
void item_screen_main(int32_t frame);
void key_item_list_build(void);
uint16_t item_menu_restrictions(int32_t code);
int32_t limit_set_complete(int32_t character);
int32_t party_hp_full(int32_t slot);
int32_t party_mp_full(int32_t slot);
void inventory_sort(int32_t order);
void item_draw_kind_icon(int32_t x, int32_t y, int32_t code);
void popup_text_set(const uint8_t *text);
// The effect of an item on a party slot: 1 applied (sound played), 0 refused, -1 the code
// has no effect here.
int32_t item_apply(int32_t code, int32_t slot);
// The static order of arrange order 5, by item code.
uint16_t item_order_value(int32_t code);
