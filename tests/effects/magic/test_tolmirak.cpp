// blue/tolmirak over the frame-log harness: each target's bolt one frame after the last,
// faded in, held, eaten a point a frame with its shards, the eaten sound, four frames of
// sparks and the hit ten frames after the bolt is gone; the bolt's length rule (capped at
// 32 steps, one segment for a close target); a bolt for every actor of a full mask; the
// pause holding everything but the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "effect_log.h"
#include "effects/magic/tolmirak.h"

namespace {

using effect_log::frame_actor;

class Tolmirak : public effect_log::fixture {
  protected:
    void SetUp() override {
        fixture::SetUp();
        tolmirak_handle = nullptr;
        // The caster stands in front of the still camera so that its end of the bolts shows.
        effect_log::place_target(0, 0, 1000);
    }
    struct packets {
        int tube = 0, shards = 0;
    };
    static packets count(const effect_log::run_log &, int frame) {
        packets p;
        for (const std::string &line : fx_harness::frame_lines(frame + 1)) {
            unsigned code = 0;
            if (std::sscanf(line.c_str(), "packet %x", &code) != 1) continue;
            p.tube += code == 0x2a;
            p.shards += code == 0x32;
        }
        return p;
    }
};

// The hits and eaten sounds a play should give: bolt k starts at frame k, F = 11 + n.
void expect_timeline(const effect_log::run_log &r, const std::vector<frame_actor> &heard,
                     const std::vector<int> &targets) {
    std::vector<frame_actor> hits, sounds = {{0, 278}};
    int last = 0;
    for (size_t k = 0; k < targets.size(); k++) {
        const int f = int(k) + 11 + tolmirak_bolts[k].count;
        sounds.push_back({f, 250});
        hits.push_back({f + 10, targets[k]});
        last = std::max(last, f + 17);
    }
    std::stable_sort(sounds.begin(), sounds.end());
    std::stable_sort(hits.begin(), hits.end(),
                     [](const frame_actor &a, const frame_actor &b) { return a.first < b.first; });
    EXPECT_EQ(r.hits, hits);
    EXPECT_EQ(heard, sounds);
    // The draw-list task ends the frame after the last bolt's task.
    EXPECT_EQ(r.end, last + 1);
}

TEST_F(Tolmirak, EachTargetsBoltIsEatenAndTheTargetStruckTenFramesAfter) {
    const struct {
        uint16_t mask;
        std::vector<int> targets;
    } cases[] = {{0x10, {4}}, {0x70, {4, 5, 6}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        effect_log::place_target(0, 0, 1000);
        EXPECT_EQ(start_fx_tolmirak(c.mask, 0), 0);
        effect_log::run_log r;
        effect_log::run(120, &r);
        expect_timeline(r, sounds, c.targets);
        for (size_t k = 0; k < c.targets.size(); k++) {
            const int n = tolmirak_bolts[k].count;
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 32);
            EXPECT_EQ(tolmirak_bolts[k].points[0].position.z, 1000) << "from under the caster";
        }
        // One target: the whole bolt while it fades in and holds, then a section less a
        // frame with forty shards from the point being eaten.
        if (c.targets.size() == 1) {
            const int n = tolmirak_bolts[0].count;
            EXPECT_EQ(count(r, 0).tube, 4 * n);
            EXPECT_EQ(count(r, 11).tube, 4 * n);
            EXPECT_EQ(count(r, 10).shards, 0);
            EXPECT_EQ(count(r, 11).shards, 40) << "from the frame the eating starts";
            EXPECT_EQ(count(r, 12).tube, 4 * (n - 1));
            EXPECT_EQ(count(r, 12).shards, n > 1 ? 40 : 0);
            EXPECT_EQ(count(r, 11 + n).tube, 0);
            // The grey: 6 a frame from 0, then 48.
            const std::string first = fx_harness::frame_lines(1 + 3)[0];
            EXPECT_NE(first.find("121212"), std::string::npos) << first;
        }
    }
}

TEST_F(Tolmirak, TheBoltsLengthFollowsTheDistanceUpTo32Steps) {
    const struct {
        int caster_z;
        int low, high; // the point count's bounds
    } cases[] = {
        {2950, 1, 1},     // closer than a step: one segment, eaten at frame 12
        {-12000, 32, 32}, // farther than 32 of the longest steps: stops short
        {1000, 6, 11},    // 2000 units at 200-339 a step
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caster_z);
        restart();
        effect_log::place_target(0, -1000, c.caster_z);
        start_fx_tolmirak(0x10, 0);
        effect_log::run_log r;
        effect_log::run(80, &r);
        const int n = tolmirak_bolts[0].count;
        EXPECT_GE(n, c.low);
        EXPECT_LE(n, c.high);
        expect_timeline(r, sounds, {4});
    }
}

TEST_F(Tolmirak, EveryActorOfAFullMaskGetsItsBoltAndItsHit) {
    // More targets than six: nine enemies and party members around the caster.
    for (int a = 1; a < 10; a++)
        effect_log::place_target(a, -2000 + 500 * a, 3000 + 100 * a);
    start_fx_tolmirak(0x3FE, 0);
    effect_log::run_log r;
    effect_log::run(120, &r);
    std::vector<int> targets;
    for (int a = 1; a < 10; a++)
        targets.push_back(a);
    EXPECT_EQ(tolmirak_bolt_count, 9);
    expect_timeline(r, sounds, targets);
}

TEST_F(Tolmirak, WhilePausedTheBoltStaysDrawnAndNothingAdvances) {
    start_fx_tolmirak(0x10, 0);
    effect_log::run_log r;
    effect_log::run(14, &r);
    const int n = tolmirak_bolts[0].count;
    ASSERT_GT(n, 3);
    fx_harness::set_paused(1);
    battle_running = 1; // the task's own pause test, with the pool still running it
    effect_log::run(20, &r);
    fx_harness::set_paused(0);
    for (int f = 14; f < 34; f++)
        EXPECT_EQ(count(r, f).tube, count(r, 13).tube) << f;
    EXPECT_TRUE(r.hits.empty());
    effect_log::run(80, &r);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_EQ(r.hits[0].first, 11 + n + 10 + 20);
}

} // namespace
