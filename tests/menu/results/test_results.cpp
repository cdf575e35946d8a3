// The post-battle results screen on a headless menu layer, from the rewards of a won battle
// handed out by the battle rules: the pages' state machine and slides, the experience
// count, the level-up popup, the money count with its saturation, the item cursor, the
// hand-out of the taken items, and the screen without the battle's entries installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/battle.h"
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
    // 100 experience in level 20's band of 4000 counts 15 or 16 a frame; the counter stops
    // by itself and the page waits for another press.
    EXPECT_EQ(frames_until([] { return battle_rewards.member[0].exp == 27100; }), 7);
    EXPECT_EQ(battle_rewards.member[0].exp, 27100u);
    EXPECT_EQ(battle_rewards.member[0].exp_needed, 1600u);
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
    won.exp_total = 20000; // 47000: from level 20 to 24
    begin();
    frames_until([] { return menu_slide == 20; });
    frame(CONFIRM);
    frame();
    frame();
    ASSERT_LT(battle_rewards.member[0].exp, 27100u);
    ASSERT_EQ(battle_rewards.member[0].level, 20);
    frame(CONFIRM);
    EXPECT_EQ(results_state, 1);
    EXPECT_EQ(battle_rewards.member[0].exp, 47000u);
    EXPECT_EQ(battle_rewards.member[0].exp_needed, 2000u);
    EXPECT_EQ(battle_rewards.member[0].level, 24);
    // The level-up showed: sound, popup timer, the last level shown follows the row.
    EXPECT_EQ(results_row[0].last_level, battle_rewards.member[0].level);
    EXPECT_GT(results_row[0].levelup_timer, 0);
}

TEST_F(results_screen, RowsOfUsedSlotsOnlyDrawTheirMember) {
    member(2, 1, 7, 0, 300, 910); // out of HP: no experience
    begin();
    frames_until([] { return menu_slide == 20; });
    frame(); // drawn at s = 20
    // s = 20: rows at y 120, 240, 360; faces at (35, rowY + 9) for slots 0 and 2 only.
    EXPECT_TRUE(has_quad_at(menu_slot_batch(0), 35, 129));
    EXPECT_TRUE(quads(menu_slot_batch(1)).empty());
    EXPECT_TRUE(has_quad_at(menu_slot_batch(2), 35, 369));
    // Experience bars: 2 pixels per unit at (448, rowY + 53); slot 0 shows 2300 of its band
    // of 4000 (bar 35), slot 2 the start of its band (bar 0).
    std::vector<recorded_quad> bars = quads(menu_textures.gouraud_add);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].x0, 448);
    EXPECT_EQ(bars[1].y0, 173);
    EXPECT_EQ(bars[1].x1 - bars[1].x0, 2 * battle_rewards.member[0].bar);
    EXPECT_EQ(battle_rewards.member[0].bar, 35);
    EXPECT_EQ(battle_rewards.member[2].level, 7);
    EXPECT_EQ(battle_rewards.member[2].exp, 910u);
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
    won.money = 500;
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
    won.money = 0x1000;
    to_money_page();
    leave(); // 0xFFFFFF01 plus the rest would wrap to 0xF00

    EXPECT_EQ(money_get(), 0xFFFFFFFFu);
}

TEST_F(results_screen, CursorSkipsEmptyItemRows) {
    won.items[0] = {3, 2, 0};
    won.items[2] = {7, 1, 0};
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
    won.items[0] = {3, 10, 0};               // onto a stack: capped at 99
    won.items[1] = {9, 1, 0};                // left behind
    won.items[2] = {130, 120, 0};            // a new entry: capped at 99
    won.items[3] = {int16_t(384 + 5), 1, 0}; // an orb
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
    won.items[1] = {4, 2, 0};
    won.items[3] = {5, 3, 0};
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

TEST_F(results_screen, OneBandCountsIn256UpdatesAndStopsAtItsEnd) {
    member(0, 0, 20, 100, 200, 24700); // the start of level 20
    won.exp_total = 10000;             // 34700: level 22
    begin();                           // the first update only refreshes
    EXPECT_EQ(battle_rewards.member[0].exp, 24700u);
    EXPECT_EQ(battle_rewards.member[0].exp_needed, 4000u);
    for (int32_t n = 0; n < 255; n++)
        ASSERT_EQ(battle_module.update_exp_gauges(0), 1);
    EXPECT_EQ(battle_rewards.member[0].exp, 28684u); // 255 * 4000 / 256
    battle_module.update_exp_gauges(0);
    const reward_member_row &row = battle_rewards.member[0];
    EXPECT_EQ(row.level, 20);
    EXPECT_EQ(row.exp, 28700u);
    EXPECT_EQ(row.exp_needed, 0u);
    EXPECT_EQ(row.bar, 61);
    // The next band is level 21's, of 4410: 17 a step.
    battle_module.update_exp_gauges(0);
    EXPECT_EQ(row.level, 21);
    EXPECT_EQ(row.exp, 28717u);
    // Finishing shows the record as the battle left it.
    EXPECT_EQ(battle_module.update_exp_gauges(1), 0);
    EXPECT_EQ(row.level, 22);
    EXPECT_EQ(row.exp, 34700u);
    EXPECT_EQ(row.exp_needed, 3250u);
    EXPECT_EQ(battle_module.update_exp_gauges(0), 0);
}

TEST_F(results_screen, WithoutTheBattlesEntriesTheScreenStillRunsThrough) {
    battle_module.update_exp_gauges = nullptr;
    battle_module.add_won_items = nullptr;
    battle_module.get_member_stat_byte = nullptr;
    won.items[0] = {3, 2, 0};
    begin();
    // The rows stay as the battle's end filled them, and the count is over at once.
    EXPECT_EQ(battle_rewards.member[0].exp, 27100u);
    to_money_page();
    frame(CONFIRM); // takes every item
    leave();
    EXPECT_EQ(inventory_find(3), INVENTORY_EMPTY);
    results_technique_popup(40, 50, 0, 0);
}

} // namespace
