// SPECIAL/KIENGIRI over the frame-log harness: each target struck and marked at its frame
// 16, targets 4 frames apart; the disc thrown at frame 2 for 18 frames, larger for a larger
// attacker in proportion to its size; ten cuts in frames 11-15.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/kiengiri.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Kiengiri : public attack_test::attack_fixture {
  protected:
    fx_harness::fake_model disc;
    void SetUp() override {
        attack_fixture::SetUp();
        kiengiri_handle = nullptr;
    }
    void TearDown() override {
        kiengiri_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() {
        kiengiri_handle = set(
            {table(4), table(4), table(4), table(4), table(4), table(4), table(4)}, {&disc.model});
    }
};

TEST_F(Kiengiri, EachTargetIsStruckAtItsFrameSixteen) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{16, 4}}, {{0, 103}}, 39},
        {0x70, true, {{16, 4}, {20, 5}, {24, 6}}, {{0, 103}}, 47},
        {0x70, false, {{16, 4}, {20, 5}, {24, 6}}, {{0, 103}}, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_kiengiri, [&] { give_data(); }, false, 60);
        if (c.mask != 0x10 || !c.data) continue;
        const std::vector<int> discs = r.per_frame("model");
        for (int f = 0; f < 25; f++)
            EXPECT_EQ(discs[size_t(f)], f >= 2 && f < 20) << "frame " << f;
    }
}

// The disc's first matrix row at frame 7 (its frame 5): twice as long for an attacker of
// twice the plain size 600, and a huge one's is held rather than wrapped.
TEST_F(Kiengiri, TheDiscGrowsWithTheAttackersSize) {
    std::vector<std::array<double, 3>> rows;
    for (int size : {600, 1200, 30000}) {
        SetUp();
        give_data();
        fx_harness::actor(0).size = size;
        start_fx_kiengiri(0x10, 0);
        const run_log r = run(8);
        const std::string l = attack_log::of_frame(r, 7, "model").at(0);
        std::array<double, 3> row{};
        sscanf(l.c_str() + l.find("row0 (") + 6, "%lf,%lf,%lf", &row[0], &row[1], &row[2]);
        rows.push_back(row);
        TearDown();
    }
    SetUp();
    const auto length = [](const std::array<double, 3> &v) { return std::hypot(v[0], v[1], v[2]); };
    EXPECT_NEAR(length(rows[1]) / length(rows[0]), 2.0, 0.01);
    // 32767 / 4096 of the unit rotation at the most.
    EXPECT_NEAR(length(rows[2]), 8.0, 0.01);
}

} // namespace
