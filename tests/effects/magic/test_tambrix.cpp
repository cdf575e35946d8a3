// MAGIC/TAMBRIX over the frame-log harness: the opening sounds, the indexed hits from the
// action's hit list one every 8 frames, the six comets of ten frames each, and the stage
// held dim until the last piece of the effect has ended.
#include <gtest/gtest.h>

#include "battle/fx/fx_played.h"
#include "effects/magic/tambrix.h"
#include "extra_log.h"

namespace {

using effect_log::frame_actor;

class Tambrix : public effect_log::fixture {
  protected:
    uint8_t hit_list[DAMAGE_LIST_ENTRIES];
    fx_harness::fake_model models[8];
    void SetUp() override {
        fixture::SetUp();
        fx_played_reset();
        for (uint8_t &h : hit_list)
            h = 255;
        fx_played.damage_list = hit_list;
    }
    void TearDown() override {
        tambrix_set = nullptr;
        fx_played_reset();
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        tambrix_set = set.sprite(fx_harness::batch(1), effect_log::sprite_table(6)).done();
    }
};

TEST_F(Tambrix, TheHitListIsReportedOneEvery8Frames) {
    struct {
        std::vector<uint8_t> list;
        std::vector<std::array<int, 3>> indexed;
    } cases[] = {
        {{4}, {{28, 4, 0}}},
        {{4, 5, 6}, {{28, 4, 0}, {36, 5, 1}, {44, 6, 2}}},
        {{4, 4, 5, 5, 6, 6, 4},
         {{28, 4, 0}, {36, 4, 1}, {44, 5, 2}, {52, 5, 3}, {60, 6, 4}, {68, 6, 5}}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list.size());
        restart();
        give_data();
        for (size_t i = 0; i < c.list.size(); i++)
            hit_list[i] = c.list[i];
        EXPECT_EQ(start_fx_tambrix(0x70, 0), 0);
        extra_log::run r;
        extra_log::frames(200, &r);
        EXPECT_EQ(r.indexed, c.indexed);
        EXPECT_TRUE(r.log.hits.empty());
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 148}}));
        EXPECT_GT(r.log.end, 90);
    }
}

// The opening plays its second id in the same call.
TEST_F(Tambrix, TheOpeningPlaysTwoSoundsTogether) {
    static std::vector<std::pair<int, int>> played;
    played.clear();
    effect_sound_out = [](int32_t, int32_t id1, int32_t id2, int32_t, int32_t) {
        played.push_back({id1, id2});
    };
    start_fx_tambrix(0x10, 0);
    EXPECT_EQ(played, (std::vector<std::pair<int, int>>{{148, 412}}));
}

TEST_F(Tambrix, SixCometsFlyTenFramesAndTheStageWaitsForTheLastPiece) {
    give_data();
    hit_list[0] = 4;
    start_fx_tambrix(0x10, 0);
    extra_log::run r;
    extra_log::frames(200, &r);
    // Each comet draws its glow and its core, frames 0-9 of its flight (from 8, 18, ...).
    for (int k = 0; k < 6; k++) {
        const int from = 8 + 10 * k;
        int comet = 0;
        for (int f = from; f < from + 10; f++)
            for (const std::string &line : r.log.lines[size_t(f)])
                if (line.rfind("model", 0) == 0) comet++;
        EXPECT_GE(comet, 20) << k;
    }
    EXPECT_EQ(r.log.stage[8], 2048);
    // The last bomb, stone or comet piece ends, then the watch: the light comes back over
    // 4 frames.
    ASSERT_GT(r.log.end, 0);
    const int last = r.log.end;
    for (int f = 8; f < last - 5; f++)
        EXPECT_EQ(r.log.stage[size_t(f)], 2048) << f;
    EXPECT_EQ(r.log.stage[size_t(last)], 0);
}

} // namespace
