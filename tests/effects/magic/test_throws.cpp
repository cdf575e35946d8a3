// The thrown-weapon modules over the frame-log harness: each motion style's hit of the
// first target and its sound on their frames, the throw's end at 30; the arc's height by
// the angle between the thrower's facing and the throw; the pause; the volley's darts, the
// coin spray's shares (a mask of more than six targets included) and the pierce's ribbons.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/throws.h"
#include "effects/magic/wp_da.h"
#include "effects/magic/wp_ga.h"
#include "effects/magic/wp_ha.h"
#include "effects/magic/wp_il.h"
#include "effects/magic/wp_ko.h"
#include "effects/magic/wp_ur.h"
#include "effects/magic/wp_ze.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

using entry = int32_t (*)(uint16_t, int32_t);

// Fixture for the thrown-weapon tests. All seven modules share one data set of 30 fake models, so
// a test can start any of them without loading anything, and what it checks is motion, timing and
// draw counts, not which model is shown.
class Throws : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[30];
    throw_module *modules[7] = {&wp_ko_module, &wp_da_module, &wp_il_module, &wp_ze_module,
                                &wp_ur_module, &wp_ga_module, &wp_ha_module};
    void SetUp() override {
        fixture::SetUp();
        // The thrower is actor 0. Tests that need another distance or bearing place it again after
        // this, and after restart() where they call it.
        effect_log::place_target(0, 0, -2000);
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        // done() comes after the loop so that the set handed to the modules already holds all 30
        // models.
        render_object *data = set.done();
        for (throw_module *m : modules)
            m->handle = data;
    }
    void TearDown() override {
        // The handles are globals, while the models they lead to are members of a fixture that
        // GoogleTest destroys after each test. They are cleared here so that no later test starts
        // with a stale pointer.
        for (throw_module *m : modules)
            m->handle = nullptr;
        fixture::TearDown();
    }
    // The view-space point of a frame's first model (the harness camera is the identity).
    static std::array<int, 3> at(const run_log &r, int frame, int k = 0) {
        std::array<int, 3> p{};
        const std::string &line = r.lines[size_t(frame)][size_t(k)];
        // The 5 skips the length of " at (", leaving sscanf on the first number. The caller must
        // pick a frame that drew at least k + 1 lines, with a model on line k, since neither index
        // is checked.
        std::sscanf(line.c_str() + line.find(" at (") + 5, "%d,%d,%d", &p[0], &p[1], &p[2]);
        return p;
    }
};

TEST_F(Throws, EachStyleStrikesTheFirstTargetOnItsFrame) {
    struct {
        const char *name;
        entry start;
        std::vector<frame_actor> sounds;
        // In each row the hit falls on the frame of the last sound: the boomerang sounds at 6 and
        // 20 and strikes at 20, the volley strikes with its final sound at 26.
        int hit;
        // A single weapon drawn on frames 0 to 30 gives 31. The volley's sum is 145, its last
        // seven terms falling by one just as its first seven sounds come one frame apart.
        int models; // draws of the whole throw
    } cases[] = {
        {"wp_ha", start_fx_wp_ha_12, {{17, 274}}, 17, 31},
        {"wp_ga", start_fx_wp_ga_0, {{21, 225}}, 21, 31},
        {"wp_da glide", start_fx_wp_da_0, {{13, 484}}, 13, 31},
        {"wp_da tumble", start_fx_wp_da_1, {{18, 484}}, 18, 31},
        {"wp_ze lob", start_fx_wp_ze_0, {{11, 342}}, 11, 31},
        {"wp_ze straight", start_fx_wp_ze_3, {{5, 342}}, 5, 31},
        {"wp_ze pierce", start_fx_wp_ze_12, {{6, 342}}, 6, 31},
        {"wp_ko", start_fx_wp_ko_14, {{4, 18}}, 4, 31},
        {"wp_ur flat", start_fx_wp_ur_0, {{7, 345}}, 7, 31},
        {"wp_ur boomerang", start_fx_wp_ur_1, {{6, 345}, {20, 345}}, 20, 25},
        {"wp_ur volley",
         start_fx_wp_ur_8,
         {{11, 345}, {12, 345}, {13, 345}, {14, 345}, {15, 345}, {16, 345}, {17, 345}, {26, 341}},
         26,
         5 + 23 + 22 + 21 + 20 + 19 + 18 + 17},
    };
    for (const auto &c : cases)
        for (uint16_t mask : {0x10, 0x70}) {
            // Mask 0x10 is actor 4 alone and 0x70 is actors 4, 5 and 6. Both must give the same
            // single hit on actor 4, so extra targets change nothing here.
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(mask));
            restart();
            EXPECT_GE(c.start(mask, 0), 0) << "the aim task's slot";
            run_log r;
            effect_log::run(40, &r);
            EXPECT_EQ(r.hits, (std::vector<frame_actor>{{c.hit, 4}})) << "the first target only";
            EXPECT_EQ(sounds, c.sounds);
            EXPECT_EQ(r.end, 31) << "the timeline ends at 30, its draw list after it";
            int drawn = 0;
            for (int n : r.models)
                drawn += n;
            EXPECT_EQ(drawn, c.models);
        }
    restart();
    // The restart before this clears the last case's tasks, so the live count below can only come
    // from this call.
    EXPECT_EQ(start_fx_wp_ha_0(0, 0), -1) << "no target: nothing starts";
    EXPECT_EQ(effect_tasks.live, 0);
}

