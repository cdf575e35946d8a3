// SPECIAL/UZUMAKI over the frame-log harness: targets 90 frames apart, each struck at its
// frame 34; each whirl frees the trails of the one before and takes over the centre and
// strength; the spiral's law; a full trail pool skips new records; the spark and streamer
// tasks end when their own timeline says, even when they could not all be added.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/fx/task_pool.h"
#include "effects/enemy/uzumaki.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Uzumaki : public limit_fixture {
  protected:
    fx_harness::fake_model tornado[2];
    void SetUp() override {
        limit_fixture::SetUp();
        uzumaki_handle = set({table(1)}, {&tornado[0].model, &tornado[1].model});
    }
    void TearDown() override {
        uzumaki_handle = nullptr;
        limit_fixture::TearDown();
    }
};

int live(const uzumaki_trail *pool) {
    int n = 0;
    for (int i = 0; i < UZUMAKI_TRAILS; i++)
        n += pool[i].live >= 0;
    return n;
}

TEST_F(Uzumaki, EachWhirlStrikesAtThirtyFourNinetyFramesApart) {
    // Records still live from an earlier use are freed by the first whirl.
    for (int i = 0; i < UZUMAKI_TRAILS; i += 3)
        uzumaki_sparks[i].live = uzumaki_streamers[i].live = 0;
    start_fx_uzumaki(0x30, 0);
    const run_log r = run(200, [](int f) {
        // A spark record a frame from 4, a streamer every fifth.
        if (f == 1) {
            EXPECT_EQ(live(uzumaki_sparks), 0);
            EXPECT_EQ(live(uzumaki_streamers), 0);
        }
        if (f == 21) {
            EXPECT_EQ(live(uzumaki_sparks), 17);
            EXPECT_EQ(live(uzumaki_streamers), 4);
        }
    });
    EXPECT_EQ(r.hits, (std::vector<at>{{34, 4}, {124, 5}}));
    EXPECT_EQ(r.sounds, (std::vector<at>{{0, 78}, {90, 78}}));
    // The whirl's centre is the latest target's, on the ground.
    const fx_harness::fake_actor &second = fx_harness::actor(5);
    EXPECT_EQ(uzumaki_centre.x, second.joint_positions[0].x);
    EXPECT_EQ(uzumaki_centre.y, 0);
    // A quarter dark while a whirl runs; the two tornado models from frame 4 to 48.
    EXPECT_EQ(r.stage[20], 1024);
    const std::vector<int> models = r.per_frame("model");
    EXPECT_EQ(models[3], 0);
    EXPECT_EQ(models[4], 2);
    EXPECT_EQ(models[48], 2);
    EXPECT_EQ(models[49], 0);
    EXPECT_EQ(models[94], 2);
    // The strength falls from frame 34 to about 270 at 48.
    EXPECT_EQ(uzumaki_strength, (139264 - 4096 * 48) / 15 + 4096);
    EXPECT_LE(r.end, 145);
    EXPECT_GE(r.end, 139);
}

// Each step turns the trail on by 151552 / radius, climbs by 15000 / (radius - 300) and
// draws it in by the height's sixteenth plus 100, never inside 400; the point goes into
// the ring of eight.
TEST_F(Uzumaki, TheTrailsSpiralInAndUp) {
    uzumaki_centre = {1000, 0, 2000, 0};
    uzumaki_trail t{};
    t.live = 0;
    t.radius = 5500;
    for (int k = 0; k < 40; k++) {
        const uzumaki_trail before = t;
        uzumaki_step(t);
        EXPECT_EQ(t.angle, int16_t(before.angle + 151552 / before.radius));
        EXPECT_EQ(t.height, before.height - 15000 / (before.radius - 300));
        const int pull = (t.height < -872 ? -110 : t.height >> 4) + 100;
        EXPECT_EQ(t.radius, std::max(400, before.radius - pull));
        const psx_svector &p = t.points[before.write];
        const int dx = p.x - 1000, dz = p.z - 2000;
        EXPECT_NEAR(std::sqrt(double(dx * dx + dz * dz)), t.radius, 4);
        EXPECT_EQ(p.y, t.height);
        EXPECT_EQ(t.write, (before.write + 1) % 8);
    }
    EXPECT_LT(t.radius, 2000);
}

TEST_F(Uzumaki, AFullTrailPoolSkipsNewRecords) {
    for (int i = 0; i < UZUMAKI_TRAILS; i++)
        uzumaki_sparks[i].live = -1;
    for (int i = 0; i < UZUMAKI_TRAILS; i++)
        ASSERT_NE(uzumaki_take(uzumaki_sparks), nullptr);
    EXPECT_EQ(uzumaki_take(uzumaki_sparks), nullptr);
    uzumaki_sparks[37].live = -1;
    uzumaki_sparks[37].age = 12;
    uzumaki_trail *t = uzumaki_take(uzumaki_sparks);
    EXPECT_EQ(t, &uzumaki_sparks[37]);
    EXPECT_EQ(t->age, 0);
}

// A pool with room for the spawner and one more: the timeline, then its spark task only;
// the streamers and the tornado are not started. Once the pool is filled with another
// module's tasks, the spark task still ends with its timeline and every other task runs on.
int g_runs, g_added;

TEST_F(Uzumaki, TheTrailTasksEndThemselvesWithTheirTimeline) {
    crowd_pool(2);
    const int crowd = effect_tasks.live;
    start_fx_uzumaki(0x10, 0);
    g_runs = g_added = 0;
    const run_log r = run(60, [](int f) {
        g_runs = 0;
        if (f == 10)
            while (effect_tasks.live < EFFECT_TASK_SLOTS) {
                add_effect_task([](int32_t) { g_runs++; });
                g_added++;
            }
    });
    EXPECT_EQ(r.hits, (std::vector<at>{{34, 4}}));
    EXPECT_GT(g_added, 0);
    EXPECT_EQ(g_runs, g_added);
    EXPECT_EQ(effect_tasks.live, crowd + g_added);
}

} // namespace
