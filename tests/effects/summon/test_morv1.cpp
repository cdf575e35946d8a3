// SUMMON/morv1 over the frame-log harness: the one target struck, the creature's events,
// the sounds, the flashes, the stage, the projection schedule, the weapon's fall, the rain
// and the smoke pool, a creature of few bones or none, a missing smoke table and a pause.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/fx/fx_world.h"
#include "effects/summon/morv1.h"
#include "../../graphics/light/lit_group.h"
#include "edge/polygon_model.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;
using summon_log::IDENTITY;

class Morv1 : public summon_log::fixture {
  protected:
    fx_harness::fake_model models[12];
    std::vector<int> flash_tiles, hide_flags, projections, shakes, drops, particles;
    void SetUp() override {
        fixture::SetUp();
        morv1_set = nullptr;
        camera_shake_z = 0;
        battle_projection_distance = 512;
        fx_actors[3].joint_count = 20;
        for (int b = 0; b < 20; b++) {
            psx_matrix m = IDENTITY;
            m.t[0] = 100 * b;
            m.t[1] = -1000;
            m.t[2] = 2000;
            fx_harness::place_bone(3, b, m);
        }
        for (auto *v : {&flash_tiles, &hide_flags, &projections, &shakes, &drops, &particles})
            v->clear();
    }
    void TearDown() override {
        morv1_set = nullptr;
        camera_shake_z = 0;
        battle_projection_distance = 512;
        fixture::TearDown();
    }
    // The impact smoke's table has `smoke_frames` frames, none for 0.
    void give_data(int smoke_frames = 4) {
        for (int row = 0; row < 12; row++) {
            if (row == 7)
                set.sprite(fx_harness::batch(107),
                           smoke_frames ? effect_log::sprite_table(smoke_frames) : nullptr);
            else if (row >= 5 && row <= 10 && row != 8 && row != 9)
                set.sprite(fx_harness::batch(100 + row), effect_log::sprite_table(3));
            else
                set.model(&models[row].model);
        }
        morv1_set = set.done();
    }
    void after_frame(const run_log &r) override {
        flash_tiles.push_back(count(r, int(r.lines.size()) - 1, "packet 62"));
        hide_flags.push_back(stage_hide_flags);
        projections.push_back(battle_projection_distance);
        shakes.push_back(camera_shake_z);
        // Every drop and puff is drawn each frame: a line, a sprite of row 6.
        drops.push_back(count(r, int(r.lines.size()) - 1, "packet 52"));
        int puffs = 0;
        for (const std::string &l : r.lines.back())
            puffs += l.rfind("quad batch 106 ", 0) == 0;
        particles.push_back(puffs);
    }
    // The effect's point through the effect matrix (the camera is the identity).
    static psx_svector placed(int x, int y, int z) {
        psx_set_rot_matrix(&morv1_effect_matrix);
        psx_set_trans_matrix(&morv1_effect_matrix);
        const psx_svector p = {int16_t(x), int16_t(y), int16_t(z), 0};
        psx_vector v;
        int32_t flag = 0;
        psx_rot_trans(&p, &v, &flag);
        return {int16_t(v.x), int16_t(v.y), int16_t(v.z), 0};
    }
};