// The factor k grows by 5 for each quarter turn between facing and throw: 1 ahead, 6 to the side,
// 11 behind. Up is negative y, so the tops are -1000, -3500 and -6000.
TEST_F(Throws, TheArcRisesWithTheAngleOffTheThrowersFacing) {
    // The thrower at the origin faces -z: a target ahead, to the side, behind.
    struct {
        int x, z;
        int k;
    } cases[] = {{0, -4000, 1}, {4000, 0, 6}, {0, 4000, 11}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.k);
        restart();
        effect_log::place_target(0, 0, 0);
        effect_log::place_target(4, c.x, c.z);
        start_fx_wp_ha_0(0x10, 0);
        run_log r;
        effect_log::run(10, &r);
        // Frame 7: the arc's phase is a quarter turn, its top: 500 k above the line.
        EXPECT_EQ(at(r, 7)[1], -500 - 500 * c.k);
        // The phase is 128 at frame 0 and gains 128 a frame, reaching 1024 at frame 7. The shift
        // acts on a negative product and rounds down before k is applied: a sine of about 799
        // gives -399500 >> 12 = -98, so k = 6 expects -500 - 588 = -1088.
        EXPECT_EQ(at(r, 0)[1], -500 - ((psx_rsin(128) * -500) >> 12) * -c.k);
    }
}

TEST_F(Throws, WhilePausedTheWeaponStaysAndTheTimelineWaits) {
    start_fx_wp_ha_0(0x10, 0);
    run_log r;
    effect_log::run(10, &r);
    fx_harness::set_paused(1);
    // Keeps the task pool running, so that it is the task's own pause test that holds the weapon.
    battle_running = 1;
    effect_log::run(5, &r);
    fx_harness::set_paused(0);
    for (int f = 10; f < 15; f++)
        EXPECT_EQ(at(r, f), at(r, 9 + 1)) << "the weapon drawn in place";
    effect_log::run(30, &r);
    // The five paused frames push the usual hit at 17 back to 22.
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{17 + 5, 4}}));
}

TEST_F(Throws, TheCoinsAreSharedOverAtMostSixTargets) {
    struct {
        uint16_t mask;
        // The coin counts fit 24 split into equal whole shares: five targets get 4 each, which
        // makes 20, while six get 4 each and use all 24. Ten targets still fill only six entries.
        int entries, coins;
    } cases[] = {{0x10, 1, 24},  {0x30, 2, 24},  {0xF0, 4, 24},
                 {0x1F0, 5, 20}, {0x3F0, 6, 24}, {0x3FF, 6, 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        for (int a = 0; a < 10; a++)
            effect_log::place_target(a, -2000 + 400 * a, a < 4 ? -2000 : 3000);
        start_fx_wp_ur_14(c.mask, 0);
        run_log r;
        effect_log::run(40, &r);
        EXPECT_EQ(wp_ur_coin_targets(), c.entries);
        int drawn = 0;
        for (int n : r.models)
            drawn += n;
        EXPECT_EQ(drawn, 11 * c.coins) << "each coin drawn 11 frames";
        std::vector<frame_actor> hits;
        // The expected hits are built from the whole mask in actor order, so with 0x3FF all ten
        // actors are struck at frame 25 although only six receive coins.
        for (int a = 0; a < 10; a++)
            if (c.mask & (1 << a)) hits.push_back({25, a});
        EXPECT_EQ(r.hits, hits) << "every target of the mask struck";
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 672}}));
        EXPECT_EQ(r.end, 31);
    }
}

