// The shop's arithmetic: what may be bought with held and equipped copies, the quantity
// that money allows, a full inventory or stock, and what items and orbs sell for.
#include <gtest/gtest.h>

#include <vector>

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "graphics/directx.h"
#include "input/input_support.h"
#include "input/pad.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/screens/screens_fixture.h"
#include "menu/screens/shop_screen.h"

using namespace screens_test;

namespace {

// Drives the shop through single pad presses and reads the result from the mode, the quantity, the
// money, the inventory, the orb stock and the last sound. SetUp empties everything owned and
// builds shop 5 with one item, one weapon and one orb at known prices, so each test only adds the
// holdings and money its case needs. Most tests choose a mode directly, press confirm and then
// check what changed; two call shop_draw and one of those reads digit colours from the recorded
// quads.
class shop : public pad_screens_fixture {
  protected:
    void SetUp() override {
        pad_screens_fixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the rest has to be
        // skipped here.
        if (HasFatalFailure()) return;
        // With inventory and stock empty, the first thing bought lands in entry 0, where the tests
        // look for it.
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, INVENTORY_EMPTY);
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, 0xFFFFFFFFu);
        for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
            uint8_t *rec = character_record(r);
            for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++)
                cr_set_orb_word(k, 0xFFFFFFFFu, rec);
            rec[CR_WEAPON] = 0;
            rec[CR_ARMOUR] = 0;
            rec[CR_ACCESSORY] = 0xFF;
        }
        // Bits 0 to 2: characters 0, 1 and 2 are available and the other records are not.
        gs_set_party_mask(0x7);
        shop_table[5] = {};
        shop_table[5].entry_count = 3;
        shop_table[5].entries[0] = {0, 7};   // an item
        shop_table[5].entries[1] = {0, 130}; // weapon 2
        shop_table[5].entries[2] = {1, 20};  // an orb
        shop_prices[7] = 30;
        shop_prices[130] = 500;
        // Orb prices share the table with item prices and start at SHOP_ORB_PRICES.
        shop_prices[SHOP_ORB_PRICES + 20] = 900;
        shop_start(5);
        shop_screen.shop_fade_state = 1;
        navigator_init(&shop_screen.buy_nav, 0, 0, 1, 3, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0);
        sounds().clear();
    }
    void TearDown() override { pad_screens_fixture::TearDown(); }
    // One frame of input with the buttons both held and newly pressed, then released so that the
    // next call counts as a new press.
    void press(uint32_t bits) {
        pad_set_held_pressed(bits, bits);
        shop_input();
        pad_set_held_pressed(0, 0);
    }
    // The entry is a row of shop 5: 0 the item, 1 the weapon, 2 the orb.
    void buy_mode(int32_t entry) {
        shop_screen.shop_mode = SHOP_MODE_BUY;
        shop_screen.buy_nav.row = entry;
    }
};

TEST_F(shop, held_and_equipped_copies_count_against_99) {
    const shop_entry weapon = {0, 130};
    character_record(1)[CR_WEAPON] = 2;
    character_record(4)[CR_WEAPON] = 2; // not available
    inventory_add(inventory_entry(130, 97));
    EXPECT_EQ(shop_owned(weapon), 97);
    EXPECT_EQ(shop_equipped(weapon), 1);
    // 99 less 97 held and 1 equipped leaves 1. The copy on character 4 is not counted, as bit 4 is
    // not in the party mask.
    EXPECT_EQ(shop_buyable(weapon), 1);
    inventory_add(inventory_entry(130, 1));
    // Far more than the price of 500, so the refusal can only come from the count.
    gs_set_money(100000);
    buy_mode(1);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(shop_screen.shop_mode, SHOP_MODE_BUY) << "98 held and one equipped";
    EXPECT_EQ(sounds().back(), 3);
}

TEST_F(shop, the_quantity_never_rises_past_what_money_pays) {
    gs_set_money(95); // three at 30
    buy_mode(0);
    press(MENU_PAD_CONFIRM);
    ASSERT_EQ(shop_screen.shop_mode, SHOP_MODE_BUY_QUANTITY);
    for (int i = 0; i < 5; i++)
        press(MENU_PAD_RIGHT);
    EXPECT_EQ(shop_screen.shop_quantity, 3);
    // Up asks for ten more at once; the quantity stays at the limit instead of passing it.
    press(MENU_PAD_UP);
    EXPECT_EQ(shop_screen.shop_quantity, 3) << "ten more are not paid for";
    press(MENU_PAD_CONFIRM);
    // 95 - 3 x 30.
    EXPECT_EQ(money_get(), 5u);
    EXPECT_EQ(inventory_get(0), inventory_entry(7, 3));
}

