// blue/nanntoka over the frame-log harness: its two opening sounds, every target struck
// at frame 250 and the end at 255; the stage and actor draw bits held from 23 to 225; the
// four render layers taken when the stars end and given back at the end; the streaks
// never more than their 300 entries.
#include <gtest/gtest.h>

#include "battle/fx/battle_layers.h"
#include "effect_log.h"
#include "effects/magic/nanntoka.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Nanntoka : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[6];
    // The battle's borrowed layers stand in for the scene's: the tiles need only a layer's
    // record and index here.
    void SetUp() override {
        fixture::SetUp();
        fx_world.alloc_layer = [] { return alloc_battle_layer(nullptr); };
        fx_world.layer_object = battle_layer_object;
        fx_world.free_layer = [](int32_t i) { free_battle_layer(i); };
    }
    void TearDown() override {
        nanntoka_handle = nullptr;
        free_all_battle_layers();
        for (render_layer &l : battle_layers)
            l = render_layer{};
        stage_hide_flags = 0;
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        nanntoka_handle = set.done();
    }
};

TEST_F(Nanntoka, EveryTargetIsStruckAtFrame250AndTheStageComesBackAt225) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        static std::vector<frame_actor> together;
        together.clear();
        effect_sound_out = [](int32_t, int32_t a, int32_t b, int32_t, int32_t) {
            together.push_back({a, b});
        };
        EXPECT_EQ(start_fx_nanntoka(mask, 0), 0);
        EXPECT_EQ(together, (std::vector<frame_actor>{{295, 296}})) << "one call, both sounds";
        run_log r;
        std::vector<int> hidden, actor_bits, layers, streaks;
        for (int f = 0; f < 260; f++) {
            effect_log::run(1, &r);
            hidden.push_back(stage_hide_flags & 7);
            actor_bits.push_back(int(fx_actors[5].draw_flags & 6));
            layers.push_back(nanntoka_layer(0) >= 0 && nanntoka_layer(3) >= 0);
            streaks.push_back(nanntoka_streaks_in_use());
        }
        std::vector<frame_actor> hits;
        for (int a = 0; a < 10; a++)
            if (mask & (1 << a)) hits.push_back({250, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(r.end, 256) << "the timeline's last frame 255, its draw list the next";
        for (int f : {0, 22, 225, 255})
            EXPECT_EQ(hidden[size_t(f)], 0) << f;
        for (int f : {23, 100, 224}) {
            EXPECT_EQ(hidden[size_t(f)], 7) << f;
            EXPECT_EQ(actor_bits[size_t(f)], 6) << f;
        }
        EXPECT_EQ(actor_bits[225], 0);
        // The stars' last frame is the timeline's 225: the layers are held until 255.
        EXPECT_FALSE(layers[224]);
        EXPECT_TRUE(layers[225]);
        EXPECT_TRUE(layers[254]);
        EXPECT_FALSE(layers[255]) << "freed at the last frame";
        int most = 0;
        for (int n : streaks)
            most = std::max(most, n);
        EXPECT_GT(streaks[100], 0);
        EXPECT_LE(most, 300);
    }
    restart();
    EXPECT_EQ(start_fx_nanntoka(0, 0), 0);
    EXPECT_TRUE(sounds.empty()) << "no target: nothing starts";
}

TEST_F(Nanntoka, FewerLayersThanFourLeaveTheMissingOnesUnheld) {
    give_data();
    // Two layers already taken elsewhere.
    alloc_battle_layer(nullptr);
    alloc_battle_layer(nullptr);
    start_fx_nanntoka(0x10, 0);
    run_log r;
    effect_log::run(226, &r);
    EXPECT_GE(nanntoka_layer(0), 0);
    EXPECT_GE(nanntoka_layer(1), 0);
    EXPECT_EQ(nanntoka_layer(2), -1);
    EXPECT_EQ(nanntoka_layer(3), -1);
    effect_log::run(40, &r);
    EXPECT_EQ(r.end, 256) << "the tiles without pictures draw nothing and end all the same";
}

} // namespace
