// SUMMON/GRELDON3 over the frame-log harness: the timeline's sounds, hits, stage and enemy
// hiding and end; the creature's flight; the view's turn; the loose sky files (drawn,
// morphed, refused when broken, given back); the private sub-task pool and the ground wave;
// a full effect pool and a creature without the mouth bone.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "../magic/effect_log.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/camera_player.h"
#include "effects/summon/greldon3.h"
#include "fx_prims_writer.h"
#include "graphics/psxgraph.h"
#include "host/host_file.h"
#include "support/test_folder.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

int count_lines(const std::vector<std::string> &lines, const std::string &prefix) {
    int n = 0;
    for (const std::string &l : lines)
        if (l.rfind(prefix, 0) == 0) n++;
    return n;
}

// A sky model of `quads` flat quads side by side, each with its own texture words; the
// deltas move every vertex up by 1000.
fx_prims_list sky_model(int quads) {
    fx_prims_list l;
    l.page_bits = 0x1f;
    for (int q = 0; q < quads; q++) {
        for (int k = 0; k < 4; k++)
            l.vertices.push_back({int16_t(100 * q + 100 * (k & 1)), int16_t(100 * (k >> 1)), 0});
        fx_prims_entry e;
        for (int k = 0; k < 4; k++)
            e.refs[k] = int16_t(4 * q + k);
        e.shade = 100;
        e.words[0] = uint32_t(q) | uint32_t(q) << 8 | 0x3fb00000u;
        e.words[1] = e.words[2] = e.words[3] = uint32_t(q + 1);
        l.groups[1].push_back(e);
    }
    return l;
}

std::vector<uint8_t> deltas(size_t vertices) {
    std::vector<uint8_t> d(vertices * 8, 0);
    for (size_t v = 0; v < vertices; v++) {
        d[v * 8 + 2] = uint8_t(-1000 & 0xff);
        d[v * 8 + 3] = uint8_t((-1000 >> 8) & 0xff);
    }
    return d;
}

class Greldon3 : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    std::vector<fx_harness::fake_model *> models;
    std::vector<psx_svector> positions;
    std::vector<int32_t> scales;
    std::vector<uint8_t> stage_hide;
    std::vector<uint32_t> enemy_flags;
    std::vector<std::pair<int, uint32_t>> creature; // frame, code
    const char *(*saved_data_path)(const char *) = nullptr;
    static inline std::string folder;

    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        greldon3_set = nullptr;
        saved_data_path = fx_world.data_path;
        folder = test_folder();
        // The battle data folder as the game names its files: under the data root.
        host_set_data_root(folder.c_str());
        fx_world.data_path = [](const char *file) { return file; };
        positions.clear(), scales.clear(), stage_hide.clear(), enemy_flags.clear();
        creature.clear();
        fx_actors[3].joint_count = 8;
        for (int bone : {0, 6})
            fx_harness::place_bone(
                3, bone, {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {bone * 100, 0, 8000}});
    }
    void TearDown() override {
        camera_script_out = {};
        fx_world.data_path = saved_data_path;
        host_set_data_root(nullptr);
        greldon3_set = nullptr;
        for (fx_harness::fake_model *m : models)
            delete m;
        models.clear();
        fixture::TearDown();
    }
    // The module's rows: four flare sprites, nineteen models, eleven textures.
    void give_data() {
        for (int row = 0; row < 34; row++) {
            if (row < 4)
                set.sprite(fx_harness::batch(row + 1), effect_log::sprite_table(1));
            else if (row < 23)
                set.model(&models.emplace_back(new fx_harness::fake_model)->model);
            else
                set.sprite(fx_harness::batch(row + 1), nullptr);
        }
        greldon3_set = set.done();
    }
    static void write(const std::string &name, const std::vector<uint8_t> &bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    void give_sky(int quads_a, int quads_c) {
        write("SKY_A.LMD", fx_prims_bytes(sky_model(quads_a)));
        write("SKY_C.LMD", fx_prims_bytes(sky_model(quads_c)));
        write("SKY_B.PLY", deltas(size_t(4 * quads_a)));
        write("SKY_D.PLY", deltas(size_t(4 * quads_c)));
    }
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
                    creature.push_back({frame, code});
            }
            r->lines.push_back(fx_harness::frame_lines(effect_log::g_ran));
            r->quads.push_back(count_lines(r->lines.back(), "packet"));
            r->models.push_back(count_lines(r->lines.back(), "model"));
            r->stage.push_back(stage_fade_level);
            positions.push_back({fx_actors[3].x, fx_actors[3].y, fx_actors[3].z, 0});
            scales.push_back(fx_actors[3].scale);
            stage_hide.push_back(stage_hide_flags);
            enemy_flags.push_back(fx_actors[5].state_flags);
            if (r->end < 0 && effect_tasks.live == 0) r->end = frame;
        }
    }
};

