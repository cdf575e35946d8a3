// SPECIAL/MISAIRU over the frame-log harness: each target's hit at its frame 20, targets
// 4 frames apart, explosions in frames 21-23; the missile's flight (a quarter speed while
// it drops, then straight on: 15.5 times its velocity in 20 frames); the smoke line from
// the missile's frame 6 with its spacing alternating; ten dots a frame; a pause, a full
// pool and missing data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "letter_attack_fixture.h"
#include "effects/enemy/misairu.h"

namespace {

using letter_attack::frame_actor;
using letter_attack::run_log;

class Misairu : public letter_attack::fixture {
  protected:
    void give_data() {
        handle = &misairu_handle;
        misairu_handle = give_rows(1, 4, 4, 4);
    }
    // The numbers after "at (" of a draw line.
    static std::array<double, 3> at_of(const std::string &line) {
        std::array<double, 3> p{};
        sscanf(line.c_str() + line.rfind("at (") + 4, "%lf,%lf,%lf", &p[0], &p[1], &p[2]);
        return p;
    }
    static std::vector<std::string> starting(const run_log &r, int f, const char *prefix) {
        std::vector<std::string> out;
        for (const std::string &l : r.lines[size_t(f)])
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Misairu, EachTargetIsStruckAtFrameTwenty) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{20, 4}}, 39},
        {0x70, {{20, 4}, {24, 5}, {28, 6}}, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_misairu(c.mask, 0);
        expect_opening(130);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(played(60), (std::vector<frame_actor>{}));
        if (c.hits.size() != 1) continue;
        // The missile in frames 0-19, two explosions a frame from 21 to 23.
        for (int f = 0; f < 40; f++) {
            EXPECT_EQ(r.models[size_t(f)], f < 20) << "frame " << f;
            const int blasts = std::max(0, std::min(f, 23) - std::max(21, f - 3) + 1);
            EXPECT_EQ(r.quads[size_t(f)], (f < 20) * (f < 6 ? 1 : 13) + 2 * blasts)
                << "frame " << f;
        }
    }
}

// The launcher is joint slot 9 of the attacker, the aim the target's hit joint.
TEST_F(Misairu, TheMissileDropsThenFliesStraightOn) {
    fx_harness::actor(0).joints[9] = 9;
    effect_log::place_target(0, 2000, -2000);
    give_data();
    start_fx_misairu(0x10, 0);
    run_log r;
    effect_log::run(20, &r);
    const std::array<double, 3> first = at_of(starting(r, 0, "model")[0]);
    const std::array<double, 3> last = at_of(starting(r, 19, "model")[0]);
    // Start (2090, -1400, -2000), target (-1000, -500, 3000): velocity (-206, 60, 333).
    // Drawn in frame 19 after 6 quarter steps and 13 whole ones (14 after the last draw).
    const double vx = -206, vz = 333;
    EXPECT_NEAR(last[0] - first[0], vx * (6 / 4.0 + 13), 12);
    EXPECT_NEAR(last[2] - first[2], vz * (6 / 4.0 + 13), 12);
}

TEST_F(Misairu, TheSmokeLineAlternatesItsSpacing) {
    give_data();
    start_fx_misairu(0x10, 0);
    run_log r;
    effect_log::run(20, &r);
    auto span = [&](int f) {
        const std::vector<std::string> q = starting(r, f, "quad");
        const std::array<double, 3> a = at_of(q[1]), b = at_of(q[12]);
        return std::hypot(b[0] - a[0], b[1] - a[1]);
    };
    EXPECT_NEAR(span(7) / span(6), 2.0, 0.2);
    EXPECT_NEAR(span(9) / span(8), 2.0, 0.2);
}

TEST_F(Misairu, TenDotsAFrameAboutTheFlame) {
    give_data();
    start_fx_misairu(0x10, 0);
    run_log r;
    effect_log::run(22, &r);
    // Those behind the camera's plane are not drawn: the missile leaves from under it.
    for (int f = 0; f < 20; f++) {
        EXPECT_LE(count(f, "packet 6a", "804020"), 10) << "frame " << f;
        if (f >= 6) EXPECT_EQ(count(f, "packet 6a", "804020"), 10) << "frame " << f;
    }
    EXPECT_EQ(count(20, "packet 6a"), 0);
}

TEST_F(Misairu, APauseHoldsEverything) {
    give_data();
    const run_log r = expect_paused_run(start_fx_misairu, 10, 60);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{30, 4}}));
    EXPECT_EQ(r.end, 49);
}

TEST_F(Misairu, AFullPoolStillStrikes) {
    give_data();
    expect_full_pool_strikes(start_fx_misairu);
}

// Nothing loaded: no flame is drawn, the explosions end at once; the timelines still
// strike and end on their frames.
TEST_F(Misairu, WithoutItsDataItStillStrikesAndEnds) {
    const run_log r = expect_bare_run(start_fx_misairu, 60, {{20, 4}, {24, 5}, {28, 6}}, 47);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
