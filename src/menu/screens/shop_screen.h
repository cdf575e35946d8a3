// The shop screen of the menu module's sub-mode 8: the shop and price tables, the screen
// record and the buying and selling arithmetic.
#pragma once

#include <cstdint>

#include "menu/navigator.h"

constexpr int32_t SHOP_COUNT = 80;
constexpr int32_t SHOP_ENTRIES = 10;
constexpr int32_t SHOP_PRICE_COUNT = 384 + 91;
constexpr int32_t SHOP_ORB_PRICES = 384;

struct shop_entry {
    uint16_t kind; // 0 an item code, 1 an orb id
    uint32_t value;
};
struct shop_record {
    uint8_t shop_kind; // 1-8: the title
    uint8_t greeting_set;
    uint16_t entry_count; // 1-10
    shop_entry entries[SHOP_ENTRIES];
};
extern shop_record shop_table[SHOP_COUNT];
extern uint32_t shop_prices[SHOP_PRICE_COUNT];

enum : int32_t {
    SHOP_MODE_COMMANDS = 0,
    SHOP_MODE_BUY = 1,
    SHOP_MODE_SELL_ITEMS = 2,
    SHOP_MODE_SELL_ORBS = 3,
    SHOP_MODE_BUY_QUANTITY = 4,
    SHOP_MODE_SELL_QUANTITY = 5,
    SHOP_MODE_SELL_CHOICE = 6,
};

struct shop_screen_record {
    int32_t shop_number;
    int32_t shop_kind;
    int32_t shop_mode;
    int32_t shop_fade_state;
    int32_t shop_quantity;
    int32_t slide_delay;
    navigator command_nav, buy_nav, item_nav, orb_nav, choice_nav;
};
extern shop_screen_record shop_screen;

// Counts of the buy side for a shop entry: held, equipped by available characters, and
// what may still be bought (99 - held - equipped).
int32_t shop_owned(const shop_entry &e);
int32_t shop_equipped(const shop_entry &e);
int32_t shop_buyable(const shop_entry &e);
// What an orb of the stock sells for.
uint32_t shop_orb_sale_value(uint32_t word);
// The entry under the buy list's cursor, an entry's price, the inventory index and the
// stock index under the sell lists' cursors, and quantity x price without overflow.
const shop_entry &shop_buy_entry(void);
uint32_t shop_price(const shop_entry &e);
int32_t shop_item_index(void);
int32_t shop_orb_index(void);
uint64_t shop_total(int32_t quantity, uint32_t price);
// An inventory entry that is held and whose restriction word lets it be sold.
int32_t shop_item_sellable(uint16_t entry);
// The colour of a would-be value against the current one: 6 higher, 2 lower, 7 equal.
int32_t shop_compare_colour(int32_t current, int32_t offered);
extern int32_t shop_frame_count;
void shop_start(int32_t shop);
// One frame of input in the current mode.
void shop_input(void);
// The screen's windows for the current mode, in the display layout in use.
void shop_draw(void);
