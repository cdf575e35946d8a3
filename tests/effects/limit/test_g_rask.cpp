// LIMIT3/G_RASK over the frame-log harness: each target four frames after the one before,
// its sounds at runs 32, 58 and 68, struck at run 68, 16 dust sprites and a hit sprite.
#include <gtest/gtest.h>

#include "effects/limit/g_rask.h"
#include "limit3_fixture.h"

namespace {

using limit3::event;
using limit3::run_log;

class GRask : public limit3::fixture {
  protected:
    // The handle outlives the test object, so it is cleared here lest a later test start with this
    // one's sprites.
    void TearDown() override {
        g_rask_handle = nullptr;
        fixture::TearDown();
    }
};

TEST_F(GRask, EachTargetIsStruck68RunsAfterItsOwnTimelineStarts) {
    struct {
        uint16_t mask;
        bool data;
        // Each further target adds four runs: three end at 99 + 2 * 4 = 107, with or without
        // sprite data.
        int end;
    } cases[] = {{0x10, true, 99}, {0x70, true, 107}, {0x70, false, 107}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        if (c.data)
            g_rask_handle = set.sprite(fx_harness::batch(2), effect_log::sprite_table(3))
                                .sprite(fx_harness::batch(3), effect_log::sprite_table(5))
                                .done();
        run_log r;
        start_fx_g_rask(c.mask, 0);
        run(120, &r);
        std::vector<event> hits;
        std::vector<effect_log::frame_actor> want;
        int n = 0;
        // Targets count in actor order, so mask 0x70 has actors 4, 5 and 6 struck at 68, 72 and
        // 76.
        for (int a = 0; a < 10; a++)
            if (c.mask >> a & 1) {
                hits.push_back({68 + 4 * n, 4, a, -1});
                n++;
            }
        for (int run_at : {32, 58, 68})
            for (int i = 0; i < n; i++)
                want.push_back({run_at + 4 * i, run_at == 32 ? 48 : run_at == 58 ? 346 : 321});
        // The list is built sound by sound. Three targets already come out in order (66 before
        // 68), but a fourth would put 70 ahead of 68.
        std::sort(want.begin(), want.end());
        std::vector<event> seen;
        for (const event &e : r.events)
            if (e.code == 4) seen.push_back(e);
        EXPECT_EQ(seen, hits);
        EXPECT_EQ(sounds, want);
        EXPECT_EQ(r.end, c.end);
        // Each dust sprite plays its three-frame table once, 48 draws a target.
        EXPECT_EQ(r.count("batch 2 "), c.data ? n * 16 * 3 : 0);
        EXPECT_EQ(r.count("batch 3 "), c.data ? n * 5 : 0);
    }
}

} // namespace
