// BLUE/KAENN over the frame-log harness: every target hit at 50, the breath's sound
// stopped at 78; never more than 192 flames alive; the flames born where the attacker's
// bone 2 stands each frame; no bone, no data and a full pool.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/fx/task_pool.h"
#include "effects/enemy/kaenn.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

constexpr int ATTACKER = 4;

void idle(int32_t) {}

int live_particles() {
    int n = 0;
    for (const kaenn_particle &p : kaenn_particles)
        n += p.in_use == 0;
    return n;
}

class Kaenn : public effect_log::fixture {
  protected:
    void TearDown() override {
        kaenn_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(10));
        set.sprite(fx_harness::batch(2), nullptr);
        kaenn_set = set.done();
    }
    // Bone 2 of the attacker, unturned (the harness's camera stands at the origin).
    static void place_bone(int x, int y, int z) {
        psx_matrix m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
        m.t[0] = x, m.t[1] = y, m.t[2] = z;
        fx_harness::place_bone(ATTACKER, 2, m);
    }
};

TEST_F(Kaenn, EveryTargetIsHitAtFiftyAndTheFlamesBurnOut) {
    for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        place_bone(0, -1000, 3000);
        start_fx_kaenn(mask, ATTACKER);
        run_log r;
        int most = 0;
        for (int f = 0; f < 100; f++) {
            effect_log::run(1, &r);
            most = std::max(most, live_particles());
            if (f <= 57) EXPECT_GT(r.quads[size_t(f)], 0) << f;
        }
        std::vector<frame_actor> hits;
        for (int a = 0; a < 3; a++)
            if (mask >> a & 1) hits.push_back({50, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 136}, {78, 0}}));
        EXPECT_LE(most, 192);
        EXPECT_GE(most, 100);
        EXPECT_EQ(live_particles(), 0);
        EXPECT_GE(r.end, 78);
        EXPECT_LE(r.end, 82) << "the last flames, born at 57, live at most 24 frames";
    }
}

TEST_F(Kaenn, TheFlamesAreBornWhereTheBoneStands) {
    give_data();
    place_bone(0, -1000, 3000);
    start_fx_kaenn(0x1, ATTACKER);
    run_log r;
    effect_log::run(10, &r);
    place_bone(3000, -1000, 3000);
    effect_log::run(1, &r);
    int born = 0;
    for (const kaenn_particle &p : kaenn_particles) {
        if (p.in_use != 0) continue;
        if (p.age == 1) {
            // Born this frame: the emitters lie within 300 of the bone, scattered by 50.
            EXPECT_LE(std::abs(p.start.x - 3000), 350);
            born++;
        } else {
            EXPECT_LE(std::abs(p.start.x), 350);
        }
    }
    EXPECT_EQ(born, 8) << "two flames from each of four emitters";
}

TEST_F(Kaenn, NoBoneNoDataAndAFullPool) {
    // No bone: no flames; the targets are still hit.
    give_data();
    start_fx_kaenn(0x1, ATTACKER);
    run_log r;
    effect_log::run(100, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{50, 0}}));
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_EQ(r.end, 78);
    // No data: the flames age and burn out all the same.
    restart();
    place_bone(0, -1000, 3000);
    start_fx_kaenn(0x1, ATTACKER);
    run_log bare;
    effect_log::run(100, &bare);
    EXPECT_EQ(bare.hits, (std::vector<frame_actor>{{50, 0}}));
    EXPECT_LE(bare.end, 82);
    restart();
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task(idle);
    start_fx_kaenn(0x3, ATTACKER);
    run_log full;
    effect_log::run(1, &full);
    EXPECT_EQ(full.hits, (std::vector<frame_actor>{{0, 0}, {0, 1}}));
}

} // namespace
