// SUMMON/OXU over the frame-log harness: the timeline's sounds, creature events, strike
// and end for one and three targets, turned and untargeted; the creature's path; the
// stored models and the ground's morph restored at every start; the heat haze's grabs, its
// strips and its red fill; the smoke from a creature with too few bones; a pause; a full
// pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/oxu.h"
#include "graphics/render_layer.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

render_layer_desc g_descs[4];
int g_next, g_freed[4];

render_layer_desc *fake_alloc(void) {
    if (g_next >= 4) return nullptr;
    g_descs[g_next] = {};
    g_descs[g_next].index = g_next;
    return &g_descs[g_next++];
}
prim_batch *no_picture(int32_t) {
    return nullptr;
}
void fake_free(int32_t i) {
    g_freed[i]++;
}

class Oxu : public summon_log::fixture {
  protected:
    fx_harness::fake_model models[23];
    std::vector<fx_actor> actor3;
    std::vector<int> hide_flags;
    void SetUp() override {
        fixture::SetUp();
        oxu_set = nullptr;
        fx_world.alloc_layer = fake_alloc;
        fx_world.layer_object = no_picture;
        fx_world.free_layer = fake_free;
        g_next = 0;
        std::fill(std::begin(g_freed), std::end(g_freed), 0);
        actor3.clear();
        hide_flags.clear();
    }
    void TearDown() override {
        oxu_set = nullptr;
        fixture::TearDown();
    }
    // Model rows with their own models, sprite rows (4-12, 14) with batches 100 + row,
    // texture rows with batches.
    void give_data(int smoke_frames = 16) {
        for (int row = 0; row < 23; row++) {
            if ((row >= 4 && row <= 12) || row == 14)
                set.sprite(fx_harness::batch(100 + row),
                           effect_log::sprite_table(row == 14 ? smoke_frames : 1));
            else if (row >= 15)
                set.sprite(fx_harness::batch(100 + row), nullptr);
            else
                set.model(&models[row].model);
        }
        oxu_set = set.done();
    }
    void after_frame(const run_log &) override {
        actor3.push_back(fx_actors[3]);
        hide_flags.push_back(stage_hide_flags);
    }
};

