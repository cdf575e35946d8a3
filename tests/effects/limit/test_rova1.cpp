// limit2/rova1 over the frame-log harness: each blow reached through the hit table the
// registry fills (as the actor script's strikes reach it), its strike, sounds and end;
// the first blow without the start entry; a trail that starts paused; the holds that carry
// a target and the actors on its spot and put them back; the droplets; and the long blow's
// stage fade, busy flag, frozen animations, floor picture and landing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/dispatch.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_scene_ops.h"
#include "battle/fx/fx_world.h"
#include "effects/effect_modules.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/rova1.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

constexpr int CAMERA_Z = 6000;

class Rova1 : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[13];
    void SetUp() override {
        fixture::SetUp();
        fx_harness::camera().t[2] = CAMERA_Z;
        // The acting actor stands at the party's side, targets 4-6 across the field.
        for (int a = 0; a < 10; a++) {
            fx_actors[a].x = fx_harness::actor(a).position.x;
            fx_actors[a].z = fx_harness::actor(a).position.z;
        }
        fx_harness::actor(0).position = {0, 0, -2000, 0};
        fx_actors[0].z = -2000;
        fx_harness::actor(0).size = 300;
        install_effect_modules();
    }
    void TearDown() override {
        rova1_handle = nullptr;
        clear_effect_tables();
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(20), effect_log::sprite_table(8))
            .sprite(fx_harness::batch(21), effect_log::sprite_table(8))
            .sprite(fx_harness::batch(22), effect_log::sprite_table(1));
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        rova1_handle = set.done();
    }
    // A blow as the actor script strikes it: through the hit table.
    void strike(int type, uint16_t mask) {
        ASSERT_NE(start_fx_rova1_hit[type - 1], nullptr);
        EXPECT_EQ(start_fx_rova1_hit[type - 1](mask, 0), 0);
    }
    // The pause byte shown while the pools still run: the tasks' own guard is what holds.
    static void show_paused() {
        fx_harness::set_paused(1);
        battle_running = 1;
    }
    static int packets(const run_log &, int from, int to, const std::string &prefix) {
        int n = 0;
        for (int f = from; f <= to; f++)
            n += int(limit_log::packets(f, prefix).size());
        return n;
    }
};

TEST_F(Rova1, TheHitTableNamesTheSevenBlowsAndEachStrikesItsFirstTargetOnItsFrame) {
    const effect_start entries[7] = {
        start_fx_rova1_hit_1, start_fx_rova1_hit_2, start_fx_rova1_hit_3, start_fx_rova1_hit_4,
        start_fx_rova1_hit_5, start_fx_rova1_hit_6, start_fx_rova1_hit_7};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(start_fx_rova1_hit[k], entries[k]) << k;
    struct {
        int type;
        int hit;
        std::vector<frame_actor> sounds;
        int end;
    } cases[] = {
        {1, 12, {{5, 347}, {9, 347}, {12, 347}}, 20},
        {2, 13, {{12, 293}}, 28},
        {3, 6, {{0, 231}, {6, 293}}, 16},
        {4, 43, {{36, 231}, {42, 20}}, 52},
        {5, 11, {{10, 406}}, 30},
        {6, 55, {{9, 21}, {31, 33}, {50, 250}}, 69},
        {7, -1, {{12, 577}, {89, 374}}, 125},
    };
    for (const auto &c : cases)
        for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " mask " << mask);
            restart();
            give_data();
            strike(c.type, mask);
            run_log r;
            effect_log::run(140, &r);
            // Only the first target is struck; the landing of type 7 comes 20-26 runs after
            // the knock-up starts at 89.
            ASSERT_EQ(r.hits.size(), 1u);
            EXPECT_EQ(r.hits[0].second, 4);
            if (c.hit >= 0)
                EXPECT_EQ(r.hits[0].first, c.hit);
            else
                EXPECT_TRUE(r.hits[0].first >= 109 && r.hits[0].first <= 115) << r.hits[0].first;
            EXPECT_EQ(sounds, c.sounds);
            EXPECT_EQ(r.end, c.end);
        }
}

TEST_F(Rova1, AMaskWithoutTargetsOrAByteAboveSixStartsNothing) {
    strike(1, 0x400);
    EXPECT_EQ(effect_tasks.live, 0);
    // The table holds seven hits: byte 7 names none.
    EXPECT_EQ(LIMIT_HIT_STARTS, 7);
}

