// LIMIT/BRANDUL over the frame-log harness: the strike pairs in actor order (only those the
// list holds), struck from frame 102 every nine frames; the sounds at 30, 83 and 208; the
// stage tint, dim and its return, the stage and busy flags; the actor's lift and held
// animation; the camera's first place, turned when the targets lie behind; the spot
// reaching each target after half a hop; and the end without data or room.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/brandul.h"
#include "indexed_hits.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;

class Brandul : public indexed_hits::fixture {
  protected:
    fx_harness::fake_model beam, muzzle, ring;
    psx_svector eye{}, focus{};
    int16_t projection = 0;
    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        place_actor(0, 0, -2000);
        for (int a = 4; a < 10; a++)
            effect_log::place_target(a, -2500 + 1000 * (a - 4), 3000);
    }
    void TearDown() override {
        camera_script_out = {};
        brandul_handle = nullptr;
        stage_hide_flags = 0;
        effect_busy = 0;
        fixture::TearDown();
    }
    static void place_actor(int a, int x, int z) {
        fx_harness::actor(a).position = {int16_t(x), 0, int16_t(z), 0};
        fx_actors[a].x = int16_t(x), fx_actors[a].y = 0, fx_actors[a].z = int16_t(z);
        psx_matrix root{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {x, -800, z}};
        fx_harness::place_bone(a, -1, root);
    }
    void give_data() {
        brandul_handle = set.model(&beam.model)
                             .model(&muzzle.model)
                             .model(&ring.model)
                             .sprite(fx_harness::batch(3), effect_log::sprite_table(4))
                             .sprite(fx_harness::batch(4), effect_log::sprite_table(1))
                             .sprite(fx_harness::batch(5), effect_log::sprite_table(4))
                             .done();
    }
};

TEST_F(Brandul, TheStrikesAreInActorOrderAndOnlyThoseTheListHolds) {
    struct {
        const char *name;
        std::vector<uint8_t> list;
        std::vector<brandul_hit> pairs;
    } cases[] = {
        {"actor order, not list order", {2, 0, 2, 5}, {{0, 1}, {2, 0}, {2, 2}, {5, 3}}},
        {"the end mark ends the list", {4, 255, 5}, {{4, 0}}},
        {"only the first ten entries",
         {9, 8, 7, 6, 5, 4, 9, 8, 7, 6, 4, 4},
         {{4, 5}, {5, 4}, {6, 3}, {6, 9}, {7, 2}, {7, 8}, {8, 1}, {8, 7}, {9, 0}, {9, 6}}},
        {"an empty list", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        give_list(c.list);
        brandul_hit out[10];
        const int n = brandul_order_hits(out);
        ASSERT_EQ(n, int(c.pairs.size()));
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(out[i].actor, c.pairs[size_t(i)].actor) << i;
            EXPECT_EQ(out[i].entry, c.pairs[size_t(i)].entry) << i;
        }
    }
}

TEST_F(Brandul, ItStrikesEveryNineFramesFrom102AndRestoresTheStage) {
    struct {
        const char *name;
        uint16_t mask;
        std::vector<uint8_t> list;
    } cases[] = {
        {"one target", 0x10, {4}},
        {"three targets", 0x70, {4, 5, 6}},
        {"ten results", 0x70, {6, 5, 4, 6, 5, 4, 6, 5, 4, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        camera_script_out = {&eye, &focus, &projection};
        place_actor(0, 0, -2000);
        give_data();
        give_list(c.list);
        brandul_hit pairs[10];
        const int n = brandul_order_hits(pairs);
        EXPECT_EQ(start_fx_brandul(c.mask, 0), 0);
        EXPECT_EQ(effect_busy, 1);
        EXPECT_EQ(stage_hide_flags & 8, 8);
        const indexed_hits::result r = play(230);
        std::vector<frame_actor> indexed, actors;
        for (int i = 0; i < n; i++) {
            indexed.push_back({102 + 9 * i, pairs[i].entry});
            actors.push_back({102 + 9 * i, pairs[i].actor});
        }
        EXPECT_EQ(r.indexed, indexed);
        EXPECT_EQ(r.actors, actors);
        EXPECT_TRUE(r.plain.empty());
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{30, 396}, {83, 386}, {208, 56}}));
        // The watch outlives the timeline (frames 0-218) and gives the menu back.
        EXPECT_EQ(r.log.end, 219);
        EXPECT_EQ(effect_busy, 0);
        EXPECT_EQ(stage_hide_flags, 0);
        // Tinted and dimmed over ten frames, full again in the flash at 202.
        EXPECT_EQ(r.log.colour[0], (std::array<int, 3>{64, 16, 0}));
        EXPECT_EQ(r.log.stage[4], 640);
        EXPECT_EQ(r.log.stage[9], 1280);
        EXPECT_EQ(r.log.stage[201], 1280);
        EXPECT_EQ(r.log.stage[202], 0);
    }
}

