// SPECIAL/KONOHA over the frame-log harness: one timeline for all the targets, every target
// struck and marked at frame 40; sixty leaves for 45 frames that rise as a column beside
// the attacker, lift toward height -1600 in frames 25-34 and scatter from frame 35.
#include <algorithm>
#include <string>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/konoha.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;
using attack_log::of_frame;

class Konoha : public attack_test::attack_fixture {
  protected:
    fx_harness::fake_model leaf[3];
    void SetUp() override {
        attack_fixture::SetUp();
        konoha_handle = nullptr;
    }
    void TearDown() override {
        konoha_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() { konoha_handle = set({}, {&leaf[0].model, &leaf[1].model, &leaf[2].model}); }
};

TEST_F(Konoha, EveryTargetIsStruckAtFrameForty) {
    const attack_test::timing_case cases[] = {
        {0x10, true, hits_at(40, 0x10), {{0, 104}}, 49},
        {0x70, true, hits_at(40, 0x70), {{0, 104}}, 49},
        {0x70, false, hits_at(40, 0x70), {{0, 104}}, 49},
        {0, true, {}, {{0, 104}}, 49}, // no target: the leaves still fly, toward (0, 0, 0)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_konoha, [&] { give_data(); }, false, 60);
        const std::vector<int> leaves = r.per_frame("model");
        for (int f = 0; f < 50; f++)
            EXPECT_EQ(leaves[size_t(f)], c.data && f < 45 ? 60 : 0) << "frame " << f;
    }
}

// The column stands 0 to 2360 high at first; after ten lifting steps every leaf is within
// a quarter of its first distance of height -1600; then the leaves fly apart.
TEST_F(Konoha, TheLeavesLiftThenScatter) {
    give_data();
    start_fx_konoha(0x10, 0);
    const run_log r = run(45);
    const auto heights = [&](int f) {
        std::vector<float> y;
        for (const auto &p : model_points(of_frame(r, f, "model")))
            y.push_back(p[1]);
        std::sort(y.begin(), y.end());
        return y;
    };
    const std::vector<float> first = heights(0), lifted = heights(35), last = heights(44);
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(first.front(), -2360);
    EXPECT_EQ(first.back(), 0);
    for (float y : lifted) {
        EXPECT_GT(y, -1600 - 800 / 3);
        EXPECT_LT(y, -1600 + 1600 / 3);
    }
    // Nine steps of 400 in random directions spread the heights far wider.
    EXPECT_GT(last.back() - last.front(), 2 * (lifted.back() - lifted.front()));
}

TEST_F(Konoha, AFullPoolStillStrikesEveryTarget) {
    give_data();
    crowd_pool(0);
    start_fx_konoha(0x30, 0);
    const run_log r = run(2);
    EXPECT_EQ(r.hits, hits_at(0, 0x30));
}

} // namespace
