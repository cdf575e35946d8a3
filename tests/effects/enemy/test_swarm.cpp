// The five particle swarms over the frame-log harness: the one hit frame for all targets,
// the sounds, the stage tint and the end for one and three targets; the pause; a full pool
// striking at once; daisenp's travelling spawner.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/fx/task_pool.h"
#include "effects/enemy/ayasii.h"
#include "effects/enemy/daisenp.h"
#include "effects/enemy/heatbu.h"
#include "effects/enemy/utagoe.h"
#include "effects/enemy/zenbaku.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

struct swarm_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    render_object **handle;
    int rows;
    int hit, end; // end: the pools found empty (a draw list ends a frame after the rest)
    std::vector<frame_actor> sounds;
    // stage level after frames 7, 30 and the end; the colour held.
    int stage7, stage30;
    std::array<int, 3> colour;
};

std::vector<frame_actor> every_even(int from, int to, int id) {
    std::vector<frame_actor> out;
    for (int f = from; f <= to; f += 2)
        out.push_back({f, id});
    return out;
}

const swarm_case CASES[] = {
    {"zenbaku",
     start_fx_zenbaku,
     &zenbaku_handle,
     2,
     44,
     53,
     every_even(2, 36, 124),
     0,
     0,
     {0, 0, 0}},
    {"ayasii", start_fx_ayasii, &ayasii_handle, 1, 40, 48, {{0, 162}}, 0, 0, {0, 0, 0}},
    {"utagoe", start_fx_utagoe, &utagoe_handle, 1, 53, 62, {{0, 367}}, 896, 1024, {0, 0, 0}},
    {"heatbu",
     start_fx_heatbu,
     &heatbu_handle,
     1,
     45,
     56,
     {{0, 357}, {55, 0}},
     2240,
     2560,
     {32, 0, 0}},
    {"daisenp", start_fx_daisenp_0, &daisenp_handle, 1, 55, 61, {{0, 362}}, 1792, 2048, {0, 0, 0}},
    {"daisenp 1",
     start_fx_daisenp_1,
     &daisenp_handle,
     1,
     55,
     61,
     {{0, 362}},
     1792,
     2048,
     {0, 0, 0}},
};

class Swarm : public effect_log::fixture {
  protected:
    void TearDown() override {
        for (const swarm_case &c : CASES)
            *c.handle = nullptr;
        fixture::TearDown();
    }
    void give_data(const swarm_case &c, int frames = 16) {
        for (int i = 0; i < c.rows; i++)
            set.sprite(fx_harness::batch(i + 1), effect_log::sprite_table(frames));
        *c.handle = set.done();
    }
};

TEST_F(Swarm, EveryTargetIsStruckAtOneFrameAndTheStageComesBack) {
    for (const swarm_case &c : CASES)
        for (uint16_t mask : {0x10, 0x70}) {
            SCOPED_TRACE(std::string(c.name) + " mask " + std::to_string(mask));
            restart();
            give_data(c);
            c.start(mask, 0);
            run_log r;
            effect_log::run(80, &r);
            std::vector<frame_actor> hits;
            for (int a = 4; a <= 6; a++)
                if (mask & (1 << a)) hits.push_back({c.hit, a});
            EXPECT_EQ(r.hits, hits);
            EXPECT_EQ(r.end, c.end);
            EXPECT_EQ(sounds, c.sounds);
            EXPECT_EQ(r.stage[7], c.stage7);
            EXPECT_EQ(r.stage[30], c.stage30);
            EXPECT_EQ(r.colour[30], c.colour);
            EXPECT_EQ(r.stage[size_t(c.end)], 0);
            EXPECT_GT(r.sum_quads(), 0);
        }
}

TEST_F(Swarm, WithoutDataNothingIsDrawnAndTheTasksStillEnd) {
    for (const swarm_case &c : CASES) {
        SCOPED_TRACE(c.name);
        restart();
        c.start(0x10, 0);
        run_log r;
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{c.hit, 4}}));
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.sum_quads(), 0);
    }
}

TEST_F(Swarm, ThePauseHoldsTheSpawner) {
    for (const swarm_case &c : CASES) {
        SCOPED_TRACE(c.name);
        restart();
        give_data(c);
        c.start(0x10, 0);
        run_log r;
        effect_log::run(10, &r);
        fx_harness::set_paused(1);
        effect_log::run(20, &r);
        fx_harness::set_paused(0);
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{c.hit + 20, 4}}));
        EXPECT_EQ(r.end, c.end + 20);
    }
}

TEST_F(Swarm, AFullPoolStrikesTheTargetsAtOnce) {
    for (const swarm_case &c : CASES)
        for (int room : {1, 2}) {
            // The mist has no draw list: room for two is room for its set-up and spawner.
            if (room == 2 && c.handle == &ayasii_handle) continue;
            SCOPED_TRACE(std::string(c.name) + " room " + std::to_string(room));
            restart();
            give_data(c);
            // Room for the set-up alone, or for the draw list and the set-up.
            while (effect_tasks.live < EFFECT_TASK_SLOTS - room)
                add_effect_task(idle);
            c.start(0x30, 0);
            run_log r;
            effect_log::run(3, &r);
            EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}}));
        }
}

TEST_F(Swarm, AnEmptyMaskSwarmsAtTheCentreAndStrikesNoOne) {
    restart();
    give_data(CASES[0]);
    start_fx_zenbaku(0, 0);
    run_log r;
    effect_log::run(80, &r);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(r.end, 53);
}

TEST_F(Swarm, TheTravellingWhirlwindCrossesTheTargetsCentre) {
    // The targets' centre: x 0, z 3000.
    give_data(CASES[5]);
    start_fx_daisenp_1(0x70, 0);
    run_log r;
    effect_log::run(1, &r);
    const psx_svector first = daisenp_attractor;
    effect_log::run(58, &r);
    const psx_svector last = daisenp_attractor;
    // It starts off to one side and ends on the other, give or take its sway.
    EXPECT_GT(std::abs(first.x) + std::abs(first.z - 3000), 1000);
    EXPECT_LT(std::abs(first.x + last.x), 1200);
    EXPECT_LT(std::abs(first.z + last.z - 6000), 1200);
    EXPECT_EQ(first.y, 0);

    restart();
    give_data(CASES[4]);
    start_fx_daisenp_0(0x70, 0);
    effect_log::run(40, &r);
    EXPECT_EQ(daisenp_attractor.x, 0);
    EXPECT_EQ(daisenp_attractor.z, 3000);
}

} // namespace