TEST_F(Brandul, TheActorRisesHangsWithItsAnimationHeldAndComesDown) {
    give_data();
    give_list({4});
    start_fx_brandul(0x10, 0);
    std::vector<int> y, held;
    for (int f = 0; f < 212; f++) {
        play(1);
        y.push_back(fx_actors[0].y);
        held.push_back(fx_actors[0].draw_flags & 2);
    }
    const struct {
        int frame, y;
    } heights[] = {{52, 0},      {53, 0},       {54, -1900},  {62, -9900}, {100, -9900},
                   {196, -9900}, {197, -10000}, {206, -1900}, {207, 0},    {211, 0}};
    for (const auto &h : heights)
        EXPECT_EQ(y[size_t(h.frame)], h.y) << h.frame;
    EXPECT_FALSE(held[130]);
    EXPECT_TRUE(held[131]);
    EXPECT_TRUE(held[195]);
    EXPECT_FALSE(held[196]);
}

TEST_F(Brandul, TheCameraStartsAboveAndBehindTheActorTurnedWithTheTargets) {
    struct {
        const char *name;
        int actor_z;
        int eye_dz; // the eye from the actor, along z
    } cases[] = {
        {"targets in front", -2000, 1000},
        {"targets behind: half a turn", 5000, -1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        camera_script_out = {&eye, &focus, &projection};
        place_actor(0, 0, c.actor_z);
        give_list({4});
        start_fx_brandul(0x70, 0);
        play(1);
        EXPECT_EQ(focus.x, 0);
        EXPECT_EQ(focus.y, -800);
        EXPECT_EQ(focus.z, c.actor_z);
        EXPECT_EQ(eye.y, -800);
        EXPECT_NEAR(eye.z, c.actor_z + c.eye_dz, 1);
        // The script runs 217 frames; its last eye 2000 up.
        play(220);
        EXPECT_EQ(eye.y, -2000);
    }
}

// The impacts of a sweep frame ring the spot at 1000: after half a hop the spot stands at
// the first target's hit joint.
TEST_F(Brandul, TheSpotReachesTheFirstTargetAfterHalfAHop) {
    struct {
        uint16_t mask;
        int half_hop;
    } cases[] = {{0x10, 45}, {0xf0, 11}, {0x3f8, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        camera_script_out = {&eye, &focus, &projection};
        place_actor(0, 0, -2000);
        effect_log::place_target(3, -3500, 3000);
        give_data();
        give_list({4});
        start_fx_brandul(c.mask, 0);
        const indexed_hits::result r = play(98 + c.half_hop);
        int first = 0;
        while (!(c.mask >> first & 1))
            first++;
        const psx_svector joint = fx_harness::actor(first).joint_positions[0];
        int impacts = 0;
        for (const std::string &line : r.log.lines.back())
            if (line.rfind("quad batch 4 ", 0) == 0) {
                float x, y, z;
                std::sscanf(effect_log::field(line, "at").c_str(), "(%g,%g,%g)", &x, &y, &z);
                EXPECT_NEAR(std::hypot(x - joint.x, z - joint.z), 1000, 2 * c.half_hop) << line;
                impacts++;
            }
        EXPECT_EQ(impacts, 3);
    }
}

TEST_F(Brandul, APauseHoldsTheTimelineWhileTheBeamAndCameraStayDrawn) {
    give_data();
    give_list({4, 5});
    start_fx_brandul(0x30, 0);
    const indexed_hits::result before = play(100);
    // The pause byte shown while the pools still run: the tasks' own guard holds them.
    fx_harness::set_paused(1);
    battle_running = 1;
    eye = {};
    const indexed_hits::result held = play(10);
    fx_harness::set_paused(0);
    const indexed_hits::result after = play(130);
    EXPECT_TRUE(before.indexed.empty());
    EXPECT_TRUE(held.indexed.empty());
    // Ten frames later than unheld (102 and 111).
    EXPECT_EQ(after.indexed, (std::vector<frame_actor>{{2, 0}, {11, 1}}));
    EXPECT_EQ(after.log.end, 119);
    // The beam is drawn in every held frame, and the camera written from the still path.
    for (int f = 0; f < 10; f++)
        EXPECT_GE(held.log.models[size_t(f)], 1) << f;
    EXPECT_NE(eye.x | eye.y | eye.z, 0);
}

TEST_F(Brandul, WithoutDataOrRoomItStillStrikesAndEnds) {
    give_list({4, 5});
    start_fx_brandul(0x30, 0);
    indexed_hits::result r = play(230);
    EXPECT_EQ(r.indexed, (std::vector<frame_actor>{{102, 0}, {111, 1}}));
    EXPECT_EQ(r.log.end, 219);
    EXPECT_EQ(r.log.sum_quads(), 0);
    restart();
    give_list({4, 5});
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task([](int32_t) {});
    start_fx_brandul(0x30, 0);
    r = play(1);
    EXPECT_EQ(r.indexed, (std::vector<frame_actor>{{0, 0}, {0, 1}}));
    EXPECT_EQ(stage_hide_flags, 0);
}

} // namespace
