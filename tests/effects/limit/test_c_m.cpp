// LIMIT3/C_M over the frame-log harness: the opening and stage sounds on channels 1 and 2,
// the dark stage and the busy word from the start to after frame 249, every target hit
// once at 230, the screen fill from white through red, the camera's focus shaken and left
// where it was, a pause that holds every level, and smoke whose table is missing.
#include <memory>

#include "battle/fx/fx_world.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/c_m.h"
#include "limit_fixture.h"
#include "sound/sound.h"

namespace {

using namespace limit_test;

constexpr int MODELS = 28;

std::vector<at> *g_channel;

class CM : public limit_fixture {
  protected:
    fx_harness::fake_model models[MODELS];
    std::vector<at> channel;
    psx_svector eye{}, focus{};
    camera_script_camera saved_camera{};
    void SetUp() override {
        limit_fixture::SetUp();
        fx_harness::actor(0).joints[10] = 5;
        c_m_handle = with_smoke(table(6));
        channel.clear();
        g_channel = &channel;
        sound_play_observer = [](int32_t id) { g_channel->push_back({sound_frame(), id}); };
        saved_camera = camera_script_out;
        focus = {0, -500, 0, 0};
        camera_script_out = {&eye, &focus, nullptr};
        stage_fade_level = 0;
        effect_busy = 0;
    }
    void TearDown() override {
        sound_play_observer = nullptr;
        camera_script_out = saved_camera;
        c_m_handle = nullptr;
        effect_busy = 0;
        limit_fixture::TearDown();
    }
    render_object *with_smoke(spt_record *smoke) {
        std::vector<rsd_resource *> m;
        for (fx_harness::fake_model &x : models)
            m.push_back(&x.model);
        return set({table(1), table(2), table(2), smoke}, m);
    }
};

TEST_F(CM, TheBlastStrikesEveryTargetAtFrameTwoThirtyAndGivesTheStageBack) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3f0)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_c_m(mask, 0);
        EXPECT_EQ(effect_busy, 1);
        std::vector<int> busy;
        const run_log r = run(300, [&](int) { busy.push_back(effect_busy); });
        EXPECT_EQ(r.hits, hits_at(230, mask));
        EXPECT_EQ(channel,
                  (std::vector<at>{{0, 296}, {0, 426}, {140, 386}, {170, 525}, {170, 602}}));
        EXPECT_EQ(r.stage[15], 4096) << "dark in 16 frames";
        EXPECT_EQ(r.stage[248], 4096);
        EXPECT_LT(r.stage[249], 4096) << "the ramp back starts on the last frame";
        EXPECT_EQ(r.stage[260], 0) << "back in 12 frames";
        EXPECT_EQ(busy[249], 1);
        EXPECT_EQ(busy[250], 0);
        const std::vector<int> models = r.per_frame("model");
        EXPECT_EQ(r.first(models), 20) << "stars and core";
        EXPECT_EQ(models[20], 3 + 2) << "three stars and the core's two models";
        EXPECT_EQ(models[140], 2 + 1 + 2)
            << "the core, the burst and the wave's two (the stars ended at 139)";
        EXPECT_EQ(focus.y, -500) << "the shake leaves the focus where it was";
        EXPECT_NE(r.end, -1);
        EXPECT_EQ(effect_tasks.live + sequence_tasks.live, 0);
        TearDown();
    }
}

// The fill falls from white: red 4 a frame for its 60 frames, green and blue 10 a frame
// for 24; a pause holds it and still draws it.
TEST_F(CM, TheScreenFillFadesFromWhiteThroughRedAndHoldsWhilePaused) {
    start_fx_c_m(0x10, 0);
    run(171); // the fill's first frame is 170
    EXPECT_EQ(c_m_flash_colour[0], 240 - 4);
    EXPECT_EQ(c_m_flash_colour[1], 240 - 10);
    run(30);
    EXPECT_EQ(c_m_flash_colour[0], 240 - 4 * 31);
    EXPECT_EQ(c_m_flash_colour[1], 0);
    const int16_t red = c_m_flash_colour[0];
    const int16_t orbs = c_m_orb_scale, core = c_m_core_scale;
    const run_log held = run(4, [](int) {
        fx_harness::set_paused(1);
        battle_running = 1;
    });
    fx_harness::set_paused(0);
    EXPECT_EQ(c_m_flash_colour[0], red);
    EXPECT_EQ(c_m_orb_scale, orbs);
    EXPECT_EQ(c_m_core_scale, core);
    EXPECT_EQ(held.stage, (std::vector<int>{4096, 4096, 4096, 4096}));
    EXPECT_EQ(held.per_frame("model")[0], held.per_frame("model")[3]) << "drawn where it stopped";
    EXPECT_GT(held.per_frame("model")[3], 0);
    EXPECT_TRUE(held.hits.empty());
}

// The levels the stages draw with: the core grows to 8704 by frame 120 of its run, then
// shrinks to 1280; the orbs to 6144 by 40, then down to 456; the stars fade in over 16.
TEST_F(CM, TheCoreAndOrbScalesRiseAndFall) {
    start_fx_c_m(0x10, 0);
    run(20 + 120);
    EXPECT_EQ(c_m_core_scale, 8704);
    EXPECT_EQ(c_m_star_level, 16);
    run(30);
    EXPECT_EQ(c_m_core_scale, 1280);
    EXPECT_EQ(c_m_orb_scale, 456);
}

// A smoke table that is missing ends each puff at once rather than never.
TEST_F(CM, SmokeWithoutItsTableEndsAtOnce) {
    c_m_handle = with_smoke(nullptr);
    start_fx_c_m(0x10, 0);
    const run_log r = run(300);
    EXPECT_EQ(r.hits, hits_at(230, 0x10));
    EXPECT_NE(r.end, -1);
    EXPECT_EQ(sequence_tasks.live, 0);
}

} // namespace