TEST_F(Greldon3, TheTimelineSoundsHidesTheStageStrikesAtItsLastFrameAndEnds) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{755, 4}}},
        {0x70, {{755, 4}, {755, 5}, {755, 6}}},
        // No target: the show plays in full and strikes nobody.
        {0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        EXPECT_EQ(start_fx_greldon3(c.mask, 0), 0);
        run_log r;
        play(800, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{
                              {5, 674}, {240, 677}, {440, 680}, {595, 683}, {665, 686}}));
        // The camera script runs 19 frames past the timeline; the sub-task runner is last.
        EXPECT_EQ(r.end, 774);
        EXPECT_EQ(stage_hide[33], 0x08) << "the stage's own particles only";
        EXPECT_EQ(stage_hide[34], 0x0f);
        EXPECT_EQ(stage_hide[655], 0x08) << "shown while it darkens";
        EXPECT_EQ(stage_hide[664], 0x0f);
        EXPECT_EQ(stage_hide[755], 0x00);
        EXPECT_EQ(enemy_flags[33] & 6u, 0u);
        EXPECT_EQ(enemy_flags[34] & 6u, 6u);
        EXPECT_EQ(enemy_flags[655] & 6u, 0u) << "the enemies' own bits come back";
        // The darkening ramp's first step falls in its own frame.
        EXPECT_EQ(r.stage[660], 6 * 4096 / 10);
        EXPECT_EQ(r.stage[670], 4095);
        EXPECT_EQ(r.stage[755], 0);
        // The backdrop in space, the sky over black, the explosion's ground wave.
        EXPECT_GT(r.quads[100], 6);
        EXPECT_GT(r.models[100], 2);
        EXPECT_GT(r.quads[700], 500);
        EXPECT_EQ(r.quads[790] + r.models[790], 0);
    }
}

TEST_F(Greldon3, TheCreatureFliesInGrowsTurnsAndLeaves) {
    struct {
        int caster_z;
        int mirror; // 1, or -1 when the effect turns a half turn
    } cases[] = {{0, 1}, {6000, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        fx_actors[0].z = int16_t(c.caster_z);
        give_data();
        start_fx_greldon3(0x10, 0);
        run_log r;
        play(600, &r);
        EXPECT_EQ(creature, (std::vector<std::pair<int, uint32_t>>{{264, FX_EVENT_EXTRA_ENTER},
                                                                   {563, FX_EVENT_EXTRA_LEAVE}}));
        EXPECT_EQ(scales[264], 16);
        EXPECT_EQ(scales[265], 35);
        EXPECT_GT(scales[288], 480);
        EXPECT_EQ(scales[289], 512);
        EXPECT_EQ(scales[344], 4096);
        EXPECT_EQ(scales[394], 512);
        EXPECT_EQ(scales[439], 4096);
        EXPECT_EQ(scales[529], 512);
        // Frame 344 puts it high over the point behind the origin.
        EXPECT_EQ(positions[344].y, -9750);
        EXPECT_EQ(positions[344].z, 3000 - 10500 * c.mirror);
        EXPECT_EQ(positions[100].x, -2240 * c.mirror);
        EXPECT_EQ(positions[266].x, (-2240 + 40) * c.mirror);
    }
}

TEST_F(Greldon3, TheViewTurnsOnceInFourEasedQuarters) {
    struct {
        int t, y; // the turn's step and its angle
    } cases[] = {{0, 0}, {45, 1024}, {90, 2048}, {135, 3072}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t);
        greldon3_view_effect = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
        greldon3_pan(c.t);
        EXPECT_EQ(greldon3_view_effect.m[0][0], psx_rcos(c.y));
        EXPECT_EQ(greldon3_view_effect.m[0][2], psx_rsin(c.y));
    }
    // A quarter's middle is eased, not straight.
    greldon3_view_effect = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    greldon3_pan(22);
    EXPECT_NE(greldon3_view_effect.m[0][2], psx_rsin(22 * 4096 / 45 * 1024 >> 12));
}

