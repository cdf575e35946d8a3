// The post-battle results screen on a headless menu layer, from a reward record filled by
// the test: the pages' state machine and slides, the experience count, the level-up popup,
// the money count with its saturation, the item cursor and the hand-out of the taken items.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/battle.h"
#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "input/pad.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/results.h"
#include "results_fixture.h"

using namespace results_test;

namespace {

TEST_F(results_screen, SlidesInWaitsCountsAndTurnsThePage) {
    begin();
    EXPECT_EQ(results_state, 0);
    EXPECT_EQ(menu_slide, 100);
    EXPECT_EQ(menu_clear_flag, 1);
    // 27 frames of slide-in; a press meanwhile does not start the count.
    frame(CONFIRM);
    EXPECT_EQ(results_counting, 0);
    EXPECT_EQ(frames_until([] { return menu_slide == 20; }), 26);
    frame();
    EXPECT_EQ(menu_slide, 20);
    EXPECT_EQ(results_counting, 0);
    frame(CONFIRM);
    EXPECT_EQ(results_counting, 1);
    // 100 experience in a band of 1440 counts 5 or 6 a frame; the counter stops by itself
    // and the page waits for another press.
    frames_until([] { return battle_rewards.member[0].exp == 1100; });
    EXPECT_EQ(battle_rewards.member[0].exp, 1100u);
    EXPECT_EQ(battle_rewards.member[0].exp_needed, 100u);
    frame();
    frame();
    EXPECT_EQ(results_state, 0);
    frame(CONFIRM);
    EXPECT_EQ(results_state, 1);
    EXPECT_EQ(results_fade, 255);
    EXPECT_EQ(menu_slide_step, 3);
    // The money page's fade-in takes 43 frames, the slide-out is over before.
    EXPECT_EQ(frames_until([] { return results_state == 2; }), 43);
    EXPECT_EQ(menu_slide, 100);
    EXPECT_EQ(results_fade, 0);
}

TEST_F(results_screen, PressDuringTheCountFinishesItAndTurnsThePage) {
    battle_rewards.exp_total = 5000; // several levels from level 5
    begin();
    frames_until([] { return menu_slide == 20; });
    frame(CONFIRM);
    frame();
    frame();
    ASSERT_LT(battle_rewards.member[0].exp, 6000u);
    frame(CONFIRM);
    EXPECT_EQ(results_state, 1);
    EXPECT_EQ(battle_rewards.member[0].exp, 6000u);
    EXPECT_GT(battle_rewards.member[0].level, 5);
    // The level-up showed: sound, popup timer, the last level shown follows the row.
    EXPECT_EQ(results_row[0].last_level, battle_rewards.member[0].level);
    EXPECT_GT(results_row[0].levelup_timer, 0);
}

TEST_F(results_screen, RowsOfUsedSlotsOnlyDrawTheirMember) {
    member(2, 1, 7, 0, 300, 0, 1920);
    begin();
    frames_until([] { return menu_slide == 20; });
    frame(); // drawn at s = 20
    // s = 20: rows at y 120, 240, 360; faces at (35, rowY + 9) for slots 0 and 2 only.
    EXPECT_TRUE(has_quad_at(menu_slot_batch(0), 35, 129));
    EXPECT_TRUE(quads(menu_slot_batch(1)).empty());
    EXPECT_TRUE(has_quad_at(menu_slot_batch(2), 35, 369));
    // Experience bars: 2 pixels per unit at (448, rowY + 53); slot 0 needs 200 of its band
    // of 1440 (bar 52), slot 2 the whole band (bar 0).
    std::vector<recorded_quad> bars = quads(menu_textures.gouraud_add);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].x0, 448);
    EXPECT_EQ(bars[1].y0, 173);
    EXPECT_EQ(bars[1].x1 - bars[1].x0, 2 * battle_rewards.member[0].bar);
    EXPECT_EQ(battle_rewards.member[0].bar, 52);
    EXPECT_EQ(bars[3].y0, 413);
    EXPECT_EQ(bars[3].x1, bars[3].x0);
}

TEST_F(results_screen, WithoutItemsTheCursorStartsOnTheDoneRow) {
    begin();
    EXPECT_EQ(results_items_present, 0);
    EXPECT_EQ(results_item_row, RESULTS_ROW_DONE);
    to_money_page();
    // No hand cursor and no item rows: the hand is drawn from win_page_b at (0, 433).
    EXPECT_FALSE(has_quad_at(menu_textures.win_page_b, 0, 433));
    leave();
}

