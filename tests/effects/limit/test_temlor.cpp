// LIMIT/TEMLOR over the frame-log harness: the sound at once and the hits at frame 81, a
// wind every 4 frames from frame 11 to 87 whose ribbon grows, holds and shrinks over its
// 20 frames, the aura swelling at the chest bones, the sparkles winding down around each
// target, and the end once the last wind is gone - also without sprite tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/limit/temlor.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

constexpr int ACTOR_Z = 8000; // far enough that every wind stays in front of the camera

class Temlor : public effect_log::fixture {
  protected:
    fx_harness::fake_model aura;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, 0, ACTOR_Z);
        psx_matrix bone{};
        bone.m[0][0] = bone.m[1][1] = bone.m[2][2] = 4096;
        bone.t[0] = 100, bone.t[1] = -800, bone.t[2] = ACTOR_Z;
        fx_harness::place_bone(0, 12, bone);
        bone.t[0] = 300, bone.t[1] = -1000;
        fx_harness::place_bone(0, 17, bone);
    }
    void TearDown() override {
        temlor_set = nullptr;
        fixture::TearDown();
    }
    void give_data(spt_record *table) {
        temlor_set = set.model(&aura.model)
                         .sprite(fx_harness::batch(1), table)
                         .sprite(fx_harness::batch(2), table)
                         .done();
    }
    // The wind ribbons' packets of frame f (f counted from 0).
    static std::vector<std::string> winds(int f) { return limit_log::packets(f, "packet 3a"); }
    static int winds_in_use() {
        int n = 0;
        for (const temlor_wind &w : temlor_winds)
            n += w.used != 0;
        return n;
    }
};

TEST_F(Temlor, EachTargetIsStruckAtFrame81AndTheWindsEndLast) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{81, 4}}},
        {0x70, {{81, 4}, {81, 5}, {81, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data(effect_log::sprite_table(4));
        EXPECT_EQ(start_fx_temlor(c.mask, 0), 0);
        run_log r;
        effect_log::run(130, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 34}}));
        // The last wind, made at frame 87, ages out in its 20th frame.
        EXPECT_EQ(r.end, 106);
        EXPECT_EQ(winds_in_use(), 0);
        // Per target 30 sparkles of 4 frames, the two rows by turns.
        const int n = int(c.hits.size());
        EXPECT_EQ(limit_log::count(r, "quad batch 1 "), n * 15 * 4);
        EXPECT_EQ(limit_log::count(r, "quad batch 2 "), n * 15 * 4);
    }
}

TEST_F(Temlor, AWindEveryFourFramesIsARibbonThatGrowsHoldsAndShrinks) {
    give_data(effect_log::sprite_table(4));
    start_fx_temlor(0x10, 0);
    run_log r;
    int most = 0, total = 0;
    for (int f = 0; f < 110; f++) {
        effect_log::run(1, &r);
        most = std::max(most, winds_in_use());
        total += int(winds(f).size());
        if (f < 12) EXPECT_TRUE(winds(f).empty()) << f;
    }
    // 20 winds; each draws 1 + 2 + ... + 7 quads while it grows, 7 for four frames, then
    // 6 down to 1.
    EXPECT_EQ(total, 20 * (28 + 28 + 21));
    EXPECT_EQ(most, 5);
    // Its first quad, at age 2: black at the tail, 16 brighter at the head.
    ASSERT_EQ(winds(12).size(), 1u);
    EXPECT_NE(winds(12)[0].find("000000) (0,0 000000) (0,0 101010) (0,0 101010)"),
              std::string::npos)
        << winds(12)[0];
    // At age 8 seven quads, the last from grey 96 to 112.
    ASSERT_EQ(winds(18).size(), 7u + 3u) << "the first wind at age 8, the second at 4";
    EXPECT_NE(winds(18)[6].find("606060) (0,0 707070)"), std::string::npos) << winds(18)[6];
}

TEST_F(Temlor, TheAuraSwellsAtTheChestBonesAndTheSparklesWindDown) {
    give_data(effect_log::sprite_table(4));
    start_fx_temlor(0x10, 0);
    run_log r;
    effect_log::run(110, &r);
    int models = 0;
    for (int f = 0; f < 110; f++) {
        models += r.models[f];
        EXPECT_EQ(r.models[f], f >= 11 && f < 61 ? 1 : 0) << f;
    }
    EXPECT_EQ(models, 50);
    // The middle of the two chest points, 150 in front of each bone.
    const std::string &swell = r.lines[16][0];
    EXPECT_EQ(effect_log::field(swell, "at"), "(200,-900,7850)") << swell;
    // Run 5 at a quarter size, runs 10-39 at half.
    EXPECT_EQ(effect_log::field(swell, "row0"), "(0.25,0,0)");
    EXPECT_EQ(effect_log::field(r.lines[30][0], "row0"), "(0.5,0,0)");
    // Target 4's spiral starts 1000 above it at frame 52, 300 (its size) out, and comes
    // down 33 a frame; each sparkle shows for its table's 4 frames.
    auto heights = [&](int f) {
        std::vector<int> ys;
        for (const std::string &line : r.lines[f]) {
            if (line.rfind("quad", 0) != 0) continue;
            float x, y, z;
            std::sscanf(effect_log::field(line, "at").c_str(), "(%g,%g,%g)", &x, &y, &z);
            EXPECT_NEAR(std::hypot(x + 1000, z - 3000), 300, 2) << line;
            ys.push_back(int(y));
        }
        std::sort(ys.begin(), ys.end());
        return ys;
    };
    EXPECT_EQ(heights(51), std::vector<int>{});
    EXPECT_EQ(heights(52), std::vector<int>{-1000});
    EXPECT_EQ(heights(53), (std::vector<int>{-1000, -967}));
    EXPECT_EQ(heights(56), (std::vector<int>{-967, -934, -901, -868}));
    EXPECT_EQ(heights(84).back(), -1000 + 29 * 33);
}

TEST_F(Temlor, WithoutSpriteTablesTheSparklesStillEnd) {
    give_data(nullptr);
    start_fx_temlor(0x20, 0);
    run_log r;
    effect_log::run(130, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{81, 5}}));
    EXPECT_EQ(r.end, 106);
    EXPECT_EQ(start_fx_temlor(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
