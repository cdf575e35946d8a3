// SPECIAL/NAPARM and its twin SPECIAL/ROKET over the frame-log harness: the sounds, hits
// and end for one and three targets, ROKET's red dim, the dome's morph toward the second
// dome one thirtieth a frame (and back to its own shape at the next start), the shared
// dome level held at 0 with several domes and the camera's tremble without drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/fx/fx_slots.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/naparm.h"
#include "effects/enemy/roket.h"
#include "effects/frame/camera_player.h"
#include "effects/enemy/battle_sounds.h"
#include "effects/magic/effect_log.h"
#include "effects/magic/key_shape_model.h"

namespace {

using battle_sounds::heard;
using effect_log::frame_actor;
using effect_log::run_log;

// Rest positions of the dome (j, 2j, 3j) and of the second dome, 300 further up.
std::vector<polygon_vector> second_dome(int count) {
    std::vector<polygon_vector> out;
    for (int j = 0; j < count; j++)
        out.push_back({float(j), float(2 * j - 300), float(3 * j)});
    return out;
}

class Naparm : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[7];
    psx_svector focus{};
    void SetUp() override {
        fixture::SetUp();
        focus = {0, -700, 3000, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        naparm.handle = roket.handle = nullptr;
        fixture::TearDown();
    }
    // The twin's rows: its models (the two domes given or fakes), then its sprite rows.
    render_object *give(int models_count, int sprites, rsd_resource *target = nullptr,
                        rsd_resource *dome = nullptr) {
        for (int row = 0; row < models_count; row++)
            set.model(row == NAPARM_ROW_TARGET && target ? target
                      : row == NAPARM_ROW_DOME && dome   ? dome
                                                         : &models[row].model);
        for (int row = 0; row < sprites; row++)
            set.sprite(fx_harness::batch(row + 1), effect_log::sprite_table(8));
        return set.done();
    }
};

TEST_F(Naparm, EachTargetIsStruckFromItsOwnTimeline) {
    struct {
        bool rocket;
        uint16_t mask;
        bool data;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        {false, 0x10, true, {{40, 4}}, {{0, 130}, {20, 374}}, 54},
        {false,
         0x70,
         true,
         {{40, 4}, {44, 5}, {48, 6}},
         {{0, 130}, {4, 130}, {8, 130}, {20, 374}, {24, 374}, {28, 374}},
         62},
        {false, 0x10, false, {{40, 4}}, {{0, 130}, {20, 374}}, 54},
        // The stage's ramp back from frame 59 is the last task.
        {true, 0x10, true, {{50, 4}}, {{0, 130}, {30, 374}}, 68},
        {true,
         0x70,
         true,
         {{50, 4}, {54, 5}, {58, 6}},
         {{0, 130}, {30, 374}, {34, 374}, {38, 374}},
         68},
        {true, 0x10, false, {{50, 4}}, {{0, 130}, {30, 374}}, 68},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rocket ? "ROKET " : "NAPARM ") + std::to_string(c.mask) +
                     (c.data ? " data" : " none"));
        restart();
        if (c.data) {
            if (c.rocket)
                roket.handle = give(6, 6);
            else
                naparm.handle = give(7, 6);
        }
        (c.rocket ? start_fx_roket : start_fx_naparm)(c.mask, 0);
        run_log r;
        effect_log::run(100, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(heard(), c.sounds);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(focus.y, -700) << "the tremble leaves no drift";
        if (c.data) {
            EXPECT_GT(r.models[12], 0) << "the missile";
            EXPECT_GT(r.models[size_t(c.rocket ? 35 : 25)], 3) << "dome, inner blast, light, ring";
            EXPECT_GT(r.sum_quads(), 0);
        }
        if (c.rocket) {
            EXPECT_EQ(r.stage[29], 0);
            EXPECT_GT(r.stage[40], 0) << "dimmed toward red during the blast";
            EXPECT_EQ(r.colour[40], (std::array<int, 3>{32, 0, 0}));
            EXPECT_EQ(r.stage[99], 0) << "and back";
        }
    }
}

