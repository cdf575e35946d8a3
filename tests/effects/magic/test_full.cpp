// MAGIC/FULL over the frame-log harness: the half-dark stage, the hit at frame 35, six
// rings and a glow, 60 sparks and 60 shards a target in the module's pool of 200 (which
// several targets fill: the surplus is skipped and the rest finishes), and the shards'
// fade in and out.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/full.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Full : public effect_log::fixture {
  protected:
    fx_harness::fake_model ring, glow;
    void TearDown() override {
        full_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        full_set =
            set.model(&ring.model).model(&glow.model).sprite(fx_harness::batch(3), nullptr).done();
    }
    int count(const run_log &r, const std::string &colour) {
        int n = 0;
        for (const auto &frame : r.lines)
            for (const std::string &line : frame)
                n += line.rfind("quad", 0) == 0 && effect_log::colour_of(line) == colour;
        return n;
    }
};

TEST_F(Full, EachTargetDarkensTheStageAndIsStruckAtFrame35) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        bool all_particles; // 120 a target fit the pool of 200
    } cases[] = {
        {0x10, {{35, 4}}, true},
        {0x70, {{35, 4}, {35, 5}, {35, 6}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        EXPECT_EQ(start_fx_full(c.mask, 0), 0);
        run_log r;
        effect_log::run(100, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 510}}));
        // Half dark over 5 frames from frame 0, light again over 5 from frame 75.
        EXPECT_LT(r.stage[3], r.stage[4]);
        // (The ramp's fixed-point steps of 2048 / 5 end a unit short.)
        EXPECT_NEAR(r.stage[5], 2048, 1);
        EXPECT_NEAR(r.stage[74], 2048, 1);
        EXPECT_LT(r.stage[75], 2000);
        EXPECT_EQ(r.stage[79], 0);
        EXPECT_EQ(r.colour[10], (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(r.end, 80);
        const int n = int(c.hits.size());
        int models = 0;
        for (int m : r.models)
            models += m;
        EXPECT_EQ(models, n * (6 * 15 + 50)) << "rings 15 frames each, the glow 50";
        // Sparks draw 15 passes, shards 35.
        if (c.all_particles) {
            EXPECT_EQ(r.sum_quads(), 60 * 15 + 60 * 35);
        } else {
            EXPECT_LT(r.sum_quads(), n * (60 * 15 + 60 * 35)) << "the full pool skips some";
            EXPECT_GT(r.sum_quads(), 2 * (60 * 15 + 60 * 35));
        }
    }
}

TEST_F(Full, ShardsFadeInAndOutAndSparksOnlyOut) {
    give_data();
    start_fx_full(0x10, 0);
    run_log r;
    effect_log::run(100, &r);
    // Colour 0 only in a shard's first frame; 25 (doubled 0x32) in a shard's second and
    // last frames and a spark's last.
    EXPECT_EQ(count(r, "ff000000"), 60);
    EXPECT_EQ(count(r, "ff323232"), 60 * 2 + 60);
    // Full colour: a spark's first 11 frames, a shard's frames 5-30.
    EXPECT_EQ(count(r, "ffffffff"), 60 * 11 + 60 * 26);
}

TEST_F(Full, WithoutDataItStillDimsStrikesAndEnds) {
    start_fx_full(0x20, 0);
    run_log r;
    effect_log::run(100, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{35, 5}}));
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_NEAR(r.stage[20], 2048, 1);
    EXPECT_EQ(r.end, 80);
    EXPECT_EQ(start_fx_full(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