TEST_F(shop, a_new_item_with_a_full_inventory_is_refused_and_costs_nothing) {
    // Ids 200 to 299 fill every entry and none of them is item 7, so there is neither a free entry
    // nor one to stack onto.
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        inventory_set(i, inventory_entry(200 + i % 100, 1));
    gs_set_money(1000);
    buy_mode(0);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(shop_screen.shop_mode, SHOP_MODE_BUY);
    EXPECT_EQ(money_get(), 1000u);
    EXPECT_EQ(sounds().back(), 3);

    // One already held still stacks onto its entry, up to 99 in all.
    inventory_set(5, inventory_entry(7, 97));
    press(MENU_PAD_CONFIRM);
    ASSERT_EQ(shop_screen.shop_mode, SHOP_MODE_BUY_QUANTITY);
    for (int i = 0; i < 4; i++)
        press(MENU_PAD_RIGHT);
    // Money would pay for 33, but 97 held leaves room for only 2. They cost 60 of the 1000.
    EXPECT_EQ(shop_screen.shop_quantity, 2);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(inventory_get(5), inventory_entry(7, 99));
    EXPECT_EQ(money_get(), 940u);
}

TEST_F(shop, the_purse_limits_every_price_even_near_its_top) {
    // A price that 32 bits of quantity x price would wrap: the quantity still stops.
    shop_prices[7] = 0x7FFFFFFFu;
    // The purse is 2 x 0x7FFFFFFF + 1, so two can be paid with 1 left. Three cost 0x17FFFFFFD,
    // which cut to 32 bits is 0x7FFFFFFD and would look affordable.
    gs_set_money(0xFFFFFFFFu);
    buy_mode(0);
    press(MENU_PAD_CONFIRM);
    ASSERT_EQ(shop_screen.shop_mode, SHOP_MODE_BUY_QUANTITY);
    for (int i = 0; i < 3; i++)
        press(MENU_PAD_RIGHT);
    press(MENU_PAD_UP);
    EXPECT_EQ(shop_screen.shop_quantity, 2);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(money_get(), 1u);
    EXPECT_EQ(inventory_get(0), inventory_entry(7, 2));
}

TEST_F(shop, an_item_whose_restriction_forbids_its_sale_is_refused) {
    // Item 8 and weapon 3 carry the no-sale bit in their records' restriction words.
    uint8_t *item = kernel_item_record(8);
    uint8_t *weapon = kernel_weapon_record(3);
    // Bit 0 is the no-sale bit, at byte 10 of an item record and byte 42 of a weapon record. The
    // weapon has bit 2 set as well, so the bit must be tested by mask and not by comparing the
    // whole value.
    item[10] = 0x01;
    weapon[42] = 0x05;
    inventory_set(0, inventory_entry(8, 4));
    inventory_set(1, inventory_entry(131, 1));
    inventory_set(2, inventory_entry(7, 1));
    gs_set_money(100);
    shop_screen.shop_mode = SHOP_MODE_SELL_ITEMS;
    for (int32_t column : {0, 1}) {
        shop_screen.item_nav.column = column;
        press(MENU_PAD_CONFIRM);
        EXPECT_EQ(shop_screen.shop_mode, SHOP_MODE_SELL_ITEMS) << column;
        EXPECT_EQ(sounds().back(), 3) << column;
    }
    EXPECT_EQ(money_get(), 100u);
    item[10] = 0x02; // another bit: sellable
    shop_screen.item_nav.column = 0;
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(shop_screen.shop_mode, SHOP_MODE_SELL_QUANTITY);
    // Put back by hand, because this class's SetUp does not reset the kernel records.
    item[10] = 0;
    weapon[42] = 0;
}

// Palettes of the digits drawn on row y from x on (a three-digit field).
std::vector<int32_t> digit_palettes(float x, float y) {
    std::vector<int32_t> out;
    // Keeps only quads exactly 14 wide whose left edge lies in the 42 units from x, so digits of a
    // neighbouring field stay out.
    for (const recorded_quad &q : quads(menu_textures.win_page_b))
        if (q.y0 == y && q.x0 >= x && q.x0 < x + 3 * 14 && q.x1 - q.x0 == 14)
            out.push_back(q.palette);
    return out;
}

