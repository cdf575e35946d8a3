// SPECIAL/HAKUGEK2 and HAKUGEK1 over the frame-log harness: the burst at the attacker, the
// eruption under each target at its frame 20 and the strike at 35, 4 frames apart; the
// eruption on the ground under the hit joint (HAKUGEK1's two at a fixed eighth of a turn,
// 800 either side); debris ending after 20 frames; a full pool and a missing set.
#include "effects/enemy/hakugek1.h"
#include "effects/enemy/hakugek2.h"

#include "attack_fixture.h"

namespace {

using namespace limit_test;
using attack_test::attack_fixture;

struct twin {
    const char *name;
    render_object **set;
    int32_t (*start)(uint16_t, int32_t);
    int impacts;
};
const twin TWINS[] = {
    {"HAKUGEK2", &hakugek2_set, start_fx_hakugek2, 1},
    {"HAKUGEK1", &hakugek1_set, start_fx_hakugek1, 2},
};

class Hakugek : public attack_fixture {
  protected:
    fx_harness::fake_model models[5];
    void give_data(const twin &t) {
        // Rows 0-4 models, 5-6 the debris tables, 7 the burst of 6 frames.
        *t.set = set({table(3), table(3), table(6)},
                     {&models[0].model, &models[1].model, &models[2].model, &models[3].model,
                      &models[4].model});
    }
    void TearDown() override {
        hakugek2_set = hakugek1_set = nullptr;
        attack_fixture::TearDown();
    }
};

TEST_F(Hakugek, EachTargetEruptsAt20AndIsStruckAt35) {
    for (const twin &t : TWINS) {
        const attack_test::timing_case cases[] = {
            {0x10, true, {{35, 4}}, {{0, 20}, {20, 250}}, 44},
            {0x70,
             true,
             {{35, 4}, {39, 5}, {43, 6}},
             {{0, 20}, {4, 20}, {8, 20}, {20, 250}, {24, 250}, {28, 250}},
             52},
            {0x10, false, {{35, 4}}, {{0, 20}, {20, 250}}, 44},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(t.name) + " " + std::to_string(c.mask) +
                         (c.data ? " data" : " none"));
            const run_log r = run_case(c, t.start, [&] { give_data(t); });
            if (c.data) {
                const std::vector<int> models = r.per_frame("model");
                // Four blast models and five rings an eruption, from frame 20 for 20 frames.
                EXPECT_EQ(r.first(models), 20);
                EXPECT_EQ(models[20], 9 * t.impacts);
                // HAKUGEK1's six eruptions of three targets want more than the pool's 100
                // slots: the last pieces are not started (the hits stay on time).
                if (t.impacts == 1 || c.mask == 0x10) {
                    EXPECT_EQ(models[39], 9 * t.impacts * (c.mask == 0x10 ? 1 : 3));
                }
                // The 24 debris an eruption live 20 frames, falling or not.
                const std::vector<int> quads = r.per_frame("quad");
                if (c.mask == 0x10) {
                    EXPECT_EQ(quads[39], 24 * t.impacts);
                    EXPECT_EQ(quads[40], 0);
                }
                // The burst at the attacker from frame 0 (two for HAKUGEK1).
                EXPECT_EQ(quads[0], t.impacts);
            }
        }
    }
}

TEST_F(Hakugek, TheEruptionStandsOnTheGroundUnderTheTarget) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        SetUp();
        give_data(t);
        // The target floats high: its hit joint at (-2500, -1500, 2000).
        fx_harness::actor(4).joint_positions[0] = {-2500, -1500, 2000, 0};
        // The attacker elsewhere changes nothing of where the eruptions lie.
        fx_harness::actor(0).joint_positions[0] = {3000, -300, -4000, 0};
        t.start(0x10, 0);
        const run_log r = run(21);
        const auto points = model_points(r.draws[20]);
        ASSERT_EQ(points.size(), size_t(9 * t.impacts));
        // The first blast model of each eruption: at the ground point, the camera 6000 back.
        for (int i = 0; i < t.impacts; i++) {
            const auto &p = points[size_t(9 * i)];
            const int dx = t.impacts == 1 ? 0 : (i == 0 ? 565 : -566);
            const int dz = t.impacts == 1 ? 0 : (i == 0 ? 565 : -566);
            EXPECT_NEAR(p[0], -2500 + dx, 2) << i;
            EXPECT_NEAR(p[1], 0, 2) << i;
            EXPECT_NEAR(p[2], 2000 + dz + CAMERA_Z, 2) << i;
        }
        TearDown();
    }
}

TEST_F(Hakugek, AFullPoolStillStrikes) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        SetUp();
        give_data(t);
        crowd_pool(0);
        t.start(0x30, 0);
        const run_log r = run(3);
        EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {0, 5}}));
        TearDown();
    }
}

} // namespace
