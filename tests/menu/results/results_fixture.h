// Shared set-up of the results screen's tests: the menu layer fixture with one party
// member, an empty inventory and orb stock, a reward record filled by the test, the pad
// driven through its masks, and helpers that run frames up to the money page and out.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "battle/battle.h"
#include "bytes/bytes.h"
#include "input/pad.h"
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

class results_screen : public menu_fixture {
  protected:
    void SetUp() override {
        menu_fixture::SetUp();
        if (HasFatalFailure()) return;
        game_state_clear();
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, INVENTORY_EMPTY);
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, 0xFFFFFFFFu);
        for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
            set_party_slot_id(s, 0xFF);
        member(0, 0, 5, 100, 200, 1000, 200);
        pad_set_repeat(0, 0); // the repeat pulse is the held bits
        battle_rewards = {};
        for (reward_item_row &item : battle_rewards.items)
            item = {-1, 0, 0};
        battle_rewards.exp_total = 100;
        menu_leave_request = menu_results_done = 0;
        menu_clear_flag = 0;
        results_frame = 0;
    }
    void TearDown() override {
        pad_set_held_pressed(0, 0);
        battle_outcome = 0;
        menu_fixture::TearDown();
    }

    // Character `id` in party slot `slot` with its level, HP and experience.
    static void member(int32_t slot, int32_t id, int32_t level, int32_t hp, int32_t max_hp,
                       uint32_t exp, uint32_t to_next) {
        set_party_slot_id(slot, uint8_t(id));
        uint8_t *rec = character_record(id);
        rec[CR_LEVEL] = uint8_t(level);
        cr_set_i16(CR_CURRENT_HP, int16_t(hp), rec);
        cr_set_i16(CR_MAX_HP, int16_t(max_hp), rec);
        put_le32(rec + CR_EXPERIENCE, exp);
        put_le32(rec + CR_EXP_TO_NEXT, to_next);
        for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++)
            cr_set_orb_word(k, 0xFFFFFFFFu, rec);
    }

    void begin(void) {
        battle_rewards_begin();
        ASSERT_EQ(battle_outcome, 4);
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
};

} // namespace results_test