TEST_F(shop, the_party_panel_compares_gear_for_those_who_can_wield_it) {
    for (int32_t r = 0; r < 3; r++)
        character_record(r)[CR_ID] = uint8_t(r);
    put_le16(kernel_weapon_record(2) + 14, 0x0002); // only character 1 wields weapon 2
    // Byte 4 is the weapon's attack: 10 now against 20 with weapon 2.
    kernel_weapon_record(2)[4] = 20;
    kernel_weapon_record(0)[4] = 10; // what everyone holds now
    buy_mode(1);
    shop_draw();
    // Character 1's cell: attack now at (311, 310), with weapon 2 at 361; defence below.
    EXPECT_EQ(digit_palettes(311, 310), std::vector<int32_t>({7, 7}));
    // Two entries because 20 has two digits, each drawn in the colour for a higher value.
    EXPECT_EQ(digit_palettes(361, 310), std::vector<int32_t>({6, 6})) << "higher";
    EXPECT_EQ(digit_palettes(361, 332), std::vector<int32_t>({7})) << "armour unchanged";
    EXPECT_TRUE(digit_palettes(150, 310).empty()) << "character 0 cannot wield it";
    put_le16(kernel_weapon_record(2) + 14, 0);
    kernel_weapon_record(2)[4] = 0;
    kernel_weapon_record(0)[4] = 0;
}

TEST_F(shop, every_mode_draws_in_both_layouts) {
    inventory_set(0, inventory_entry(7, 3));
    orb_stock_set(0, 20u | 300u << 8);
    set_party_slot_id(0, 0);
    for (int32_t mode : {2, 0}) {
        menu_set_display_mode(mode);
        // Relies on the mode constants being consecutive from the first to the last.
        for (int32_t m = SHOP_MODE_COMMANDS; m <= SHOP_MODE_SELL_CHOICE; m++) {
            SCOPED_TRACE(testing::Message() << "mode " << m << " display " << mode);
            shop_screen.shop_mode = m;
            shop_screen.buy_nav.row = 1;
            // Each mode is drawn with the slide still delayed and again with no delay left.
            shop_screen.slide_delay = 5;
            shop_draw();
            shop_screen.slide_delay = 0;
            shop_draw();
        }
    }
    menu_set_display_mode(2);
}

// The first argument is the present value and the second the one offered.
TEST(shop_compare, higher_is_6_lower_2_equal_7) {
    EXPECT_EQ(shop_compare_colour(10, 12), 6);
    EXPECT_EQ(shop_compare_colour(10, 8), 2);
    EXPECT_EQ(shop_compare_colour(10, 10), 7);
}

TEST_F(shop, an_orb_is_bought_only_with_money_and_room_in_the_stock) {
    // One short of the orb's price of 900.
    gs_set_money(899);
    buy_mode(2);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(orb_stock_get(0), 0xFFFFFFFFu);
    gs_set_money(2000);
    press(MENU_PAD_CONFIRM);
    // A bought orb has no points, so its word is just the id.
    EXPECT_EQ(orb_stock_get(0), 20u);
    EXPECT_EQ(money_get(), 1100u);
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        orb_stock_set(i, 3u);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(money_get(), 1100u) << "a full stock";
    EXPECT_EQ(sounds().back(), 3);
}

TEST_F(shop, items_sell_for_half_their_price_and_orbs_for_points_or_mastery) {
    inventory_set(0, inventory_entry(7, 5));
    // This is 15 below the top. Adding 2 x 15 = 30 would wrap to 14, so the sum has to stop at
    // 0xFFFFFFFF.
    gs_set_money(0xFFFFFFF0u);
    shop_screen.shop_mode = SHOP_MODE_SELL_ITEMS;
    press(MENU_PAD_CONFIRM);
    ASSERT_EQ(shop_screen.shop_mode, SHOP_MODE_SELL_QUANTITY);
    shop_screen.slide_delay = 0;
    press(MENU_PAD_RIGHT);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(inventory_get(0), inventory_entry(7, 3));
    EXPECT_EQ(money_get(), 0xFFFFFFFFu) << "2 x 15, saturating";
    shop_prices[SHOP_ORB_PRICES + 44] = 1;
    // In order: an orb with 1234 points sells for its points; one with all 24 point bits set is
    // mastered and brings 70 times its price of 900; orb 44, priced at 1, brings 1 despite 5000
    // points; an empty word is worth 0.
    const struct {
        uint32_t word, value;
    } cases[] = {{20u | 1234u << 8, 1234},
                 {0xFFFFFF00u | 20, 70 * 900},
                 {44u | 5000u << 8, 1},
                 {0xFFFFFFFFu, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(shop_orb_sale_value(c.word), c.value) << std::hex << c.word;
}

} // namespace
