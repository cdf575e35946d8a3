// SUMMON/SOLKA over the frame-log harness: every target struck at 215 for one and three
// targets, either facing and the caster on the targets' line, none for an empty mask; the
// floor layer claimed at 0 and given back at 215, or none without a stage; the ripple's
// rings and its last frame without the picture; the camera pinned to the creature; the
// flame columns' twenty slots; a pause that holds the flame stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/fx_world.h"
#include "effects/summon/solka.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

std::vector<fx_floor_capture> g_claims;
std::vector<frame_actor> g_freed;

class Solka : public summon_log::fixture {
  protected:
    std::vector<int> hide, creature_y;
    void SetUp() override {
        fixture::SetUp();
        solka_handle = nullptr;
        g_claims.clear(), g_freed.clear();
        fx_world.capture_floor = [](const fx_floor_capture *r) {
            g_claims.push_back(*r);
            return int32_t(2);
        };
        fx_world.free_layer = [](int32_t i) { g_freed.push_back({effect_log::g_frame, i}); };
        hide.clear(), creature_y.clear();
    }
    void TearDown() override {
        solka_handle = nullptr;
        fixture::TearDown();
    }
    void after_frame(const run_log &) override {
        hide.push_back(stage_hide_flags);
        creature_y.push_back(fx_actors[3].y);
    }
    // Models in rows 0-5, sprite rows of four frames.
    void give_data() {
        static fx_harness::fake_model model;
        for (int row = 0; row < 9; row++) {
            if (row < 6)
                set.model(&model.model);
            else
                set.sprite(fx_harness::batch(100 + row), effect_log::sprite_table(4));
        }
        solka_handle = set.done();
    }
};

// The first sound of each call.
const std::vector<frame_actor> SOUNDS = {{10, 497}, {55, 500}, {150, 503}};