TEST_F(Oxu, TheCreatureRisesLeapsAndEveryTargetIsStruck) {
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int origin_z, facing;
    } cases[] = {
        {0x10, 0, {{197, 4}}, 3000 - 5000, 2048},
        {0x70, 0, {{197, 4}, {197, 5}, {197, 6}}, 3000 - 5000, 2048},
        // Targets nearer than the caster: half a turn, the origin beyond them, and the
        // creature facing back toward them.
        {0x70, 6000, {{197, 4}, {197, 5}, {197, 6}}, 3000 + 5000, 0},
        // No target: the effect stands round the origin and nobody is struck.
        {0, 0, {}, -5000, 2048},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        give_data();
        EXPECT_EQ(start_fx_oxu(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(230, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{4, 428}, {44, 431}, {94, 434}, {162, 437}}));
        EXPECT_EQ(creature, (std::vector<creature_event>{
                                {14, FX_EVENT_EXTRA_ENTER, 0, 0, c.origin_z, c.facing},
                                {182, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        const int dir = c.caster_z > 3000 ? -1 : 1; // the effect's z axis in the battle
        // Up 2000 over 30 frames, hovering, sinking back, leaping, then rushing forward.
        EXPECT_EQ(actor3[14].y, 0);
        EXPECT_EQ(actor3[43].y, 29 * -2000 / 30);
        EXPECT_EQ(actor3[100].y, 29 * -2000 / 30);
        EXPECT_EQ(actor3[158].y, 29 * -2000 / 30 - 150);
        EXPECT_EQ(actor3[158].z, c.origin_z - dir * 300);
        EXPECT_EQ(actor3[161].y, 29 * -2000 / 30 - 150 + 3000);
        EXPECT_EQ(actor3[172].y, 500);
        EXPECT_EQ(actor3[172].z, c.origin_z + dir * (10 * 30000 / 20 - 5000));
        EXPECT_EQ(actor3[200].z, actor3[181].z) << "the creature task has ended";
        // A quarter dark toward red from the start, back at the end.
        EXPECT_EQ(r.colour[3], (std::array<int, 3>{128, 0, 0}));
        EXPECT_EQ(r.stage[4], 1024);
        EXPECT_EQ(hide_flags[211], 0x08);
        EXPECT_EQ(hide_flags[212], 0);
        EXPECT_EQ(r.stage[215], 0);
        EXPECT_EQ(r.end, 215) << "the stage ramp ends four frames after the timeline";
    }
}

// Either script holds its opening for 18 frames and ends a frame before the timeline.
TEST_F(Oxu, EitherScriptFilmsItsPhases) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        restart();
        seed_for(first);
        give_data();
        start_fx_oxu(0x10, 0);
        run_log r;
        play(220, &r);
        // Unturned origin at z -2000.
        const auto at = [](const psx_svector &p, int x, int y, int z) {
            return p.x == x && p.y == y && p.z == z - 2000;
        };
        EXPECT_TRUE(first ? at(eyes[0], 0, -5000, 5000) : at(eyes[0], 2500, -5000, 2500));
        EXPECT_TRUE(at(focuses[17], 0, 0, 0));
        EXPECT_EQ(eyes[17].x, eyes[0].x);
        EXPECT_TRUE(at(focuses[100], 0, 0, 2000));
        EXPECT_TRUE(first ? at(eyes[120], -700, -3500, 1000) : at(eyes[120], -200, -3500, 1500));
        EXPECT_TRUE(at(focuses[150], 0, -3000, 0));
        EXPECT_TRUE(first ? at(eyes[170], -6000, -3000, 3000) : at(eyes[170], -5000, -1000, 7000));
        // The focus's eased move from (0, 0, -5000) over 161-170, then held until 180 (first
        // script), or to (-1000, 0, 5000) over 161-180 (second); an ease ends a little short.
        const auto close_to = [](const psx_svector &p, int x, int y, int z) {
            return std::abs(p.x - x) <= 16 && std::abs(p.y - y) <= 16 &&
                   std::abs(p.z - (z - 2000)) <= 16;
        };
        const int arrived = first ? 170 : 180;
        EXPECT_GT(focuses[165].z, focuses[162].z) << "moving";
        EXPECT_TRUE(first ? close_to(focuses[arrived], 0, 0, 5000)
                          : close_to(focuses[arrived], -1000, 0, 5000));
        EXPECT_EQ(focuses[180].z, focuses[arrived].z) << "held to the end of the phase";
        EXPECT_EQ(eyes[219].x, eyes[210].x) << "the camera holds once its script ends";
    }
}

// The ground morph reaches the last key shape by frame 40 (each step truncated, so within
// a few units); the next start puts the untouched plate back.
TEST_F(Oxu, TheGroundMorphsThroughItsShapesAndIsRestoredEachStart) {
    oxu_restore_ground();
    const mesh_blob *g = oxu_ground();
    ASSERT_EQ(mesh_vertex_count(g), OXU_GROUND_VERTICES);
    EXPECT_EQ(g->sections[0].count, OXU_GROUND_TRIANGLES);
    EXPECT_EQ(g->sections[1].count, OXU_GROUND_QUADS);
    EXPECT_EQ(g->sections[0].word, 0x2e);
    EXPECT_EQ(mesh_vertex_count(oxu_flame()), OXU_FLAME_VERTICES);
    EXPECT_EQ(oxu_flame()->sections[1].count, OXU_FLAME_QUADS);
    std::vector<psx_svector> stored(OXU_GROUND_VERTICES);
    for (int i = 0; i < OXU_GROUND_VERTICES; i++)
        mesh_get_vertex(g, i, &stored[size_t(i)]);
    give_data();
    start_fx_oxu(0x10, 0);
    run_log r;
    play(60, &r);
    const psx_svector *last = oxu_key_shape(OXU_KEY_SHAPES - 1);
    int moved = 0;
    for (int i = 0; i < OXU_GROUND_VERTICES; i++) {
        psx_svector v;
        mesh_get_vertex(g, i, &v);
        EXPECT_LE(std::abs(v.y - last[i].y), 4) << i;
        EXPECT_LE(std::abs(v.x - last[i].x), 4) << i;
        moved += v.y != stored[size_t(i)].y;
    }
    EXPECT_GT(moved, OXU_GROUND_VERTICES / 2);
    start_fx_oxu(0x10, 0);
    for (int i = 0; i < OXU_GROUND_VERTICES; i++) {
        psx_svector v;
        mesh_get_vertex(g, i, &v);
        EXPECT_EQ(v.y, stored[size_t(i)].y);
    }
}

// The haze grabs three pictures at 197 as the display mode places them, draws its 42 strips
// on frames 198-206 under a red fill of d - 128, and the timeline gives the grabs back at
// 212; without free layers the strips are drawn all the same.
TEST_F(Oxu, TheHeatHazeGrabsThreePicturesAndGivesThemBack) {
    for (int free_layers : {4, 0}) {
        SCOPED_TRACE(free_layers);
        restart();
        g_next = 4 - free_layers;
        give_data();
        start_fx_oxu(0x10, 0);
        run_log r;
        play(197, &r);
        EXPECT_EQ(oxu_layers[0], -1);
        play(1, &r);
        if (free_layers) {
            EXPECT_EQ(oxu_layers[0], 0);
            EXPECT_EQ(oxu_layers[2], 2);
            const int want[3][4] = {{0, 0, 256, 166}, {256, 0, 65, 88}, {256, 88, 65, 88}};
            for (int i = 0; i < 3; i++) {
                EXPECT_EQ(g_descs[i].batch_kind, 12);
                EXPECT_EQ(g_descs[i].color_key, 1);
                EXPECT_EQ(g_descs[i].x, want[i][0]);
                EXPECT_EQ(g_descs[i].y, want[i][1]);
                EXPECT_EQ(g_descs[i].width, want[i][2]);
                EXPECT_EQ(g_descs[i].height, want[i][3]);
            }
        } else {
            EXPECT_EQ(oxu_layers[0], -1);
        }
        play(20, &r);
        // The fill's red d - 128 and the strips' red d: 25 and 153 at the first frame, 127
        // and 255 at the fifth, 26 and 154 at the last.
        const struct {
            int frame;
            const char *fill, *strip;
        } shown[] = {
            {198, "190000", "998080"}, {202, "7f0000", "ff8080"}, {206, "1a0000", "9a8080"}};
        for (const auto &w : shown) {
            SCOPED_TRACE(w.frame);
            EXPECT_EQ(count(r, w.frame, "packet 2e"), OXU_RIPPLE_STRIPS);
            EXPECT_EQ(count(r, w.frame, "packet 2a (0,0 " + std::string(w.fill)), 1);
            EXPECT_EQ(count(r, w.frame, "packet 2e ("), count(r, w.frame, "packet 2e"));
            int red = 0;
            for (const std::string &l : r.lines[size_t(w.frame)])
                red += l.rfind("packet 2e", 0) == 0 &&
                       l.find(std::string(" ") + w.strip) != std::string::npos;
            EXPECT_EQ(red, OXU_RIPPLE_STRIPS);
        }
        EXPECT_EQ(count(r, 207, "packet 2e"), 0);
        EXPECT_EQ(oxu_layers[0], -1);
        EXPECT_EQ(oxu_layers[1], -1);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(g_freed[i], free_layers ? 1 : 0);
    }
}

// The smoke comes from bone 5 of the creature; a creature of three bones gives its first.
// A play cut short while the haze holds its grabs leaves the next play holding none.
TEST_F(Oxu, APlayCutShortInTheHazeLeavesTheNextOneNoGrabs) {
    give_data();
    start_fx_oxu(0x10, 0);
    run_log r;
    play(199, &r);
    ASSERT_EQ(oxu_layers[0], 0);
    restart();
    give_data();
    start_fx_oxu(0x10, 0);
    for (int32_t l : oxu_layers)
        EXPECT_EQ(l, -1);
}

TEST_F(Oxu, SmokeFromACreatureWithTooFewBonesComesFromItsFirstBone) {
    give_data();
    fx_actors[3].joint_count = 3;
    psx_matrix bone = summon_log::IDENTITY;
    bone.t[0] = 700, bone.t[1] = -3000, bone.t[2] = 4000;
    fx_harness::place_bone(3, 0, bone);
    start_fx_oxu(0x10, 0);
    run_log r;
    play(116, &r);
    // Two puffs at the bone's point, the source 150 below it.
    EXPECT_EQ(count(r, 114, "quad batch 114"), 0);
    int at = 0;
    for (const std::string &l : r.lines[115])
        at +=
            l.rfind("quad batch 114", 0) == 0 && l.find("at (700,-2850,4000)") != std::string::npos;
    EXPECT_EQ(at, 2);
}

// While paused the creature, the ground and the timeline stand still and the pictures stay.
TEST_F(Oxu, APauseHoldsEverything) {
    give_data();
    start_fx_oxu(0x70, 0);
    run_log r;
    play(30, &r);
    const int16_t y = actor3.back().y;
    std::vector<psx_svector> ground(OXU_GROUND_VERTICES);
    for (int i = 0; i < OXU_GROUND_VERTICES; i++)
        mesh_get_vertex(oxu_ground(), i, &ground[size_t(i)]);
    fx_harness::set_paused(1);
    battle_running = 1;
    play(15, &r);
    EXPECT_EQ(actor3.back().y, y);
    EXPECT_FALSE(r.lines[30].empty());
    EXPECT_EQ(r.lines.back(), r.lines[30]) << "every paused frame shows the same picture";
    for (int i = 0; i < OXU_GROUND_VERTICES; i++) {
        psx_svector v;
        mesh_get_vertex(oxu_ground(), i, &v);
        EXPECT_EQ(v.y, ground[size_t(i)].y);
    }
    fx_harness::set_paused(0);
    play(220, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{212, 4}, {212, 5}, {212, 6}}));
    EXPECT_EQ(r.end, 230);
}

