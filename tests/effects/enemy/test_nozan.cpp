// SPECIAL/NOZAN and SPECIAL/SAZAN over the frame-log harness: every target of the mask
// struck at frame 70 in actor order, the stage dark from the start and back from 79;
// stars and meteors falling 133 a frame on their orbits, each meteor landing with an
// impact; the late bursts at 68, 70, 72 (NOZAN) or 69, 72 (SAZAN).
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/nozan.h"
#include "effects/enemy/sazan.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

using entry = int32_t (*)(uint16_t, int32_t);

class Starfall : public effect_log::fixture {
  protected:
    fx_harness::fake_model meteor, outer, inner, unused;
    void TearDown() override {
        nozan_handle = sazan_handle = nullptr;
        fixture::TearDown();
    }
    render_object *data() {
        set.model(&meteor.model).model(&outer.model).model(&inner.model).model(&unused.model);
        for (int r = 4; r <= 10; r++)
            set.sprite(fx_harness::batch(r), effect_log::sprite_table(r == 4 ? 1 : 3));
        return set.done();
    }
};

TEST_F(Starfall, EveryTargetIsStruckAtFrameSeventy) {
    struct {
        entry start;
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {start_fx_nozan, 0x10, {{70, 4}}},
        {start_fx_nozan, 0x70, {{70, 4}, {70, 5}, {70, 6}}},
        {start_fx_sazan, 0x70, {{70, 4}, {70, 5}, {70, 6}}},
        // No target: the falls over the origin, no hit.
        {start_fx_nozan, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        (c.start == start_fx_nozan ? nozan_handle : sazan_handle) = data();
        c.start(c.mask, 0);
        run_log r;
        effect_log::run(110, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_GT(r.stage[40], 3000);
        EXPECT_GT(r.stage[78], 4000);
        EXPECT_EQ(r.stage[100], 0);
        EXPECT_EQ(r.end, 98); // the dim back from 79
    }
}

// The orbit law: the point circles the falling centre at the radius; each frame 133 lower
// and 64 further round (the other way for sense 1).
TEST_F(Starfall, TheOrbitFallsAndCircles) {
    starfall_orbit o{};
    o.centre = {100, -4000, 200, 0};
    o.radius = 4000;
    o.angle = 1024; // a quarter turn: along x
    psx_svector p = starfall_point(o);
    EXPECT_EQ(p.x, 4100);
    EXPECT_EQ(p.y, -4000);
    EXPECT_EQ(p.z, 200);
    for (int i = 0; i < 30; i++)
        starfall_step(&o);
    EXPECT_EQ(o.centre.y, -4000 + 30 * 133);
    EXPECT_EQ(o.angle, 1024 + 30 * 64);
    o.sense = 1;
    starfall_step(&o);
    EXPECT_EQ(o.angle, 1024 + 29 * 64);
}

// Two stars a frame in 0-29 (30 frames each), a meteor in each even frame of 16-28 that
// lands 30 frames on with a 20-frame impact of two models, added (and drawn) in the
// meteor's last frame: the models a frame count them.
TEST_F(Starfall, MeteorsLandWithImpacts) {
    nozan_handle = data();
    start_fx_nozan(0x10, 0);
    run_log r;
    effect_log::run(80, &r);
    for (int f = 0; f < 80; f++) {
        int falling = 0, landed = 0;
        for (int m = 16; m <= 28; m += 2) {
            falling += f >= m && f < m + 30;
            landed += f >= m + 29 && f < m + 49;
        }
        EXPECT_EQ(r.models[size_t(f)], falling + 2 * landed) << "frame " << f;
    }
}

// The late bursts: per target two sparks (variant 5 and one of 1-4) in each burst frame,
// beside the one variant-0 spark a frame of 21-59.
TEST_F(Starfall, TheTwinsBurstOnTheirOwnFrames) {
    struct {
        entry start;
        std::vector<int> bursts;
    } cases[] = {{start_fx_nozan, {68, 70, 72}}, {start_fx_sazan, {69, 72}}};
    for (const auto &c : cases) {
        restart();
        (c.start == start_fx_nozan ? nozan_handle : sazan_handle) = data();
        c.start(0x30, 0);
        run_log r;
        effect_log::run(75, &r);
        // Variant 5's row 10 shows only after the bursts: two sparks (one a target) for
        // the three frames of its table.
        for (int f = 60; f < 75; f++) {
            int drawn = 0, expected = 0;
            for (const std::string &l : r.lines[size_t(f)])
                drawn += l.find("batch 10") != std::string::npos;
            for (int b : c.bursts)
                expected += 2 * (b < f && f <= b + 3);
            EXPECT_EQ(drawn, expected) << "frame " << f;
        }
    }
}

TEST_F(Starfall, APauseHoldsEverything) {
    nozan_handle = data();
    start_fx_nozan(0x30, 0);
    run_log r;
    effect_log::run(25, &r);
    fx_harness::set_paused(1);
    effect_log::run(8, &r);
    for (int f = 25; f < 33; f++)
        EXPECT_EQ(r.quads[size_t(f)] + r.models[size_t(f)], 0) << f;
    fx_harness::set_paused(0);
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{78, 4}, {78, 5}}));
}

TEST_F(Starfall, AFullPoolStillStrikes) {
    nozan_handle = data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task(idle);
    start_fx_nozan(0x30, 0);
    run_log r;
    effect_log::run(1, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}}));
}

// Nothing loaded: the sparks end at once and the timeline strikes and ends.
TEST_F(Starfall, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_sazan(0x70, 0);
    run_log r;
    effect_log::run(110, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{70, 4}, {70, 5}, {70, 6}}));
    EXPECT_EQ(r.end, 98);
    EXPECT_EQ(sequence_tasks.live, 0);
}

} // namespace