TEST_F(Greldon3, APauseHoldsTheTurnTheCreatureAndTheFrames) {
    give_data();
    start_fx_greldon3(0x10, 0);
    run_log r;
    play(100, &r);
    fx_harness::set_paused(1);
    battle_running = 1;
    play(20, &r);
    EXPECT_EQ(r.quads[119], r.quads[101]) << "the backdrop still draws, unturned";
    fx_harness::set_paused(0);
    play(700, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{775, 4}}));
    EXPECT_EQ(creature.front().first, 284);
    EXPECT_EQ(r.end, 794);
}

TEST_F(Greldon3, TheSkyModelsDrawFromTheLooseFilesMorphAndAreGivenBack) {
    give_data();
    give_sky(30, 10);
    start_fx_greldon3(0x10, 0);
    run_log r;
    play(1, &r);
    for (const greldon3_file &f : greldon3_sky_files)
        EXPECT_NE(f.data, nullptr);
    play(760, &r);
    // Both models' quads over the blackout; none before the sky's frames or after them.
    EXPECT_EQ(count_lines(r.lines[600], "packet 2e"), 40);
    EXPECT_EQ(count_lines(r.lines[584], "packet 2e"), 0);
    EXPECT_EQ(count_lines(r.lines[645], "packet 2e"), 0);
    EXPECT_EQ(count_lines(r.lines[600], "packet 60"), 1);
    for (const greldon3_file &f : greldon3_sky_files)
        EXPECT_EQ(f.data, nullptr) << "given back at the last frame";
}

// The sky files come from outside the module: whatever they hold, a model whose offsets
// or counts do not fit its files is left out and the show plays on.
TEST_F(Greldon3, ABrokenSkyFileLeavesItsModelOut) {
    std::vector<uint8_t> a = fx_prims_bytes(sky_model(30));
    struct {
        const char *name;
        std::vector<uint8_t> bytes;
        int drawn; // quads of the frame
    } cases[] = {
        {"SKY_A.LMD", std::vector<uint8_t>(a.begin(), a.begin() + long(a.size() / 2)), 10},
        {"SKY_B.PLY", deltas(5), 10}, // deltas shorter than the vertex block
        {"SKY_D.PLY", {}, 30},        // an empty file: not loaded
        {"SKY_C.LMD", {0xff, 0xff, 0xff, 0x7f}, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        give_data();
        give_sky(30, 10);
        write(c.name, c.bytes);
        start_fx_greldon3(0x10, 0);
        run_log r;
        play(780, &r);
        EXPECT_EQ(count_lines(r.lines[600], "packet 2e"), c.drawn);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{755, 4}}));
    }
}

TEST_F(Greldon3, TheSkyMovesByItsDeltasAndTheFirstModelsLastQuadsBorrowTextureWords) {
    const std::vector<uint8_t> model = fx_prims_bytes(sky_model(30));
    const std::vector<uint8_t> d = deltas(120);
    greldon3_sky_draw record = {model.data(), model.size(), 0xa8, 0, 0x20};
    psx_matrix m = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 2000}};
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
    // The words of quad 7 (30 - 23) stand in for those of quads 8 to 29.
    EXPECT_EQ(greldon3_draw_sky(record, d.data(), d.size(), 0, 1), 1);
    std::vector<std::string> first = fx_harness::pending();
    ASSERT_EQ(count_lines(first, "packet 2e"), 30);
    EXPECT_NE(first[7].find("uv 7,7"), std::string::npos) << first[7];
    EXPECT_NE(first[29].find("uv 7,7"), std::string::npos) << first[29];
    EXPECT_NE(first[6].find("uv 6,6"), std::string::npos) << first[6];
    fx_harness::clear();
    EXPECT_EQ(greldon3_draw_sky(record, d.data(), d.size(), 0, 0), 1);
    EXPECT_NE(fx_harness::pending()[29].find("uv 29,29"), std::string::npos);
    // The grey comes from each quad.
    EXPECT_NE(first[0].find("646464"), std::string::npos) << first[0];
    // With the full morph every vertex stands 1000 higher: the last quad's first corner
    // moves up the screen; with none it stays where the model has it.
    float still[4], moved[4];
    psx_gte_get_vertex(0, still);
    greldon3_draw_sky(record, d.data(), d.size(), 4096, 0);
    psx_gte_get_vertex(0, moved);
    EXPECT_NE(moved[1], still[1]);
    EXPECT_EQ(moved[0], still[0]);
}

