// LIMIT/T_LANCE over the frame-log harness: a target struck the frame after the beam of
// its slot falls, the six beams always coming whatever the mask, the red veil and the
// crosshairs of the lock-on, and the sight blinking before every screen piece goes at
// lock-on frame 65.
#include <gtest/gtest.h>

#include <vector>

#include "effects/limit/t_lance.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;

class TLance : public effect_log::fixture {
  protected:
    fx_harness::fake_model model;
    void SetUp() override {
        fixture::SetUp();
        for (int a = 7; a < 10; a++)
            effect_log::place_target(a, -1500 + 1000 * (a - 7), 4500);
        t_lance_handle = nullptr;
    }
    void TearDown() override {
        t_lance_handle = nullptr;
        fixture::TearDown();
    }
    // The file set with a model in the one model row asked for, nothing in the others.
    void give_row(int row) {
        for (int r = 0; r < 9; r++)
            if (r == 4 || r == 5)
                set.sprite(fx_harness::batch(r), effect_log::sprite_table(2));
            else
                set.model(r == row ? &model.model : nullptr);
        t_lance_handle = set.done();
    }
    // Packets of a code in each frame.
    std::vector<int> packets(const effect_log::run_log &, int from, int n, const char *code) {
        std::vector<int> out;
        for (int f = from; f < from + n; f++) {
            int k = 0;
            for (const std::string &line : fx_harness::frame_lines(f + 1))
                if (line.rfind(std::string("packet ") + code, 0) == 0) k++;
            out.push_back(k);
        }
        return out;
    }
};

TEST_F(TLance, TargetsAreStruckAsTheirBeamsFallAndEverySlotGetsOne) {
    struct the_case {
        const char *name;
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {"one target", 0x10, {{91, 4}}},
        {"three targets", 0x70, {{91, 4}, {96, 5}, {101, 6}}},
        {"slots 5 and 8", 0x120, {{96, 5}, {111, 8}}},
        {"the last slot", 0x200, {{116, 9}}},
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        give_row(1);
        EXPECT_EQ(start_fx_t_lance(c.mask, 0), 0);
        effect_log::run_log r;
        effect_log::run(140, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{18, 582}}));
        // The beams: a column on each of the six slots from 90, every 5 frames, 15 frames
        // each; a shaft every third frame from 90 to 120, 10 frames each.
        for (int f = 0; f < 140; f++) {
            int beams = 0;
            for (int k = 0; k < 6; k++)
                beams += f >= 90 + 5 * k && f < 105 + 5 * k;
            for (int k = 0; k <= 30; k += 3)
                beams += f >= 90 + k && f < 100 + k;
            EXPECT_EQ(r.models[size_t(f)], beams) << f;
        }
        EXPECT_EQ(r.end, 136) << "the last slot's blast, 20 frames from 116";
    }
}

TEST_F(TLance, TheLockOnVeilsTheViewAndEachTargetGetsACrosshairFiveFramesApart) {
    for (const uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        restart();
        give_row(-1);
        start_fx_t_lance(mask, 0);
        effect_log::run_log r;
        effect_log::run(90, &r);
        const std::vector<int> veil = packets(r, 0, 90, "62");
        const std::vector<int> lines = packets(r, 0, 90, "40");
        const int n = mask == 0x10 ? 1 : 3;
        for (int f = 0; f < 90; f++) {
            // The veil on lock-on frames 0-65 (18-83); the crosshairs up to frame 64.
            EXPECT_EQ(veil[size_t(f)], f >= 18 && f <= 83) << f;
            int crosses = 0;
            for (int i = 0; i < n; i++)
                crosses += f >= 18 + 5 * i && f <= 82;
            EXPECT_EQ(lines[size_t(f)], 2 * crosses) << f;
        }
    }
}

TEST_F(TLance, TheSightBlinksThreeTimesAndGoesWithTheLockOn) {
    give_row(0);
    start_fx_t_lance(0x10, 0);
    effect_log::run_log r;
    effect_log::run(90, &r);
    // Made five frames after its mark (lock-on frame 5, frame 23); four corners a frame,
    // none on its frames 8, 10 and 12; gone at lock-on frame 65.
    for (int f = 0; f < 90; f++) {
        const int c = f - 23;
        const bool drawn = c >= 0 && f <= 82 && c != 8 && c != 10 && c != 12;
        EXPECT_EQ(r.models[size_t(f)], drawn ? 4 : 0) << f;
    }
    // The corners mirrored in neither, x, x and y, y; and the lock-on mark's two frames.
    int mirrored = 0;
    for (const std::string &line : r.lines[23]) {
        if (line.rfind("model", 0) != 0) continue;
        double m00 = 0;
        const size_t at = line.find("row0 (");
        ASSERT_NE(at, std::string::npos);
        sscanf(line.c_str() + at, "row0 (%lf", &m00);
        mirrored += m00 < 0;
    }
    EXPECT_EQ(mirrored, 2);
    EXPECT_EQ(r.quads[23], 2);
}

} // namespace
