// SUMMON/VELUN over the frame-log harness: the creature's run and its events, the sounds
// and the strike, the camera of either script, a pause, a second summon, and the
// creature's head and own eyes as its model gives them.
#include <gtest/gtest.h>

#include "../magic/effect_log.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/summon.h"
#include "edge/polygon_model.h"
#include "effects/frame/camera_player.h"
#include "effects/summon/velun.h"
#include "polygon/anm.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

struct creature_event {
    int frame;
    uint32_t code;
    int x, y, z, facing;
    bool operator==(const creature_event &) const = default;
};

class Velun : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    std::vector<creature_event> creature;
    std::vector<psx_svector> eyes;      // the camera's eye after each frame
    std::vector<psx_svector> positions; // actor 3's position after each frame
    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        velun_set = nullptr;
        velun_creature_point = {0, 0, -15000, 0};
        creature.clear();
        eyes.clear();
        positions.clear();
    }
    void TearDown() override {
        camera_script_out = {};
        extra_hooks.extra_skeleton = nullptr;
        velun_set = nullptr;
        fixture::TearDown();
    }
    // The module's rows: sixteen puff tables, the stars and the eyes, the crash texture.
    void give_data() {
        for (int row = 0; row < 19; row++)
            set.sprite(fx_harness::batch(row + 1), effect_log::sprite_table(8));
        velun_set = set.done();
    }
    // Seed whose first number picks script A (bit 0x100 set) or B.
    static void seed_for(bool script_a) {
        for (uint32_t seed = 1;; seed++) {
            host_srand(seed);
            if (((host_rand() & 0x100) != 0) == script_a) {
                host_srand(seed);
                return;
            }
        }
    }
    // Runs n frames, keeping the creature's events apart from the hits.
    void play(int n, run_log *r) {
        for (int f = 0; f < n; f++) {
            const int frame = int(r->quads.size());
            effect_log::g_frame = frame;
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e)) {
                if (code == FX_EVENT_HIT) r->hits.push_back({frame, e->word[0]});
                if (code == FX_EVENT_EXTRA_ENTER || code == FX_EVENT_EXTRA_LEAVE)
                    creature.push_back(
                        {frame, code, e->word[2], e->word[3], e->word[4], e->word[8]});
            }
            int quads = 0;
            for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran))
                if (line.rfind("quad", 0) == 0) quads++;
            r->quads.push_back(quads);
            eyes.push_back(eye);
            positions.push_back({fx_actors[3].x, fx_actors[3].y, fx_actors[3].z, 0});
            if (r->end < 0 && effect_tasks.live == 0) r->end = frame;
        }
    }
};

TEST_F(Velun, TheCreatureRunsInCrashesLeavesAndTheTargetsAreStruck) {
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int enter_z, enter_facing, run_z; // the enter event; actor 3 at its first frame
    } cases[] = {
        {0x10, 0, {{135, 4}}, 3000 - 15000, 2048, 3000 - 15000},
        {0x70, 0, {{135, 4}, {135, 5}, {135, 6}}, 3000 - 15000, 2048, 3000 - 15000},
        // Targets nearer than the caster: the effect turns a half turn, the creature runs
        // in from the other side.
        {0x70, 6000, {{135, 4}, {135, 5}, {135, 6}}, 3000 - 15000, 4096, 3000 + 15000},
        // No target: nothing is struck, the show plays about the origin.
        {0, 0, {}, -15000, 2048, -15000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        give_data();
        EXPECT_EQ(start_fx_velun(c.mask, 0), 0);
        run_log r;
        play(160, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{5, 589}, {65, 592}}));
        ASSERT_EQ(creature.size(), 2u);
        EXPECT_EQ(creature[0], (creature_event{4, FX_EVENT_EXTRA_ENTER, 0, 0, c.enter_z,
                                               int16_t(c.enter_facing)}));
        EXPECT_EQ(creature[1].frame, 133);
        EXPECT_EQ(creature[1].code, FX_EVENT_EXTRA_LEAVE);
        EXPECT_EQ(positions[5].z, c.run_z);
        // From the crash on it stands 5000 short of the origin, 750 to one side.
        const int side = c.caster_z ? 1 : -1;
        EXPECT_EQ(positions[100].x, side * 750);
        EXPECT_EQ(r.end, 150) << "the timeline ends last";
        // Smoke from the run, dust from the crash, stars and eyes over it.
        EXPECT_GT(r.quads[30], 0);
        EXPECT_GT(r.quads[100], 0);
        EXPECT_EQ(r.quads[155], 0);
    }
}

