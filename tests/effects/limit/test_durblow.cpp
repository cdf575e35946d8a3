// LIMIT/DURBLOW over the frame-log harness: the blow, its sound and each target's hit at
// frame 15 and the end at 60; a target whose result carries flag 4 flung away spinning
// and shrinking over its shadow, then put back and marked done after 20 runs; and what
// lands when the tasks cannot be added.
#include <gtest/gtest.h>

#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "effects/limit/durblow.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

std::vector<frame_actor> g_done;

class Durblow : public effect_log::fixture {
  protected:
    fx_harness::fake_model blow, wave, shadow;
    uint16_t masks[RESULT_FLAG_MASKS] = {};
    const uint16_t *saved_masks = nullptr;
    void (*saved_done)(int32_t) = nullptr;
    void SetUp() override {
        fixture::SetUp();
        saved_masks = fx_played.result_flag_masks;
        saved_done = fx_played.actor_done;
        fx_played.result_flag_masks = masks;
        fx_played.actor_done = [](int32_t a) { g_done.push_back({effect_log::g_frame, a}); };
        g_done.clear();
        for (int a : {4, 5, 6}) {
            fx_actor &t = fx_actors[a];
            t.x = int16_t(-1000 + 1000 * (a - 4)), t.y = 0, t.z = 3000;
            t.scale = 4096, t.facing = 2048, t.state_flags = 0x80;
        }
        fx_actors[0].facing = 0;
    }
    void TearDown() override {
        fx_played.result_flag_masks = saved_masks;
        fx_played.actor_done = saved_done;
        durblow_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        durblow_handle = set.model(&blow.model)
                             .model(&wave.model)
                             .sprite(fx_harness::batch(2), effect_log::sprite_table(3))
                             .done();
        fx_world.shadow_model = [](int32_t) -> rsd_resource * {
            static fx_harness::fake_model m;
            return &m.model;
        };
    }
};

TEST_F(Durblow, EachTargetIsStruckOrFlungAtFrame15) {
    struct {
        const char *name;
        uint16_t mask, flung;
        std::vector<frame_actor> hits, done;
    } cases[] = {
        {"one target", 0x10, 0, {{15, 4}}, {}},
        {"three targets: each is struck, not the last three times",
         0x70,
         0,
         {{15, 4}, {15, 5}, {15, 6}},
         {}},
        {"a flung target is not struck, and is done after 20 runs",
         0x30,
         0x20,
         {{15, 4}},
         {{34, 5}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        masks[4] = c.flung;
        give_data();
        EXPECT_EQ(start_fx_durblow(c.mask, 0), 0);
        run_log r;
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(g_done, c.done);
        EXPECT_EQ(int(sounds.size()), int(c.hits.size() + c.done.size()));
        for (const frame_actor &s : sounds)
            EXPECT_EQ(s, frame_actor(15, 355));
        EXPECT_EQ(r.end, 60);
    }
}

TEST_F(Durblow, TheBlowWavesAndSparksBurstInFrontOfTheActor) {
    give_data();
    start_fx_durblow(0x10, 0);
    run_log r;
    effect_log::run(80, &r);
    // Blow 15 runs, three waves of 10 three runs apart, ten sparks of three frames.
    int models = 0;
    for (int m : r.models)
        models += m;
    EXPECT_EQ(models, 15 + 3 * 10);
    EXPECT_EQ(r.models[15], 2) << "the blow and the first wave";
    EXPECT_EQ(r.models[18], 2 + 1) << "the second wave joins";
    EXPECT_EQ(limit_log::count(r, "quad batch 2 "), 10 * 3);
    // The effect frame stands at the acting actor's hit joint on the floor (the origin
    // here), turned by its facing: the blow and the first wave 500 up and 500 in front,
    // the third wave 600 further.
    EXPECT_EQ(limit_log::count(r, "model", "at (0,-500,-500)"), 15 + 10);
    EXPECT_EQ(limit_log::count(r, "model", "at (0,-500,-1100)"), 10);
}

TEST_F(Durblow, AFlungTargetFliesSpinsShrinksAndIsPutBack) {
    give_data();
    masks[4] = 0x10;
    fx_actor &t = fx_actors[4];
    std::vector<int> heights, scales, spins, flags;
    start_fx_durblow(0x10, 0);
    run_log r;
    for (int f = 0; f < 40; f++) {
        effect_log::run(1, &r);
        heights.push_back(t.y), scales.push_back(t.scale), spins.push_back(t.rot_x);
        flags.push_back(int(t.state_flags));
    }
    // Flung up at frame 15 (its first run moves it), faster up than gravity pulls.
    EXPECT_EQ(heights[14], 0);
    EXPECT_LT(heights[20], heights[16]);
    EXPECT_EQ(spins[15], 512);
    EXPECT_EQ(scales[15], 4096 - 4096 / 20);
    EXPECT_EQ(scales[33], 4096 - 19 * 4096 / 20);
    EXPECT_EQ(flags[15], 0x90);
    // Its shadow under the flung point every run of the fling.
    EXPECT_EQ(limit_log::count(r, "model", "row0 (0.950195,0,0) at (-1000,0,2500)"), 1);
    EXPECT_EQ(limit_log::count(r, "model", "at (-1000,0,"), 19);
    // Back where it stood after 20 runs, its scale, spin and flags as they were.
    EXPECT_EQ(heights[34], 0);
    EXPECT_EQ(t.x, -1000);
    EXPECT_EQ(t.z, 3000);
    EXPECT_EQ(scales[34], 4096);
    EXPECT_EQ(spins[34], 0);
    EXPECT_EQ(flags[34], 0x80);
    EXPECT_EQ(g_done, (std::vector<frame_actor>{{34, 4}}));
}

TEST_F(Durblow, WithoutRoomItsTargetsAreStillStruckOrDone) {
    masks[4] = 0x20;
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task([](int32_t) {});
    start_fx_durblow(0x30, 0);
    effect_event *e = nullptr;
    std::vector<int> hits;
    while (uint32_t code = pop_effect_event(&e))
        if (code == FX_EVENT_HIT) hits.push_back(e->word[0]);
    EXPECT_EQ(hits, (std::vector<int>{4}));
    EXPECT_EQ(g_done, (std::vector<frame_actor>{{0, 5}}));
    // Started without data it still runs its timeline.
    restart();
    start_fx_durblow(0x10, 0);
    run_log r;
    effect_log::run(80, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{15, 4}}));
    EXPECT_EQ(r.end, 60);
}

} // namespace
