// limit3/e_r over the frame-log harness: five indexed strikes at 36, 50, 66, 89 and 109
// on the hit list's actors (a shorter list strikes only the actors it holds), the sound
// table, the acting actor's dash, leaps and way home by 135, the strike points, the splash
// that the damage value sizes, the camera shake of the late strikes and a pause.
#include <algorithm>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "effects/limit/e_r.h"
#include "indexed_run.h"

namespace {

using namespace limit_test;

int32_t g_damage[DAMAGE_LIST_ENTRIES];

class ER : public limit_fixture {
  protected:
    fx_harness::fake_model models[9];
    uint8_t list[DAMAGE_LIST_ENTRIES];
    fx_played_action saved{};
    std::vector<at> indexed; // frame, actor x 100 + entry
    void SetUp() override {
        limit_fixture::SetUp();
        std::vector<rsd_resource *> m;
        for (fx_harness::fake_model &x : models)
            m.push_back(&x.model);
        // The two sprite rows come first in this module's set.
        render_object *o = fx_harness::file_set({table(16), table(1)}, m);
        std::rotate(o->items, o->items + 9, o->items + 11);
        o->items[0].primary = fx_harness::batch(10);
        o->items[1].primary = fx_harness::batch(11);
        e_r_handle = o;
        fx_harness::actor(0).joints[10] = 5;
        saved = fx_played;
        fx_played.damage_list = list;
        fx_played.damage_value = [](int32_t k) { return g_damage[k]; };
        std::fill(std::begin(list), std::end(list), 255);
        std::fill(std::begin(g_damage), std::end(g_damage), 100);
        for (fx_actor &a : fx_actors)
            a = {};
        for (auto &pool : e_r_splashes)
            for (e_r_drop &d : pool)
                d = {};
        indexed.clear();
        camera_shake = 0;
    }
    void TearDown() override {
        fx_played = saved;
        e_r_handle = nullptr;
        camera_shake = 0;
        limit_fixture::TearDown();
    }
    void run_keeping(int n, const std::function<void(int)> &each = nullptr) {
        run_indexed(n, &indexed, each);
    }
};

TEST_F(ER, FiveStrikesOnTheHitListAndTheActorBackHome) {
    struct row {
        std::vector<uint8_t> list;
        std::vector<at> hits;
    };
    const row rows[] = {
        {{4, 5, 6, 7, 8}, {{36, 400}, {50, 501}, {66, 602}, {89, 703}, {109, 804}}},
        {{4, 4, 4, 4, 4, 4, 4}, {{36, 400}, {50, 401}, {66, 402}, {89, 403}, {109, 404}}},
        // The list's end mark: no strike, no hit past it.
        {{4, 5}, {{36, 400}, {50, 501}}},
        {{}, {}},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.list.size());
        SetUp();
        std::copy(c.list.begin(), c.list.end(), list);
        start_fx_e_r(0x10, 0);
        std::vector<int> x, live;
        run_keeping(150, [&](int) {
            x.push_back(fx_actors[0].x);
            live.push_back(effect_tasks.live);
        });
        EXPECT_EQ(indexed, c.hits);
        EXPECT_EQ(sound_sink(), (std::vector<at>{{31, 344},
                                                 {36, 109},
                                                 {50, 109},
                                                 {66, 141},
                                                 {80, 399},
                                                 {89, 152},
                                                 {105, 399},
                                                 {109, 152}}));
        EXPECT_EQ(x[135], -1000) << "home at the end";
        EXPECT_EQ(fx_actors[0].z, -2000);
        EXPECT_EQ(live[149], 0);
        if (!c.list.empty()) EXPECT_NE(x[30], -1000) << "on its way to the first target";
        TearDown();
    }
}

// The acting actor at (-1000, -2000) and the target at (-2500, 2000), each of size 300:
// the first point lies 600 short of the target's hit joint on the line from the actor,
// facing along it; the next lies 600 in front of the target along its home facing.
TEST_F(ER, StrikePointsLieShortOfAndInFrontOfTheTarget) {
    list[0] = list[1] = 4;
    start_fx_e_r(0x10, 0);
    e_r_actor = 0;
    ASSERT_EQ(e_r_first_target(0), 4);
    const int h = psx_ratan2(-1500, 4000);
    EXPECT_EQ(e_r_goal.w, int16_t(h + 2048));
    EXPECT_EQ(e_r_goal.x, -2500 - (600 * psx_rsin(4096 - (h + 2048)) >> 12));
    EXPECT_EQ(e_r_goal.z, 2000 + (600 * psx_rcos(4096 - (h + 2048)) >> 12));
    fx_actors[4].home_facing = 2048; // facing the party
    ASSERT_EQ(e_r_next_target(1), 4);
    EXPECT_EQ(e_r_goal.x, -2500 + (600 * psx_rsin(2048) >> 12));
    EXPECT_EQ(e_r_goal.z, 2000 - (600 * psx_rcos(2048) >> 12));
    EXPECT_EQ(e_r_goal.w, 4096);
    EXPECT_EQ(e_r_next_target(2), 255) << "the end mark";
}

// Strike k = 2: its damage value -1 shows only a small splash; 0 a small one with the
// streaks; above 0 a big one. The first strike's splash is always small.
TEST_F(ER, TheDamageValueSizesTheSplash) {
    struct row {
        int32_t damage;
        bool big, streaks;
    };
    for (const row &c : {row{-1, false, false}, row{0, false, true}, row{250, true, true}}) {
        SCOPED_TRACE(c.damage);
        SetUp();
        std::fill(list, list + 5, uint8_t(4));
        g_damage[0] = 999;
        g_damage[2] = c.damage;
        start_fx_e_r(0x10, 0);
        run_keeping(69);
        int deep = 0, first_deep = 0;
        for (const e_r_drop &d : e_r_splashes[2])
            deep += d.active && d.vy < -200;
        for (const e_r_drop &d : e_r_splashes[0])
            first_deep += d.vy < -200;
        EXPECT_EQ(deep > 0, c.big);
        EXPECT_EQ(first_deep, 0) << "the first strike's splash is small";
        const run_log r = run(1);
        EXPECT_EQ(r.per_frame("quad batch 10")[0] > 0, c.streaks) << "the smoke streaks";
        TearDown();
    }
}

TEST_F(ER, TheLateStrikesShakeTheCameraAndAPauseHoldsTheActor) {
    std::fill(list, list + 5, uint8_t(4));
    start_fx_e_r(0x10, 0);
    std::vector<int> shake;
    run_keeping(94, [&](int f) {
        if (f >= 89) shake.push_back(camera_shake);
    });
    EXPECT_EQ(shake, (std::vector<int>{140, 0, 140, 0, 0})) << "the fourth strike at 89";
    const int16_t x = fx_actors[0].x, z = fx_actors[0].z;
    const run_log r = run(3, [](int) {
        fx_harness::set_paused(1);
        battle_running = 1;
    });
    fx_harness::set_paused(0);
    EXPECT_EQ(fx_actors[0].x, x);
    EXPECT_EQ(fx_actors[0].z, z);
    EXPECT_GT(r.per_frame("model")[2], 0) << "rocks and ring drawn in place";
}

} // namespace