TEST_F(Solka, TheTargetsAreStruckAt215) {
    struct {
        uint16_t mask;
        int caster_z;
        bool data;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, 0, false, {{215, 4}}},
        {0x70, 0, true, {{215, 4}, {215, 5}, {215, 6}}},
        {0x70, 9000, false, {{215, 4}, {215, 5}, {215, 6}}},
        // An empty mask: the centre is the origin's, nobody struck.
        {0x00, 0, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        if (c.data) give_data();
        EXPECT_EQ(start_fx_solka(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(260, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, SOUNDS);
        EXPECT_EQ(hide[214], 0x08);
        EXPECT_EQ(hide[215], 0);
        ASSERT_EQ(creature.size(), 2u);
        EXPECT_EQ(creature[0].frame, 74);
        EXPECT_EQ(creature[0].code, FX_EVENT_EXTRA_ENTER);
        EXPECT_EQ(creature[0].y, -1000);
        EXPECT_EQ(creature[1].frame, 213);
        // The creature rises 1500 over 45 frames from 75.
        EXPECT_EQ(creature_y[75], -1000);
        EXPECT_EQ(creature_y[119], -1000 - 1500 * 44 / 45);
        EXPECT_GE(r.end, 215);
        EXPECT_LT(r.end, 260);
        EXPECT_EQ(effect_tasks.live, 0);
    }
}

TEST_F(Solka, TheFacingFollowsTheCastersSideOfTheTargets) {
    struct {
        int caster_z, yaw, z;
    } cases[] = {
        {0, 0, -2000},
        // On the targets' line the test is a strict less-than: turned.
        {3000, 2048, 8000},
        {9000, 2048, 8000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        start_fx_solka(0x70, 0);
        EXPECT_EQ(solka_yaw.y, c.yaw);
        EXPECT_EQ(int32_t(solka_place.t[2]), c.z);
        run_log r;
        play(80, &r);
        ASSERT_FALSE(creature.empty());
        EXPECT_EQ(creature[0].facing, c.yaw ^ 2048);
        EXPECT_EQ(creature[0].z, c.z);
        play(200, &r);
    }
}

TEST_F(Solka, TheFloorLayerIsClaimedAtTheStartAndGivenBackAtTheEnd) {
    start_fx_solka(0x10, 0);
    run_log r;
    play(260, &r);
    ASSERT_EQ(g_claims.size(), 1u);
    EXPECT_EQ(g_claims[0].width, 192);
    EXPECT_EQ(g_claims[0].height, 192);
    EXPECT_EQ(g_claims[0].grab[0], 0);
    EXPECT_EQ(g_claims[0].grab[1], 12);
    EXPECT_EQ(g_claims[0].mode, 4);
    EXPECT_EQ(g_freed, (std::vector<frame_actor>{{215, 2}}));
    EXPECT_EQ(solka_layer, -1);
    // Without a stage nothing is claimed and nothing given back.
    restart();
    fx_world.capture_floor = [](const fx_floor_capture *) { return int32_t(-1); };
    start_fx_solka(0x10, 0);
    play(260, &r);
    EXPECT_TRUE(g_freed.empty());
}

// The wave front moves out two rings a frame; three rings 8 apart stand behind it.
TEST_F(Solka, TheRippleLiftsThreeRingsBehindItsFront) {
    start_fx_solka(0x10, 0);
    run_log r;
    play(1, &r);
    fx_solka_ripple_heights(20, 20, -100);
    for (int i = 0; i < SOLKA_RINGS; i++) {
        const bool up = i == 20 || i == 12 || i == 4;
        EXPECT_EQ(solka_grid[i][3].y, up ? -100 : 0) << i;
    }
    fx_solka_ripple_heights(0, 20, -150);
    EXPECT_EQ(solka_grid[0][0].y, -150);
    EXPECT_EQ(solka_grid[8][0].y, 0);
    // The disc draws its 512 quads from frame 10 to 53; frame 54 (its frame 44) shows none.
    fx_harness::camera() = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 2000, 6000}};
    play(60, &r);
    auto disc = [&](int f) {
        int n = 0;
        for (const std::string &l : r.lines[size_t(f)])
            n += l.rfind("packet 2c", 0) == 0;
        return n;
    };
    EXPECT_EQ(disc(9), 0);
    EXPECT_EQ(disc(11), 512);
    EXPECT_EQ(disc(53), 512);
    EXPECT_EQ(disc(54), 0);
}

// Over frames 95-109 the camera stands 1500 behind and 800 above the creature's root,
// looking 200 below it, whatever the script says.
TEST_F(Solka, TheCameraIsPinnedToTheCreatureFrom95To109) {
    fx_actors[3].joint_count = 4;
    psx_matrix root = summon_log::IDENTITY;
    root.t[0] = 300, root.t[1] = -2000, root.t[2] = 7000;
    fx_harness::place_bone(3, 0, root);
    fx_harness::actor(0).position = {0, 0, 9000, 0};
    start_fx_solka(0x10, 0);
    run_log r;
    play(112, &r);
    for (int f = 95; f <= 109; f++) {
        SCOPED_TRACE(f);
        // Turned by the effect's half turn: behind is toward -z.
        EXPECT_EQ(eyes[size_t(f)].x, 300);
        EXPECT_EQ(eyes[size_t(f)].y, -2800);
        EXPECT_EQ(eyes[size_t(f)].z, 7000 - 1500);
        EXPECT_EQ(focuses[size_t(f)].y, -1800);
    }
    EXPECT_NE(eyes[110].y, -2800);
    play(150, &r);
}

// Paused in the flame stream, the stream holds: the play after the pause draws as the play
// without it, a pause later.
TEST_F(Solka, APauseHoldsTheFlameStream) {
    std::vector<std::string> plain;
    for (int pause : {0, 7}) {
        SCOPED_TRACE(pause);
        restart();
        give_data();
        fx_harness::camera() = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 2000, 20000}};
        start_fx_solka(0x10, 0);
        run_log r;
        play(170, &r);
        fx_harness::set_paused(pause ? 1 : 0);
        play(pause, &r);
        fx_harness::set_paused(0);
        play(10, &r);
        std::vector<std::string> models;
        for (const std::string &l : r.lines.back())
            if (l.rfind("model", 0) == 0) models.push_back(l);
        EXPECT_FALSE(models.empty());
        if (!pause)
            plain = models;
        else
            EXPECT_EQ(models, plain);
        play(100, &r);
        EXPECT_EQ(r.hits.size(), 1u);
    }
}

} // namespace
