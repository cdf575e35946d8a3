// ITEM/KEMURI, ITEM/REVERBIA and ITEM/VEGET over the frame-log harness: the smoke's seven
// puffs a frame for 30 frames, the echo's rings and hit at 15 for each target, the
// vegetables' bounce sound at 15, their switch to the glowing copy at 29 and their hits
// at 39; puffs and rings without their data end at once instead of filling the pool.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/kemuri.h"
#include "effects/magic/reverbia.h"
#include "effects/magic/veget.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class ItemEffects : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[16];
    void TearDown() override {
        kemuri_handle = reverbia_handle = veget_handle = nullptr;
        fixture::TearDown();
    }
    render_object *sprite_set(int frames) {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(frames));
        return set.done();
    }
    // Runs n frames; the most live tasks seen.
    int run_counting(int n, run_log *r) {
        int most = 0;
        for (int f = 0; f < n; f++) {
            effect_log::run(1, r);
            most = std::max(most, int(effect_tasks.live));
        }
        return most;
    }
};

TEST_F(ItemEffects, SmokeFillsTheTopOfTheScreenForThirtyFrames) {
    for (bool data : {true, false}) {
        SCOPED_TRACE(data);
        restart();
        if (data) kemuri_handle = sprite_set(4);
        EXPECT_EQ(start_fx_kemuri(0x10, 0), 0);
        run_log r;
        const int most = run_counting(40, &r);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 609}}));
        EXPECT_TRUE(r.hits.empty()) << "the smoke strikes nobody";
        if (data) {
            // Seven puffs a frame, each drawn for the table's four frames.
            for (int f = 0; f < 34; f++) {
                const int alive = std::min(f, 29) - std::max(0, f - 3) + 1;
                EXPECT_EQ(r.quads[size_t(f)], 7 * std::max(alive, 0)) << f;
            }
            EXPECT_EQ(r.end, 32);
            // Every puff's translation lies in the upper screen.
            for (const std::string &line : r.lines[10]) {
                int x = 0, y = 0;
                ASSERT_EQ(std::sscanf(line.c_str() + line.find(" at (") + 5, "%d,%d", &x, &y), 2);
                EXPECT_GE(y, -120 * 4);
                EXPECT_LE(y, -29 * 4);
            }
        } else {
            EXPECT_LE(most, 9) << "no puff outlives its first frame";
            EXPECT_EQ(r.end, 30);
        }
    }
}

TEST_F(ItemEffects, EchoRingsStrikeEachTargetAtFrame15) {
    struct {
        uint16_t mask;
        bool data;
    } cases[] = {{0x10, true}, {0x70, true}, {0x70, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        if (c.data) reverbia_handle = sprite_set(3);
        EXPECT_EQ(start_fx_reverbia(c.mask, 0), 0);
        run_log r;
        const int most = run_counting(30, &r);
        std::vector<frame_actor> hits, echoes;
        for (int a = 0; a < 10; a++)
            if (c.mask & (1 << a)) hits.push_back({15, a}), echoes.push_back({0, 308});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, echoes);
        const int n = int(hits.size());
        if (c.data) {
            EXPECT_EQ(r.quads[5], 7 * 3 * n) << "seven rings a frame, three frames each";
            EXPECT_EQ(r.end, 16);
        } else {
            EXPECT_LE(most, 2 * n + 8) << "no ring outlives its first frame";
            EXPECT_EQ(r.end, 15);
        }
    }
}

TEST_F(ItemEffects, ARingOfASizeZeroTargetLandsOnItsHitJoint) {
    reverbia_handle = sprite_set(3);
    fx_harness::actor(4).size = 0;
    start_fx_reverbia(0x10, 0);
    run_log r;
    effect_log::run(6, &r);
    ASSERT_FALSE(r.lines[5].empty());
    auto place = [](const std::string &line) {
        const size_t at = line.find(" at (");
        return line.substr(at, line.find(')', at) - at);
    };
    for (const std::string &line : r.lines[5])
        EXPECT_EQ(place(line), " at (-1000,-500,3000") << "every ring at the hit joint";
}

TEST_F(ItemEffects, VegetablesBounceAt15SwitchTogetherAt29AndStrikeAt39) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        veget_handle = set.done();
        EXPECT_EQ(start_fx_veget_3(mask, 0), 0);
        run_log r;
        std::vector<int> switched;
        for (int f = 0; f < 45; f++) {
            effect_log::run(1, &r);
            switched.push_back(veget_switched);
        }
        std::vector<frame_actor> hits, bounces;
        for (int a = 0; a < 10; a++)
            if (mask & (1 << a)) hits.push_back({39, a}), bounces.push_back({15, 204});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, bounces);
        EXPECT_EQ(r.end, 39);
        EXPECT_EQ(switched[28], 0);
        EXPECT_EQ(switched[29], 1) << "every vegetable in flight turns at once";
        // The vegetable each frame (the harness has no shadow model); its fade set after
        // each draw from 29: 0 drawn at 29, 8 tenths (intensity 51) at 38.
        EXPECT_EQ(r.models[10], int(hits.size()));
        EXPECT_EQ(effect_log::colour_of(r.lines[29][0]), "255");
        EXPECT_EQ(effect_log::colour_of(r.lines[38][0]), "51");
    }
}

} // namespace
