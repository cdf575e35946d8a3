// LIMIT2/DRAVUNE and LIMIT2/TARNIV over the frame-log harness: the sounds, the hits at 80
// and 100 and the ends; DRAVUNE's 156 speed lines of ten frames each, its ring and core and
// its dark blue stage; TARNIV's 65 lines and 32 splashes a column, the 300 records that ten
// columns overfill, and a line whose outer end lies behind the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "effects/limit/dravune.h"
#include "effects/limit/tarniv.h"
#include "battle/fx/task_pool.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

std::vector<frame_actor> hits_at(int frame, uint16_t mask) {
    std::vector<frame_actor> out;
    for (int a = 0; a < 10; a++)
        if (mask >> a & 1) out.push_back({frame, a});
    return out;
}

class Lines : public effect_log::fixture {
  protected:
    fx_harness::fake_model a, b;
    void SetUp() override {
        fixture::SetUp();
        // Both sounds of a pair.
        effect_sound_out = [](int32_t, int32_t id, int32_t id2, int32_t, int32_t) {
            for (int32_t i : {id, id2})
                if (i) effect_log::g_sounds->push_back({effect_log::g_frame, i});
        };
        fx_harness::camera().t[2] = 12000; // the lines' outer ends in front of the camera
        dravune_handle = set.model(&a.model).model(&b.model).done();
        tarniv = {};
        tarniv.model(&a.model).model(&b.model).sprite(fx_harness::batch(3),
                                                      effect_log::sprite_table(1));
        tarniv_handle = tarniv.done();
    }
    void TearDown() override {
        dravune_handle = tarniv_handle = nullptr;
        fixture::TearDown();
    }
    effect_log::file_set tarniv;
    // Gouraud lines (code 52) drawn each frame.
    static std::vector<int> lines(const run_log &r) {
        std::vector<int> out;
        for (size_t f = 0; f < r.quads.size(); f++)
            out.push_back(int(limit_log::packets(int(f), "packet 52").size()));
        return out;
    }
};

TEST_F(Lines, DravuneGathersItsLinesAndStrikesEveryTargetAt80) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        restart();
        EXPECT_EQ(start_fx_dravune(mask, 0), 0);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.hits, hits_at(80, mask));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{20, 304}, {20, 325}}));
        const std::vector<int> drawn = lines(r);
        int total = 0;
        for (int n : drawn)
            total += n;
        EXPECT_EQ(total, 156 * 10);
        EXPECT_EQ(drawn[19], 0);
        EXPECT_EQ(drawn[20], 6);
        EXPECT_EQ(drawn[79], 1);
        EXPECT_EQ(drawn[80], 0);
        // The ring from 30 to 89, the core from 40 to 89.
        EXPECT_EQ(r.models[29], 0);
        EXPECT_EQ(r.models[30], 1);
        EXPECT_EQ(r.models[40], 2);
        EXPECT_EQ(r.models[89], 2);
        EXPECT_EQ(r.models[90], 0);
        EXPECT_EQ(r.colour[35], (std::array<int, 3>{0, 0, 64}));
        EXPECT_NEAR(r.stage[45], 4096, 1);
        EXPECT_NEAR(r.stage[98], 4096, 1);
        EXPECT_EQ(r.stage[110], 0);
        EXPECT_GE(r.end, 99);
        EXPECT_LE(r.end, 110);
    }
}

TEST_F(Lines, ALineWhoseOuterEndIsBehindTheCameraIsLeftOut) {
    fx_harness::camera().t[2] = 4000; // outer ends up to 8000 out: some behind the eye
    start_fx_dravune(0x10, 0);
    run_log r;
    effect_log::run(21, &r);
    const std::vector<int> drawn = lines(r);
    EXPECT_LT(drawn[20], 6);
}

TEST_F(Lines, TarnivRaisesAColumnUnderEachTargetAndStrikesAt100) {
    struct {
        uint16_t mask;
        int lines, splashes; // drawn in all
    } cases[] = {{0x10, 65 * 10, 32 * 14}, {0x70, 3 * 65 * 10, 3 * 32 * 14}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        EXPECT_EQ(start_fx_tarniv(c.mask, 0), 0);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.hits, hits_at(100, c.mask));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{60, 304}, {100, 108}}));
        EXPECT_EQ(r.end, 109);
        const std::vector<int> drawn = lines(r);
        int total = 0;
        for (int n : drawn)
            total += n;
        EXPECT_EQ(total, c.lines);
        // The timeline draws the records first: a column's first lines (its frame 0) show the
        // frame after it rises, its splashes the frame after its 35th; those still live at
        // the timeline's end go with it.
        EXPECT_EQ(drawn[60], 0);
        EXPECT_EQ(drawn[61], 6 * __builtin_popcount(c.mask));
        EXPECT_EQ(r.sum_quads(), c.splashes);
        EXPECT_EQ(r.quads[95], 0);
        EXPECT_GT(r.quads[96], 0);
        EXPECT_EQ(r.quads[110], 0);
        // Two models a column, frames 60 to 99.
        EXPECT_EQ(r.models[60], 2 * __builtin_popcount(c.mask));
        EXPECT_EQ(r.models[100], 0);
    }
}

TEST_F(Lines, TenColumnsOverfillTheRecordsAndTheSurplusIsDropped) {
    for (int a = 0; a < 10; a++)
        effect_log::place_target(a, -4500 + 1000 * a, 3000);
    start_fx_tarniv(0x3ff, 0);
    run_log r;
    effect_log::run(120, &r);
    EXPECT_EQ(r.hits, hits_at(100, 0x3ff));
    const std::vector<int> drawn = lines(r);
    EXPECT_LE(*std::max_element(drawn.begin(), drawn.end()), TARNIV_PARTICLES);
    int total = 0;
    for (int n : drawn)
        total += n;
    EXPECT_LT(total, 10 * 65 * 10);
    EXPECT_GT(total, 0);
}

TEST_F(Lines, WhilePausedTheParticlesAreDrawnInPlace) {
    start_fx_tarniv(0x10, 0);
    run_log r;
    effect_log::run(62, &r);
    // The pause byte shown while the pools still run: the tasks' own guard holds them.
    fx_harness::set_paused(1);
    battle_running = 1;
    effect_log::run(3, &r);
    fx_harness::set_paused(0);
    const std::vector<int> drawn = lines(r);
    EXPECT_GT(drawn[62], 0);
    EXPECT_EQ(drawn[63], drawn[62]);
    EXPECT_EQ(limit_log::packets(64, "packet 52"), limit_log::packets(62, "packet 52"));
}

} // namespace
