// special/yami over the frame-log harness: each target's missile creeping 20 frames then
// streaking to the target in 13, the burst and strike at 35, 4 frames apart; the smoke
// streak from frame 20 and the ten spark dots a frame; a full pool and a missing set.
#include "effects/enemy/yami.h"
#include "effects/limit/limit_fixture.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

using namespace limit_test;

class Yami : public limit_fixture {
  protected:
    fx_harness::fake_model missiles[10];
    void SetUp() override {
        limit_fixture::SetUp();
        fx_world.play_sound = [](int32_t id, int32_t) {
            sound_sink().push_back({sound_frame(), id});
        };
    }
    void TearDown() override {
        yami_set = nullptr;
        limit_fixture::TearDown();
    }
    void give_data() {
        std::vector<rsd_resource *> models;
        for (auto &m : missiles)
            models.push_back(&m.model);
        yami_set = set({table(4), table(6), table(6), table(6)}, models);
    }
};

TEST_F(Yami, EachMissileBurstsAndStrikesAt35) {
    const struct {
        uint16_t mask;
        bool data;
        std::vector<at> hits, sounds;
        int end;
    } cases[] = {
        {0x10, true, {{35, 4}}, {{0, 130}, {35, 250}}, 44},
        {0x70, true, {{35, 4}, {39, 5}, {43, 6}}, {{0, 130}, {35, 250}, {39, 250}, {43, 250}}, 52},
        {0x10, false, {{35, 4}}, {{0, 130}, {35, 250}}, 44},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        SetUp();
        if (c.data) give_data();
        start_fx_yami(c.mask, 0);
        const run_log r = run(70);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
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
        TearDown();
    }
}

TEST_F(Yami, TheMissileEndsNearTheTarget) {
    give_data();
    start_fx_yami(0x10, 0);
    const run_log r = run(33);
    std::array<float, 3> last{};
    for (const std::string &l : r.draws[32])
        if (l.rfind("model", 0) == 0)
            sscanf(l.c_str() + l.rfind(" at (") + 5, "%g,%g,%g", &last[0], &last[1], &last[2]);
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
