// SPECIAL/GAS over the frame-log harness: the shell from the attacker's joint reaching the
// target point in its eighth frame, the fragments at 8 and the strike at 15, 4 frames
// apart; the smoke in the sequence pool; a missing set still ends on time.
#include "effects/enemy/gas.h"

#include "attack_fixture.h"

namespace {

using namespace limit_test;
using attack_test::attack_fixture;

class Gas : public attack_fixture {
  protected:
    fx_harness::fake_model shells[8];
    void give_data() {
        std::vector<rsd_resource *> models;
        for (auto &m : shells)
            models.push_back(&m.model);
        gas_set = set({table(1), table(6), table(6), table(4), table(20)}, models);
    }
    void TearDown() override {
        gas_set = nullptr;
        attack_fixture::TearDown();
    }
};

TEST_F(Gas, EachShellBurstsAt8AndTheTargetIsStruckAt15) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{15, 4}}, {{0, 355}, {8, 250}}, 44},
        {0x70,
         true,
         {{15, 4}, {19, 5}, {23, 6}},
         {{0, 355}, {4, 355}, {8, 355}, {8, 250}, {12, 250}, {16, 250}},
         52},
        {0x10, false, {{15, 4}}, {{0, 355}, {8, 250}}, 44},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(c, start_fx_gas, [&] { give_data(); });
        if (c.data && c.mask == 0x10) {
            // One shell model a frame for 8 frames.
            const std::vector<int> models = r.per_frame("model");
            EXPECT_EQ(r.first(models), 0);
            EXPECT_EQ(r.last(models), 7);
            EXPECT_EQ(r.total(models), 8);
            // Twelve fragments from frame 8, bouncing for 20 frames.
            const std::vector<int> quads = r.per_frame("quad");
            EXPECT_GE(quads[27], 12);
        }
    }
}

TEST_F(Gas, TheShellReachesTheTargetPointInItsEighthFrame) {
    give_data();
    // The target's hit joint 800 from the shell's start along each axis' eighths.
    start_fx_gas(0x10, 0);
    const run_log r = run(9);
    std::vector<std::array<float, 3>> path;
    for (int f = 0; f < 8; f++)
        for (const auto &p : model_points(r.draws[size_t(f)]))
            path.push_back(p);
    ASSERT_EQ(path.size(), 8u);
    const fx_harness::fake_actor &t = fx_harness::actor(4);
    for (int axis = 0; axis < 3; axis++) {
        const float step = path[1][size_t(axis)] - path[0][size_t(axis)];
        const float end = path[7][size_t(axis)] + step;
        const float want = axis == 0   ? t.joint_positions[0].x
                           : axis == 1 ? t.joint_positions[0].y
                                       : t.joint_positions[0].z + CAMERA_Z;
        EXPECT_NEAR(end, want, 8) << axis;
    }
}

TEST_F(Gas, TheSmokeRunsInTheSequencePoolAndAFullPoolStillStrikes) {
    give_data();
    start_fx_gas(0x10, 0);
    run(1);
    EXPECT_EQ(sequence_tasks.live, 1) << "the launch flash";
    TearDown();
    SetUp();
    give_data();
    crowd_pool(1); // room for the spawner, none for the timeline
    start_fx_gas(0x30, 0);
    const run_log r = run(6);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}}));
}

} // namespace
