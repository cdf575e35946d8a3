// special/yami over the frame-log harness: each target's missile creeping 20 frames then
// streaking to the target in 13, the burst and strike at 35, 4 frames apart; the smoke
// streak from frame 20 and the ten spark dots a frame; a full pool and a missing set.
#include "effects/enemy/yami.h"

#include <cmath>

#include "attack_fixture.h"

namespace {

using namespace limit_test;
using attack_test::attack_fixture;

class Yami : public attack_fixture {
  protected:
    fx_harness::fake_model missiles[10];
    void TearDown() override {
        yami_set = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() {
        std::vector<rsd_resource *> models;
        for (auto &m : missiles)
            models.push_back(&m.model);
        yami_set = set({table(4), table(6), table(6), table(6)}, models);
    }
};

TEST_F(Yami, EachMissileBurstsAndStrikesAt35) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{35, 4}}, {{0, 130}, {35, 250}}, 44},
        {0x70, true, {{35, 4}, {39, 5}, {43, 6}}, {{0, 130}, {35, 250}, {39, 250}, {43, 250}}, 52},
        {0x10, false, {{35, 4}}, {{0, 130}, {35, 250}}, 44},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(c, start_fx_yami, [&] { give_data(); });
        if (c.data && c.mask == 0x10) {
            const std::vector<int> models = r.per_frame("model");
            EXPECT_EQ(r.first(models), 0);
            EXPECT_EQ(r.last(models), 32);
            // Twelve smoke sprites a frame once it streaks.
            const std::vector<int> smoke = r.per_frame("quad batch 11");
            EXPECT_EQ(smoke[19], 0);
            EXPECT_EQ(smoke[20], 12);
            EXPECT_EQ(smoke[32], 12);
            // Ten spark dots a frame at the exhaust.
            EXPECT_EQ(r.per_frame("packet 6a")[5], 10);
            // Sixteen bursts from 35.
            EXPECT_EQ(r.per_frame("quad batch 12")[35], 16);
        }
    }
}

TEST_F(Yami, TheMissileEndsNearTheTarget) {
    give_data();
    start_fx_yami(0x10, 0);
    const run_log r = run(33);
    const auto points = model_points(r.draws[32]);
    ASSERT_EQ(points.size(), 1u);
    const auto &last = points[0];
    const fx_harness::fake_actor &t = fx_harness::actor(4), &a = fx_harness::actor(0);
    const float tx = t.joint_positions[0].x, tz = t.joint_positions[0].z + CAMERA_Z;
    const float span =
        std::hypot(float(t.position.x - a.position.x), float(t.position.z - a.position.z));
    // 15.5 of its 15 steps: about a thirtieth of the way past the target.
    EXPECT_LT(std::hypot(last[0] - tx, last[2] - tz), span / 10);
}

TEST_F(Yami, AFullPoolStillStrikes) {
    give_data();
    crowd_pool(1);
    start_fx_yami(0x30, 0);
    EXPECT_EQ(run(6).hits, (std::vector<at>{{0, 4}, {4, 5}}));
}

} // namespace