TEST_F(Greldon3, ThePrivatePoolTakesTheLowestFreeSlotAndItsRunnerEndsLast) {
    fx_greldon3_clear_subtasks();
    static int calls;
    calls = 0;
    auto ends = [](greldon3_subtask *t) {
        calls++;
        t->word[0] = -1;
    };
    auto stays = [](greldon3_subtask *) { calls++; };
    std::vector<greldon3_subtask *> taken;
    for (int i = 0; i < GRELDON3_SUBTASKS; i++)
        taken.push_back(fx_greldon3_add_subtask(i == 3 ? +ends : +stays));
    EXPECT_EQ(std::set<greldon3_subtask *>(taken.begin(), taken.end()).size(), 500u);
    EXPECT_EQ(fx_greldon3_add_subtask(stays), nullptr) << "500 slots";
    add_effect_task(fx_greldon3_run_subtasks);
    run_effect_tasks();
    EXPECT_EQ(calls, GRELDON3_SUBTASKS);
    // The ended one's slot is free, and the first to be taken again.
    calls = 0;
    run_effect_tasks();
    EXPECT_EQ(calls, GRELDON3_SUBTASKS - 1);
    EXPECT_EQ(fx_greldon3_add_subtask(ends), taken[3]);
    EXPECT_EQ(fx_greldon3_add_subtask(ends), nullptr);
    fx_greldon3_clear_subtasks();
    EXPECT_EQ(fx_greldon3_add_subtask(ends), taken[0]) << "after the clear";
    fx_greldon3_clear_subtasks();
    // Empty, but another task lives this frame: the runner waits for it, then ends.
    add_effect_task([](int32_t s) { effect_tasks.slot[s].word0 = -1; });
    run_effect_tasks();
    EXPECT_EQ(effect_tasks.live, 1);
    run_effect_tasks();
    EXPECT_EQ(effect_tasks.live, 0);
    // Ten a frame at first, dithered down to two or three.
    EXPECT_EQ(greldon3_spawn_count(0), 10);
    EXPECT_LE(greldon3_spawn_count(29), 3);
}

TEST_F(Greldon3, TheGroundWaveLiftsItsRingsAndFallsBackToRest) {
    greldon3_free_ground_wave();
    ASSERT_EQ(fx_greldon3_build_ground_wave(), 1);
    const greldon3_ground_wave &g = *greldon3_wave;
    EXPECT_EQ(g.vertex[32][0].z, -8128) << "the rim";
    EXPECT_EQ(g.vertex[1][4].x, 256);
    EXPECT_EQ(g.uv[0][15][1][0], 0);
    psx_set_far_color(0, 0, 0);
    fx_greldon3_kick_ground_wave(160000);
    fx_greldon3_step_ground_wave();
    EXPECT_LT(g.vertex[0][0].y, -100);
    EXPECT_EQ(g.vertex[32][0].y, 0) << "no kick at the rim";
    EXPECT_EQ(g.colour[32][0], 0) << "at rest: the far colour";
    for (int i = 0; i < 200; i++)
        fx_greldon3_step_ground_wave();
    for (int i = 0; i < GRELDON3_RINGS; i++)
        EXPECT_EQ(g.height[i], 0) << "never below its rest";
    greldon3_free_ground_wave();
    EXPECT_EQ(greldon3_wave, nullptr);
}

// Nearly full pool: spawners make what fits, the rest of the show and the strike stand.
TEST_F(Greldon3, AFullPoolLosesPiecesNotTheStrike) {
    give_data();
    // Fillers that hold the pool through the explosion's spawns, then end.
    for (int i = 0; i < 95; i++)
        add_effect_task([](int32_t s) {
            if (++effect_tasks.slot[s].word1 >= 700) effect_tasks.slot[s].word0 = -1;
        });
    start_fx_greldon3(0x10, 0);
    run_log r;
    play(800, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{755, 4}}));
    EXPECT_EQ(r.end, 774);
}

// The breath leaves from bone 6; a creature with fewer bones breathes from its first.
TEST_F(Greldon3, TheBreathSitsOnTheMouthBone) {
    struct {
        int bones;
        float x; // the glow's x in view space
    } cases[] = {{8, 600}, {4, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bones);
        restart();
        give_data();
        fx_actors[3].joint_count = int16_t(c.bones);
        start_fx_greldon3(0x10, 0);
        run_log r;
        play(460, &r);
        bool found = false;
        for (const std::string &l : r.lines[459])
            if (l.find("model") == 0 &&
                l.find("at (" + std::to_string(int(c.x)) + ",150,7250)") != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << (r.lines[459].empty() ? "" : r.lines[459].back());
    }
}

} // namespace
