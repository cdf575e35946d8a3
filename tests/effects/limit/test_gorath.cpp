// limit2/gorath over the frame-log harness: the strikes and sounds of its timeline, the
// stage's fade and return, the busy flag and the layers given back at its end; the camera
// in the frame of the targets turned by the acting actor's facing; the actors the block
// lifts and sets down; the second entry, alone or joined; the flyers' launches and
// steering; the block's shape and its UVs in the two screen layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/gorath.h"
#include "effects/magic/effect_log.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;

// The harness's first frame runs the set-up; the timeline's run r falls on frame r + 1.
constexpr int MAIN = 1, GROUND = 16;
constexpr int SMOKE_BATCH = 10;

std::vector<int> g_freed;
int g_next_layer;

class Gorath : public effect_log::fixture {
  protected:
    fx_harness::fake_model glint, flyer;
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    camera_script_camera saved_camera{};
    void SetUp() override {
        fixture::SetUp();
        saved_camera = camera_script_out;
        camera_script_out = {&eye, &focus, &projection};
        g_freed.clear();
        g_next_layer = 0;
        // Two free layers; the pictures themselves are the scene's.
        fx_world.capture_floor = [](const fx_floor_capture *) {
            return g_next_layer < 2 ? g_next_layer++ : -1;
        };
        fx_world.layer_object = [](int32_t) -> prim_batch * { return nullptr; };
        fx_world.free_layer = [](int32_t i) { g_freed.push_back(i); };
        gorath_layers[0] = gorath_layers[1] = -1;
        gorath_handle = nullptr;
        // Every actor stands where the harness places it.
        for (int a = 0; a < 10; a++)
            place(a, fx_harness::actor(a).position.x, fx_harness::actor(a).position.z);
    }
    void TearDown() override {
        camera_script_out = saved_camera;
        gorath_handle = nullptr;
        effect_busy = 0;
        fixture::TearDown();
    }
    void place(int a, int x, int z) {
        fx_harness::actor(a).position = {int16_t(x), 0, int16_t(z), 0};
        fx_actors[a].x = int16_t(x), fx_actors[a].y = 0, fx_actors[a].z = int16_t(z);
    }
    void give_data() {
        set.sprite(fx_harness::batch(SMOKE_BATCH), effect_log::sprite_table(16));
        set.model(&glint.model);
        set.model(&flyer.model);
        gorath_handle = set.done();
    }
    struct result {
        effect_log::run_log log;
        std::vector<int> busy, lifted; // after each frame; lifted: actor 4's y
        std::vector<std::array<int, 6>> camera;
        int end = -1; // the first frame after which neither pool holds a task
    };
    result play(int frames, const std::function<void(int)> &before = nullptr) {
        result r;
        for (int f = 0; f < frames; f++) {
            if (before) before(f);
            effect_log::run(1, &r.log);
            r.busy.push_back(effect_busy);
            r.lifted.push_back(fx_actors[4].y);
            r.camera.push_back({eye.x, eye.y, eye.z, focus.x, focus.y, focus.z});
            if (r.end < 0 && effect_tasks.live + sequence_tasks.live == 0) r.end = f;
        }
        return r;
    }
};

