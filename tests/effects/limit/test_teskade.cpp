// LIMIT/TESKADE over the frame-log harness: the flash and sound at frame 40, the blast,
// heat shell, shock, 42 fragments and 60 smoke puffs from 43 at the targets' centre, every
// target struck and posed at 65 whatever their number, the smoke ring widening with the
// blast, and the strike without data or room.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_screen.h"
#include "effects/limit/teskade.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Teskade : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[5];
    void SetUp() override {
        fixture::SetUp();
        for (int a = 4; a < 10; a++)
            effect_log::place_target(a, -2500 + 1000 * (a - 4), 3000);
    }
    void TearDown() override {
        teskade_handle = nullptr;
        fixture::TearDown();
    }
    void give_data(spt_record *smoke) {
        teskade_handle = set.model(&models[0].model)
                             .model(&models[1].model)
                             .model(&models[2].model)
                             .sprite(fx_harness::batch(3), effect_log::sprite_table(3))
                             .sprite(fx_harness::batch(4), smoke)
                             .model(&models[3].model)
                             .model(&models[4].model)
                             .done();
    }
};

std::vector<frame_actor> all_at(int frame, uint16_t mask) {
    std::vector<frame_actor> out;
    for (int a = 0; a < 10; a++)
        if (mask >> a & 1) out.push_back({frame, a});
    return out;
}

TEST_F(Teskade, EveryTargetIsStruckAndPosedAtFrame65AfterTheBlast) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70), uint16_t(0x3f0)}) {
        SCOPED_TRACE(mask);
        restart();
        give_data(effect_log::sprite_table(4));
        EXPECT_EQ(start_fx_teskade(mask, 0), 0);
        run_log r;
        std::vector<int> flash;
        for (int f = 0; f < 80; f++) {
            effect_log::run(1, &r);
            flash.push_back(flash_task_slot >= 0);
        }
        EXPECT_EQ(r.hits, all_at(65, mask));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{40, 250}}));
        EXPECT_EQ(r.end, 65);
        EXPECT_FALSE(flash[39]);
        EXPECT_TRUE(flash[40]);
        for (int a = 0; a < 10; a++)
            EXPECT_EQ(fx_actors[a].anim_speed, mask >> a & 1 ? 3 : 0) << a;
        // The flash sphere 10 frames, the blast's three layers and the shock 20 each.
        int models = 0;
        for (int m : r.models)
            models += m;
        EXPECT_EQ(models, 10 + 3 * 20 + 20);
        EXPECT_EQ(r.models[43], 1 + 4) << "the flash sphere, the blast's three, the shock";
        // 42 fragments of 15 runs; 60 puffs of four frames.
        EXPECT_EQ(limit_log::count(r, "quad batch 3 "), 42 * 15);
        EXPECT_EQ(limit_log::count(r, "quad batch 4 "), 60 * 4);
    }
}

TEST_F(Teskade, TheSmokeRingWidensWithTheBlast) {
    give_data(effect_log::sprite_table(4));
    start_fx_teskade(0x70, 0);
    run_log r;
    effect_log::run(66, &r);
    // The centre of targets 4-6: x -1500, z 3000; the puffs' distance from it, by frame.
    auto widest = [&](int f) {
        double w = 0;
        for (const std::string &line : r.lines[size_t(f)])
            if (line.rfind("quad batch 4 ", 0) == 0) {
                float x, y, z;
                std::sscanf(effect_log::field(line, "at").c_str(), "(%g,%g,%g)", &x, &y, &z);
                w = std::fmax(w, std::hypot(x + 1500, z - 3000));
            }
        return w;
    };
    EXPECT_LT(widest(43), 1.0) << "the blast has no size yet";
    EXPECT_GT(widest(50), 500.0);
    EXPECT_GT(widest(60), widest(50));
    EXPECT_LT(widest(60), 18000 * 486 / 4096 + 2);
}

TEST_F(Teskade, WithoutItsSmokeTableOrDataOrRoomItStillStrikes) {
    give_data(nullptr);
    start_fx_teskade(0x30, 0);
    run_log r;
    effect_log::run(80, &r);
    EXPECT_EQ(r.hits, all_at(65, 0x30));
    EXPECT_EQ(r.end, 65);
    EXPECT_EQ(limit_log::count(r, "quad batch 4 "), 0);
    restart();
    start_fx_teskade(0x30, 0);
    run_log none;
    effect_log::run(80, &none);
    EXPECT_EQ(none.hits, all_at(65, 0x30));
    EXPECT_EQ(none.sum_quads(), 0);
    restart();
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task([](int32_t) {});
    start_fx_teskade(0x30, 0);
    run_log full;
    effect_log::run(1, &full);
    EXPECT_EQ(full.hits, all_at(0, 0x30));
    EXPECT_EQ(fx_actors[5].anim_speed, 3);
}

} // namespace
