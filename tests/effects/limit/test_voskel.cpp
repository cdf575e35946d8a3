// LIMIT2/VOSKEL over the frame-log harness: each target, four frames after the one
// before, bolted at 22 and 55 and struck at 55, its sounds panned from the acting actor;
// a target whose task cannot be added is struck at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/limit/voskel.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Voskel : public effect_log::fixture {
  protected:
    void SetUp() override {
        fixture::SetUp();
        voskel_handle = set.sprite(fx_harness::batch(7), effect_log::sprite_table(6)).done();
    }
    void TearDown() override {
        voskel_handle = nullptr;
        fixture::TearDown();
    }
};

TEST_F(Voskel, EachTargetIsBoltedTwiceAndStruckWithTheSecond) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        restart();
        EXPECT_EQ(start_fx_voskel(mask, 0), 0);
        run_log r;
        effect_log::run(100, &r);
        std::vector<frame_actor> hits, want;
        int i = 0;
        for (int a = 0; a < 10; a++) {
            if (!(mask >> a & 1)) continue;
            hits.push_back({55 + 4 * i, a});
            want.push_back({22 + 4 * i, 341});
            want.push_back({30 + 4 * i, 48});
            want.push_back({55 + 4 * i, 341});
            i++;
        }
        std::sort(want.begin(), want.end(),
                  [](const frame_actor &a, const frame_actor &b) { return a.first < b.first; });
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, want);
        // Each bolt plays its six frames once.
        EXPECT_EQ(r.sum_quads(), 2 * 6 * i);
        EXPECT_EQ(r.quads[22], 1);
        if (i == 1) EXPECT_EQ(r.quads[28], 0);
        EXPECT_EQ(r.end, 69 + 4 * (i - 1));
    }
}

TEST_F(Voskel, ATargetWithoutATaskIsStruckAtOnce) {
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task([](int32_t) {});
    start_fx_voskel(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

} // namespace
