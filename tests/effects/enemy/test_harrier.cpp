// SPECIAL/HARRIER over the frame-log harness: each target's hit at its frame 15, targets
// 4 frames apart; 45 missiles in threes over frames 0-14, each living 8 frames; the launch
// point pushed 200 units toward the target once, in frame 0; each target's missiles along
// that target's own aim; a pause, a full pool and missing data.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "letter_attack_fixture.h"
#include "effects/enemy/harrier.h"

namespace {

using letter_attack::frame_actor;
using letter_attack::run_log;

class Harrier : public letter_attack::fixture {
  protected:
    void SetUp() override {
        fixture::SetUp();
        fx_harness::actor(0).joints[6] = 6; // the launcher
    }
    void give_data() {
        handle = &harrier_handle;
        harrier_handle = give_rows(2, 6, 6, 4);
    }
};

TEST_F(Harrier, EachTargetIsStruckAtFrameFifteen) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{15, 4}}, 39},
        {0x70, {{15, 4}, {19, 5}, {23, 6}}, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_harrier(c.mask, 0);
        expect_opening(101);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        if (c.hits.size() != 1) continue;
        // Two parts a missile; three missiles leave each frame 0-14 and fly 8 frames.
        int drawn = 0;
        for (int f = 0; f < 40; f++) {
            const int flying = 3 * std::max(0, std::min(f, 14) - std::max(0, f - 7) + 1);
            EXPECT_EQ(r.models[size_t(f)], 2 * flying) << "frame " << f;
            drawn += r.models[size_t(f)];
        }
        EXPECT_EQ(drawn, 45 * 8 * 2);
    }
}

// The aim's translation is the launch point: 200 along the aim from the joint in frame 0,
// then kept.
TEST_F(Harrier, TheLaunchPointMovesOnceTowardTheTarget) {
    give_data();
    start_fx_harrier(0x10, 0);
    const psx_svector joint = fx_harness::actor(0).joint_positions[6];
    run_log r;
    effect_log::run(1, &r);
    const psx_matrix &aim = harrier_aim[4];
    const double dx = aim.t[0] - joint.x, dy = aim.t[1] - joint.y, dz = aim.t[2] - joint.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 200, 2);
    // Toward the target's hit joint (-1000, -500, 3000).
    const double tx = -1000 - joint.x, ty = -500 - joint.y, tz = 3000 - joint.z;
    EXPECT_NEAR((dx * tx + dy * ty + dz * tz) / 200 / std::sqrt(tx * tx + ty * ty + tz * tz), 1,
                0.01);
    const int32_t once[3] = {aim.t[0], aim.t[1], aim.t[2]};
    effect_log::run(10, &r);
    EXPECT_EQ((std::vector<int32_t>{aim.t[0], aim.t[1], aim.t[2]}),
              (std::vector<int32_t>{once[0], once[1], once[2]}));
}

// Targets 4 and 6 in flight together: their missiles are turned along two aims, one each.
TEST_F(Harrier, EachTargetsMissilesFlyAlongItsOwnLine) {
    effect_log::place_target(6, 3000, -2000);
    give_data();
    start_fx_harrier(0x50, 0);
    run_log r;
    effect_log::run(6, &r);
    std::set<std::string> turns;
    for (const std::string &l : models_of(r, 5))
        turns.insert(l.substr(l.find("row0"), l.find(" at (") - l.find("row0")));
    EXPECT_EQ(turns.size(), 2u);
}

TEST_F(Harrier, APauseHoldsEverything) {
    give_data();
    const run_log r = expect_paused_run(start_fx_harrier, 10, 60);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{25, 4}}));
    EXPECT_EQ(r.end, 49);
}

TEST_F(Harrier, AFullPoolStillStrikes) {
    give_data();
    expect_full_pool_strikes(start_fx_harrier);
}

// Nothing loaded: no muzzle flash is drawn, the sparks end at once; the timelines still
// strike and end on their frames.
TEST_F(Harrier, WithoutItsDataItStillStrikesAndEnds) {
    const run_log r = expect_bare_run(start_fx_harrier, 60, {{15, 4}, {19, 5}, {23, 6}}, 47);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