// The embers draw their colours only as they move: a pause while they fly leaves every
// later random choice (the bursts' places and sizes) as an unpaused play makes them.
TEST_F(Oxu, APauseAmongTheEmbersShiftsTheRestUnchanged) {
    std::vector<std::vector<std::string>> frames[2];
    for (int paused : {0, 1}) {
        restart();
        give_data();
        start_fx_oxu(0x10, 0);
        run_log r;
        play(168, &r);
        if (paused) {
            fx_harness::set_paused(1);
            battle_running = 1;
            play(5, &r);
            fx_harness::set_paused(0);
        }
        play(40, &r);
        frames[paused] = r.lines;
    }
    int drawn = 0;
    for (int f = 168; f < 200; f++) {
        drawn += !frames[0][size_t(f)].empty();
        EXPECT_EQ(frames[1][size_t(f + 5)], frames[0][size_t(f)]) << "frame " << f;
    }
    EXPECT_GT(drawn, 25);
}

// Without its files (none loaded, or a smoke table of two frames for the sixteen the puffs
// count) nothing is drawn wrongly and the schedule is the same.
TEST_F(Oxu, WithoutItsFilesTheScheduleRunsTheSame) {
    for (int smoke : {0, 2}) {
        SCOPED_TRACE(smoke);
        restart();
        if (smoke) give_data(smoke);
        start_fx_oxu(0x10, 0);
        run_log r;
        play(230, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{197, 4}}));
        EXPECT_EQ(r.end, 215);
    }
}

// A pool with no free slot makes nothing and writes nothing; once slots free the timeline
// runs on.
TEST_F(Oxu, AFullPoolAddsNothing) {
    give_data();
    start_fx_oxu(0x10, 0);
    run_log r;
    play(150, &r);
    // Fill the pool while the smoke and blasts run.
    std::vector<int16_t> fillers;
    while (true) {
        task_slot *s = fx_add_task([](int32_t) {});
        if (!s) break;
        fillers.push_back(int16_t(s - effect_tasks.slot));
    }
    play(20, &r);
    for (int16_t i : fillers)
        effect_tasks.slot[i].word0 = -1;
    play(80, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{197, 4}}));
    EXPECT_GE(r.end, 215);
}

} // namespace