TEST_F(Morv1, OnlyTheFirstTargetIsStruck) {
    // Target 4's hit joint stands at (-1000, -500, 3000).
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int origin_x, origin_z, facing;
    } cases[] = {
        {0x10, 0, {{365, 4}}, -1000, 3000 - 3400, 2048},
        {0x70, 0, {{365, 4}}, -1000, 3000 - 3400, 2048},
        // Not beyond the caster: half a turn, the origin past the target.
        {0x70, 3000, {{365, 4}}, -1000, 3000 + 3400, 4096},
        // No target: nobody is struck; the origin is placed from the world's middle.
        {0, 0, {}, 0, 3400, 4096},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        give_data();
        EXPECT_EQ(start_fx_morv1(c.mask, 0), 0);
        EXPECT_EQ(int32_t(morv1_effect_matrix.t[0]), c.origin_x);
        EXPECT_EQ(int32_t(morv1_effect_matrix.t[2]), c.origin_z);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(420, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{
                              {5, 595}, {130, 598}, {190, 600}, {300, 603}, {365, 606}}));
        const psx_svector enter = placed(0, -1000, -3000);
        EXPECT_EQ(creature, (std::vector<creature_event>{
                                {99, FX_EVENT_EXTRA_ENTER, enter.x, enter.y, enter.z, c.facing},
                                {338, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(hide_flags[394], 0x08);
        EXPECT_EQ(hide_flags[395], 0);
        // The weapon ends with the timeline at 395, the smoke pool's runner, the last, a
        // frame later.
        EXPECT_EQ(r.end, 396);
        EXPECT_EQ(particles[size_t(r.end)], 0);
    }
}

// The white flashes at 25, 48, 85, 88, 110, 155 and 201, two frames each; the stage dims
// to yellow from 20 and flares white at 330 before it comes back.
TEST_F(Morv1, TheFlashesAndTheStage) {
    give_data();
    start_fx_morv1(0x10, 0);
    run_log r;
    play(400, &r);
    std::vector<int> lit;
    for (int f = 0; f < 400; f++)
        if (flash_tiles[size_t(f)]) lit.push_back(f);
    EXPECT_EQ(lit,
              (std::vector<int>{25, 26, 48, 49, 85, 86, 88, 89, 110, 111, 155, 156, 201, 202}));
    EXPECT_EQ(r.colour[20], (std::array<int, 3>{16, 16, 0}));
    EXPECT_EQ(r.stage[19], 0);
    EXPECT_EQ(r.stage[200], 4079);
    EXPECT_EQ(r.stage[315], 4080);
    EXPECT_EQ(r.colour[330], (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(r.stage[330], 4096);
    EXPECT_EQ(r.stage[380], 0);
}

TEST_F(Morv1, TheProjectionWidensForTheThrowAndTheFall) {
    give_data();
    start_fx_morv1(0x10, 0);
    run_log r;
    play(400, &r);
    for (int f : {261, 270, 278})
        EXPECT_EQ(projections[size_t(f)], 128) << f;
    EXPECT_EQ(projections[279], 512);
    EXPECT_EQ(projections[338], 512);
    for (int f : {339, 353})
        EXPECT_EQ(projections[size_t(f)], 256) << f;
    EXPECT_EQ(projections[354], 512);
    // The impact shakes the view's depth from 200 down.
    EXPECT_EQ(shakes[365], -200);
    EXPECT_EQ(shakes[366], 200 * (4096 - 4096 / 10) >> 12);
    EXPECT_EQ(shakes[375], 0);
}

// The weapon is drawn at bone 8 while the creature holds it, is gone 315-359, falls 3000 a
// frame 360-364 and lies at (0, -2700, 3400) until 394.
TEST_F(Morv1, TheWeaponFallsOntoTheTarget) {
    give_data();
    start_fx_morv1(0x10, 0);
    run_log r;
    play(400, &r);
    EXPECT_EQ(models_at(r, 120, 800, -1000, 2000), 2);
    EXPECT_EQ(count(r, 330, "model"), 0);
    const psx_svector rest = placed(0, -2700, 3400);
    const psx_svector falling = placed(0, -17700 + 3000, 3400);
    EXPECT_EQ(models_at(r, 360, falling.x, falling.y, falling.z), 2);
    EXPECT_EQ(models_at(r, 364, rest.x, rest.y, rest.z), 2);
    EXPECT_EQ(models_at(r, 394, rest.x, rest.y, rest.z), 2);
}

// A creature smaller than bone 8 holds the weapon at its first bone; one without bones
// gives the bone smoke nothing to rise from, and the show still ends.
TEST_F(Morv1, FewBonesOrNone) {
    for (int bones : {4, 0}) {
        SCOPED_TRACE(bones);
        restart();
        fx_actors[3].joint_count = int16_t(bones);
        give_data();
        start_fx_morv1(0x10, 0);
        run_log r;
        play(420, &r);
        EXPECT_EQ(models_at(r, 120, 0, -1000, 2000), bones ? 2 : 0);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{365, 4}}));
        EXPECT_GT(r.end, 0);
    }
}

// At its full rate the rain keeps about 135 drops falling (nine or ten frames each); the ring never
// reuses a live one. The smoke pool holds the streams' five a frame.
TEST_F(Morv1, TheRainAndTheSmokePool) {
    give_data();
    start_fx_morv1(0x10, 0);
    run_log r;
    play(420, &r);
    EXPECT_EQ(drops[4], 0);
    for (int f : {150, 200, 240}) {
        EXPECT_GE(drops[size_t(f)], 130) << f;
        EXPECT_LE(drops[size_t(f)], 166) << f;
    }
    EXPECT_EQ(drops[300], 0) << "the rain has ended by 250 and its drops stop";
    EXPECT_EQ(particles[20], 5);
    EXPECT_GT(*std::max_element(particles.begin(), particles.end()), 200);
    EXPECT_EQ(particles[200], 0) << "every puff ends within 45 frames of the last stream";
}

// The domes start at their tall shapes and sink toward their bases while they turn; a
// source vertex past the tables' 216 points is left alone.
TEST_F(Morv1, TheDomesMorph) {
    lit_test::app_scope scope; // the vertex walk locks through the application
    render_group *g = lit_test::make_group(1, 2, 0, 0, false);
    polygon_vector sources[2] = {};
    int32_t index[2] = {18, 216};
    g->locks[0].positions = sources;
    g->locks[0].source_indices = index;
    models[0].model.group = g;
    give_data();
    start_fx_morv1(0x10, 0);
    // Ring 1, first point: radius 2000 x 11 / 12 at 60 degrees, 160 up on the tall dome.
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 0).x, 917.0f);
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 0).y, -159.0f);
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 1).x, 1.0f) << "outside the tables: untouched";
    run_log r;
    play(320, &r);
    const float y = lit_test::vertex_of(g, 0, 0).y;
    EXPECT_GT(y, -159.0f);
    EXPECT_LE(y, -59.0f) << "no further than the base dome";
    models[0].model.group = nullptr;
    g->locks[0].positions = nullptr;
    g->locks[0].source_indices = nullptr;
    render_group_free(g);
}

// A smoke table missing: the impact's puffs end at once instead of waiting for ever.
TEST_F(Morv1, AMissingSmokeTableEndsItsPuffs) {
    give_data(0);
    start_fx_morv1(0x10, 0);
    run_log r;
    play(420, &r);
    EXPECT_EQ(r.end, 396);
}

// While paused the timeline, the creature and the weapon hold; the rain still draws.
TEST_F(Morv1, APauseHoldsTheShow) {
    give_data();
    start_fx_morv1(0x10, 0);
    run_log r;
    play(200, &r);
    const int live = drops.back();
    fx_harness::set_paused(1);
    battle_running = 1;
    play(30, &r);
    EXPECT_EQ(drops.back(), live);
    EXPECT_TRUE(r.hits.empty());
    fx_harness::set_paused(0);
    play(250, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{395, 4}}));
}

} // namespace
