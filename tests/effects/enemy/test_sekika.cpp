// SPECIAL/SEKIKA over the frame-log harness: each target's timeline (sounds, hit on its
// frame 85, the stage dark until frame 99), the beams' shared brightness, the crust drawn
// from the set's stage models and bursting into its eighty carried triangles, and the
// faults: tips without their tables, a full pool, the shared shatter record.
#include <gtest/gtest.h>

#include "battle/fx/task_pool.h"
#include "effects/enemy/sekika.h"
#include "effects/frame/poly_parts.h"
#include "crust_fixture.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Sekika : public crust_fixture::fixture {
  protected:
    void TearDown() override {
        sekika_set = nullptr;
        fixture::TearDown();
    }
    // Rows 0-10 models, 11-16 sprite rows with tables of `frames`, 17 the crust texture.
    void give_data(int frames = 6) { sekika_set = give_rows(11, 17, 18, frames); }
};

TEST_F(Sekika, EachTargetIsStonedAndStruckOnItsTimeline) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int16_t fade;
    } cases[] = {
        {0x10, {{85, 4}}, 4},
        {0x70, {{85, 4}, {89, 5}, {93, 6}}, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_sekika(c.mask, 0);
        run_log r;
        effect_log::run(140, &r);
        EXPECT_EQ(r.hits, c.hits);
        // The undimming ramp the first timeline starts at its frame 99 ends last.
        EXPECT_EQ(r.end, 108);
        // The begin's own 98 plays before frame 0; each launch plays it again.
        std::vector<frame_actor> want;
        for (int i = 0; i < int(c.hits.size()); i++)
            want.push_back({4 * i, 98});
        for (int id : {392, 316, 393})
            for (int i = 0; i < int(c.hits.size()); i++)
                want.push_back({(id == 392 ? 45 : id == 316 ? 55 : 85) + 4 * i, id});
        std::sort(want.begin(), want.end());
        EXPECT_EQ(played(140), want);
        // Each target's four beams add 8 and take 7: the counter collects 4 a target.
        EXPECT_EQ(sekika_fade, c.fade);
        // Dark from the start; the first timeline's end brings the stage back.
        EXPECT_GE(r.stage[12], 4095);
        EXPECT_GE(r.stage[98], 4095);
        EXPECT_EQ(r.stage[112], 0);
    }
}

TEST_F(Sekika, TheCrustGrowsFromTheSetsModelsThenBurstsIntoItsTriangles) {
    give_data();
    start_fx_sekika(0x10, 0);
    run_log r;
    effect_log::run(101, &r);
    // Frames 55-84: the stone model row (one model a frame beside the flash's end).
    EXPECT_EQ(count(70, "packet 24"), 0);
    // Frame 85 (stone frame 30): all eighty triangles of the full crust, grey 128.
    EXPECT_EQ(count(85, "packet 24"), 80);
    bool grey = false, pale = false;
    for (const std::string &l : fx_harness::frame_lines(86))
        grey |= l.rfind("packet 24", 0) == 0 && l.find("808080") != std::string::npos;
    for (const std::string &l : fx_harness::frame_lines(100))
        pale |= l.rfind("packet 24", 0) == 0 && l.find("101010") != std::string::npos;
    EXPECT_TRUE(grey);
    EXPECT_TRUE(pale) << "grey 16 in the stone's last frame (timeline 99)";
    EXPECT_EQ(count(100, "packet 24"), 0) << "the stone ends after its frame 44";
    // Each fragment has moved 15 frames: position 15 v + 20 * (0 + ... + 14) in y.
    for (int i = 0; i < SEKIKA_FRAGMENTS; i += 31)
        EXPECT_EQ(sekika_fragment_positions[i].x, 15 * (sekika_fragment_velocities[i].x)) << i;
}

// Beams 0 and 2 each throw a tip a frame at the target's hit joint for their 32 frames; a
// tip plays row 11's table, then row 12's, then ends.
TEST_F(Sekika, TheEvenBeamsThrowTipsThatPlayTwoTables) {
    give_data();
    start_fx_sekika(0x10, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(count(0, "quad batch 11"), 2);
    for (const std::string &l : r.lines[0])
        if (l.rfind("quad", 0) == 0) EXPECT_EQ(effect_log::field(l, "at"), "(-999,-499,2999)");
    EXPECT_EQ(count(5, "quad batch 11"), 12);
    EXPECT_EQ(count(6, "quad batch 11"), 12) << "the first pair has gone on to row 12";
    EXPECT_EQ(count(6, "quad batch 12"), 2);
    EXPECT_EQ(count(31, "quad batch 11"), 12);
    EXPECT_EQ(count(42, "quad batch 12"), 2) << "the last pair's last frame";
    EXPECT_EQ(count(43, "quad batch 12"), 0);
    EXPECT_EQ(count(43, "quad batch 11"), 0);
}

// The stones share one shatter record; a stone still growing while an earlier one bursts
// must not hand it its smaller stage: the sixth target's stone is at its frame 10 (stage
// 6) when the first bursts, and every burst frame still draws the whole crust.
TEST_F(Sekika, EveryBurstIsTheFullCrustWhateverLaterStonesHaveGrown) {
    for (int a : {7, 8, 9})
        effect_log::place_target(a, -1000 + 1000 * (a - 4), 6000);
    give_data(1); // short-lived sprites: the pool holds every target's pieces
    start_fx_sekika(0x3f0, 0);
    run_log r;
    effect_log::run(90, &r);
    for (int f = 85; f < 89; f++)
        EXPECT_EQ(count(f, "packet 24"), 80) << f;
    EXPECT_EQ(count(89, "packet 24"), 160) << "the second target's crust bursts too";
}

TEST_F(Sekika, TheCarriedCrustStagesHaveTheirTriangles) {
    const int triangles[SEKIKA_CRUST_STAGES] = {7, 14, 21, 33, 53, 65, 71, 80};
    for (int k = 0; k < SEKIKA_CRUST_STAGES; k++) {
        size_t size = 0;
        const uint8_t *m = sekika_crust(k, &size);
        prim_model_view v{};
        ASSERT_TRUE(prim_model_parse(m, size, &v)) << k;
        EXPECT_EQ(v.vertex_bytes, 42u * 8) << k;
        EXPECT_EQ(v.textured, triangles[k]) << k;
        EXPECT_EQ(v.page, 0x2e) << k;
        EXPECT_EQ(v.size, size) << k;
    }
}

// Nothing loaded: the tips, sparks, swirls and debris end at once rather than wait for
// their tables; the timelines still strike, and the crust still bursts from its own data.
TEST_F(Sekika, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_sekika(0x30, 0);
    run_log r;
    effect_log::run(120, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{85, 4}, {89, 5}}));
    EXPECT_EQ(r.end, 108);
    EXPECT_EQ(count(85, "packet 24"), 80);
}

TEST_F(Sekika, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_sekika(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

} // namespace