TEST_F(Naparm, TheDomeMorphsTowardTheSecondDomeAThirtiethAFrame) {
    key_shape_model dome(std::vector<int32_t>(5, 0));
    key_shape_model target(std::vector<int32_t>(5, 0), second_dome(5));
    // Some other use left the dome morphed: the start gives it its own shape back.
    dome.vertices[3].y = 999.0f;
    naparm.handle = give(7, 6, &target.model, &dome.model);
    start_fx_naparm(0x10, 0);
    EXPECT_FLOAT_EQ(dome.vertices[3].y, 6.0f);
    run_log r;
    effect_log::run(21, &r); // the dome's frame 0 at frame 20: step 1 after it
    EXPECT_FLOAT_EQ(dome.vertices[4].y, 8.0f - 300.0f / 30.0f);
    EXPECT_FLOAT_EQ(dome.vertices[4].x, 4.0f);
    effect_log::run(15, &r); // step 16
    EXPECT_FLOAT_EQ(dome.vertices[2].y, 4.0f - 300.0f * 16.0f / 30.0f);
    effect_log::run(30, &r); // step 30 after its last frame: the second dome's shape
    EXPECT_FLOAT_EQ(dome.vertices[1].y, 2.0f - 300.0f);
    EXPECT_EQ(naparm.step, 30);
    start_fx_naparm(0, 0);
    EXPECT_FLOAT_EQ(dome.vertices[1].y, 2.0f);
}

TEST_F(Naparm, DomesOfOtherVertexCountsAreLeftAsLoaded) {
    key_shape_model dome(std::vector<int32_t>(5, 0));
    key_shape_model target(std::vector<int32_t>(4, 0), second_dome(4));
    roket.handle = give(6, 6, &target.model, &dome.model);
    start_fx_roket(0x10, 0);
    run_log r;
    effect_log::run(45, &r);
    for (int j = 0; j < 5; j++)
        EXPECT_FLOAT_EQ(dome.vertices[size_t(j)].y, float(2 * j));
}

TEST_F(Naparm, TheSharedDomeLevelStopsAtZero) {
    // Three domes lower the one level 7 times each from their frame 23: 21 steps from 8.
    naparm.handle = give(7, 6);
    start_fx_naparm(0x70, 0);
    EXPECT_EQ(naparm.level, 8);
    run_log r;
    int lowest = 8;
    for (int f = 0; f < 60; f++) {
        effect_log::run(1, &r);
        lowest = std::min<int>(lowest, naparm.level);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(naparm.level, 0);
}

TEST_F(Naparm, TheRocketEndsOverTheTarget300AboveItsLaunch) {
    // Launched at frame 10 from (30, -800, -3000) at a target whose hit joint stands at
    // (-1000, -500, 3000): a twentieth of the way across a frame on a parabola.
    roket.handle = give(6, 6);
    effect_log::place_target(0, 0, -3000);
    fx_harness::actor(0).joints[9] = 3;
    start_fx_roket(0x10, 0);
    run_log r;
    effect_log::run(29, &r); // the rocket's frame 18 done: one step left
    int checked = 0;
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++) {
        if (effect_tasks.slot[i].word0 < 0 || effect_tasks.routine[i] != roket.tasks->missile)
            continue;
        ASSERT_EQ(effect_tasks.slot[i].word1, 19);
        const naparm_shot &d = slot_data<naparm_shot>(effect_tasks.slot[i]);
        EXPECT_NEAR(d.position.x + d.velocity.x, -1000, 20);
        EXPECT_NEAR(d.position.z + d.velocity.z, 3000, 20);
        EXPECT_EQ(d.position.y + d.velocity.y, -800 - 300);
        checked++;
    }
    EXPECT_EQ(checked, 1);
}

} // namespace
