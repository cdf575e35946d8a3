// The falling rock over the frame-log harness: its two sounds, its hits and the stage dim
// for one target and for three; the shadows, drawn only with the battle's shadow model;
// the dust, which ends at once without its table; and the pause, which holds every piece.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/comet.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

std::vector<frame_actor> *g_pairs;
fx_harness::fake_model *g_shadow;

class Comet : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[8];
    fx_harness::fake_model shadow;
    std::vector<frame_actor> pairs; // (first id, second id) of each sound
    void SetUp() override {
        fixture::SetUp();
        pairs.clear();
        g_pairs = &pairs;
        effect_sound_out = [](int32_t, int32_t id1, int32_t id2, int32_t, int32_t) {
            g_pairs->push_back({id1, id2});
            effect_log::g_sounds->push_back({effect_log::g_frame, id1});
        };
        g_shadow = nullptr;
        fx_world.shadow_model = [](int32_t i) -> rsd_resource * {
            return g_shadow && i == 1 ? &g_shadow->model : nullptr;
        };
    }
    void TearDown() override {
        comet_set = nullptr;
        fixture::TearDown();
    }
    // Every row; the dust's table of `frames` frames, none when 0.
    void give_data(int dust_frames) {
        set = {};
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        set.sprite(fx_harness::batch(1),
                   dust_frames ? effect_log::sprite_table(dust_frames) : nullptr);
        comet_set = set.done();
    }
    void redo(int dust_frames) {
        restart();
        give_data(dust_frames);
    }
};

TEST_F(Comet, EveryTargetIsStruckTogetherUnderTheDimmedStage) {
    const struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{19, 4}}},
        {0x70, {{19, 4}, {19, 5}, {19, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        redo(6);
        EXPECT_EQ(start_fx_comet(c.mask, 0), 0);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.hits, c.hits);
        // Each rock sounds its two effects together when it sets off.
        EXPECT_EQ(pairs, std::vector<frame_actor>(c.hits.size(), {76, 77}));
        EXPECT_EQ(sounds, std::vector<frame_actor>(c.hits.size(), {4, 76}));
        EXPECT_EQ(r.stage[3], 2048);
        EXPECT_EQ(r.colour[3], (std::array<int, 3>{0, 0, 0}));
        // The dust bursts go on for twenty frames after the landing, six frames each.
        ASSERT_GE(r.end, 38 + 6);
        // Dim while pieces remain; the light comes back over the last four frames.
        EXPECT_EQ(r.stage[size_t(r.end) - 4], 2048);
        EXPECT_EQ(r.stage[size_t(r.end)], 0);
        EXPECT_GT(r.sum_quads(), 0);
    }
}

TEST_F(Comet, ShadowsFollowTheRockAndTheChunksOnlyWithTheBattlesShadowModel) {
    run_log bare, shaded;
    give_data(6);
    start_fx_comet(0x10, 0);
    effect_log::run(120, &bare);
    redo(6);
    g_shadow = &shadow;
    start_fx_comet(0x10, 0);
    effect_log::run(120, &shaded);
    ASSERT_EQ(bare.end, shaded.end);
    // The flight draws tail and rock, the blast two models, each chunk one.
    EXPECT_EQ(bare.models[10], 2);
    EXPECT_EQ(shaded.models[10], 3) << "one shadow under the falling rock";
    EXPECT_EQ(bare.models[21], 2 + 10);
    EXPECT_EQ(shaded.models[21], 2 + 10 + 10) << "a shadow under each chunk";
    for (size_t f = 0; f < 4; f++)
        EXPECT_EQ(shaded.models[f], 0);
}

TEST_F(Comet, WithoutDataTheTimelineStrikesAndEveryPieceEnds) {
    // No files at all, and the rows without the dust's table: the dust ends at once.
    for (bool rows : {false, true}) {
        SCOPED_TRACE(rows);
        restart();
        if (rows) give_data(0);
        start_fx_comet(0x50, 0);
        run_log r;
        effect_log::run(200, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{19, 4}, {19, 6}}));
        EXPECT_EQ(sounds.size(), 2u);
        EXPECT_GE(r.end, 0) << "dust without a table would never end";
        EXPECT_EQ(r.stage.back(), 0);
        EXPECT_EQ(r.sum_quads(), 0);
    }
}

TEST_F(Comet, WhilePausedThePiecesKeepDrawingAndNothingMoves) {
    give_data(6);
    start_fx_comet(0x10, 0);
    run_log r;
    effect_log::run(21, &r);
    fx_harness::set_paused(1);
    effect_log::run(30, &r);
    // Flight gone; blast, chunks and dust held where they were.
    for (size_t f = 22; f < 51; f++) {
        EXPECT_EQ(r.lines[f], r.lines[21]) << f;
    }
    EXPECT_TRUE(r.hits == (std::vector<frame_actor>{{19, 4}}));
    fx_harness::set_paused(0);
    effect_log::run(100, &r);
    EXPECT_GE(r.end, 51);
}

TEST_F(Comet, AnEmptyMaskStartsNothing) {
    EXPECT_EQ(start_fx_comet(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_TRUE(sounds.empty());
}

} // namespace
