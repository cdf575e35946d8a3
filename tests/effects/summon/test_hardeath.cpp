// summon/hardeath over the frame-log harness: the schedule's sounds, creature events,
// strike and end for one, three and no targets; the strict facing test; the stage dim, lit
// again fully at the end; the stored meshes' counts; the platform smoke filling its set;
// the rings about the targets; a pause; a second start from the same state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/fx_world.h"
#include "effects/summon/hardeath.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

class Hardeath : public summon_log::fixture {
  protected:
    fx_harness::fake_model models[12];
    std::vector<int> fades;
    std::vector<int> smoke0;
    void SetUp() override {
        fixture::SetUp();
        hardeath_handle = nullptr;
        fades.clear();
        smoke0.clear();
    }
    void TearDown() override {
        hardeath_handle = nullptr;
        camera_shake = 0;
        fixture::TearDown();
    }
    // Texture rows with batches, sprite rows (4-6) with eight-frame tables, model rows.
    void give_data() {
        for (int row = 0; row < 12; row++) {
            if (row < 4)
                set.sprite(fx_harness::batch(100 + row), nullptr);
            else if (row < 7)
                set.sprite(fx_harness::batch(100 + row), effect_log::sprite_table(16));
            else
                set.model(&models[row].model);
        }
        hardeath_handle = set.done();
    }
    void after_frame(const run_log &) override {
        fades.push_back(stage_fade_level);
        smoke0.push_back(hardeath_live_particles(0));
    }
};

