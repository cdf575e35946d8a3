// MAGIC/KLOMER2 over the frame-log harness: every target's timeline at once, three small
// models from its frame 0 to 14, three large ones from 15, 17 and 19 that all go after
// frame 33, the hit at frame 25.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/klomer2.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Klomer2 : public effect_log::fixture {
  protected:
    fx_harness::fake_model model;
    void TearDown() override {
        klomer2_set = nullptr;
        fixture::TearDown();
    }
};

TEST_F(Klomer2, SmallThenLargeModelsAndTheHitAtFrame25) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        klomer2_set = set.model(&model.model).done();
        EXPECT_EQ(start_fx_klomer2(mask, 0), 0);
        run_log r;
        effect_log::run(40, &r);
        const int n = mask == 0x10 ? 1 : 3;
        std::vector<frame_actor> hits;
        for (int a = 4; a < 4 + n; a++)
            hits.push_back({25, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 29}}));
        EXPECT_EQ(r.end, 34);
        for (int f = 0; f < 40; f++) {
            const int small = f < 15 ? 3 : 0;
            const int large = f >= 34 ? 0 : (f >= 15) + (f >= 17) + (f >= 19);
            EXPECT_EQ(r.models[size_t(f)], n * (small + large)) << f;
        }
    }
}

TEST_F(Klomer2, WithoutDataItStillStrikes) {
    start_fx_klomer2(0x20, 0);
    run_log r;
    effect_log::run(40, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{25, 5}}));
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_EQ(r.end, 34);
}

} // namespace