TEST_F(Rova1, TheFirstBlowWithoutTheStartEntryPreparesTheModule) {
    rova1_ready = 0;
    rova1_particle_base = nullptr;
    rova1_cursor = rova1_shadow_cursor = nullptr;
    for (psx_svector &p : rova1_circle)
        p = {0, 0, 0, 0};
    give_data();
    strike(2, 0x10);
    EXPECT_EQ(rova1_ready, 1);
    EXPECT_EQ(rova1_particle_base, rova1_particles);
    EXPECT_NE(rova1_cursor, nullptr);
    EXPECT_EQ(rova1_circle[2].y, 256) << "eight points of radius 256";
    EXPECT_EQ(rova1_ring_outer[8].y, 512);
    EXPECT_EQ(rova1_ring_inner[8].y, 384);
    run_log r;
    effect_log::run(30, &r);
    // Each spark is a disc of eight triangles; the rays are single triangles.
    EXPECT_GT(packets(r, 12, 20, "packet 32"), 8 * 20);
}

TEST_F(Rova1, ATrailStartedWhilePausedDrawsNothingUntilItHasPoints) {
    give_data();
    start_fx_rova1(0x10, 0);
    rova1_strand_next = 0;
    // Records left by an earlier trail must not be read.
    rova1_strands[0].points[0] = nullptr;
    ASSERT_NE(fx_rova1_add_trail(fx_rova1_trail, 5, 4), nullptr);
    show_paused();
    run_log r;
    effect_log::run(4, &r);
    EXPECT_EQ(packets(r, 0, 3, "packet 3a"), 0);
    fx_harness::set_paused(0);
    effect_log::run(12, &r);
    // Four growth runs: then four segments of two quads, shrinking one a run.
    EXPECT_GT(packets(r, 4, 15, "packet 3a"), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

// Holds: the target and an actor standing on its spot move together and are put back;
// an actor elsewhere is untouched.
TEST_F(Rova1, TheHoldsCarryTheTargetWithItsCompanionAndPutThemBack) {
    struct {
        int type, end, joints;
    } cases[] = {{4, 47, 8}, {6, 60, 8}, {6, 60, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " joints " << c.joints);
        restart();
        give_data();
        effect_log::place_target(4, -1000, 3000, c.joints);
        fx_actors[4].x = -1000, fx_actors[4].z = 3000, fx_actors[4].y = 0;
        fx_actors[4].joint_count = int16_t(c.joints);
        fx_actors[5] = fx_actors[4];
        fx_actors[5].state_flags = 0x01;
        fx_actors[4].state_flags = 0x80;
        fx_actors[6].x = 1000, fx_actors[6].z = 3000;
        const fx_actor other = fx_actors[6];
        strike(c.type, 0x10);
        int moved = 0, apart = 0, wild = 0;
        for (int f = 0; f < c.end + 2; f++) {
            run_log r;
            effect_log::run(1, &r);
            if (f > 0 && f < c.end) {
                moved += fx_actors[4].x != -1000 || fx_actors[4].y != 0 || fx_actors[4].rot_x;
                apart += fx_actors[5].x != fx_actors[4].x || fx_actors[5].y != fx_actors[4].y ||
                         fx_actors[5].rot_x != fx_actors[4].rot_x;
                wild += fx_actors[4].y < -12000 || fx_actors[4].y > 4000;
                EXPECT_EQ(fx_actors[4].state_flags & 0x11, 0x11u) << f;
            }
        }
        EXPECT_GT(moved, 0);
        EXPECT_EQ(apart, 0);
        EXPECT_EQ(wild, 0) << "a target without joints hangs by its own place";
        for (int a : {4, 5}) {
            EXPECT_EQ(fx_actors[a].x, -1000) << a;
            EXPECT_EQ(fx_actors[a].y, 0) << a;
            EXPECT_EQ(fx_actors[a].z, 3000) << a;
            EXPECT_EQ(fx_actors[a].rot_x, 0) << a;
        }
        EXPECT_EQ(fx_actors[4].state_flags, 0x80u);
        EXPECT_EQ(fx_actors[5].state_flags, 0x01u);
        EXPECT_EQ(fx_actors[6].x, other.x);
        EXPECT_EQ(fx_actors[6].state_flags, other.state_flags);
        EXPECT_EQ(camera_shake, 0);
    }
}

TEST_F(Rova1, AJointlessTargetHasItsOwnHeightForExtent) {
    fx_actors[4].y = -40;
    fx_actors[4].joint_count = 0;
    int16_t top = 1, bottom = 1;
    fx_rova1_extent(4, &top, &bottom);
    EXPECT_EQ(top, -40);
    EXPECT_EQ(bottom, -40);
    fx_actors[4].joint_count = 8;
    fx_rova1_extent(4, &top, &bottom);
    EXPECT_EQ(top, -1200);
    EXPECT_EQ(bottom, -500);
}

TEST_F(Rova1, TheSurgeDrawsItsWaterAndItsDropletsShowTheWaterSprites) {
    give_data();
    strike(5, 0x10);
    run_log r;
    effect_log::run(36, &r);
    // 72 droplets of ten runs each (delays 0-3); the water sprites are the third row's.
    const int droplets = limit_log::count(r, "quad batch 22 ");
    EXPECT_GE(droplets, 72 * 8);
    EXPECT_LE(droplets, 72 * 11);
    // The mesh: 586 triangles a run for 21 runs, opaque until it fades after run 14.
    EXPECT_EQ(packets(r, 10, 24, "packet 30"), 586 * 15);
    EXPECT_EQ(packets(r, 25, 30, "packet 32"), 586 * 6);
    EXPECT_EQ(packets(r, 31, 35, "packet 3"), 0);
    EXPECT_EQ(fx_rova1_surge_frame(40), fx_rova1_surge_frame(12)) << "frames stop at 12";
}

struct layer_log {
    int asked = 0, freed = -2, width = 0;
};
layer_log g_layer;
int32_t fake_floor(const fx_floor_capture *r) {
    g_layer.asked++;
    g_layer.width = r->width;
    return 2;
}
int32_t no_floor(const fx_floor_capture *) {
    g_layer.asked++;
    return -1;
}
void fake_free(int32_t i) {
    g_layer.freed = i;
}

TEST_F(Rova1, TheLongBlowDimsTheStageFreezesEveryoneAndFreesItsFloorPicture) {
    for (auto floor : {fake_floor, no_floor}) {
        restart();
        give_data();
        g_layer = {};
        fx_world.capture_floor = floor;
        fx_world.free_layer = fake_free;
        strike(7, 0x10);
        EXPECT_EQ(effect_busy, 1);
        std::vector<int> busy, frozen;
        run_log r;
        for (int f = 0; f < 130; f++) {
            if (f == 20) stage_colour[0] = 9;
            effect_log::run(1, &r);
            busy.push_back(effect_busy);
            frozen.push_back(fx_actors[7].draw_flags & 2);
        }
        EXPECT_EQ(r.stage[0], 0);
        EXPECT_EQ(r.stage[15], 15 * 128);
        EXPECT_EQ(r.stage[16], 2048);
        EXPECT_EQ(r.stage[116], 2048);
        EXPECT_EQ(r.stage[120], 2048 - 3 * 256);
        EXPECT_EQ(r.stage[125], 0);
        EXPECT_EQ(r.colour[40][0], 9) << "black only while it darkens";
        EXPECT_EQ(busy[124], 1);
        EXPECT_EQ(busy[125], 0);
        EXPECT_EQ(frozen[67], 0);
        EXPECT_EQ(frozen[68], 2);
        EXPECT_EQ(frozen[81], 2);
        EXPECT_EQ(frozen[82], 0);
        EXPECT_EQ(g_layer.asked, 1);
        EXPECT_EQ(g_layer.freed, floor == fake_floor ? 2 : -2);
        EXPECT_EQ(rova1_layer, -1);
        EXPECT_EQ(camera_shake, 0);
        EXPECT_EQ(rova1_circle[8].y, 1024) << "the glow's circle of 32 points";
        // 72 rocks and their shadows.
        int rocks = 0;
        for (int f = 89; f < 120; f++)
            rocks += r.models[f];
        EXPECT_GT(rocks, 72 * 2);
    }
}

void idle_task(int32_t) {}

TEST_F(Rova1, NoStreakJoinsAPoolOfNinetyTasks) {
    give_data();
    for (int i = 0; i < 89; i++)
        ASSERT_NE(fx_add_task(idle_task), nullptr);
    strike(7, 0x10);
    run_log r;
    effect_log::run(62, &r);
    EXPECT_EQ(packets(r, 12, 61, "packet 52"), 0);
    for (task_slot &s : effect_tasks.slot)
        s.word0 = -1;
}

TEST_F(Rova1, APauseHoldsTheTimelinesWhileTheirPiecesKeepDrawing) {
    give_data();
    strike(1, 0x10);
    run_log r;
    effect_log::run(6, &r);
    show_paused();
    effect_log::run(5, &r);
    fx_harness::set_paused(0);
    effect_log::run(30, &r);
    int paused_quads = 0;
    for (int f = 6; f < 11; f++)
        paused_quads += r.quads[f];
    EXPECT_EQ(paused_quads, 5) << "the flash of run 5 holds its frame";
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{17, 4}}));
}

} // namespace

namespace {

// The swing's impact never lies above the fist: the target's hit joint (y -500) is
// raised to a fist above it.
TEST_F(Rova1, TheSwingStrikesNoHigherThanTheFist) {
    struct {
        int fist_y, impact_y;
    } cases[] = {{-800, -500}, {-200, -200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fist_y);
        restart();
        give_data();
        psx_matrix fist = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, c.fist_y, CAMERA_Z}};
        fx_harness::place_bone(0, 23, fist);
        strike(2, 0x10);
        run_log r;
        effect_log::run(13, &r);
        EXPECT_EQ(rova1_centre.x, -1000);
        EXPECT_EQ(rova1_centre.y, c.impact_y);
        EXPECT_EQ(rova1_centre.z, 3000);
    }
}

} // namespace