TEST_F(results_screen, MoneyCountsInAndTheRestGoesInAtOnce) {
    gs_set_money(1000);
    battle_rewards.money = 500;
    to_money_page();
    const uint32_t before = battle_rewards.money;
    frame();
    frame();
    EXPECT_EQ(battle_rewards.money, before - 2);
    EXPECT_EQ(money_get() + battle_rewards.money, 1500u);
    leave();
    EXPECT_EQ(battle_rewards.money, 0u);
    EXPECT_EQ(money_get(), 1500u);
    EXPECT_EQ(battle_outcome, 0);
    EXPECT_EQ(menu_results_done, 1);
}

TEST_F(results_screen, MoneySaturatesInsteadOfWrapping) {
    gs_set_money(0xFFFFFF00u);
    battle_rewards.money = 0x1000;
    to_money_page();
    leave(); // 0xFFFFFF01 plus the rest would wrap to 0xF00

    EXPECT_EQ(money_get(), 0xFFFFFFFFu);
}

TEST_F(results_screen, CursorSkipsEmptyItemRows) {
    battle_rewards.items[0] = {3, 2, 0};
    battle_rewards.items[2] = {7, 1, 0};
    to_money_page();
    EXPECT_EQ(results_item_row, 0);
    const struct {
        uint32_t button;
        int32_t row;
    } steps[] = {{DOWN, 1}, {DOWN, 3}, {DOWN, 5}, {DOWN, 0}, {UP, 5}, {UP, 3}, {UP, 1}, {UP, 0}};
    for (const auto &s : steps) {
        frame(s.button);
        EXPECT_EQ(results_item_row, s.row) << "button " << s.button;
    }
    // The hand cursor over row 0 at (0, 133), over item row 3 at (33, 178 + 134).
    frame();
    EXPECT_TRUE(has_quad_at(menu_textures.win_page_b, 0, 133));
    frame(DOWN);
    frame(DOWN);
    EXPECT_TRUE(has_quad_at(menu_textures.win_page_b, 33, 312));
}

TEST_F(results_screen, TakenItemsGoToTheInventoryAndTheOrbStock) {
    inventory_set(0, inventory_entry(3, 95));
    battle_rewards.items[0] = {3, 10, 0};               // onto a stack: capped at 99
    battle_rewards.items[1] = {9, 1, 0};                // left behind
    battle_rewards.items[2] = {130, 120, 0};            // a new entry: capped at 99
    battle_rewards.items[3] = {int16_t(384 + 5), 1, 0}; // an orb
    to_money_page();
    frame(DOWN); // row 1
    frame(DOWN); // row 2
    frame(CONFIRM);
    EXPECT_EQ(battle_rewards.items[1].taken, 1);
    frame(CONFIRM);
    EXPECT_EQ(battle_rewards.items[1].taken, 0);
    frame(DOWN);
    frame(CONFIRM);
    frame(DOWN);
    frame(CONFIRM);
    frame(DOWN);
    ASSERT_EQ(results_item_row, RESULTS_ROW_DONE);
    frame(UP);
    frame(UP);
    frame(UP);
    frame(UP);
    frame(CONFIRM); // row 1
    frame(DOWN);
    frame(DOWN);
    frame(DOWN);
    frame(DOWN);
    leave();
    EXPECT_EQ(inventory_get(0), inventory_entry(3, 99));
    EXPECT_EQ(inventory_find(9), INVENTORY_EMPTY);
    EXPECT_EQ(inventory_find(130), inventory_entry(130, 99));
    EXPECT_EQ(orb_stock_get(0), 5u);
}

TEST_F(results_screen, TakeAllMarksEveryItemAndGoesToTheDoneRow) {
    battle_rewards.items[1] = {4, 2, 0};
    battle_rewards.items[3] = {5, 3, 0};
    to_money_page();
    frame(CONFIRM);
    EXPECT_EQ(results_item_row, RESULTS_ROW_DONE);
    for (const reward_item_row &item : battle_rewards.items)
        EXPECT_EQ(item.taken, 1);
    leave();
    EXPECT_EQ(inventory_find(4), inventory_entry(4, 2));
    EXPECT_EQ(inventory_find(5), inventory_entry(5, 3));
}

TEST_F(results_screen, PopupsDrawTheirIconsAndWindows) {
    // The new-orb popup: its icon at (x + 13, y + 11), the 16 x 16 cell shown doubled, with
    // the orb's category as palette.
    results_new_orb_popup(216, 30, 5);
    std::vector<recorded_quad> all;
    for (prim_batch *b : {menu_textures.win_page_a, menu_textures.win_page_b,
                          menu_textures.win_page_c, menu_textures.win_page_d}) {
        std::vector<recorded_quad> q = quads(b);
        all.insert(all.end(), q.begin(), q.end());
    }
    const auto icon = std::find_if(all.begin(), all.end(), [](const recorded_quad &q) {
        return q.x0 == 229 && q.y0 == 41 && q.x1 - q.x0 == 32 && q.y1 - q.y0 == 32;
    });
    ASSERT_NE(icon, all.end());
    EXPECT_EQ(icon->palette, orb_kind_category(5));
    // Its window's top-left corner at (216, 30).
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [](const recorded_quad &q) { return q.x0 == 216 && q.y0 == 30; }));
}

} // namespace