TEST_F(Gorath, TheTimelineStrikesTwiceAndEndsAtItsRun192) {
    const std::vector<frame_actor> sounds_of_run = {{GROUND + 0, 332},
                                                    {GROUND + 20, 393},
                                                    {GROUND + 48, 331},
                                                    {GROUND + 63, 421},
                                                    {GROUND + 134, 338}};
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{MAIN + 41, 4}, {MAIN + 97, 4}}},
        {0x70,
         {{MAIN + 41, 4},
          {MAIN + 41, 5},
          {MAIN + 41, 6},
          {MAIN + 97, 4},
          {MAIN + 97, 5},
          {MAIN + 97, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        EXPECT_EQ(start_fx_gorath(c.mask, 0), 0);
        EXPECT_EQ(effect_busy, 1);
        const result r = play(220);
        EXPECT_EQ(r.log.hits, c.hits);
        EXPECT_EQ(sounds, sounds_of_run);
        // Dark from run 16 over sixteen runs; back over eight from the run the ground ends.
        EXPECT_EQ(r.log.stage[MAIN + 15], 0);
        EXPECT_EQ(r.log.stage[MAIN + 20], 4 * 128);
        EXPECT_EQ(r.log.stage[MAIN + 32], 2048);
        EXPECT_EQ(r.log.stage[MAIN + 184], 2048);
        EXPECT_EQ(r.log.stage[MAIN + 188], 2048 - 4 * 256);
        EXPECT_EQ(r.log.stage[MAIN + 192], 0);
        EXPECT_EQ(r.log.colour[MAIN + 20], (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(r.busy[MAIN + 191], 1);
        EXPECT_EQ(r.busy[MAIN + 192], 0);
        // The hold task ends on the frame after the last run.
        EXPECT_EQ(r.end, MAIN + 193);
        EXPECT_EQ(effect_tasks.live + sequence_tasks.live, 0);
        EXPECT_EQ(g_freed, (std::vector<int>{0, 1}));
        EXPECT_EQ(gorath_layers[0], -1);
        EXPECT_EQ(gorath_flags & (GORATH_DONE | GORATH_RISEN | GORATH_RELEASE),
                  GORATH_DONE | GORATH_RISEN | GORATH_RELEASE);
    }
}

TEST_F(Gorath, TheCameraFilmsInTheTargetsFrameTurnedByTheActorsFacing) {
    struct {
        int facing;
        int flip;
        std::array<int, 3> focus; // after the first run: 20 along the frame's -z
    } cases[] = {
        {0, 1, {-1000, 0, 3020}},
        {1024, 0, {-1000, 0, 2980}},
        {3072, 1, {-1000, 0, 3020}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.facing);
        restart();
        fx_harness::actor(0).angles.y = int16_t(c.facing);
        give_data();
        start_fx_gorath(0x10, 0);
        const result r = play(200);
        EXPECT_EQ(gorath_flip, c.flip);
        EXPECT_EQ((std::array<int, 3>{r.camera[MAIN][3], r.camera[MAIN][4], r.camera[MAIN][5]}),
                  c.focus);
        // The eye sweeps round the focus, from 7632 away toward its end distance.
        const int dx = r.camera[MAIN][0] - r.camera[MAIN][3];
        const int dy = r.camera[MAIN][1] - r.camera[MAIN][4];
        const int dz = r.camera[MAIN][2] - r.camera[MAIN][5];
        EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 7780 * 7780, 2 * 7780 * 25);
        // The effect's end leaves the camera where the player last put it.
        EXPECT_NE(r.camera[MAIN + 191], r.camera[MAIN + 190]);
        EXPECT_EQ(r.camera[MAIN + 192], r.camera[MAIN + 191]);
        EXPECT_EQ(r.camera[199], r.camera[MAIN + 191]);
    }
}

TEST_F(Gorath, TheBlockLiftsWhoeverStandsOnItAndSetsThemDown) {
    struct {
        const char *name;
        int facing;
        int x, z; // actor 4's place; the targets' centre is (0, 3000)
        bool lifted;
    } cases[] = {
        {"middle", 0, 0, 3000, true},
        // Turned half a turn, the box reaches 3696 toward -z of the frame, which is +z.
        {"far end turned", 0, 0, 3000 + 3500, true},
        {"far end not turned", 2048, 0, 3000 + 3500, false},
        {"outermost column", 0, -2000, 3000, true},
        {"beside the block", 0, 2400, 3000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        place(5, 0, 3000); // the target
        place(4, c.x, c.z);
        fx_harness::actor(0).angles.y = int16_t(c.facing);
        fx_actors[4].draw_flags = 0;
        give_data();
        start_fx_gorath(0x20, 0);
        std::vector<uint32_t> flags;
        const result r = play(200, [&](int) { flags.push_back(fx_actors[4].draw_flags); });
        // Risen at ground run 30 (lift 3510 / 4096), back on the floor after the end.
        if (c.lifted) {
            EXPECT_LT(r.lifted[GROUND + 30], -1000);
            EXPECT_LT(r.lifted[GROUND + 30], r.lifted[GROUND + 3]);
            EXPECT_EQ(flags[GROUND + 31] & 0x10, 0x10u);
        } else {
            EXPECT_EQ(r.lifted[GROUND + 30], 0);
            EXPECT_EQ(flags[GROUND + 31] & 0x10, 0u);
        }
        EXPECT_EQ(r.lifted[199], 0);
        EXPECT_EQ(fx_actors[4].draw_flags & 0x10, 0u);
    }
}

TEST_F(Gorath, TheLiftKeepsTheBitAnActorAlreadyHad) {
    place(4, 0, 3000);
    fx_actors[4].draw_flags = 0x10;
    give_data();
    start_fx_gorath(0x10, 0);
    play(200);
    EXPECT_EQ(fx_actors[4].draw_flags & 0x10, 0x10u);
    EXPECT_EQ(fx_actors[4].y, 0);
}

TEST_F(Gorath, TheSecondEntryAloneEndsItsWaiterAtOnceAndDrawsNothing) {
    give_data();
    EXPECT_EQ(start_fx_gorath_2(0x10, 0), 0);
    const result r = play(5);
    EXPECT_EQ(r.end, 0);
    EXPECT_EQ(effect_tasks.live + sequence_tasks.live, 0);
    EXPECT_EQ(limit_log::count(r.log, "model") + limit_log::count(r.log, "quad"), 0);
    EXPECT_TRUE(r.log.hits.empty());
}

// A first entry's play cut short (its pools emptied at the battle's end) leaves no effect
// for a later second entry to join.
TEST_F(Gorath, AfterAPlayCutShortTheSecondEntryAloneStillEndsAtOnce) {
    give_data();
    start_fx_gorath(0x10, 0);
    play(GROUND + 1);
    restart();
    give_data();
    EXPECT_EQ(start_fx_gorath_2(0x10, 0), 0);
    const result r = play(5);
    EXPECT_EQ(r.end, 0);
    EXPECT_EQ(effect_tasks.live + sequence_tasks.live, 0);
}

TEST_F(Gorath, JoinedWithTheActorsOwnBitItSkipsTheSlideTheFlyersAndTheSecondStrike) {
    give_data();
    start_fx_gorath(0x10, 0);
    const result r = play(130, [](int f) {
        if (f == MAIN + 30) start_fx_gorath_2(0x01, 0);
    });
    // The joined entry's mask is the one struck.
    EXPECT_EQ(r.log.hits, (std::vector<frame_actor>{{MAIN + 41, 0}}));
    // State 1 goes straight to the break: no slide, no stand, no launch.
    EXPECT_EQ(sounds, (std::vector<frame_actor>{
                          {GROUND + 0, 332}, {GROUND + 20, 393}, {GROUND + 48, 338}}));
    EXPECT_EQ(r.log.models[GROUND + 90], 0);
    EXPECT_EQ(r.end, MAIN + 107);
    EXPECT_EQ(effect_tasks.live + sequence_tasks.live, 0);
    EXPECT_EQ(r.busy[MAIN + 105], 1);
    EXPECT_EQ(r.busy[MAIN + 106], 0);
}

TEST_F(Gorath, FiveFlyersLeaveAtTheLaunchersRunsWithTrailsOfSevenAtMost) {
    give_data();
    start_fx_gorath(0x10, 0);
    const result r = play(200);
    // The glints: two draws a run for 13 runs from ground run 20.
    EXPECT_EQ(r.log.models[GROUND + 19], 0);
    EXPECT_EQ(r.log.models[GROUND + 20], 2);
    EXPECT_EQ(r.log.models[GROUND + 32], 2);
    EXPECT_EQ(r.log.models[GROUND + 33], 0);
    // The launcher from ground run 69: flyers on its runs 0, 1, 5, 7 and 9, 56 runs each.
    const int l = GROUND + 69;
    const std::vector<int> want = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 5};
    for (int i = 0; i < int(want.size()); i++)
        EXPECT_EQ(r.log.models[l + i], want[i]) << i;
    EXPECT_EQ(r.log.models[l + 55], 5);
    EXPECT_EQ(r.log.models[l + 56], 4);
    EXPECT_EQ(r.log.models[l + 65], 0);
    EXPECT_EQ(gorath_flyer_count, 5);
    for (int f = 0; f < 200; f++)
        EXPECT_LE(r.log.quads[f], 7 * r.log.models[f]) << f;
    EXPECT_EQ(r.log.quads[l + 20], 7 * 5);
}

TEST_F(Gorath, AFlyerTurnsByItsLimitAtMostAndArrivesWithin1200) {
    struct {
        psx_svector target;
        int turn;
        bool arrived;
        psx_svector position;
    } cases[] = {
        {{0, 0, 5000, 0}, 0, false, {0, 0, 500, 0}},
        {{0, 0, 1000, 0}, 0, true, {0, 0, 500, 0}},
        // Behind it and aside: three eighths of a turn wanted, 174 given.
        {{5000, 0, -5000, 0}, 174, false, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        gorath_flyer f{};
        f.flags = GORATH_FLYER_LIMITED;
        f.direction = {0, 0, 4096};
        f.target = c.target;
        f.turn_limit = 174;
        f.speed = 500;
        f.arrival = 1200;
        f.axis = {0, 0, -4096};
        gorath_steer_flyer(&f);
        EXPECT_EQ(f.turn_used, c.turn);
        EXPECT_EQ((f.flags & GORATH_FLYER_ARRIVED) != 0, c.arrived);
        if (c.turn == 0) {
            EXPECT_EQ(f.position.z, c.position.z);
            EXPECT_EQ(f.position.x, 0);
        } else {
            EXPECT_LT(f.position.z, 500);
        }
    }
}

TEST_F(Gorath, TheBlockHasItsFacesExtentAndSlide) {
    // An entry puts the untouched block back first, even one given no targets.
    start_fx_gorath_2(0, 0);
    const mesh_blob *m = gorath_block_mesh();
    ASSERT_NE(m->vertices, nullptr);
    EXPECT_EQ(mesh_vertex_count(m), GORATH_VERTICES);
    EXPECT_EQ(m->sections[0].count, GORATH_TRIANGLES);
    EXPECT_EQ(m->sections[1].count, GORATH_QUADS);
    EXPECT_EQ(m->sections[2].count + m->sections[3].count, 0);
    EXPECT_EQ(m->sections[0].word, 0x012c);
    int lo[3] = {99999, 99999, 99999}, hi[3] = {-99999, -99999, -99999};
    int moved = 0, farthest = 0, slid_min_z = 99999;
    const psx_svector *slid = gorath_slid_vertices();
    for (int i = 0; i < GORATH_VERTICES; i++) {
        psx_svector v;
        mesh_get_vertex(m, i, &v);
        const int c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; k++)
            lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        EXPECT_EQ(slid[i].x, v.x);
        EXPECT_EQ(slid[i].y, v.y);
        moved += slid[i].z != v.z;
        farthest = std::min(farthest, slid[i].z - v.z);
        slid_min_z = std::min(slid_min_z, int(slid[i].z));
    }
    EXPECT_EQ(lo[0], -2190);
    EXPECT_EQ(hi[0], 2190);
    EXPECT_EQ(lo[1], -2259);
    EXPECT_EQ(hi[1], 0);
    EXPECT_EQ(lo[2], -3695);
    EXPECT_EQ(hi[2], 3414);
    EXPECT_EQ(moved, 63);
    EXPECT_EQ(farthest, -694);
    EXPECT_EQ(slid_min_z, -3868);
}

TEST_F(Gorath, TheCapturedFloorIsHalfSizeExceptInTheWideLayout) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        effect_log::end();
        effect_log::begin(&sounds);
        set = {};
        if (scale == 2) {
            fx_harness::end();
            fx_harness::begin(2);
        }
        effect_log::place_target(4, -1000, 3000);
        give_data();
        start_fx_gorath(0x10, 0);
        effect_log::run_log log;
        effect_log::run(GROUND + 30, &log);
        int top = 0, faces = 0;
        for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
            if (line.rfind("packet 24", 0) != 0 && line.rfind("packet 2c", 0) != 0) continue;
            faces++;
            for (size_t at = line.find(" uv "); at != std::string::npos;
                 at = line.find(" uv ", at + 1))
                top = std::max(top, std::stoi(line.substr(at + 4)));
        }
        // The faces behind the eye are left out.
        EXPECT_GT(faces, GORATH_FACES * 3 / 4);
        if (scale == 1)
            EXPECT_LE(top, 127);
        else
            EXPECT_GT(top, 200);
        EXPECT_EQ(gorath_block_mesh()->sections[0].count, GORATH_TRIANGLES);
    }
}

