// LIMIT/VELSHOT and LIMIT/ORSK over the frame-log harness: per target a ball of two shells
// at the acting actor for 22 frames while sparks fade in toward it, the sound at frame 0,
// the flash and the strike at 22 and the burst thrown from the target, the end at 44; the
// balls share their spin; pieces end early under the floor; strikes without room.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/fx/fx_screen.h"
#include "effects/limit/orsk.h"
#include "effects/limit/velshot.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

struct module {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    render_object **handle;
    std::vector<int> burst; // pieces thrown on frames 22, 23, 24 (one target)
};

std::vector<frame_actor> hits_at(int frame, uint16_t mask) {
    std::vector<frame_actor> out;
    for (int a = 0; a < 10; a++)
        if (mask >> a & 1) out.push_back({frame, a});
    return out;
}

const module MODULES[] = {
    {"VELSHOT", start_fx_velshot, &velshot_handle, {80, 0, 0}},
    {"ORSK", start_fx_orsk, &orsk_handle, {20, 20, 20}},
};

class ShellBall : public effect_log::fixture {
  protected:
    fx_harness::fake_model inner, outer;
    void SetUp() override {
        fixture::SetUp();
        fx_harness::place_bone(0, -1, fx_harness::camera());
    }
    void TearDown() override {
        velshot_handle = orsk_handle = nullptr;
        fixture::TearDown();
    }
    void give_data(const module &m) {
        *m.handle = set.model(&inner.model)
                        .model(&outer.model)
                        .sprite(fx_harness::batch(2), effect_log::sprite_table(3))
                        .done();
    }
};

TEST_F(ShellBall, EachTargetGetsABallSparksAStrikeAtFrame22AndABurst) {
    for (const module &m : MODULES) {
        for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(mask));
            restart();
            fx_harness::place_bone(0, -1, fx_harness::camera());
            give_data(m);
            EXPECT_EQ(m.start(mask, 0), 0);
            run_log r;
            effect_log::run(60, &r);
            const int n = mask == 0x10 ? 1 : 3;
            EXPECT_EQ(r.hits, hits_at(22, mask));
            EXPECT_EQ(sounds, std::vector<frame_actor>(size_t(n), {0, 40}));
            EXPECT_EQ(r.end, 44);
            // Two shells a ball for 22 frames, then no ball.
            EXPECT_EQ(r.models[0], 2 * n);
            EXPECT_EQ(r.models[21], 2 * n);
            EXPECT_EQ(r.models[22], 0);
            // Two sparks a frame for 14 frames, 8 runs each: frame 7 holds 16 of them.
            EXPECT_EQ(r.quads[7], 16 * n);
            EXPECT_EQ(r.quads[21], 0);
            if (n == 1) {
                EXPECT_EQ(r.quads[22], m.burst[0]);
                EXPECT_GE(r.quads[24], m.burst[2]);
            }
        }
    }
}

TEST_F(ShellBall, SparksFadeInAndTheBallsShareTheirSpin) {
    for (const module &m : MODULES) {
        SCOPED_TRACE(m.name);
        restart();
        fx_harness::place_bone(0, -1, fx_harness::camera());
        give_data(m);
        m.start(0x70, 0);
        run_log r;
        effect_log::run(30, &r);
        // A spark's greys by run: 0, 32, 64, 96, then 128 (doubled for the renderer).
        std::set<std::string> greys;
        for (const std::string &line : r.lines[4])
            if (line.rfind("quad", 0) == 0) greys.insert(effect_log::colour_of(line));
        EXPECT_EQ(greys, (std::set<std::string>{"ff000000", "ff404040", "ff808080", "ffc0c0c0",
                                                "ffffffff"}));
        // Every ball turns the shared spin on: the three inner shells of frame 0 differ.
        std::set<std::string> rows;
        for (const std::string &line : r.lines[0])
            if (line.rfind("model", 0) == 0) rows.insert(effect_log::field(line, "row0"));
        EXPECT_EQ(rows.size(), 6u) << "six shells, each turned on";
    }
}

// The cells name their palette by its row: with the texture's palette rows from 480, the
// sparks and shards draw row 480 (page 0) and the debris row 481 (page 1).
TEST_F(ShellBall, CellsDrawThePaletteRowsTheirWordsName) {
    fx_harness::place_bone(0, -1, fx_harness::camera());
    velshot_handle =
        set.model(&inner.model)
            .model(&outer.model)
            .sprite(fx_harness::batch(2, 256, 256, 255, 480), effect_log::sprite_table(3))
            .done();
    start_fx_velshot(0x10, 0);
    run_log r;
    effect_log::run(23, &r);
    std::map<std::string, int> pages;
    for (const std::string &line : r.lines[7])
        if (line.rfind("quad", 0) == 0) pages[effect_log::field(line, "page")]++;
    EXPECT_EQ(pages, (std::map<std::string, int>{{"0", 16}})) << "sparks";
    pages.clear();
    for (const std::string &line : r.lines[22])
        if (line.rfind("quad", 0) == 0) pages[effect_log::field(line, "page")]++;
    EXPECT_EQ(pages, (std::map<std::string, int>{{"0", 30}, {"1", 50}})) << "shards, debris";
}

TEST_F(ShellBall, PiecesEndEarlyUnderTheFloor) {
    for (const module &m : MODULES) {
        SCOPED_TRACE(m.name);
        restart();
        fx_harness::place_bone(0, -1, fx_harness::camera());
        give_data(m);
        // The target's hit joint on the floor: what falls goes under it at once.
        fx_harness::actor(4).joint_positions[0] = {-1000, 0, 3000, 0};
        m.start(0x10, 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_LT(r.quads[23], r.quads[22] + m.burst[1]);
    }
}

TEST_F(ShellBall, WithoutRoomEachTargetIsStruckAtOnce) {
    for (const module &m : MODULES) {
        for (int free_slots : {0, 1}) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(free_slots));
            restart();
            while (effect_tasks.live < EFFECT_TASK_SLOTS - free_slots)
                add_effect_task([](int32_t) {});
            m.start(0x30, 0);
            run_log r;
            effect_log::run(1, &r);
            EXPECT_EQ(r.hits, hits_at(0, 0x30));
        }
    }
}

} // namespace
