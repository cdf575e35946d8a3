// SPECIAL/RAKU over the frame-log harness: the strike at 5 of each timeline; the two jolts
// giving the camera's focus back where it stood (it used to drift 30 lower each use); the
// rock splitting into two halves and four quarters with their fragments; the quarters'
// shadows darkest while they are high, and none above 2047.
#include "effects/enemy/raku.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Raku : public limit_fixture {
  protected:
    fx_harness::fake_model pieces[7];
    psx_svector focus{0, -900, 0, 0};
    void SetUp() override {
        limit_fixture::SetUp();
        std::vector<rsd_resource *> models;
        for (fx_harness::fake_model &m : pieces)
            models.push_back(&m.model);
        raku_set = set({table(4), table(1), table(16)}, models);
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        raku_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Raku, StrikesAtFiveAndGivesTheCameraBackItsFocus) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int end;
    } cases[] = {
        {0x10, {{5, 4}}, 49},
        {0x70, {{5, 4}, {9, 5}, {13, 6}}, 57},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_raku(c.mask, 0);
        std::vector<int> y;
        const run_log r = run(70, [&](int) { y.push_back(focus.y); });
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, (std::vector<at>{{0, 214}}));
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(y[6], -870) << "the first jolt's +30 at frame 5";
        EXPECT_EQ(y[7], -895);
        EXPECT_EQ(focus.y, -900) << "back where it stood";
        TearDown();
    }
}

TEST_F(Raku, TheRockSplitsIntoHalvesThenQuartersWithTheirShadows) {
    start_fx_raku(0x10, 0);
    const run_log r = run(50);
    const std::vector<int> models = r.per_frame("model");
    EXPECT_EQ(models[0], 1) << "the rock";
    EXPECT_EQ(models[5], 2) << "its halves";
    EXPECT_EQ(models[13], 6) << "the halves' last frame and their quarters' first";
    EXPECT_EQ(models[15], 4) << "the quarters";
    EXPECT_EQ(models[35], 0) << "the quarters end after their frame 19";
    // Shadows (row 8) under the four quarters from their first frame (13), darkest while
    // they are high.
    const std::vector<int> shadows = r.per_frame("quad batch 11");
    EXPECT_EQ(r.first(shadows), 13);
    for (int f = 0; f < 50; f++)
        EXPECT_LE(shadows[size_t(f)], 4) << "frame " << f;
    auto shade = [&](int f) {
        for (const std::string &line : r.draws[size_t(f)])
            if (line.rfind("quad batch 11 ", 0) == 0) {
                const size_t at = line.find("argb ") + 5;
                return std::stoi(line.substr(at + 6, 2), nullptr, 16);
            }
        return -1;
    };
    EXPECT_LT(shade(13), shade(20));
    // Fragments fly from each split: six at the rock's, six at each half's.
    EXPECT_EQ(r.total(r.per_frame("quad batch 12")), 18 * 15);
}

TEST_F(Raku, AQuarterHighInTheAirCastsNoShadow) {
    start_fx_raku(0x10, 0);
    // At frame 16 the four quarters (the pieces that turn at 100 a frame) are thrown high:
    // words 2-4 position, 6-8 velocity, 12 the turn speed.
    const run_log r = run(22, [](int f) {
        if (f != 16) return;
        for (int i = 0; i < EFFECT_TASK_SLOTS; i++) {
            if (!effect_tasks.routine[i]) continue;
            int16_t *w = reinterpret_cast<int16_t *>(effect_tasks.slot[i].bytes);
            if (w[10] != 100 && w[10] != -100) continue;
            w[1] = -3000;
            w[5] = -400;
        }
    });
    const std::vector<int> shadows = r.per_frame("quad batch 11");
    EXPECT_EQ(shadows[15], 4);
    for (int f = 16; f < 22; f++)
        EXPECT_EQ(shadows[size_t(f)], 0) << "frame " << f;
    EXPECT_EQ(r.per_frame("model")[20], 4) << "the quarters themselves still drawn";
}

} // namespace
