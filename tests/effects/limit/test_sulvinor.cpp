// limit2/sulvinor over the frame-log harness: the first half strikes at 96 and holds with
// the targets in the air; the second half strikes again 14 frames after its start and
// lands them where they stood; a second half on the acting actor alone ends at once and
// still puts them down; two targets on one spot rise as one group; a target that stays up
// is left in the air; the battle's end lets a hold go.
#include <gtest/gtest.h>

#include <vector>

#include "battle/fx/fx_played.h"
#include "effects/limit/sulvinor.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;

class Sulvinor : public effect_log::fixture {
  protected:
    uint16_t result_masks[RESULT_FLAG_MASKS] = {};
    const uint16_t *saved_masks = nullptr;
    effect_log::run_log r;
    void SetUp() override {
        fixture::SetUp();
        for (int a = 0; a < 10; a++) {
            const int x = -2000 + 500 * a, z = a < 3 ? -2000 : 2500;
            effect_log::place_target(a, x, z);
            fx_actors[a].x = int16_t(x);
            fx_actors[a].y = 0;
            fx_actors[a].z = int16_t(z);
            fx_actors[a].facing = 1024;
            fx_actors[a].state_flags = 0x80;
        }
        saved_masks = fx_played.result_flag_masks;
        fx_played.result_flag_masks = result_masks;
        sulvinor_handle = nullptr;
        r = {};
    }
    void TearDown() override {
        fx_played.result_flag_masks = saved_masks;
        sulvinor_handle = nullptr;
        fixture::TearDown();
    }
    void run(int n) { effect_log::run(n, &r); }
    int frame() const { return int(r.stage.size()); }
    std::vector<frame_actor> sounds_from(int from) const {
        std::vector<frame_actor> out;
        for (const frame_actor &s : sounds)
            if (s.first >= from) out.push_back(s);
        return out;
    }
    void expect_standing(int a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(fx_actors[a].y, 0);
        EXPECT_EQ(fx_actors[a].rot_z, 0);
        EXPECT_EQ(fx_actors[a].facing, 1024);
        EXPECT_EQ(fx_actors[a].state_flags, 0x80u);
    }
};

TEST_F(Sulvinor, TheFirstHalfStrikesAndHoldsTheSecondStrikesAgainAndLands) {
    EXPECT_EQ(start_fx_sulvinor(0x30, 0), 0);
    run(140);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{96, 4}, {96, 5}}));
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{25, 304}, {54, 386}}));
    EXPECT_EQ(sulvinor_flags, uint32_t(SULVINOR_HELD | SULVINOR_FIRST_HITS));
    EXPECT_EQ(effect_tasks.live, 0) << "the first half's wait is over";
    EXPECT_GT(sequence_tasks.live, 0) << "the timeline and the lifts are held";
    for (int a : {4, 5}) {
        EXPECT_LT(fx_actors[a].y, -100) << "held in the air, " << a;
        EXPECT_EQ(fx_actors[a].state_flags & 0x11u, 0x11u);
    }
    const int16_t held = fx_actors[4].y;
    run(20);
    EXPECT_EQ(fx_actors[4].y, held) << "nothing moves while held";
    // The second half: the timeline goes on from its frame 96.
    const int t = frame();
    EXPECT_EQ(start_fx_sulvinor_2(0x30, 0), 0);
    run(60);
    EXPECT_EQ(std::vector<frame_actor>(r.hits.begin() + 2, r.hits.end()),
              (std::vector<frame_actor>{{t + 14, 4}, {t + 14, 5}}));
    const std::vector<frame_actor> late = sounds_from(t);
    ASSERT_FALSE(late.empty());
    EXPECT_EQ(late[0], (frame_actor{t + 9, 0})) << "the streamed sound stopped";
    int landings = 0;
    for (const frame_actor &s : late)
        landings += s.second == 166;
    EXPECT_EQ(landings, 2) << "one landing sound a lifted target";
    EXPECT_EQ(sulvinor_flags & SULVINOR_ENDED, uint32_t(SULVINOR_ENDED));
    EXPECT_EQ(sequence_tasks.live, 0);
    EXPECT_EQ(effect_tasks.live, 0);
    for (int a : {4, 5})
        expect_standing(a);
}

TEST_F(Sulvinor, ASecondHalfOnTheActorAloneEndsAtOnceAndPutsTheTargetsDown) {
    start_fx_sulvinor(0x70, 0);
    run(120);
    const int t = frame();
    start_fx_sulvinor_2(0x01, 0);
    run(20);
    EXPECT_EQ(r.hits.size(), 3u) << "no second hits";
    EXPECT_EQ(sounds_from(t), (std::vector<frame_actor>{{t, 0}}));
    EXPECT_EQ(sequence_tasks.live, 0) << "the timeline and every lift ended";
    EXPECT_EQ(effect_tasks.live, 0);
    for (int a : {4, 5, 6})
        expect_standing(a);
}

TEST_F(Sulvinor, TargetsOnOneSpotRiseAsOneAndAStayingTargetIsLeftUp) {
    // 5 stands where 4 does: 4 leads the pair. 6 stays up (result flag 4).
    fx_actors[5].x = fx_actors[4].x;
    fx_actors[5].z = fx_actors[4].z;
    result_masks[4] = 0x40;
    start_fx_sulvinor(0x70, 0);
    run(120);
    EXPECT_EQ(fx_actors[5].y, fx_actors[4].y);
    EXPECT_EQ(fx_actors[5].facing, fx_actors[4].facing);
    EXPECT_LT(fx_actors[4].y, -100);
    EXPECT_LT(fx_actors[6].y, -100);
    const int t = frame();
    start_fx_sulvinor_2(0x70, 0);
    run(60);
    int landings = 0;
    for (const frame_actor &s : sounds_from(t))
        landings += s.second == 166;
    EXPECT_EQ(landings, 1) << "the pair lands once, the staying target not at all";
    expect_standing(4);
    expect_standing(5);
    EXPECT_LT(fx_actors[6].y, -100) << "left in the air";
}

TEST_F(Sulvinor, TheBattlesEndLetsAHoldGo) {
    start_fx_sulvinor(0x10, 0);
    run(120);
    ASSERT_TRUE(sulvinor_flags & SULVINOR_HELD);
    end_fx_sulvinor_hold();
    EXPECT_FALSE(sulvinor_flags & SULVINOR_HELD);
    expect_standing(4);
    run(5);
    EXPECT_EQ(sequence_tasks.live, 0) << "nothing waits for a second half";
}

} // namespace