TEST_F(Throws, OneTargetTakesTwoCoinsAFrameToFrame11) {
    start_fx_wp_ur_14(0x10, 0);
    run_log r;
    effect_log::run(20, &r);
    // Each coin draws frames 0-10 from the frame it is thrown.
    for (int f = 0; f < 20; f++) {
        // Coins in flight: those thrown so far, two a frame up to 24, less those whose 11 frames
        // are over. Frame 10 gives 22 - 0, frame 11 gives 24 - 2 = 22, frame 19 gives 24 - 18 = 6.
        const int thrown = 2 * std::min(f + 1, 12) - 2 * std::max(0, std::min(f - 10, 12));
        EXPECT_EQ(r.models[size_t(f)], thrown) << f;
    }
}

TEST_F(Throws, TheRibbonRingKeeps23SamplesOnceItComesRound) {
    fx_wp_ze_ribbon_reset();
    wp_ze_ring &ring = wp_ze_rings[0];
    for (int16_t i = 0; i < 30; i++) {
        const psx_svector p = {i, 0, 0, 0};
        fx_wp_ze_ribbon_push(&ring, &p);
        EXPECT_EQ(ring.count, std::min(i + 1, 23)) << i;
        EXPECT_EQ(wp_ze_ring_sample(&ring, 0).x, i) << "the newest first";
    }
    // Sample 22 is the oldest one kept: after pushes 0 to 29 that is 29 - 22 = 7, and 0 to 6 have
    // been overwritten.
    EXPECT_EQ(wp_ze_ring_sample(&ring, 22).x, 7);
}

TEST_F(Throws, ThePierceRibbonsGrowToTwentyThreeSamplesAndShrink) {
    effect_log::place_target(0, 0, 1000);
    effect_log::place_target(4, 0, 2500);
    start_fx_wp_ze_12(0x10, 0);
    run_log r;
    effect_log::run(30, &r);
    auto bands = [](int frame) {
        int n = 0;
        // frame_lines counts from 1 where the run log counts from 0, hence the + 1. Lines that are
        // not packets fail the sscanf and are skipped.
        for (const std::string &l : fx_harness::frame_lines(frame + 1)) {
            unsigned c = 0;
            if (std::sscanf(l.c_str(), "packet %x", &c) == 1 && c == 0x3a) n++;
        }
        return n;
    };
    // Two ribbons of count - 1 segments: 4 samples at frame 0, 23 from frame 5, two fewer
    // a frame from 14, 3 at frame 23, none after.
    EXPECT_EQ(bands(0), 2 * 3);
    EXPECT_EQ(bands(5), 2 * 22);
    EXPECT_EQ(bands(13), 2 * 22);
    EXPECT_EQ(bands(14), 2 * 20);
    EXPECT_EQ(bands(23), 2 * 2);
    // By now 23 - 2 x 11 = 1 sample is left, and a segment needs two.
    EXPECT_EQ(bands(24), 0);
}

TEST_F(Throws, ALongPierceStopsAtTheEdgeOfTheFieldRatherThanWrapping) {
    effect_log::place_target(0, 0, -3000);
    effect_log::place_target(4, 0, 12000);
    start_fx_wp_ze_12(0x10, 0);
    run_log r;
    effect_log::run(30, &r);
    // A coordinate that wrapped would jump from far ahead to far behind and break the order. Equal
    // values are allowed because the weapon may stand still once it reaches the edge.
    for (int f = 1; f < 30; f++)
        EXPECT_GE(at(r, f)[2], at(r, f - 1)[2]) << "frame " << f;
}

} // namespace