TEST_F(Hardeath, TheScheduleStrikesEveryTargetOnceTheCreatureHasGone) {
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int origin_z, yaw;
    } cases[] = {
        // The targets (z 3000) lie beyond the caster: turned half a turn, the origin before
        // them; the creature stands 875 nearer the caster.
        {0x10, 0, {{417, 4}}, 3000 - 5500, 2048},
        {0x70, 0, {{417, 4}, {417, 5}, {417, 6}}, 3000 - 5500, 2048},
        // Nearer than the caster: unturned, the origin beyond them.
        {0x70, 6000, {{417, 4}, {417, 5}, {417, 6}}, 3000 + 5500, 0},
        // Level with the caster: the test is strict, so turned.
        {0x70, 3000, {{417, 4}, {417, 5}, {417, 6}}, 3000 - 5500, 2048},
        // No target: the centre is the origin; the creature comes and goes all the same.
        {0, 0, {}, -5500, 2048},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_actors[0].z = int16_t(c.caster_z);
        give_data();
        EXPECT_EQ(start_fx_hardeath(c.mask, 0), 0);
        run_log r;
        play(470, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{5, 660}, {178, 663}, {276, 666}, {348, 669}}));
        const int creature_z = c.origin_z + (c.yaw == 0 ? 875 : -875);
        EXPECT_EQ(creature, (std::vector<creature_event>{
                                {231, FX_EVENT_EXTRA_ENTER, 0, -440, creature_z, c.yaw},
                                {376, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(fx_actors[3].scale, 3584);
        EXPECT_EQ(r.end, 453) << "the camera's script is the last to end";
        EXPECT_LT(hardeath_done, 0);
    }
}

// Dark toward black in eight frames; lit again in eight after the timeline, the last one
// at full light (the ramp alone would stop an eighth short).
TEST_F(Hardeath, TheStageDimsAndIsLitFullyAgain) {
    give_data();
    stage_colour[0] = 90;
    start_fx_hardeath(0x10, 0);
    run_log r;
    play(460, &r);
    EXPECT_EQ(r.colour[0], (std::array<int, 3>{0, 0, 0}));
    for (int f = 0; f < 8; f++)
        EXPECT_EQ(fades[size_t(f)], 384 * f);
    EXPECT_EQ(fades[300], 2688);
    EXPECT_EQ(fades[443], 3072);
    EXPECT_EQ(fades[449], 3072 - 6 * 384);
    EXPECT_EQ(fades[450], 0) << "not left at 384";
}

TEST_F(Hardeath, TheStoredMeshesHaveTheirCounts) {
    const hardeath_mesh_counts platform = hardeath_platform_counts();
    EXPECT_EQ(platform.vertices, 73);
    EXPECT_EQ(platform.triangles, 36);
    EXPECT_EQ(platform.quads, 36);
    const hardeath_mesh_counts pillar = hardeath_pillar_counts();
    EXPECT_EQ(pillar.vertices, 57);
    EXPECT_EQ(pillar.triangles, 8);
    EXPECT_EQ(pillar.quads, 48);
    const hardeath_mesh_counts ring = hardeath_ring_counts();
    EXPECT_EQ(ring.vertices, 62);
    EXPECT_EQ(ring.quads, 80);
}

// The platform's smoke (from frame 61) spawns 5, 6, ... 25 a frame into its 300 records and
// runs full in its frame 22; from then on only as many as were freed come. (Its starter
// empties the set: puffs a play left live stay so until then.)
TEST_F(Hardeath, ThePlatformSmokeFillsItsSet) {
    give_data();
    start_fx_hardeath(0x10, 0);
    run_log r;
    play(140, &r);
    EXPECT_EQ(smoke0[61], 5);
    EXPECT_EQ(smoke0[62], 11);
    int full = -1;
    for (int f = 61; f < 140 && full < 0; f++)
        if (smoke0[size_t(f)] == 300) full = f;
    EXPECT_EQ(full, 61 + 22);
    EXPECT_EQ(smoke0[139], 0) << "the set's task has ended and its last puffs with it";
}

// Each target gets five rings, one every 11 frames from 378 on, one target every 2 frames;
// without targets none start.
TEST_F(Hardeath, RingsSpinAboutEachTarget) {
    for (uint16_t mask : {uint16_t(0x70), uint16_t(0)}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        start_fx_hardeath(mask, 0);
        run_log r;
        play(470, &r);
        int ring_frames = 0;
        for (int f = 377; f < 470; f++)
            ring_frames += count(r, f, "packet 3a") > 0;
        if (mask)
            EXPECT_GT(ring_frames, 60);
        else
            EXPECT_EQ(ring_frames, 0);
    }
}

// While paused the particles stand still and every picture stays; the schedule then runs
// on from where it stood.
TEST_F(Hardeath, APauseHoldsEverything) {
    give_data();
    start_fx_hardeath(0x70, 0);
    run_log r;
    play(100, &r);
    fx_harness::set_paused(1);
    battle_running = 1;
    play(10, &r);
    EXPECT_FALSE(r.lines[101].empty());
    EXPECT_EQ(r.lines[109], r.lines[101]);
    EXPECT_EQ(smoke0[109], smoke0[100]);
    fx_harness::set_paused(0);
    play(400, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{427, 4}, {427, 5}, {427, 6}}));
}

// Without its files nothing is drawn and the schedule is the same.
TEST_F(Hardeath, WithoutItsFilesTheScheduleRunsTheSame) {
    start_fx_hardeath(0x10, 0);
    run_log r;
    play(460, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{417, 4}}));
    EXPECT_EQ(r.end, 453);
}

// A second start after a turned one begins unturned, with the platform on the ground.
TEST_F(Hardeath, ASecondStartBeginsFromTheSameState) {
    give_data();
    fx_actors[0].z = 0;
    start_fx_hardeath(0x10, 0);
    run_log r;
    play(200, &r);
    EXPECT_EQ(hardeath_yaw.y, 2048);
    EXPECT_NE(int32_t(hardeath_platform.t[1]), 0);
    restart();
    give_data();
    fx_actors[0].z = 6000;
    start_fx_hardeath(0x10, 0);
    EXPECT_EQ(hardeath_yaw.y, 0);
    EXPECT_EQ(int32_t(hardeath_platform.t[1]), 0);
    EXPECT_EQ(hardeath_done, 0);
}

} // namespace
