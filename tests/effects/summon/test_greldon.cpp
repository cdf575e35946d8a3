// SUMMON/GRELDON over the frame-log harness: the descent's events and path, the sounds, the
// stage's darkening and hiding, the strike and the end, the camera's projections, the
// shake, the burst at the beam's far end, the sky's blend, and a pause.
#include <gtest/gtest.h>

#include "battle/fx/fx_world.h"
#include "effects/summon/greldon.h"
#include "../../graphics/light/lit_group.h"
#include "edge/polygon_model.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

class Greldon : public summon_log::fixture {
  protected:
    fx_harness::fake_model models[28];
    std::vector<fx_actor> actor3;
    std::vector<int> hide_flags, projections, shakes;
    void SetUp() override {
        fixture::SetUp();
        greldon_set = nullptr;
        camera_shake = 0;
        actor3.clear();
        hide_flags.clear();
        projections.clear();
        shakes.clear();
    }
    void TearDown() override {
        greldon_set = nullptr;
        camera_shake = 0;
        fixture::TearDown();
    }
    // Model rows with their own models, sprite rows with batches 100 + row.
    void give_data() {
        for (int row = 0; row < 28; row++) {
            if (row <= 1 || (row >= 10 && row <= 25))
                set.sprite(fx_harness::batch(100 + row), effect_log::sprite_table(1));
            else
                set.model(&models[row].model);
        }
        greldon_set = set.done();
    }
    void after_frame(const run_log &) override {
        actor3.push_back(fx_actors[3]);
        hide_flags.push_back(stage_hide_flags);
        projections.push_back(projection);
        shakes.push_back(camera_shake);
    }
};