TEST_F(Velun, EitherScriptDrivesTheCameraFromTheEffectsFrameAndTheCreaturesJoint) {
    // The eye's second line of the first script takes over from its first before a frame
    // of it has run.
    struct {
        bool a;
        psx_svector start, at43;
    } cases[] = {
        {true, {0, -500, 8000, 0}, {-2000, -1500, 5000, 0}},
        {false, {0, -1000, 8000, 0}, {-6000, -500, 2000, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a);
        restart();
        fx_harness::actor(3).joint_positions[0] = {100, -200, 300, 0};
        fx_actors[3].joint_count = 20;
        seed_for(c.a);
        start_fx_velun(0x10, 0);
        run_log r;
        play(160, &r);
        EXPECT_EQ(eyes[0].x, c.start.x);
        EXPECT_EQ(eyes[0].y, c.start.y);
        EXPECT_EQ(eyes[0].z, c.start.z);
        EXPECT_EQ(eyes[43].x, 100 + c.at43.x);
        EXPECT_EQ(eyes[43].y, -200 + c.at43.y);
        EXPECT_EQ(eyes[43].z, 300 + c.at43.z);
        EXPECT_EQ(r.end, 150);
        EXPECT_EQ(eyes[155].x, eyes[149].x) << "the camera holds once its script ends";
    }
}

TEST_F(Velun, APauseFreezesTheRunWhileThePicturesStay) {
    give_data();
    start_fx_velun(0x10, 0);
    run_log r;
    play(30, &r);
    const psx_svector before = positions.back();
    // The pause byte as the tasks read it, with the pool still running them.
    fx_harness::set_paused(1);
    battle_running = 1;
    play(10, &r);
    EXPECT_EQ(positions.back().z, before.z) << "the creature stands";
    // The puffs that ended with frame 29 are gone; the rest keep drawing, none is added.
    EXPECT_EQ(r.quads[30], r.quads[29] - 3);
    for (int f = 31; f < 40; f++)
        EXPECT_EQ(r.quads[size_t(f)], r.quads[30]);
    fx_harness::set_paused(0);
    play(150, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{145, 4}}));
    EXPECT_EQ(r.end, 160);
}

TEST_F(Velun, ASecondSummonSetsOutFromWhereTheFirstLeftTheCreature) {
    start_fx_velun(0x10, 0);
    run_log first;
    play(160, &first);
    positions.clear();
    start_fx_velun(0x10, 0);
    run_log second;
    play(160, &second);
    // Its run goes along x = -750 from the start.
    EXPECT_EQ(positions[5].x, -750);
    EXPECT_EQ(positions[5].z, 3000 - 15000);
    EXPECT_EQ(second.hits, (std::vector<frame_actor>{{135, 4}}));
}

// The eyes sit on bone 13 of the creature; a creature with fewer bones gets them on its
// first bone rather than past its bone table.
TEST_F(Velun, TheEyesSitOnTheCreaturesHeadBone) {
    struct {
        int bones;
        int at_x; // the first eye's x in view space
    } cases[] = {{20, 13000 - 50}, {5, 1000 - 50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bones);
        restart();
        give_data();
        fx_actors[3].joint_count = int16_t(c.bones);
        for (int bone : {0, 13}) {
            psx_matrix m = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}},
                            {bone * 1000 + 1000, 0, 4000}};
            if (bone == 13) m.t[0] = 13000;
            fx_harness::place_bone(3, bone, m);
        }
        start_fx_velun(0x10, 0);
        run_log r;
        play(90, &r);
        bool found = false;
        for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran))
            if (line.find("quad") == 0 && line.find("batch 18 ") != std::string::npos &&
                line.find(" at (" + std::to_string(c.at_x) + ",120,3910)") != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << fx_harness::frame_lines(effect_log::g_ran).back();
    }
}

// The creature's own third and fourth textured groups are hidden while the eyes roll and
// come back at the end; the walk counts textured groups across its bone models.
TEST_F(Velun, TheCreaturesOwnEyesAreHiddenAndPutBack) {
    static polygon_group groups_a[3], groups_b[2];
    groups_a[0].textured = 1, groups_a[1].textured = 0, groups_a[2].textured = 1;
    groups_b[0].textured = 1, groups_b[1].textured = 1;
    static polygon_data data_a{}, data_b{};
    data_a.group_count = 3, data_a.groups = groups_a;
    data_b.group_count = 2, data_b.groups = groups_b;
    static vertex_array *arrays_a[3], *arrays_b[2];
    // Stand-ins for the draw entries: only their addresses are compared.
    static long cells[5];
    vertex_array *dummy[5];
    for (int i = 0; i < 5; i++)
        dummy[i] = reinterpret_cast<vertex_array *>(&cells[i]);
    for (int i = 0; i < 3; i++)
        arrays_a[i] = dummy[i];
    for (int i = 0; i < 2; i++)
        arrays_b[i] = dummy[3 + i];
    static render_group group_a{}, group_b{};
    group_a.group_count = 3, group_a.model = &data_a, group_a.arrays = arrays_a;
    group_b.group_count = 2, group_b.model = &data_b, group_b.arrays = arrays_b;
    static rsd_resource res_a{}, res_b{};
    res_a.group = &group_a, res_b.group = &group_b;
    static skeleton_model models[2] = {{0, &res_a}, {0, &res_b}};
    static skeleton_bone bones[2]{};
    bones[0].model_count = 1, bones[0].models = &models[0];
    bones[1].model_count = 1, bones[1].models = &models[1];
    static skeleton skel{};
    skel.bone_count = 2, skel.bones = bones;
    extra_hooks.extra_skeleton = [] { return &skel; };

    start_fx_velun(0x10, 0);
    run_log r;
    play(86, &r);
    // Textured groups in order: a0, a2, b0, b1: the third and fourth are b's.
    EXPECT_EQ(arrays_a[0], dummy[0]);
    EXPECT_EQ(arrays_a[2], dummy[2]);
    EXPECT_EQ(arrays_b[0], nullptr);
    EXPECT_EQ(arrays_b[1], nullptr);
    play(80, &r);
    EXPECT_EQ(arrays_b[0], dummy[3]);
    EXPECT_EQ(arrays_b[1], dummy[4]);
}

// With the pool almost full the spawners make what fits and the show still strikes.
TEST_F(Velun, AFullPoolLosesPuffsNotTheStrike) {
    give_data();
    for (int i = 0; i < 93; i++)
        add_effect_task([](int32_t) {});
    start_fx_velun(0x10, 0);
    run_log r;
    play(160, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{135, 4}}));
    EXPECT_EQ(effect_tasks.live, 93);
}

} // namespace
