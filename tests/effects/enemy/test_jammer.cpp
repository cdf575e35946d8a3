// SPECIAL/JAMMER2 and its twin SPECIAL/JAMMER over the frame-log harness: JAMMER2 strikes
// every target at frame 60 under a green dim with its rainbow fading in from nothing at each
// start and standing in the camera's space; JAMMER strikes each target at its own frame 30,
// 4 frames apart; the notes fly a fifteenth of the way a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/fx/fx_slots.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/jammer.h"
#include "effects/enemy/jammer2.h"
#include "effects/enemy/battle_sounds.h"
#include "effects/magic/effect_log.h"

namespace {

using battle_sounds::heard;
using effect_log::frame_actor;
using effect_log::run_log;

class Jammer : public effect_log::fixture {
  protected:
    fx_harness::fake_model flash, rainbow;
    void TearDown() override {
        jammer.handle = jammer2.handle = nullptr;
        fixture::TearDown();
    }
    void give_data(bool twin) {
        set.model(&flash.model);
        if (!twin) set.model(&rainbow.model);
        for (int row = 0; row < (twin ? 10 : 17); row++)
            set.sprite(fx_harness::batch(row + 1), effect_log::sprite_table(6));
        (twin ? jammer.handle : jammer2.handle) = set.done();
    }
    // The rainbow's draw lines of a frame: the model in the camera's own space.
    static std::vector<std::string> rainbow_of(const run_log &r, int f) {
        std::vector<std::string> out;
        for (const std::string &l : r.lines[size_t(f)])
            if (l.rfind("model", 0) == 0 && l.find("at (0,-400,8000)") != std::string::npos)
                out.push_back(l);
        return out;
    }
};

TEST_F(Jammer, TheTargetsAreStruckOnTheirFrames) {
    struct {
        bool twin;
        uint16_t mask;
        bool data;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        // JAMMER2: the stage's ramp back from frame 69 is the last task.
        {false, 0x10, true, {{60, 4}}, {{0, 286}, {54, 393}}, 78},
        {false, 0x70, true, {{60, 4}, {60, 5}, {60, 6}}, {{0, 286}, {54, 393}}, 78},
        {false, 0x70, false, {{60, 4}, {60, 5}, {60, 6}}, {{0, 286}, {54, 393}}, 78},
        {true, 0x10, true, {{30, 4}}, {{0, 286}, {24, 393}}, 49},
        {true,
         0x70,
         true,
         {{30, 4}, {34, 5}, {38, 6}},
         {{0, 286}, {4, 286}, {8, 286}, {24, 393}, {28, 393}, {32, 393}},
         57},
        {true, 0x10, false, {{30, 4}}, {{0, 286}, {24, 393}}, 49},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.twin ? "JAMMER " : "JAMMER2 ") + std::to_string(c.mask) +
                     (c.data ? " data" : " none"));
        restart();
        if (c.data) give_data(c.twin);
        (c.twin ? start_fx_jammer : start_fx_jammer2)(c.mask, 0);
        run_log r;
        effect_log::run(100, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(heard(), c.sounds);
        EXPECT_EQ(r.end, c.end);
        if (c.data) {
            EXPECT_GT(r.quads[10], 0) << "the notes";
        }
        if (!c.twin) {
            EXPECT_EQ(r.stage[29], 0);
            EXPECT_GT(r.stage[45], 0) << "dimmed toward green";
            EXPECT_EQ(r.colour[45], (std::array<int, 3>{0, 32, 0}));
            EXPECT_EQ(r.stage[99], 0);
        }
    }
}

TEST_F(Jammer, TheRainbowFadesInFromNothingAtEachStart) {
    give_data(false);
    for (int use = 0; use < 2; use++) {
        SCOPED_TRACE(use);
        fx_harness::clear();
        start_fx_jammer2(0x10, 0);
        EXPECT_EQ(jammer2_rainbow_level, 0);
        run_log r;
        effect_log::run(90, &r);
        // Added at frame 30: invisible, then full from its frame 8 until its frame 23.
        ASSERT_EQ(rainbow_of(r, 30).size(), 1u);
        EXPECT_EQ(effect_log::field(rainbow_of(r, 30)[0], "intensity"), "0");
        EXPECT_EQ(effect_log::field(rainbow_of(r, 38)[0], "intensity"), "255");
        EXPECT_EQ(rainbow_of(r, 60).size(), 0u);
        // The same screen place whatever the camera does.
        fx_harness::camera().t[0] += 5000;
    }
}

TEST_F(Jammer, TheNotesReachTheTargetsCentreInTheir15thFrame) {
    // Targets far apart: the notes fly to the middle of them at ground level, scattered
    // only across their flight.
    give_data(false);
    effect_log::place_target(0, 0, -3000);
    fx_harness::actor(0).joints[9] = 3; // the attacker's joint slot 9: (30, -800, -3000)
    start_fx_jammer2(0x50, 0);
    run_log r;
    effect_log::run(15, &r);
    const double cx = 0, cy = 0, cz = 3000, sx = 30, sz = -3000;
    const double len = std::hypot(cx - sx, cz - sz), ux = (cx - sx) / len, uz = (cz - sz) / len;
    int checked = 0;
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++) {
        if (effect_tasks.slot[i].word0 < 0 || effect_tasks.routine[i] != jammer2.note) continue;
        if (effect_tasks.slot[i].word1 != 15) continue; // the first two notes
        const psx_svector &p = slot_data<psx_svector>(effect_tasks.slot[i]);
        EXPECT_NEAR((p.x - cx) * ux + (p.z - cz) * uz, 0, 20) << "along the flight";
        EXPECT_LE(std::hypot(p.x - cx, p.y - cy, p.z - cz), 15 * 100 + 30) << "the scatter";
        checked++;
    }
    EXPECT_EQ(checked, 2);
}

} // namespace
