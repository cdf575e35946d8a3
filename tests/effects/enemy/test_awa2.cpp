// SPECIAL/AWA2 over the frame-log harness: each target struck at frame 60, targets 4
// frames apart; four bubbles a frame in frames 1-24 on a widening disc, each reaching the
// target at age 20 and gone at 25; the water sheet from frame 30, its grey up to 240 and
// down to 30; the stage dimmed toward dark blue from 30 and back from 69.
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/awa2.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Awa2 : public effect_log::fixture {
  protected:
    fx_harness::fake_model ray;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
        fx_harness::actor(0).joints[8] = 8;
    }
    void TearDown() override {
        awa2_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&ray.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(3), nullptr);
        awa2_handle = set.done();
    }
    static int count(int frame, const char *prefix) {
        int n = 0;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(Awa2, EachTargetIsStruckAtFrameSixty) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{60, 4}}},
        {0x70, {{60, 4}, {64, 5}, {68, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_awa2(c.mask, 0);
        run_log r;
        effect_log::run(100, &r);
        EXPECT_EQ(r.hits, c.hits);
        // Dark blue from frame 30, full again 10 frames after the last timeline's 69.
        EXPECT_EQ(r.colour[40], (std::array<int, 3>{0, 0, 32}));
        EXPECT_GT(r.stage[45], 4000);
        const int last = 69 + 4 * (int(c.hits.size()) - 1);
        EXPECT_EQ(r.stage[size_t(last + 12)], 0);
        // The dim back, started by the first timeline's frame 69, ends the run at 78.
        EXPECT_EQ(r.end, last > 78 ? last : 78);
    }
}

// The bubbles: four taken a step in frames 1-24, each drawn for 24 frames after the step
// that took it; the stream outlives its last bubble by one frame (frame 49).
TEST_F(Awa2, TheBubblesLiveTwentyFiveSteps) {
    give_data();
    start_fx_awa2(0x10, 0);
    run_log r;
    for (int f = 0; f < 52; f++) {
        effect_log::run(1, &r);
        // Drawn in a frame: those taken in steps max(1, f - 24) to min(f - 1, 24).
        const int lo = f - 24 > 1 ? f - 24 : 1, hi = f - 1 < 24 ? f - 1 : 24;
        const int bubbles = 4 * (hi >= lo ? hi - lo + 1 : 0);
        // Row 1's sprites are the bubbles; the splashes of 21-39 are row 2's.
        int drawn = 0;
        for (const std::string &l : r.lines[size_t(f)])
            drawn += l.find("batch 1") != std::string::npos;
        EXPECT_EQ(drawn, bubbles) << "frame " << f;
    }
}

// The disc's point: the spread widens by 8 a step and the 64-bit product keeps its sign
// once the spread has passed 270 (a 32-bit one wraps).
TEST_F(Awa2, TheDiscWidensWithoutWrapping) {
    stream_data d{};
    d.start = {0, 0, 0, 0};
    d.step = {0, 0, 100, 0};
    d.yaw = 0;
    const stream_grain g = {1, 799, 0, 24};
    struct {
        int16_t spread;
        int x;
    } cases[] = {{0, int(int64_t(4096) * 799 * 24 / 20 * 256 >> 20)},
                 {400, int(int64_t(4096) * 799 * 24 / 20 * 656 >> 20)}};
    for (const auto &c : cases) {
        d.spread = c.spread;
        const psx_svector p = stream_grain_point(d, g);
        EXPECT_EQ(p.x, c.x) << c.spread;
        EXPECT_GT(p.x, 0);
        EXPECT_EQ(p.z, 2400);
    }
    const stream_grain fading[] = {{1, 0, 0, 16}, {1, 0, 0, 17}, {1, 0, 0, 24}};
    EXPECT_EQ(stream_grain_level(fading[0]), 8);
    EXPECT_EQ(stream_grain_level(fading[1]), 8);
    EXPECT_EQ(stream_grain_level(fading[2]), 1);
}

// The sheet's grey: 16 more in its frames 0-14 (drawn the frame after), 30 less in 33-39;
// three targets' sheets each keep their own, so it never passes 240.
TEST_F(Awa2, TheSheetRisesTo240AndFallsTo30) {
    give_data();
    start_fx_awa2(0x70, 0);
    run_log r;
    effect_log::run(80, &r);
    // The first band's grey: the first point's colour in the packet line.
    auto grey_at = [&](int frame) {
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            if (l.rfind("packet 2e", 0) == 0)
                return std::stoi(l.substr(l.find(' ', l.find('(')) + 1, 2), nullptr, 16);
        return -1;
    };
    // Target 4's sheet starts in frame 30: 0 drawn first, 240 by its frame 15 (frame 45);
    // its last frame 39 (frame 69) drawn at 240 - 6 x 30.
    EXPECT_EQ(grey_at(30), 0);
    EXPECT_EQ(grey_at(31), 16);
    EXPECT_EQ(grey_at(45), 240);
    EXPECT_EQ(grey_at(69), 60);
    // 32 bands a sheet in view.
    EXPECT_EQ(count(50, "packet 2e"), 3 * 32);
}

// A pause holds every task: nothing is drawn while it lasts and the hits come 10 frames
// later.
TEST_F(Awa2, APauseHoldsEverything) {
    give_data();
    start_fx_awa2(0x30, 0);
    run_log r;
    effect_log::run(35, &r);
    fx_harness::set_paused(1);
    effect_log::run(10, &r);
    for (int f = 35; f < 45; f++)
        EXPECT_EQ(r.quads[size_t(f)] + r.models[size_t(f)] + int(r.lines[size_t(f)].size()), 0);
    fx_harness::set_paused(0);
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{70, 4}, {74, 5}}));
}

TEST_F(Awa2, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_awa2(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

// Nothing loaded: the splashes end at once and the timelines still strike and end.
TEST_F(Awa2, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_awa2(0x70, 0);
    run_log r;
    effect_log::run(100, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{60, 4}, {64, 5}, {68, 6}}));
    EXPECT_GT(r.end, 0);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
