// The game's shop and price tables: shop 0 sells the first remedies, a weapon, an armour
// and two orbs; every other shop its first remedy.
#include "menu/screens/shop_screen.h"

namespace {

// The kind cycles through 1 to 8 with the shop number, so shop 0 and shop 8 both get kind 1 and
// shop 9 gets kind 2. The record starts zeroed, which leaves the entries past entry_count at zero.
shop_record make_shop(int32_t number) {
    shop_record s{};
    s.shop_kind = uint8_t(1 + number % 8);
    if (number != 0) {
        s.entry_count = 1;
        s.entries[0] = {0, 0};
        return s;
    }
    // Each pair is kind and value. Code 130 is weapon 2 (130 - 128), 257 is armour 1 (257 - 256),
    // and kind 1 values are orb ids.
    const shop_entry entries[] = {{0, 0},   {0, 1},   {0, 2}, {0, 3},
                                  {0, 130}, {0, 257}, {1, 2}, {1, 15}};
    s.entry_count = uint16_t(sizeof entries / sizeof entries[0]);
    for (int32_t i = 0; i < s.entry_count; i++)
        s.entries[i] = entries[i];
    return s;
}

struct tables {
    tables() {
        for (int32_t i = 0; i < SHOP_COUNT; i++)
            shop_table[i] = make_shop(i);
        // Each range restarts its own scale: code 130 costs 300 + 10 * 2 = 320 and code 257 costs
        // 260.
        for (int32_t code = 0; code < 320; code++)
            shop_prices[code] = code < 128   ? uint32_t(50 + 10 * code)
                                : code < 256 ? uint32_t(300 + 10 * (code - 128))
                                : code < 288 ? uint32_t(250 + 10 * (code - 256))
                                             : 1000u;
        for (int32_t id = 0; id < 91; id++)
            shop_prices[SHOP_ORB_PRICES + id] = id == 44 ? 1u : uint32_t(1000 + 100 * id);
    }
};

} // namespace

shop_record shop_table[SHOP_COUNT];
uint32_t shop_prices[SHOP_PRICE_COUNT];
// Must stay below the two arrays: its constructor fills them during static initialisation, so
// another file's static initialiser may still read zeros.
static const tables g_tables;
