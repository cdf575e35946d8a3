// SPECIAL/MGBEAM over the frame-log harness: each target struck at its frame 15, targets 4
// frames apart; three bullets a frame in frames 0-14, each for 7 frames along its own
// target's aim; a hit sprite a frame in 9-27; the muzzle and hits end at once without data.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/mgbeam.h"
#include "effects/limit/limit_fixture.h"
#include "effects/magic/skill_kit.h"

namespace {

using namespace limit_test;

class Mgbeam : public attack_test::attack_fixture {
  protected:
    fx_harness::fake_model bullet;
    void SetUp() override {
        attack_fixture::SetUp();
        mgbeam_handle = nullptr;
    }
    void TearDown() override {
        mgbeam_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() { mgbeam_handle = set({table(4), table(4)}, {&bullet.model}); }
};

TEST_F(Mgbeam, EachTargetIsStruckAtItsFrameFifteen) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{15, 4}}, {{0, 101}}, 39},
        {0x70, true, {{15, 4}, {19, 5}, {23, 6}}, {{0, 101}}, 47},
        {0x70, false, {{15, 4}, {19, 5}, {23, 6}}, {{0, 101}}, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_mgbeam, [&] { give_data(); }, false, 60);
        if (c.mask != 0x10 || !c.data) continue;
        const std::vector<int> bullets = r.per_frame("model");
        const std::vector<int> hits = r.per_frame("quad batch 10");
        const std::vector<int> muzzle = r.per_frame("quad batch 11");
        for (int f = 0; f < 32; f++) {
            EXPECT_EQ(bullets[size_t(f)],
                      3 * (std::min(f, 14) - std::max(0, f - 6) + 1) * (f <= 20))
                << "frame " << f;
            int live = 0;
            for (int k = 9; k <= 27; k++)
                live += f >= k && f < k + 4;
            EXPECT_EQ(hits[size_t(f)], live) << "frame " << f;
            EXPECT_EQ(muzzle[size_t(f)], f < 4) << "frame " << f;
        }
    }
}

// Two targets' bullets fly along their own lines: every bullet drawn lies near the line
// from the launch point to its target, one of the two.
TEST_F(Mgbeam, EachTargetsBulletsFlyToIt) {
    give_data();
    start_fx_mgbeam(0x50, 0);
    const run_log r = run(30);
    const psx_svector s = blast_joint_slot(0, 6);
    const auto off_line = [&](const std::array<float, 3> &p, int target) {
        const psx_svector t = skill_joint(target);
        const double dx = t.x - s.x, dz = t.z - s.z;
        const double px = p[0] - s.x, pz = p[2] - limit_test::CAMERA_Z - s.z;
        return std::fabs(px * dz - pz * dx) / std::hypot(dx, dz);
    };
    int near4 = 0, near6 = 0;
    for (int f = 0; f < 20; f++)
        for (const auto &p : model_points(attack_log::of_frame(r, f, "model"))) {
            const double a = off_line(p, 4), b = off_line(p, 6);
            EXPECT_LT(std::min(a, b), 200) << "frame " << f;
            (a < b ? near4 : near6)++;
        }
    EXPECT_GT(near4, 0);
    EXPECT_GT(near6, 0);
}

} // namespace
