// SPECIAL/ONPA over the frame-log harness: each target struck at its frame 23, the
// timeline's last, targets 4 frames apart; ten wave rings in frames 0-9 each for 20
// frames; eight sparks in frames 16-23 on a circle about the target, an eighth of a turn
// apart from -1024.
#include <cmath>
#include <string>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/onpa.h"
#include "effects/limit/limit_fixture.h"
#include "effects/magic/skill_kit.h"

namespace {

using namespace limit_test;

class Onpa : public attack_test::attack_fixture {
  protected:
    fx_harness::fake_model ring;
    void SetUp() override {
        attack_fixture::SetUp();
        onpa_handle = nullptr;
    }
    void TearDown() override {
        onpa_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() {
        onpa_handle = set({table(4)}, {&ring.model});
        fx_harness::set_common_texture(3, fx_harness::batch(3));
    }
};

TEST_F(Onpa, EachTargetIsStruckAtItsLastFrame) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{23, 4}}, {{0, 280}}, 28},
        {0x70, true, {{23, 4}, {27, 5}, {31, 6}}, {{0, 280}}, 36},
        {0x70, false, {{23, 4}, {27, 5}, {31, 6}}, {{0, 280}}, 36},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_onpa, [&] { give_data(); }, false, 50);
        if (c.mask != 0x10 || !c.data) continue;
        const std::vector<int> rings = r.per_frame("model");
        for (int f = 0; f < 30; f++)
            EXPECT_EQ(rings[size_t(f)], std::min(f + 1, 10) - std::max(0, f - 19)) << f;
    }
}

// Each spark is drawn first where it was put, 600 from the target at its own angle.
TEST_F(Onpa, TheSparksStandAnEighthOfATurnApart) {
    give_data();
    start_fx_onpa(0x10, 0);
    const run_log r = run(24);
    const psx_svector t = skill_joint(4);
    for (int f = 16; f <= 23; f++) {
        const std::vector<std::string> q = attack_log::of_frame(r, f, "quad");
        ASSERT_FALSE(q.empty()) << f;
        // The newest is the innermost: the older ones have flown 60 a frame outward.
        std::array<double, 3> p = attack_log::at_of(q[0]);
        for (const std::string &l : q) {
            const auto o = attack_log::at_of(l);
            if (std::hypot(o[0] - t.x, o[1] - t.y) < std::hypot(p[0] - t.x, p[1] - t.y)) p = o;
        }
        const double a = std::atan2(p[1] - t.y, p[0] - t.x) * 2048 / M_PI;
        const double want = 512 * f - 9216;
        EXPECT_NEAR(std::remainder(a - want, 4096), 0, 8) << "frame " << f;
        EXPECT_NEAR(std::hypot(p[0] - t.x, p[1] - t.y), 600, 10) << f;
    }
}

} // namespace