TEST_F(Greldon, TheCreatureDescendsBreathesAndEveryTargetIsStruck) {
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int origin_z, facing;
    } cases[] = {
        {0x10, 0, {{330, 4}}, 3000 - 10000, 2048},
        {0x70, 0, {{330, 4}, {330, 5}, {330, 6}}, 3000 - 10000, 2048},
        // Targets nearer than the caster: half a turn, and the origin beyond them.
        {0x70, 6000, {{330, 4}, {330, 5}, {330, 6}}, 3000 + 10000, 4096},
        // No target: the centre is the origin, nobody is struck.
        {0, 0, {}, -10000, 2048},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        give_data();
        EXPECT_EQ(start_fx_greldon(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(380, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds,
                  (std::vector<frame_actor>{{10, 636}, {145, 639}, {255, 642}, {315, 645}}));
        EXPECT_EQ(creature, (std::vector<creature_event>{
                                {84, FX_EVENT_EXTRA_ENTER, 0, -27500, c.origin_z, c.facing},
                                {313, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(actor3[84].scale, 3072);
        // Fast then slow down to -4000, then up to -7000, held there.
        EXPECT_EQ(actor3[84].y, -27500);
        EXPECT_GT(actor3[90].y - actor3[84].y, actor3[140].y - actor3[134].y);
        EXPECT_EQ(actor3[143].y,
                  (ease_curve(59 * 4096 / 60, 640, CAMERA_EASE_BLEND) * 23500 >> 12) - 27500);
        EXPECT_EQ(actor3[209].y, -7000);
        EXPECT_EQ(actor3[300].y, -7000);
        EXPECT_EQ(actor3[300].z, c.origin_z);
        // Black and hidden from 9, shown again at half light from 155, back at the end.
        EXPECT_EQ(r.stage[4], 4095) << "the ramp's truncated step stops one short";
        EXPECT_EQ(hide_flags[8], 0x08);
        EXPECT_EQ(hide_flags[9], 0x0f);
        EXPECT_EQ(hide_flags[154], 0x0f);
        EXPECT_EQ(hide_flags[155], 0x08);
        EXPECT_EQ(r.stage[209], 2048);
        EXPECT_EQ(hide_flags[360], 0);
        EXPECT_EQ(r.stage[364], 0);
        EXPECT_EQ(r.end, 364) << "the last stage ramp ends five frames after the timeline";
    }
}

// Either script widens the view at 94 and narrows it again at 209, and ends at 359, a
// frame before the timeline; the camera then holds.
TEST_F(Greldon, EitherScriptFilmsTheDescentInItsPhases) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        restart();
        seed_for(first);
        give_data();
        start_fx_greldon(0x10, 0);
        run_log r;
        play(370, &r);
        EXPECT_EQ(projections[93], 512);
        EXPECT_EQ(projections[94], 256);
        EXPECT_EQ(projections[208], 256);
        EXPECT_EQ(projections[209], 512);
        // The effect's origin lies at z -7000, unturned. Both look up at the sky from 9,
        // still through 84-93, on the breath's source from 244.
        const auto at = [](const psx_svector &p, int x, int y, int z) {
            return p.x == x && p.y == y && p.z == z - 7000;
        };
        EXPECT_TRUE(at(focuses[9], 0, -19500, 0));
        EXPECT_TRUE(at(focuses[93], 0, -19500, 0));
        EXPECT_EQ(eyes[84].y, eyes[93].y);
        if (first) {
            EXPECT_TRUE(at(eyes[250], -3000, -8500, 2000));
            EXPECT_TRUE(at(focuses[250], 0, -9000, 1500));
            EXPECT_TRUE(at(eyes[310], 0, 1000, 14000));
        } else {
            EXPECT_TRUE(at(eyes[30], 9000, -15000, 0));
            EXPECT_TRUE(at(focuses[250], 0, -8500, 1500));
            EXPECT_TRUE(at(focuses[220], 0, -7500, 5000));
        }
        EXPECT_TRUE(at(focuses[340], 0, 0, 10000));
        EXPECT_EQ(eyes[369].x, eyes[358].x) << "the camera holds once its script ends";
        EXPECT_EQ(r.end, 364);
    }
}

// The blast shakes the view 100 up and down for 15 frames, then less for 30, then 0.
TEST_F(Greldon, TheBlastShakesTheView) {
    give_data();
    start_fx_greldon(0x10, 0);
    run_log r;
    play(370, &r);
    EXPECT_EQ(shakes[314], 0);
    EXPECT_EQ(shakes[315], -100);
    EXPECT_EQ(shakes[316], 100);
    EXPECT_EQ(shakes[329], -100);
    EXPECT_EQ(shakes[330], 100);
    EXPECT_EQ(shakes[331], -(100 * (4096 - 4096 / 30) >> 12));
    EXPECT_EQ(shakes[359], -3);
    EXPECT_EQ(shakes[360], 0);
}

// The burst at the beam's far end lies where the beam ends in the effect's frame, twice
// the size of the fireballs' bursts.
TEST_F(Greldon, TheBeamsBurstLiesAtItsFarEnd) {
    give_data();
    start_fx_greldon(0x10, 0);
    run_log r;
    play(320, &r);
    psx_matrix beam = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, -8300, 2000}};
    const psx_svector tilt = {1584, 0, 0, 0};
    psx_rot_matrix_yxz(&tilt, &beam);
    psx_matrix effect = greldon_effect_matrix, end_matrix;
    psx_comp_matrix(&effect, &beam, &end_matrix);
    psx_set_rot_matrix(&end_matrix);
    psx_set_trans_matrix(&end_matrix);
    const psx_svector far_end = {0, 0, -15000, 0};
    psx_vector at;
    int32_t flag = 0;
    psx_rot_trans(&far_end, &at, &flag);
    // Its first frame (size 512 x 2, a quarter): the only model of that size at 315.
    int found = 0;
    for (const std::string &l : r.lines[315]) {
        if (l.find("row0 (0.25,") == std::string::npos) continue;
        found++;
        char want[64];
        snprintf(want, sizeof want, "at (%d,%d,%d)", at.x, at.y, at.z);
        EXPECT_NE(l.find(want), std::string::npos) << l << " wants " << want;
    }
    EXPECT_EQ(found, 1);
}

// The sky blends toward its bulged shape over timeline frames 45-74 and the next start
// puts it back; a source vertex past the shape's 289 points is left alone.
TEST_F(Greldon, TheSkyBlendsAndIsResetByTheNextStart) {
    ASSERT_EQ(app_get(), nullptr);
    lit_test::app_scope scope; // the vertex walk locks through the application
    render_group *g = lit_test::make_group(1, 3, 0, 0, false);
    polygon_vector sources[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int32_t index[3] = {0, 288, 289};
    g->locks[0].positions = sources;
    g->locks[0].source_indices = index;
    models[2].model.group = g;
    give_data();
    start_fx_greldon(0x10, 0);
    run_log r;
    play(100, &r);
    EXPECT_EQ(greldon_morph_factor, 30);
    // Three quarters of the way to the grid's corners (-2000, 0, -2000) and (2000, 0, 2000).
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 0).x, -1500.0f);
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 0).z, -1500.0f);
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 1).x, 1500.0f);
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 2).x, 2.0f) << "outside the shape: untouched";
    greldon_set = nullptr;
    set = {};
    give_data();
    start_fx_greldon(0x10, 0);
    EXPECT_EQ(greldon_morph_factor, 0);
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 0).x, 0.0f);
    models[2].model.group = nullptr;
    g->locks[0].positions = nullptr;
    g->locks[0].source_indices = nullptr;
    render_group_free(g);
}

// While paused the creature, the timeline and the shake stand still and the pictures stay.
TEST_F(Greldon, APauseHoldsTheDescent) {
    give_data();
    start_fx_greldon(0x70, 0);
    run_log r;
    play(100, &r);
    const int16_t y = actor3.back().y;
    const size_t drawn = r.lines.back().size();
    fx_harness::set_paused(1);
    battle_running = 1;
    play(20, &r);
    EXPECT_EQ(actor3.back().y, y);
    EXPECT_EQ(r.lines.back().size(), drawn);
    fx_harness::set_paused(0);
    play(300, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{350, 4}, {350, 5}, {350, 6}}));
    EXPECT_EQ(r.end, 384);
}

} // namespace