TEST_F(Gorath, AtTintZeroTheBlockShowsTheFloorUnshaded) {
    give_data();
    start_fx_gorath(0x10, 0);
    effect_log::run_log log;
    effect_log::run(GROUND + 1, &log);
    // Ground run 0: tint 0, every face grey 128; run 20: each face its own grey.
    auto greys = [](int frame) {
        std::vector<std::string> out;
        for (const std::string &line : fx_harness::frame_lines(frame))
            if (line.rfind("packet 24", 0) == 0) {
                const size_t at = line.find(' ', line.find('('));
                out.push_back(line.substr(at + 1, 6));
            }
        return out;
    };
    const std::vector<std::string> first = greys(effect_log::g_ran);
    ASSERT_FALSE(first.empty());
    for (const std::string &g : first)
        EXPECT_EQ(g, "808080");
    effect_log::run(20, &log);
    const std::vector<std::string> later = greys(effect_log::g_ran);
    EXPECT_NE(std::count(later.begin(), later.end(), "808080"), long(later.size()));
}

// With no room for the timeline the targets are struck at once and the effect lets the
// battle go on: busy cleared, the hold and the waiter released.
TEST_F(Gorath, WithoutRoomForItsTimelineTheTargetsAreStruckAtOnce) {
    give_data();
    while (sequence_tasks.live < SEQUENCE_TASK_SLOTS - 1)
        add_sequence_task([](int32_t) {});
    start_fx_gorath(0x30, 0);
    const result r = play(3);
    EXPECT_EQ(r.log.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}}));
    EXPECT_EQ(r.busy[0], 0);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_EQ(sequence_tasks.live, SEQUENCE_TASK_SLOTS - 1) << "the hold task has ended";
}

} // namespace
