// limit3/s_d over the frame-log harness: the stage level written frame by frame (dark by
// 8, hidden 8-71, back by 80), the sounds 296 and 613, one indexed hit every fourth frame
// from 40 while the hit list lasts (an empty list strikes nobody), the field's one star of
// number 0 on the second cell, the sparkles drawn with the common texture, and a pause
// that holds the stage and the stars while the rays still flicker.
#include <cstdio>

#include "battle/fx/fx_played.h"
#include "effects/limit/s_d.h"
#include "indexed_run.h"

namespace {

using namespace limit_test;

class SD : public limit_fixture {
  protected:
    fx_harness::fake_model comet, ring;
    uint8_t list[DAMAGE_LIST_ENTRIES];
    const uint8_t *saved_list = nullptr;
    std::vector<at> indexed; // frame, actor x 100 + entry
    void SetUp() override {
        limit_fixture::SetUp();
        s_d_handle =
            set({nullptr, table(1), table(1), table(1), table(4)}, {&comet.model, &ring.model});
        saved_list = fx_played.damage_list;
        fx_played.damage_list = list;
        std::fill(std::begin(list), std::end(list), 255);
        fx_harness::set_common_texture(3, fx_harness::batch(40));
        stage_hide_flags = 0;
        indexed.clear();
    }
    void TearDown() override {
        fx_played.damage_list = saved_list;
        s_d_handle = nullptr;
        stage_hide_flags = 0;
        limit_fixture::TearDown();
    }
    // Frames run with the indexed hits kept, the stage level and flags after each.
    void run_keeping(int n, std::vector<int> *stage, std::vector<int> *hidden, int *end) {
        run_indexed(n, &indexed, [&](int f) {
            stage->push_back(stage_fade_level);
            hidden->push_back(stage_hide_flags);
            if (*end < 0 && effect_tasks.live == 0) *end = f;
        });
    }
};

// Entries 0-10 of a list of actor 5, at 40, 44, ... 80.
std::vector<at> eleven_hits() {
    std::vector<at> out;
    for (int k = 0; k <= 10; k++)
        out.push_back({40 + 4 * k, 500 + k});
    return out;
}

TEST_F(SD, TheHitListIsStruckEveryFourthFrameAndTheStageComesBack) {
    struct row {
        std::vector<uint8_t> list;
        std::vector<at> hits;
        int end = 86; // the draw list after the falling stars of 31-85
    };
    const row rows[] = {
        {{4}, {{40, 400}}},
        {{4, 5, 6}, {{40, 400}, {44, 501}, {48, 602}}},
        {{}, {}},
        // The sparkles of the last hit at 80 outlast the stars: 5 frames of 4-frame ones.
        {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, eleven_hits(), 88},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.list.size());
        SetUp();
        std::copy(c.list.begin(), c.list.end(), list);
        start_fx_s_d(0x70, 0);
        std::vector<int> stage, hidden;
        int end = -1;
        run_keeping(100, &stage, &hidden, &end);
        EXPECT_EQ(indexed, c.hits);
        EXPECT_EQ(sound_sink(), (std::vector<at>{{0, 296}, {31, 613}}));
        // The setup adds the timeline after itself: its frame 0 is the first.
        for (int f = 0; f < 8; f++)
            EXPECT_EQ(stage[f], 512 * f) << f;
        EXPECT_EQ(stage[8], 4096);
        EXPECT_EQ(hidden[9], 7) << "the stage hidden";
        EXPECT_EQ(stage[71], 4096);
        EXPECT_EQ(stage[75], 4096 - 512 * 3);
        EXPECT_EQ(hidden[73] & 7, 0);
        EXPECT_EQ(stage[80], 0);
        EXPECT_EQ(end, c.end);
        TearDown();
    }
}

TEST_F(SD, OnlyTheFieldStarNumberedZeroTakesTheSecondCell) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        SetUp();
        host_srand(seed);
        list[0] = 4;
        start_fx_s_d(0x10, 0);
        const run_log r = run(10); // the field's frame 0 is frame 9
        int zeros = 0, active = 0;
        for (const s_d_field_star &s : s_d_field_stars)
            active += s.active, zeros += s.active && s.number == 0;
        EXPECT_EQ(active, 24);
        int second_cell = 0;
        int drawn = 0;
        for (const std::string &p : r.draws[9]) {
            if (p.rfind("packet 2e", 0) != 0) continue;
            drawn++;
            second_cell += p.find("uv 32,0") != std::string::npos;
        }
        EXPECT_EQ(second_cell, zeros);
        EXPECT_EQ(drawn, 24);
        TearDown();
    }
}

TEST_F(SD, HitSparklesDrawWithTheCommonTexture) {
    list[0] = 4;
    start_fx_s_d(0x10, 0);
    const run_log r = run(50);
    const std::vector<int> sparkles = r.per_frame("quad batch 40");
    EXPECT_EQ(r.first(sparkles), 40) << "the hit's sparkles from its frame";
    EXPECT_EQ(sparkles[40], 4);
    EXPECT_EQ(sparkles[41], 8);
}

TEST_F(SD, APauseHoldsTheStageAndTheStarsButTheRaysFlicker) {
    list[0] = 4;
    start_fx_s_d(0x10, 0);
    run(40);
    const int16_t level = stage_fade_level;
    const s_d_star flake = s_d_flakes[0];
    ASSERT_TRUE(flake.active);
    const int32_t index = s_d_random_index;
    const run_log r = run(3, [](int) {
        fx_harness::set_paused(1);
        battle_running = 1;
    });
    fx_harness::set_paused(0);
    EXPECT_EQ(r.stage, (std::vector<int>{level, level, level}));
    EXPECT_EQ(s_d_flakes[0].y, flake.y);
    EXPECT_EQ(s_d_flakes[0].age, flake.age);
    EXPECT_NE(s_d_random_index, index) << "each draw of the rays steps the table";
    EXPECT_GT(r.per_frame("packet 52")[2], 0);
    EXPECT_TRUE(indexed.empty());
}

} // namespace
