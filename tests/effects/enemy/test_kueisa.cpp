// SPECIAL/KUEISA over the frame-log harness: one timeline for all targets, every target
// struck at frame 70, the stage black from frame 0 and back from 79; the charge bursting
// at its frame 15 into a ring, ten beams and the core, which throws 25 sparks and 17
// rocks; rocks that reach the floor land with an impact.
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/kueisa.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Kueisa : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[20];
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
        fx_harness::actor(0).joints[9] = 9;
    }
    void TearDown() override {
        kueisa_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int r = 20; r <= 25; r++)
            set.sprite(fx_harness::batch(r), effect_log::sprite_table(r >= 23 ? 17 : 4));
        kueisa_handle = set.done();
    }
    static int sprites(const run_log &r, int frame, const char *batch) {
        int n = 0;
        for (const std::string &l : r.lines[size_t(frame)])
            n += l.find(batch) != std::string::npos;
        return n;
    }
};

TEST_F(Kueisa, EveryTargetIsStruckAtFrameSeventy) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{70, 4}}},
        {0x70, {{70, 4}, {70, 5}, {70, 6}}},
        {0x00, {}}, // no target: the burst aims at the origin
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_kueisa(c.mask, 0);
        run_log r;
        effect_log::run(110, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.stage[0], 4096); // at once
        EXPECT_EQ(r.stage[78], 4096);
        EXPECT_EQ(r.stage[105], 0);
        EXPECT_EQ(r.end, 98);
    }
}

// The core's sprays: a spark each even frame and a rock each third of its 50 frames, the
// beams 55 frames from the burst, the ring 16.
TEST_F(Kueisa, TheBurstSpraysTwentyFiveSparksAndSeventeenRocks) {
    give_data();
    start_fx_kueisa(0x70, 0);
    run_log r;
    effect_log::run(100, &r);
    for (int f = 0; f < 100; f++) {
        EXPECT_EQ(sprites(r, f, "batch 21"), f >= 15 && f < 31) << "ring, frame " << f;
        EXPECT_EQ(sprites(r, f, "batch 23") + sprites(r, f, "batch 24"), f >= 15 && f < 70 ? 10 : 0)
            << "beams, frame " << f;
        // The sparks of core frames 0, 2, ..., 48 (frame 15 is core frame 0), 15 frames
        // each: 25 in all.
        int expected = 0;
        for (int k = 0; k < 50; k += 2)
            expected += f >= 15 + k && f < 15 + k + 15;
        EXPECT_EQ(sprites(r, f, "batch 22"), expected) << "sparks, frame " << f;
    }
}

// Rocks fly at the targets' centre on the floor: those that reach it (y -99 or lower down)
// add an impact there, on the floor, that lasts 20 frames; the rest end in the air by
// their frame 20. The impacts are the models drawn at height 0.
TEST_F(Kueisa, RocksLandWithAnImpactOnTheFloor) {
    give_data();
    start_fx_kueisa(0x10, 0);
    run_log r;
    effect_log::run(120, &r);
    int on_floor = 0;
    for (int f = 0; f < 120; f++)
        for (const std::string &l : r.lines[size_t(f)]) {
            if (l.rfind("model", 0) != 0) continue;
            double x = 0, y = 0, z = 0;
            sscanf(effect_log::field(l, "at").c_str(), "(%lf,%lf,%lf)", &x, &y, &z);
            on_floor += y == 0;
        }
    EXPECT_GT(on_floor, 0);
    EXPECT_EQ(on_floor % 20, 0);
    EXPECT_LE(on_floor / 20, 17);
    for (int f = 100; f < 120; f++)
        EXPECT_EQ(r.models[size_t(f)], 0) << f;
}

// The beam tables: 1-16 then 13-16 again for even beams, 1-8 then 5-8 for odd ones; the
// index past the end goes back four.
TEST_F(Kueisa, TheBeamTablesLoopOverTheirLastFour) {
    EXPECT_EQ(kueisa_even_frames[15], 16);
    EXPECT_EQ(kueisa_even_frames[16], 13);
    EXPECT_EQ(kueisa_even_frames[19], 16);
    EXPECT_EQ(kueisa_odd_frames[7], 8);
    EXPECT_EQ(kueisa_odd_frames[8], 5);
    EXPECT_EQ(kueisa_odd_frames[11], 8);
}

// The ring's last frame would draw at 32768, which a 16-bit matrix entry holds as -32768;
// the glow passes 0 eight frames after the burst and would wrap the grey.
TEST_F(Kueisa, TheRingAndGlowStayInRange) {
    struct {
        int32_t scale, drawn;
    } cases[] = {{2048, 2048}, {30720, 30720}, {32768, 32767}, {40960, 32767}};
    for (const auto &c : cases)
        EXPECT_EQ(kueisa_ring_scale(c.scale), c.drawn) << c.scale;
    give_data();
    start_fx_kueisa(0x10, 0);
    run_log r;
    effect_log::run(31, &r);
    EXPECT_EQ(kueisa_glow, 0);
    // The ring's last draw (frame 30) is black, not a wrapped grey.
    int rings = 0;
    for (const std::string &l : r.lines[30]) {
        if (l.find("batch 21") == std::string::npos) continue;
        rings++;
        EXPECT_EQ(effect_log::colour_of(l).substr(2), "000000") << l;
    }
    EXPECT_EQ(rings, 1);
}

// Each start puts the glow at 16, the core level at 0 and the charge back to frame 0.
TEST_F(Kueisa, EachStartBeginsAfresh) {
    give_data();
    for (int play = 0; play < 2; play++) {
        start_fx_kueisa(0x10, 0);
        EXPECT_EQ(kueisa_glow, 16);
        EXPECT_EQ(kueisa_core_level, 0);
        EXPECT_EQ(kueisa_charge_frame, 0);
        run_log r;
        effect_log::run(110, &r);
        EXPECT_EQ(kueisa_charge_frame, 1);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{70, 4}}));
    }
}

// Paused across the burst: it comes 5 frames late, and so do the hits.
TEST_F(Kueisa, APauseHoldsEverything) {
    give_data();
    start_fx_kueisa(0x10, 0);
    run_log r;
    effect_log::run(14, &r);
    fx_harness::set_paused(1);
    effect_log::run(5, &r);
    for (int f = 14; f < 19; f++)
        EXPECT_EQ(r.quads[size_t(f)] + r.models[size_t(f)], 0) << f;
    fx_harness::set_paused(0);
    effect_log::run(80, &r);
    EXPECT_EQ(sprites(r, 19, "batch 21"), 0);
    EXPECT_EQ(sprites(r, 20, "batch 21"), 1);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{75, 4}}));
}

TEST_F(Kueisa, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task(idle);
    start_fx_kueisa(0x30, 0);
    run_log r;
    effect_log::run(1, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}}));
}

TEST_F(Kueisa, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_kueisa(0x70, 0);
    run_log r;
    effect_log::run(110, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{70, 4}, {70, 5}, {70, 6}}));
    EXPECT_EQ(r.end, 98);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
