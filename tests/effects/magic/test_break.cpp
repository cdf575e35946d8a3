// MAGIC/BREAK over the frame-log harness: every target struck together at frame 20 with
// one sound at the start; the wind, shell and ring overlapping on their frames; the one
// wind angle that every running wind turns.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/break.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Break : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[4];
    void TearDown() override {
        break_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        break_set = set.done();
    }
};

TEST_F(Break, EveryTargetIsStruckTogetherUnderItsWindShellAndRing) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int per_target; // models a target shows
    } cases[] = {{0x10, {{20, 4}}, 1}, {0x50, {{20, 4}, {20, 6}}, 2}};
    for (const auto &c : cases) {
        restart();
        give_data();
        EXPECT_EQ(start_fx_break(c.mask, 0), 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 85}}));
        EXPECT_EQ(r.end, 45) << "the last shell ends, without drawing, 45 frames after the start";
        // The wind draws 0-24, the shell 15-44, the ring 20-39.
        for (int f = 0; f < 50; f++) {
            const int shown = (f <= 24) + (f >= 15 && f <= 44) + (f >= 20 && f <= 39);
            EXPECT_EQ(r.models[size_t(f)], shown * c.per_target) << "frame " << f;
        }
    }
}

TEST_F(Break, EveryRunningWindTurnsTheOneSharedAngle) {
    for (uint16_t mask : {0x10, 0x70}) {
        restart();
        give_data();
        start_fx_break(mask, 0);
        run_log r;
        effect_log::run(1, &r);
        const int16_t before = break_spin.y;
        effect_log::run(10, &r);
        const int winds = mask == 0x10 ? 1 : 3;
        EXPECT_EQ(int16_t(before - break_spin.y), int16_t(10 * 192 * winds)) << mask;
    }
}

TEST_F(Break, WithoutDataNothingDrawsButTheHitsAndTheSoundCome) {
    start_fx_break(0x30, 0);
    run_log r;
    effect_log::run(60, &r);
    for (int m : r.models)
        EXPECT_EQ(m, 0);
    EXPECT_EQ(r.hits.size(), 2u);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(start_fx_break(0, 0), 0) << "an empty mask starts nothing";
    EXPECT_EQ(sounds.size(), 1u);
}

} // namespace
