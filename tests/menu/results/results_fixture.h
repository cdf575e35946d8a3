// Shared set-up of the results screen's tests: the menu layer fixture with one party
// member, an empty inventory and orb stock, the battle's entries installed, an experience
// curve in the kernel, the won totals and drops filled by the test and handed out by the
// battle rules as a won battle's end does, the pad driven through its masks, and helpers
// that run frames up to the money page and out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/battle.h"
#include "battle/init/kernel_battle.h"
#include "battle/rules/rewards.h"
#include "bytes/bytes.h"
#include "input/pad.h"
#include "main/orbs.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_fixture.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/results.h"

namespace results_test {

using namespace menu_test;

constexpr uint32_t CONFIRM = 0x0020;
constexpr uint32_t UP = 0x1000;
constexpr uint32_t DOWN = 0x4000;

// Characters 0 and 1 share a curve of gradient 100 in every bracket, so that leaving
// level L takes 10 * (1 + 4 + ... + L * L): level 7 runs from 910 to 1400, level 20 from
// 24700 to 28700 (a band of 4000), 21 to 33110, 22 to 37950, 23 to 43240, 24 to 49000.
constexpr int32_t EXP_CURVE = 4;
constexpr int32_t EXP_GRADIENT = 100;

class results_screen : public menu_fixture {
  protected:
    // What the battle won: the totals and the drops that begin() hands out.
    battle_reward_record won{};

    void SetUp() override {
        menu_fixture::SetUp();
        if (HasFatalFailure()) return;
        saved_table = battle_module;
        battle_register_module(&battle_module);
        uint8_t *rules = kernel_battle_rules();
        saved_rules.assign(rules, rules + KB_SORT_KEYS);
        std::fill_n(rules, KB_SORT_KEYS, uint8_t(0)); // no statistic grows
        for (int32_t c : {0, 1})
            rules[KB_GROWTH + c * KB_GROWTH_SIZE + GROWTH_EXP_CURVE] = EXP_CURVE;
        for (int32_t b = 0; b < 8; b++)
            rules[KB_CURVES + EXP_CURVE * KB_CURVE_SIZE + 2 * b] = EXP_GRADIENT;
        game_state_clear();
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, INVENTORY_EMPTY);
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, 0xFFFFFFFFu);
        for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
            set_party_slot_id(s, 0xFF);
        member(0, 0, 20, 100, 200, 27000);
        pad_set_repeat(0, 0); // the repeat pulse is the held bits
        battle_rewards = {};
        for (reward_item_row &item : won.items)
            item = {-1, 0, 0};
        won.exp_total = 100;
        menu_leave_request = menu_results_done = 0;
        menu_clear_flag = 0;
        results_frame = 0;
    }
    void TearDown() override {
        pad_set_held_pressed(0, 0);
        battle_outcome = 0;
        battle_module = saved_table;
        std::copy(saved_rules.begin(), saved_rules.end(), kernel_battle_rules());
        menu_fixture::TearDown();
    }

    // Character `id` in party slot `slot` with its level, HP and experience (within the
    // level's band of the curve above).
    static void member(int32_t slot, int32_t id, int32_t level, int32_t hp, int32_t max_hp,
                       uint32_t exp) {
        set_party_slot_id(slot, uint8_t(id));
        uint8_t *rec = character_record(id);
        rec[CR_ID] = uint8_t(id);
        rec[CR_LEVEL] = uint8_t(level);
        cr_set_i16(CR_CURRENT_HP, int16_t(hp), rec);
        cr_set_i16(CR_MAX_HP, int16_t(max_hp), rec);
        put_le32(rec + CR_EXPERIENCE, exp);
        for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++)
            cr_set_orb_word(k, 0xFFFFFFFFu, rec);
    }

    // A won battle's end as the battle rules run it: the rewards reset, the totals and
    // drops summed, each member given the experience and orb points (none when out of
    // HP) with its result row filled, then the results screen opened.
    void begin(void) {
        reset_rewards();
        battle_rewards.exp_total = won.exp_total;
        battle_rewards.orb_points_total = won.orb_points_total;
        battle_rewards.money = won.money;
        std::copy(std::begin(won.items), std::end(won.items), battle_rewards.items);
        orb_added_log_reset();
        for (int32_t s = 0; s < REWARD_PARTY_SLOTS; s++) {
            uint8_t *rec = party_character_record(s);
            if (!rec) continue;
            const bool standing = cr_i16(CR_CURRENT_HP, rec) > 0;
            if (standing) award_orb_points(s, won.orb_points_total);
            give_experience(rec, standing ? won.exp_total : 0, s);
            fill_member_result(s);
        }
        battle_outcome = 4;
        battle_results_begin();
    }

    // One frame with these buttons held and newly pressed.
    void frame(uint32_t buttons = 0) {
        next_frame();
        pad_set_held_pressed(buttons, buttons);
        battle_results_frame();
        pad_set_held_pressed(0, 0);
    }
    // Frames without input until `done` holds (at most `limit` frames); the frames run.
    int32_t frames_until(bool (*done)(void), int32_t limit = 400) {
        int32_t n = 0;
        while (!done() && n < limit) {
            frame();
            n++;
        }
        return n;
    }

    // From the start to the money page with its fade-in over.
    void to_money_page(void) {
        begin();
        frames_until([] { return menu_slide == 20; });
        frame(CONFIRM); // starts the count
        frame(CONFIRM); // finishes it and turns the page
        ASSERT_EQ(results_state, 1);
        frames_until([] { return results_state == 2; });
        ASSERT_EQ(results_state, 2);
    }
    // From the money page's done row to the end of the screen.
    void leave(void) {
        ASSERT_EQ(results_item_row, RESULTS_ROW_DONE);
        frame(CONFIRM);
        ASSERT_EQ(results_state, 3);
        frames_until([] { return menu_leave_request != 0; });
        ASSERT_EQ(menu_leave_request, 1);
    }

    static bool has_quad_at(prim_batch *batch, float x, float y) {
        for (const recorded_quad &q : quads(batch))
            if (q.x0 == x && q.y0 == y) return true;
        return false;
    }

  private:
    battle_module_table saved_table{};
    std::vector<uint8_t> saved_rules;
};

} // namespace results_test
