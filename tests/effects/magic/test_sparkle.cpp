// The item sparkles over the frame-log harness: each member's sound, hit frame, sparkle
// count, cell row, palette row and animation length; the stagger from five targets on; a
// body of one joint; the falling sparkles; and the sparkles' invisibility without battle
// data while the hits still come.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "effects/magic/sparkle.h"
#include "effects/registry.h"
#include "effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

// What one logged quad shows: the texel corner of its cell (u picks the animation step, v the
// row), its texture page, and the x and y it was placed at.
struct cell {
    int u, v, page;
    float x, y;
};

// Parses with sscanf from just past each label, so the line has to hold both "uv256 " and " at ".
// Logged texels lie one past the cell's corner, hence the minus one: a logged 33 gives u = 32. If
// the pair fails to parse, u and v become -1, which matches no expected row.
cell cell_of(const std::string &line) {
    cell c{};
    float u = 0, v = 0, z = 0;
    std::sscanf(line.c_str() + line.find("uv256 ") + 6, "(%f,%f)", &u, &v);
    std::sscanf(line.c_str() + line.find(" at ") + 4, "(%f,%f,%f)", &c.x, &c.y, &z);
    c.u = int(u) - 1;
    c.v = int(v) - 1;
    c.page = std::stoi(effect_log::field(line, "page"));
    return c;
}

class Sparkle : public effect_log::fixture {
  protected:
    // Gives the ten targets distinct places 400 apart, from -2000 for actor 0 to 1600 for actor 9,
    // and puts a batch in common texture 1. The sparkles draw only with that texture; one test
    // takes it away again.
    void SetUp() override {
        fixture::SetUp();
        for (int a = 0; a < 10; a++)
            effect_log::place_target(a, -2000 + 400 * a, 3000);
        fx_harness::set_common_texture(1, fx_harness::batch(7));
    }
};

// One row of the table below. In each row the hit falls on the last frame that makes sparkles: 29
// for 30 frames, 15 for 16. Rows and pages are compared as whole sets, so a stray row or page
// fails as surely as a lacking one.
struct member_case {
    const char *name;
    effect_start start;
    int sound, hit, per_frame_frames; // hit frame; frames each sparkle makes sparkles
    std::set<int> rows, pages;
};

TEST_F(Sparkle, EachMemberSoundsStrikesAndSparklesInItsColours) {
    const member_case cases[] = {
        {"item0", start_fx_sparkle_item0, 6, 29, 30, {0}, {480}},
        {"magic1", start_fx_sparkle_magic1, 8, 29, 30, {64}, {485}},
        {"item1", start_fx_sparkle_item1, 7, 29, 30, {32}, {481}},
        {"item3", start_fx_sparkle_item3, 31, 29, 30, {0}, {489}},
        {"item4", start_fx_sparkle_item4, 31, 29, 30, {32}, {484}},
        {"item5", start_fx_sparkle_item5, 69, 29, 30, {0, 32, 64}, {480, 481, 482, 483, 485}},
        {"item7", start_fx_sparkle_item7, 382, 29, 30, {32}, {483}},
        {"item8", start_fx_sparkle_item8, 92, 15, 16, {32, 128}, {482}},
        {"spare1", start_fx_sparkle_spare1, 91, 29, 30, {96}, {482}},
        {"spare2", start_fx_sparkle_spare2, 358, 29, 30, {0}, {488}},
    };
    for (const member_case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Mask bits are actor numbers: 0x10 is bit 4, hence the hit on actor 4.
        EXPECT_EQ(c.start(0x10, 0), 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, c.sound}}));
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{c.hit, 4}}));
        // Every sparkle shows its second cell once; rows of 128 animate 8 frames, the
        // others 9 (the ninth shows the first cell again).
        std::map<int, int> quads_of_row, sparkles_of_row;
        std::set<int> rows, pages;
        for (const auto &frame : r.lines)
            for (const std::string &line : frame) {
                const cell k = cell_of(line);
                rows.insert(k.v);
                pages.insert(k.page);
                quads_of_row[k.v]++;
                // The second cell serves as the counter because the first is drawn twice in the
                // nine-frame rows and would count those sparkles double.
                if (k.u == 32) sparkles_of_row[k.v]++;
            }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(pages, c.pages);
        int sparkles = 0;
        for (auto [row, n] : sparkles_of_row) {
            EXPECT_EQ(quads_of_row[row], n * (row == 128 ? 8 : 9)) << "row " << row;
            sparkles += n;
        }
        // Two sparkles for each making frame: 60 for item0, 32 for item8. Only the total over the
        // rows is fixed, as item5 and item8 spread theirs over several.
        EXPECT_EQ(sparkles, 2 * c.per_frame_frames);
        EXPECT_GT(r.end, c.hit);
        EXPECT_LE(r.end, c.hit + 10) << "the last sparkles end within their animation";
        EXPECT_EQ(effect_tasks.live, 0);
    }
}

