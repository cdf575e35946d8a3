// magic/wessoth and MAGIC/KROA over the frame-log harness: one target a frame, the ring's
// sparkles from each timeline's frame 2 to 27, the hits (wessoth's with its second sound);
// the half-width of large targets and a hit joint on the floor; blue/morlask's hits two
// frames apart under a stage held dark while any spot lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effect_log.h"
#include "effects/magic/kroa.h"
#include "effects/magic/morlask.h"
#include "effects/magic/wessoth.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Swarm : public effect_log::fixture {
  protected:
    void TearDown() override {
        wessoth_set = kroa_set = morlask_set = nullptr;
        fixture::TearDown();
    }
};

// The translations of the sprite quads drawn in a frame.
std::vector<std::array<float, 3>> quad_points(const std::vector<std::string> &lines) {
    std::vector<std::array<float, 3>> out;
    for (const std::string &line : lines) {
        if (line.rfind("quad", 0) != 0) continue;
        const size_t at = line.find(" at (");
        if (at == std::string::npos) continue;
        std::array<float, 3> p{};
        std::sscanf(line.c_str() + at + 5, "%f,%f,%f", &p[0], &p[1], &p[2]);
        out.push_back(p);
    }
    return out;
}

TEST_F(Swarm, OneTargetAFrameAndTheirHitsAndSounds) {
    struct {
        int32_t (*start)(uint16_t, int32_t);
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
        int end, per_frame, life;
    } cases[] = {
        {start_fx_wessoth, 0x10, {{28, 4}}, {{0, 308}, {28, 177}}, 36, 3, 8},
        {start_fx_wessoth,
         0x70,
         {{28, 4}, {29, 5}, {30, 6}},
         {{0, 308}, {28, 177}, {29, 177}, {30, 177}},
         38,
         3,
         8},
        {start_fx_kroa, 0x10, {{12, 4}}, {{0, 308}}, 41, 4, 12},
        {start_fx_kroa, 0x70, {{12, 4}, {13, 5}, {14, 6}}, {{0, 308}}, 43, 4, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        restart();
        wessoth_set = set.sprite(fx_harness::batch(1), effect_log::sprite_table(12)).done();
        kroa_set = wessoth_set;
        EXPECT_EQ(c.start(c.mask, 0), 0);
        run_log r;
        effect_log::run(50, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        // The first target's sparkles: the first batch at frame 2, the last drawn at 27 + life - 1.
        EXPECT_EQ(r.quads[1], 0);
        EXPECT_EQ(r.quads[2], c.per_frame);
        if (c.mask == 0x10) {
            EXPECT_EQ(r.sum_quads(), 26 * c.per_frame * c.life);
        }
    }
}

// The camera of the harness is the identity: a sprite pushed toward the eye stays on the
// ray from the eye through its point, so x / z and y / z tell the point's spread.
TEST_F(Swarm, TheSpreadFollowsTheTargetsSizeAndItsJointHeight) {
    struct {
        int size;
        int joint_y;
    } cases[] = {{300, -500}, {1100, -500}, {300, 0}};
    float spread[3] = {};
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(k);
        restart();
        wessoth_set = set.sprite(fx_harness::batch(1), effect_log::sprite_table(8)).done();
        fx_harness::actor(4).size = c.size;
        fx_harness::actor(4).joint_positions[0] = {-1000, int16_t(c.joint_y), 3000, 0};
        start_fx_wessoth(0x10, 0);
        run_log r;
        effect_log::run(36, &r);
        float low = 1e9f, high = -1e9f, y_most = 0;
        for (const auto &frame : r.lines)
            for (const auto &p : quad_points(frame)) {
                low = std::min(low, p[0] / p[2]);
                high = std::max(high, p[0] / p[2]);
                y_most = std::max(y_most, std::fabs(p[1] / p[2]));
            }
        spread[k++] = high - low;
        if (c.joint_y == 0) {
            EXPECT_EQ(y_most, 0.0f) << "no vertical term for a joint on the floor";
        } else {
            EXPECT_GT(y_most, 0.0f);
        }
    }
    EXPECT_GT(spread[1], 1.8f * spread[0]) << "half-width 1266 against 524";
    EXPECT_NEAR(spread[2], spread[0], 0.25f * spread[0]);
}

TEST_F(Swarm, MorlaskStrikesTwoFramesApartUnderADarkStage) {
    fx_harness::fake_model light;
    morlask_set =
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(8)).model(&light.model).done();
    EXPECT_EQ(start_fx_morlask(0x70, 0), 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{35, 4}, {37, 5}, {39, 6}}));
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 170}, {2, 170}, {4, 170}}));
    for (int f = 0; f < 8; f++)
        EXPECT_EQ(r.stage[size_t(f)], 320 * f);
    // The last spot ends after drawing its frame 45 (frame 49); the stage lightens from 50
    // and is full again at the stage task's frame 53.
    for (int f = 8; f < 50; f++)
        EXPECT_EQ(r.stage[size_t(f)], 2560) << f;
    EXPECT_EQ(r.stage[50], 2560);
    EXPECT_EQ(r.stage[51], 2240);
    EXPECT_EQ(r.stage[53], 0);
    EXPECT_EQ(r.models[4], 3);
    EXPECT_EQ(r.quads[10], 3);
    EXPECT_EQ(r.end, 54);
}

} // namespace