namespace {

// The battle stand-in's side: the reward rows of the kernel's battle rules and the
// experience counters behind the results screen.
class battle_rewards_source : public ::testing::Test {
  protected:
    void SetUp() override {
        menu_register_module(&menu_module);
        game_state_clear();
        for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
            set_party_slot_id(s, 0xFF);
        std::fill_n(kernel_battle_rules() + REWARD_SOURCE_OFFSET,
                    BATTLE_RULES_SIZE - REWARD_SOURCE_OFFSET, uint8_t(0));
    }
    void TearDown() override { battle_outcome = 0; }

    static void put_row(int32_t row, uint32_t tag, uint16_t scene, uint32_t exp, uint32_t money,
                        const int16_t (&items)[4][2]) {
        uint8_t *p = kernel_battle_rules() + REWARD_SOURCE_OFFSET + row * REWARD_SOURCE_ROW_SIZE;
        put_le32(p, tag);
        put_le16(p + 4, scene);
        put_le32(p + 8, exp);
        put_le32(p + 12, 7);
        put_le32(p + 16, money);
        for (int32_t i = 0; i < 4; i++) {
            put_le16(p + 20 + 4 * i, uint16_t(items[i][0]));
            put_le16(p + 22 + 4 * i, uint16_t(items[i][1]));
        }
    }
};

TEST_F(battle_rewards_source, RowsByScene) {
    put_row(0, REWARD_SOURCE_TAG + 1, 1, 999, 999, {{1, 1}, {-1, 0}, {-1, 0}, {-1, 0}});
    put_row(3, REWARD_SOURCE_TAG, 1, 40, 25, {{2, 3}, {-1, 0}, {6, 0}, {400, 1}});
    // The rows next to it and the last row keep their own fourth items.
    put_row(4, REWARD_SOURCE_TAG, 3, 1, 1, {{-1, 0}, {-1, 0}, {-1, 0}, {9, 9}});
    put_row(7, REWARD_SOURCE_TAG, 4, 1, 1, {{-1, 0}, {-1, 0}, {-1, 0}, {8, 2}});
    ASSERT_EQ(battle_rewards_load(4), 1);
    EXPECT_EQ(battle_rewards.items[3].code, 8);
    EXPECT_EQ(battle_rewards.items[3].count, 2);
    ASSERT_EQ(battle_rewards_load(3), 1);
    EXPECT_EQ(battle_rewards.items[3].code, 9);
    EXPECT_EQ(battle_rewards_load(2), 0);
    ASSERT_EQ(battle_rewards_load(1), 1);
    EXPECT_EQ(battle_rewards.exp_total, 40u);
    EXPECT_EQ(battle_rewards.orb_points_total, 7u);
    EXPECT_EQ(battle_rewards.money, 25u);
    const int16_t codes[4] = {2, -1, -1, 400}; // a count of 0 is no item
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(battle_rewards.items[i].code, codes[i]) << "row " << i;
}

TEST_F(battle_rewards_source, OneBandTakes256Updates) {
    set_party_slot_id(0, 0);
    uint8_t *rec = character_record(0);
    rec[CR_LEVEL] = 5;
    put_le32(rec + CR_EXPERIENCE, 0);
    put_le32(rec + CR_EXP_TO_NEXT, 1440); // the whole band of level 5
    battle_rewards = {};
    battle_rewards.exp_total = 100000;
    battle_rewards_begin(); // the first update only refreshes
    EXPECT_EQ(battle_rewards.member[0].exp, 0u);
    for (int32_t n = 0; n < 255; n++)
        EXPECT_EQ(battle_module.update_exp_gauges(0), 1);
    EXPECT_EQ(battle_rewards.member[0].level, 5);
    EXPECT_LT(battle_rewards.member[0].exp, 1440u);
    battle_module.update_exp_gauges(0);
    EXPECT_EQ(battle_rewards.member[0].level, 6);
    EXPECT_EQ(battle_rewards.member[0].exp, 1440u);
    EXPECT_EQ(battle_rewards.member[0].bar, 0);
    // Finishing counts the rest in at once, up to the last level.
    EXPECT_EQ(battle_module.update_exp_gauges(1), 0);
    EXPECT_EQ(battle_rewards.member[0].exp, 100000u);
    EXPECT_EQ(battle_module.update_exp_gauges(0), 0);
}

} // namespace
