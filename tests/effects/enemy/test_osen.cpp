// SPECIAL/OSEN over the frame-log harness: one timeline for all the targets, every target
// struck at frame 80; twelve puffs with their wavy strips, the haze and the backdrop fixed
// on the screen, bursts and sparks on every target in frames 31-39.
#include <string>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/osen.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;
using attack_log::at_of;
using attack_log::of_frame;

class Osen : public attack_test::attack_fixture {
  protected:
    fx_harness::fake_model backdrop;
    void SetUp() override {
        attack_fixture::SetUp();
        osen_handle = nullptr;
    }
    void TearDown() override {
        osen_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() {
        osen_handle =
            set({table(4), table(4), table(4), table(4), table(4), nullptr}, {&backdrop.model});
    }
};

TEST_F(Osen, EveryTargetIsStruckAtFrameEightyFromOneTimeline) {
    const attack_test::timing_case cases[] = {
        {0x10, true, hits_at(80, 0x10), {{0, 186}}, 99},
        {0x70, true, hits_at(80, 0x70), {{0, 186}}, 99},
        {0x70, false, hits_at(80, 0x70), {{0, 186}}, 99},
        {0, true, {}, {{0, 186}}, 99}, // no target: the timeline still runs to its end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        run_case(
            c, start_fx_osen, [&] { give_data(); }, false, 110);
    }
}

// Puffs are added in frames 0-11 and live 35 frames, each drawing its strip of eight quads
// and its sprite; the strip greys from 32 to 4 over the puff's last eight frames.
TEST_F(Osen, ThePuffsCarryTheirWavyStrips) {
    give_data();
    start_fx_osen(0x10, 0);
    const run_log r = run(100);
    const std::vector<int> strips = r.per_frame("packet 2e");
    for (int f = 0; f < 50; f++) {
        int live = 0;
        for (int k = 0; k <= 11; k++)
            live += f >= k && f < k + 35;
        EXPECT_EQ(strips[size_t(f)], 8 * live) << "frame " << f;
    }
    const std::vector<std::string> first = of_frame(r, 0, "packet 2e");
    ASSERT_EQ(first.size(), 8u);
    EXPECT_NE(first[0].find("202020"), std::string::npos) << first[0];
    const std::vector<std::string> last = of_frame(r, 45, "packet 2e");
    ASSERT_EQ(last.size(), 8u);
    EXPECT_NE(last[0].find("040404"), std::string::npos) << last[0];
}

// The backdrop stands 8000 in front of the viewer whatever the camera does.
TEST_F(Osen, TheBackdropStaysFixedOnTheScreen) {
    give_data();
    start_fx_osen(0x10, 0);
    const run_log r = run(100, [](int f) { fx_harness::camera().t[0] = int32_t(100 * f); });
    for (int f : {30, 50, 79}) {
        const std::vector<std::string> models = of_frame(r, f, "model");
        ASSERT_EQ(models.size(), 1u) << "frame " << f;
        const auto p = at_of(models[0]);
        EXPECT_EQ(p[0], 0) << models[0];
        EXPECT_EQ(p[1], -400) << models[0];
        EXPECT_EQ(p[2], 8000) << models[0];
    }
    EXPECT_EQ(r.first(r.per_frame("model")), 30);
    EXPECT_EQ(r.last(r.per_frame("model")), 79);
}

TEST_F(Osen, AFullPoolStillStrikesEveryTarget) {
    give_data();
    crowd_pool(0);
    start_fx_osen(0x30, 0);
    const run_log r = run(2);
    EXPECT_EQ(r.hits, hits_at(0, 0x30));
}

} // namespace
