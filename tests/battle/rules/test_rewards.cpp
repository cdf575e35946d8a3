// Rewards: experience curves and level-up growth from synthetic kernel curves, the level
// cap, the results screen's counting, limit learning, the party's write-back and won items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "action_fixture.h"
#include "battle/battle.h"
#include "battle/rules/rewards.h"
#include "bytes/bytes.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "support/capture.h"

namespace {

// Curve c: the same {gradient, base} in all eight brackets.
void set_curve(int32_t c, int32_t gradient, int32_t base) {
    uint8_t *p = kernel_battle_rules() + KB_CURVES + c * KB_CURVE_SIZE;
    for (int32_t b = 0; b < 8; b++) {
        p[2 * b] = uint8_t(gradient);
        p[2 * b + 1] = uint8_t(int8_t(base));
    }
}

void set_gain(int32_t table, int32_t index, int32_t value) {
    kernel_battle_rules()[KB_GAINS + table * KB_GAIN_SIZE + index] = uint8_t(value);
}

uint8_t *growth(int32_t character) {
    return kernel_battle_rules() + KB_GROWTH + character * KB_GROWTH_SIZE;
}

class rewards_test : public action_test {
  protected:
    uint8_t *rec = nullptr;

    void SetUp() override {
        action_test::SetUp();
        fill_random_table(0); // every (rand8 & 7) is 0
        game_state_clear();
        std::memset(kernel_battle_rules(), 0, KB_SORT_KEYS);
        uint8_t *g = growth(0);
        for (int32_t j = 0; j < 6; j++)
            g[GROWTH_STAT_CURVES + j] = 1;
        g[GROWTH_HP_CURVE] = 2;
        g[GROWTH_MP_CURVE] = 3;
        g[GROWTH_EXP_CURVE] = 4;
        std::memset(g + GROWTH_LIMITS, 255, 12);
        g[GROWTH_LIMITS] = 128 + 96;
        g[GROWTH_LIMITS + 3] = 128 + 99;
        put_le16(g + GROWTH_KILLS, 5);
        put_le16(g + GROWTH_KILLS + 2, 0xFFFF);
        put_le16(g + GROWTH_USES, 2);
        put_le16(g + GROWTH_USES + 2, 3);
        set_curve(1, 50, 10);
        set_curve(2, 20, 5);
        set_curve(3, 30, 3);
        set_curve(4, 10, 0); // exp_needed(L) = sum of i * i
        for (int32_t i = 0; i < 12; i++) {
            set_gain(0, i, i);
            set_gain(1, i, 100);
            set_gain(2, i, 100);
        }
        rec = character_record(0);
        rec[CR_ID] = 0;
        rec[CR_LEVEL] = 1;
        for (int32_t j = 0; j < 6; j++)
            rec[CR_BASE_STATS + j] = 5;
        put_le16(rec + CR_BASE_MAX_HP, 200);
        put_le16(rec + CR_BASE_MAX_MP, 10);
        for (int32_t s = 0; s < 3; s++)
            set_party_slot_id(s, s == 0 ? 0 : BATTLE_NONE);
        battle_rewards = {};
    }
};

TEST_F(rewards_test, experience_needed_follows_the_curve) {
    EXPECT_EQ(exp_needed(0, 0), 0u);
    EXPECT_EQ(exp_needed(0, 1), 1u);
    EXPECT_EQ(exp_needed(0, 2), 5u);
    EXPECT_EQ(exp_needed(0, 10), 385u);
    set_curve(4, 7, 0); // terms truncate one by one: 0 + 2 + 6 = 8
    EXPECT_EQ(exp_needed(0, 3), 8u);
}

TEST_F(rewards_test, one_level_up_grows_each_value_by_the_tables) {
    give_experience(rec, 3, 0);
    EXPECT_EQ(rec[CR_LEVEL], 2);
    // Statistic: target 2 x 50 / 100 + 10 = 11, d = 6, index 7, gain 7.
    EXPECT_EQ(rec[CR_BASE_STATS], 12);
    // HP: h(1) = 220, index clamp(110 - 100 + 1) = 11, + (240 - 220) x 100%.
    EXPECT_EQ(le16(rec + CR_BASE_MAX_HP), 220);
    // MP: m(1) = 9, index clamp(90 - 100 + 1) = 0, + (12 - 9) x 100%.
    EXPECT_EQ(le16(rec + CR_BASE_MAX_MP), 13);
    EXPECT_EQ(le32(rec + CR_EXPERIENCE), 3u);
    EXPECT_EQ(le32(rec + CR_EXP_TO_NEXT), 2u);
    EXPECT_EQ(rec[CR_EXPERIENCE_BAR], 2 * 61 / 4);
    EXPECT_EQ(exp_counting.slot[0].start_level, 1);
    EXPECT_EQ(exp_counting.slot[0].thresholds[0], 0u);
    EXPECT_EQ(exp_counting.slot[0].thresholds[1], 1u);
    EXPECT_EQ(exp_counting.slot[0].thresholds[2], 5u);
}

TEST_F(rewards_test, level_99_and_the_caps_are_never_passed) {
    for (int32_t i = 0; i < 12; i++) {
        set_gain(0, i, 200);
        set_gain(1, i, 255);
        set_gain(2, i, 255);
    }
    set_curve(2, 255, 100);
    set_curve(3, 255, 100);
    put_le16(rec + CR_BASE_MAX_HP, 0); // grown as if it were 1
    put_le16(rec + CR_BASE_MAX_MP, 0);
    give_experience(rec, 2000000000u, -1);
    EXPECT_EQ(rec[CR_LEVEL], 99);
    EXPECT_EQ(le32(rec + CR_EXPERIENCE), EXPERIENCE_MAX);
    EXPECT_EQ(le32(rec + CR_EXP_TO_NEXT), 0u);
    EXPECT_EQ(rec[CR_EXPERIENCE_BAR], 61);
    for (int32_t j = 0; j < 6; j++)
        EXPECT_EQ(rec[CR_BASE_STATS + j], 100);
    EXPECT_EQ(le16(rec + CR_BASE_MAX_HP), 9999);
    EXPECT_EQ(le16(rec + CR_BASE_MAX_MP), 999);
    give_experience(rec, 1000, -1);
    EXPECT_EQ(rec[CR_LEVEL], 99);
}

TEST_F(rewards_test, the_results_screen_counts_the_gauges_up) {
    set_curve(4, 100, 0); // 10, 50, 140 to leave levels 1-3
    reset_rewards();
    give_experience(rec, 100, 0);
    EXPECT_EQ(update_exp_gauges(0), 1);
    EXPECT_EQ(battle_rewards.member[0].level, 1); // the first call shows the start
    EXPECT_EQ(battle_rewards.member[0].exp, 0u);
    int32_t frames = 1;
    while (update_exp_gauges(0) && frames < 5000)
        frames++;
    EXPECT_GT(frames, 256); // a level band takes about 256 frames
    EXPECT_LT(frames, 5000);
    EXPECT_EQ(battle_rewards.member[0].level, 3);
    EXPECT_EQ(battle_rewards.member[0].exp, 100u);
    EXPECT_EQ(battle_rewards.member[0].exp_needed, 40u);
    EXPECT_EQ(battle_rewards.member[1].level, 0); // empty slots
    // finish ends the counting at once.
    reset_exp_counting(6);
    give_experience(rec, 100, 0);
    EXPECT_EQ(update_exp_gauges(1), 0);
    EXPECT_EQ(battle_rewards.member[0].level, rec[CR_LEVEL]);
}

// A record holding less experience than its level starts at (level 10 starts at 285).
TEST_F(rewards_test, experience_below_the_level_start_shows_an_empty_gauge) {
    rec[CR_LEVEL] = 10;
    put_le32(rec + CR_EXPERIENCE, 0);
    reset_rewards();
    give_experience(rec, 10, 0);
    EXPECT_EQ(rec[CR_LEVEL], 10);
    EXPECT_EQ(le32(rec + CR_EXP_TO_NEXT), 375u);
    EXPECT_EQ(rec[CR_EXPERIENCE_BAR], 0);
    for (int32_t frame = 0; frame < 3; frame++) {
        update_exp_gauges(0);
        EXPECT_EQ(battle_rewards.member[0].bar, 0) << frame;
    }
    // Once past the start the gauge fills as usual: 335 is half-way to 385.
    give_experience(rec, 325, -1);
    EXPECT_EQ(rec[CR_EXPERIENCE_BAR], 50 * 61 / 100);
}

TEST_F(rewards_test, limits_are_learned_from_kills_and_uses) {
    rec[14] = 1; // limit level 1
    put_le16(rec + 36, 4);
    EXPECT_EQ(apply_limit_counters(rec, 1, 2), 0x000A); // kills 5 -> bit 3; uses 2 -> bit 1
    EXPECT_EQ(le16(rec + 34), 0x000A);
    EXPECT_EQ(le16(rec + 38), 2);
    EXPECT_EQ(apply_limit_counters(rec, 0, 1), 0x0004); // uses 3 -> bit 2
    EXPECT_EQ(get_member_stat_byte(0, 0), 96);
    EXPECT_EQ(get_member_stat_byte(0, 1), 127);
    EXPECT_EQ(get_member_stat_byte(9, 0), 127);
}

TEST_F(rewards_test, the_party_is_written_back) {
    combatants[0].id = 0;
    combatants[0].hp = 7777;
    combatants[0].mp = 42;
    combatants[0].status = 0x31;
    party_battle_records[0].limit_value = 200;
    for (int32_t a = 1; a < BATTLE_PARTY_SLOTS; a++)
        combatants[a].id = BATTLE_NONE;
    const int32_t ap = GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 2;
    gs_set_u32(ap, 0x01020304);
    battle_rewards.orb_points_total = 0x10;
    battle_vars.battle_mode = BATTLE_MODE_LEARN_LIMITS;
    write_back_party(0, 0);
    EXPECT_EQ(le16(rec + CR_CURRENT_HP), 1);
    EXPECT_EQ(le16(rec + CR_CURRENT_MP), 42);
    EXPECT_EQ(rec[CR_STATUS], 0x30);
    EXPECT_EQ(gs_get_u32(ap), 0x01020314u);
    EXPECT_EQ(le16(rec + 34), 0x0009); // every limit of the list
    EXPECT_EQ(rec[14], 4);
    EXPECT_EQ(rec[15], 0);
    // Shared HP and MP go to the members of the share mask.
    battle_vars.battle_mode = 0;
    share_mask = 1;
    write_back_party(300, 20);
    EXPECT_EQ(le16(rec + CR_CURRENT_HP), 300);
    EXPECT_EQ(rec[15], 200);
    share_mask = 0;
}

TEST_F(rewards_test, won_items_that_find_no_room_stay_on_the_results) {
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        gs_set_u16(GS_INVENTORY + 2 * i, inventory_entry(200 + (i % 100), 1));
    gs_set_u16(GS_INVENTORY, inventory_entry(5, 98));
    battle_rewards.items[0] = {5, 3, 1};   // stacks, up to 99
    battle_rewards.items[1] = {77, 2, 1};  // no room
    battle_rewards.items[2] = {386, 2, 1}; // orbs
    battle_rewards.items[3] = {6, 1, 0};   // not taken
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        gs_set_u32(GS_ORB_STOCK + 4 * i, i == 7 ? ORB_STOCK_EMPTY : 0x500 | 1);
    const std::string out = capture_debug([] { add_won_items(); });
    EXPECT_EQ(inventory_entry_count(gs_get_u16(GS_INVENTORY)), 99);
    EXPECT_EQ(battle_rewards.items[0].count, 0);
    EXPECT_EQ(battle_rewards.items[1].count, 2);
    EXPECT_EQ(gs_get_u32(GS_ORB_STOCK + 4 * 7), 2u); // orb 2 with no growth points
    EXPECT_EQ(battle_rewards.items[2].count, 1);     // one orb found no room
    EXPECT_NE(out.find("WON ITEM 77"), std::string::npos);
    EXPECT_NE(out.find("WON ITEM 386"), std::string::npos);
    EXPECT_EQ(inventory_find(6), 0xFFFF);
}

TEST_F(rewards_test, a_joining_member_with_a_fixed_level_starts_from_level_1) {
    growth(0)[GROWTH_JOIN] = 1;
    gs_set_u8(GS_SCRIPT_BANKS + 2, 5);
    put_le32(rec + CR_EXPERIENCE, 1234);
    rec[CR_LEVEL] = 30;
    init_joining_member(rec);
    EXPECT_EQ(rec[CR_LEVEL], 5);
    EXPECT_EQ(le32(rec + CR_EXPERIENCE), exp_needed(0, 4));
    EXPECT_GT(le16(rec + CR_BASE_MAX_HP), 1);
    // Otherwise half the join byte plus the roster's average level.
    growth(0)[GROWTH_JOIN] = 4; // +2
    uint8_t *other = character_record(1);
    other[CR_ID] = 1;
    other[CR_LEVEL] = 10;
    gs_set_u16(GS_PARTY_MASK, 0x0003);
    put_le32(rec + CR_EXPERIENCE, 0);
    rec[CR_LEVEL] = 1;
    init_joining_member(rec);
    EXPECT_EQ(rec[CR_LEVEL], 12);
}

// Experience a joining record already holds counts towards the joining level: added on
// top, a member of level 11 would climb past the level the join gives.
TEST_F(rewards_test, a_joining_member_keeps_the_experience_it_has) {
    growth(0)[GROWTH_JOIN] = 0;
    uint8_t *other = character_record(1);
    other[CR_ID] = 1;
    other[CR_LEVEL] = 10;
    gs_set_u16(GS_PARTY_MASK, 0x0003);
    const struct {
        int level;
        uint32_t experience;
        int level_after;
        uint32_t experience_after;
    } rows[] = {
        {11, exp_needed(0, 10) + 5, 11, exp_needed(0, 10) + 5}, // above the join: kept
        {10, exp_needed(0, 9), 10, exp_needed(0, 9)},           // at it: kept
        {4, exp_needed(0, 3) + 7, 10, exp_needed(0, 9)},        // below: raised to it
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.level);
        rec[CR_LEVEL] = uint8_t(r.level);
        put_le32(rec + CR_EXPERIENCE, r.experience);
        init_joining_member(rec);
        EXPECT_EQ(rec[CR_LEVEL], r.level_after);
        EXPECT_EQ(le32(rec + CR_EXPERIENCE), r.experience_after);
    }
}

} // namespace
