// MAGIC/KLOMED over the frame-log harness: one target every 4 frames, each struck as its
// model appears; the model grows from nothing and fades out over 15 frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "effect_log.h"
#include "battle/fx/targeting.h"
#include "effects/magic/klomed.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Klomed : public effect_log::fixture {
  protected:
    fx_harness::fake_model model;
    void TearDown() override {
        // The set points at this fixture's own model, so the global must not keep it past the
        // test.
        klomed_set = nullptr;
        fixture::TearDown();
    }
};

TEST_F(Klomed, TargetsAreStruckFourFramesApartAndEachModelLasts15Frames) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        // The frame the last target's model is last drawn: its start plus 14, so 8 + 14 = 22 for
        // three targets.
        int end;
    } cases[] = {
        {0x10, {{0, 4}}, 14},
        {0x70, {{0, 4}, {4, 5}, {8, 6}}, 22},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        klomed_set = set.model(&model.model).done();
        EXPECT_EQ(start_fx_klomed(c.mask, 0), 0);
        run_log r;
        effect_log::run(30, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 24}}));
        EXPECT_EQ(r.end, c.end);
        // Neighbouring models overlap, 15 frames each but only 4 apart, so a frame may hold more
        // than one.
        for (const frame_actor &h : c.hits)
            for (int f = h.first; f < h.first + 15; f++)
                EXPECT_GE(r.models[size_t(f)], 1) << f;
    }
}

TEST_F(Klomed, TheModelGrowsWithTheTargetsScaleAndFades) {
    klomed_set = set.model(&model.model).done();
    fx_harness::actor(4).model_scale = 8192;
    start_fx_klomed(0x10, 0);
    run_log r;
    effect_log::run(16, &r);
    const int scale = actor_scale(4);
    for (int c = 0; c < 15; c++) {
        SCOPED_TRACE(c);
        // An assert, since the next line indexes the first entry.
        ASSERT_EQ(r.lines[size_t(c)].size(), 1u);
        const std::string &line = r.lines[size_t(c)][0];
        // Integer division: frame 1 gives 255 - 18 = 237, and frame 14 gives 255 - 255 = 0.
        EXPECT_EQ(effect_log::colour_of(line), std::to_string(std::max(0, 255 - c * 292 / 16)));
        float d = 0;
        std::sscanf(line.c_str() + line.find("row0 (") + 6, "%f", &d);
        // Zero at frame 0, then linear; the cap is the largest signed 16-bit value.
        const int want = std::min(32767, c * 877 * scale / 4096);
        EXPECT_NEAR(d * 4096, want, 2) << line;
    }
    // The run is 16 frames long so that this one, just past the last model, exists to be checked.
    EXPECT_TRUE(r.lines[15].empty());
}

} // namespace
