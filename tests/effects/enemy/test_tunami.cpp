// SPECIAL/TUNAMI over the frame-log harness (the flood's own laws are the sewer flood's
// test's): every target splashed and hit at 40, the stage's dark moment and the end, with
// no target too; the flow turned back only when the targets lie nearer than the attacker.
#include "battle/fx/fx_world.h"
#include "effects/enemy/tunami.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

class Tunami : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        fx_harness::fake_actor &a = fx_harness::actor(ATTACKER);
        a.joints[9] = 9;
        a.joint_positions[9] = {a.position.x, -1000, a.position.z, 0};
        tunami_set = set({table(6), table(6), nullptr, nullptr});
    }
    void TearDown() override {
        tunami_set = nullptr;
        limit_fixture::TearDown();
    }
};

// With or without targets the flood rolls and the timeline ends at 59; splashes from 37,
// two a target a frame, and the hits at 40.
TEST_F(Tunami, EveryTargetIsSplashedAndHitAtForty) {
    static int opening;
    for (uint16_t mask : {uint16_t(0x0), uint16_t(0x1), uint16_t(0x7)}) {
        SCOPED_TRACE(mask);
        TearDown();
        SetUp();
        opening = 0;
        fx_world.play_sound = [](int32_t id, int32_t) { opening = id; };
        start_fx_tunami(mask, ATTACKER);
        EXPECT_EQ(opening, 306);
        const run_log r = run(70);
        EXPECT_EQ(r.hits, hits_at(40, mask));
        EXPECT_EQ(r.end, 59);
        EXPECT_EQ(r.stage[3], 4096) << "dark over 4 frames";
        EXPECT_EQ(r.stage[28], 0) << "back over 8 from 20";
        const std::vector<int> splashes = r.per_frame("quad batch 10");
        EXPECT_EQ(splashes[36], 0);
        EXPECT_EQ(splashes[37], __builtin_popcount(mask));
        EXPECT_GT(r.total(r.per_frame("packet 2c")), 0);
    }
}

TEST_F(Tunami, TheFlowTurnsBackOnlyWhenTheTargetsLieNearer) {
    const struct { int16_t attacker_z, direction; } cases[] = {{2000, -1}, {-4000, 1}, {-2000, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attacker_z);
        fx_harness::actor(ATTACKER).joint_positions[9].z = c.attacker_z;
        start_fx_tunami(0x1, ATTACKER);
        EXPECT_EQ(tunami_flood.direction, c.direction);
    }
}

} // namespace
