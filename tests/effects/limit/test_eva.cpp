// LIMIT/EVA over the frame-log harness: every target struck at frame 149, the rain's sound,
// the stage's dim and return and its rain flag, the busy flag until the end; the camera
// in the frame of the acting actor's feet whichever way it faces; drops that turn into
// ripples on the floor; the sparkles; a target whose glitter cannot start, a run without
// sprite tables, and the sky that turns on from one run to the next.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/eva.h"
#include "effects/magic/effect_log.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;

constexpr int SPARKLE_BATCH = 5, RIPPLE_BATCH = 6;

class Eva : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[5];
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    camera_script_camera saved_camera{};
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, 1000, -2000);
        saved_camera = camera_script_out;
        camera_script_out = {&eye, &focus, &projection};
        eva_handle = nullptr;
    }
    void TearDown() override {
        camera_script_out = saved_camera;
        eva_handle = nullptr;
        stage_hide_flags = 0;
        effect_busy = 0;
        fixture::TearDown();
    }
    // The model rows, then the sparkles' and the ripples' tables (none: rows without).
    void give_data(int frames) {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        spt_record *table = frames ? effect_log::sprite_table(frames) : nullptr;
        set.sprite(fx_harness::batch(SPARKLE_BATCH), table);
        set.sprite(fx_harness::batch(RIPPLE_BATCH), table);
        eva_handle = set.done();
    }
    struct result {
        effect_log::run_log log;
        std::vector<int> hidden, busy;
        std::vector<std::array<int, 6>> camera; // eye, focus after each frame
        int drop_lines = 0;                     // the rain's line packets
    };
    result play(int frames, const std::function<void(int)> &before = nullptr) {
        result r;
        for (int f = 0; f < frames; f++) {
            if (before) before(f);
            effect_log::run(1, &r.log);
            for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran))
                r.drop_lines += line.rfind("packet 52", 0) == 0;
            r.hidden.push_back(stage_hide_flags);
            r.busy.push_back(effect_busy);
            r.camera.push_back({eye.x, eye.y, eye.z, focus.x, focus.y, focus.z});
        }
        return r;
    }
};

TEST_F(Eva, EveryTargetIsStruckAtFrame149UnderTheDimmedStage) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{149, 4}}},
        {0x70, {{149, 4}, {149, 5}, {149, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        effect_log::place_target(0, 1000, -2000);
        give_data(4);
        EXPECT_EQ(start_fx_eva(c.mask, 0), 0);
        const result r = play(200);
        EXPECT_EQ(r.log.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 578}}));
        // Half dark over ten frames from frame 0, back from frame 40 over twenty-five.
        EXPECT_EQ(r.log.stage[0], 204);
        EXPECT_NEAR(r.log.stage[9], 2048, 1);
        EXPECT_NEAR(r.log.stage[39], 2048, 1);
        EXPECT_EQ(r.log.stage[70], 0);
        EXPECT_EQ(r.log.colour[0], (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(r.hidden[164], 8);
        EXPECT_EQ(r.hidden[165], 0);
        // Fifteen sparkles a target, each playing the table's four frames.
        EXPECT_EQ(limit_log::count(r.log, "quad batch 5 "), int(c.hits.size()) * 15 * 4);
        // The watch lets the busy flag go with the last tasks, the frame after the main.
        EXPECT_EQ(r.log.end, 166);
        EXPECT_EQ(r.busy[165], 1);
        EXPECT_EQ(r.busy[166], 0);
        EXPECT_EQ(effect_tasks.live, 0);
    }
}

TEST_F(Eva, TheCameraFilmsInTheFrameOfTheActorsFeet) {
    struct {
        int facing;
        std::array<int, 6> first, last; // eye, focus at frame 0 and at the script's end
    } cases[] = {
        // Turned half a turn from facing 0 at (1000, 0, -2000): x and z are mirrored.
        {0, {600, -800, -2600, 1000, -650, -2250}, {3000, -5000, -12000, 1000, 0, -2000}},
        // Facing a quarter turn: the frame's x runs along the world's z.
        {1024, {400, -800, -1600, 750, -650, -2000}, {-9000, -5000, -4000, 1000, 0, -2000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.facing);
        restart();
        effect_log::place_target(0, 1000, -2000);
        fx_harness::actor(0).angles.y = int16_t(c.facing);
        give_data(4);
        start_fx_eva(0x10, 0);
        const result r = play(170);
        EXPECT_EQ(r.camera[0], c.first);
        EXPECT_EQ(r.camera[169], c.last);
        // The script's last set is written from frame 134 until it ends in frame 164.
        EXPECT_EQ(r.camera[134], c.last);
        EXPECT_NE(r.camera[133], c.last);
    }
}

TEST_F(Eva, EachDropFallsToTheFloorAndLeavesOneRipple) {
    give_data(4);
    start_fx_eva(0x10, 0);
    const result r = play(200);
    const int lines = r.drop_lines;
    const int ripples = limit_log::count(r.log, "quad batch 6 ");
    ASSERT_GT(ripples, 0);
    EXPECT_EQ(ripples % 4, 0);
    // A drop starts 4500 to 5000 up and falls 500 a frame: nine or ten lines before its
    // next step would pass the floor.
    const int drops = ripples / 4;
    EXPECT_GE(lines, 9 * drops);
    EXPECT_LE(lines, 10 * drops);
    // Up to sixteen a frame at the rain's height, fewer as it thins.
    EXPECT_GT(drops, 500);
    EXPECT_LT(drops, 60 * 17);
}

TEST_F(Eva, TargetsAreStillStruckWithoutTheirGlitterOrWithoutData) {
    struct {
        const char *name;
        int frames; // of the tables (0: rows without)
        bool crowd; // the pool full at frame 135 but for the rays and the target task
        std::vector<frame_actor> hits;
    } cases[] = {
        {"no tables", 0, false, {{149, 4}, {149, 5}, {149, 6}}},
        {"no room for the glitters", 4, true, {{135, 4}, {135, 5}, {135, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        effect_log::place_target(0, 1000, -2000);
        give_data(c.frames);
        start_fx_eva(0x70, 0);
        const result r = play(200, [&](int f) {
            if (c.crowd && f == 135)
                while (effect_tasks.live < EFFECT_TASK_SLOTS - 2)
                    add_effect_task([](int32_t) {});
        });
        EXPECT_EQ(r.log.hits, c.hits);
        if (!c.crowd) {
            // Ripples and sparkles without tables end at once: the rain still ends.
            EXPECT_EQ(r.log.end, 166);
            EXPECT_EQ(limit_log::count(r.log, "quad batch"), 0);
            EXPECT_GT(r.drop_lines, 0);
        }
    }
}

TEST_F(Eva, TheSkyTurnsOnFromOneRunToTheNext) {
    give_data(4);
    const psx_matrix before = eva_sky_matrix;
    start_fx_eva(0x10, 0);
    play(200);
    const psx_matrix once = eva_sky_matrix;
    EXPECT_NE(once.m[0][0], before.m[0][0]);
    // 29 turns of 4/4096 a run: the second run goes on from there.
    psx_matrix twice = once;
    for (int i = 0; i < 29; i++)
        psx_rot_matrix_y(-4, &twice);
    start_fx_eva(0x10, 0);
    play(200);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(eva_sky_matrix.m[i][j], twice.m[i][j]) << i << j;
    EXPECT_EQ(int32_t(eva_sky_matrix.t[1]), -10000);
}

} // namespace