TEST_F(Sparkle, FiveTargetsOrMoreAreTakenTenFramesApart) {
    struct {
        effect_start start;
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {start_fx_sparkle_item0, 0x0F, {{29, 0}, {29, 1}, {29, 2}, {29, 3}}},
        {start_fx_sparkle_item0, 0x1F, {{29, 0}, {39, 1}, {49, 2}, {59, 3}, {69, 4}}},
        {start_fx_sparkle_item8, 0x3E0, {{15, 5}, {25, 6}, {35, 7}, {45, 8}, {55, 9}}},
        // The second spare takes every target at once however many there are.
        {start_fx_sparkle_spare2, 0x1F, {{29, 0}, {29, 1}, {29, 2}, {29, 3}, {29, 4}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        c.start(c.mask, 0);
        run_log r;
        // The longest case strikes last at 29 + 4 * 10 = 69, so 90 frames cover it.
        effect_log::run(90, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds.size(), 1u) << "one sound for all targets";
    }
}

TEST_F(Sparkle, ABodyOfOneJointSparklesAtJointZero) {
    // Joint 0 far to the right, every other joint far to the left.
    fx_harness::fake_actor &a = fx_harness::actor(4);
    // With the joints on opposite sides, the sign of a sparkle's x alone tells which joint it came
    // from.
    for (int j = 0; j < 64; j++)
        a.joint_positions[j] = {int16_t(j == 0 ? 8000 : -8000), -500, 3000, 0};
    // A count of zero has to behave like a count of one. The passes run without a restart between
    // them; 45 frames let the first finish, and the fresh log counts its frames from 0 again.
    for (int joints : {1, 0}) {
        SCOPED_TRACE(joints);
        fx_actors[4].joint_count = int16_t(joints);
        start_fx_sparkle_item1(0x10, 0);
        run_log r;
        effect_log::run(45, &r);
        // Asserted before the loop, which would pass without checking anything on an empty log.
        ASSERT_EQ(r.sum_quads(), 60 * 9);
        for (const auto &frame : r.lines)
            for (const std::string &line : frame)
                ASSERT_GT(cell_of(line).x, 0.0f) << line;
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{29, 4}}));
    }
}

TEST_F(Sparkle, FallingSparklesRampInCycleTheirCellsAndStopAtTheFloor) {
    EXPECT_EQ(start_fx_fall_item14(0x10, 0), 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 286}}));
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{30, 4}}));
    // 90 a target; each falls 100 a frame from 2001-2100 above the floor: 21 or 22 draws.
    int first_cells = 0;
    // Doubled and in hex the ramp reads 0, 50 = 32, 102 = 66, 152 = 98 and 204 = cc. Comparing the
    // set proves that each step occurs and no other, not their order.
    std::set<std::string> colours;
    for (const auto &frame : r.lines)
        for (const std::string &line : frame) {
            colours.insert(effect_log::colour_of(line));
            EXPECT_EQ(cell_of(line).page, 485);
            // Heights are negative above the floor, so y may reach 0 but not pass it.
            EXPECT_LE(cell_of(line).y, 0.0f) << "not below the floor";
        }
    // Adds up every quad of the run, whichever cell it shows; the bounds are 1890 and 1980.
    for (int n : r.quads)
        first_cells += n;
    EXPECT_GE(first_cells, 90 * 21);
    EXPECT_LE(first_cells, 90 * 22);
    // 0, 25, 51, 76, 102 doubled, then full.
    EXPECT_EQ(colours, (std::set<std::string>{"ff000000", "ff323232", "ff666666", "ff989898",
                                              "ffcccccc", "ffffffff"}));
    EXPECT_LT(r.end, 55);
    EXPECT_EQ(effect_tasks.live, 0);
}

TEST_F(Sparkle, WithoutBattleDataNothingDrawsButHitsAndSoundsCome) {
    fx_harness::set_common_texture(1, nullptr);
    // Separate targets, actors 4 and 5, let the hit list tell the two effects apart.
    start_fx_sparkle_item5(0x10, 0);
    start_fx_fall_item14(0x20, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{29, 4}, {30, 5}}));
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_EQ(effect_tasks.live, 0);
}

TEST_F(Sparkle, AnEmptyMaskStartsNothing) {
    // 0xFC00 is not zero, but its bits 10 to 15 lie above the ten actors, so it names no target.
    for (effect_start s : {start_fx_sparkle_item0, start_fx_fall_item14})
        EXPECT_EQ(s(0xFC00, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Sparkle, ThePauseHoldsEverySparkleWhereItIs) {
    start_fx_sparkle_item0(0x10, 0);
    run_log r;
    effect_log::run(10, &r);
    fx_harness::set_paused(1);
    // The same log goes through all three runs, so the paused frames are numbered too: the hit
    // moves from 29 to 34. They must log no quads, or the total would exceed 540.
    effect_log::run(5, &r);
    fx_harness::set_paused(0);
    effect_log::run(40, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{34, 4}})) << "five frames later";
    EXPECT_EQ(r.sum_quads(), 60 * 9) << "no sparkle lost or added by the pause";
}

} // namespace
