// blue/ruvik over the frame-log harness: every target struck at frame 60 while the stage
// sinks to black and returns, the two flames and the white flash; 120 embers drawn for
// their lives, each as a dot and a streak, steered by the nearest two winds (ties to the
// lower index), never starting within 800 of 0; streaks of zero length while paused.
#include <gtest/gtest.h>

#include <cstdio>

#include "battle/fx/fx_screen.h"
#include "effects/magic/ruvik.h"
#include "rock_log.h"

namespace {

using effect_log::frame_actor;

class Ruvik : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[2];
    void TearDown() override {
        ruvik_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&models[0].model).model(&models[1].model);
        ruvik_handle = set.done();
    }
};

TEST_F(Ruvik, EveryTargetIsStruckWhileTheStageSinksToBlack) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        stage_colour[0] = 90;
        EXPECT_EQ(start_fx_ruvik(mask, 0), 0);
        rock_log::frames r;
        std::vector<int> flash;
        for (int f = 0; f < 80; f++) {
            rock_log::run(1, &r);
            flash.push_back(flash_task_slot >= 0);
        }
        std::vector<frame_actor> hits;
        for (int a = 4; a < 7; a++)
            if (mask & (1 << a)) hits.push_back({60, a});
        EXPECT_EQ(r.log.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 140}}));
        EXPECT_EQ(r.log.end, 73);
        const int level[][2] = {{13, 0},    {14, 0},   {15, 204}, {33, 3876}, {63, 3876},
                                {64, 4096}, {71, 512}, {72, 0},   {75, 0}};
        for (const auto &l : level)
            EXPECT_EQ(r.log.stage[size_t(l[0])], l[1]) << l[0];
        EXPECT_EQ(r.log.colour[13][0], 90);
        EXPECT_EQ(r.log.colour[14][0], 0) << "black from the flames' frame";
        EXPECT_TRUE(flash[1]);
        EXPECT_TRUE(flash[40]) << "fading out over 36 frames from 14";
        EXPECT_FALSE(flash[55]);
        for (int f = 0; f < 80; f++)
            EXPECT_EQ(r.log.models[size_t(f)], f >= 14 && f <= 64 ? 2 : 0) << f;
    }
}

// A cast cut short in the dark leaves the next cast's first frames undarkened.
TEST_F(Ruvik, ACastCutShortLeavesTheNextOneStartingLit) {
    give_data();
    start_fx_ruvik(0x10, 0);
    rock_log::frames r;
    rock_log::run(40, &r);
    ASSERT_EQ(r.log.stage[39], 3876);
    restart();
    give_data();
    start_fx_ruvik(0x10, 0);
    rock_log::frames again;
    rock_log::run(14, &again);
    for (int f = 0; f < 14; f++)
        EXPECT_EQ(again.log.stage[size_t(f)], 0) << f;
}

TEST_F(Ruvik, EachEmberIsDrawnForItsLifeAsADotAndAStreak) {
    give_data();
    start_fx_ruvik(0x70, 0);
    rock_log::frames r;
    rock_log::run(80, &r);
    // The embers' places take 360 draws at the set-up; their lives the next 120.
    host_srand(1);
    for (int i = 0; i < 360; i++)
        host_rand();
    int lives = 0;
    for (int i = 0; i < 120; i++)
        lives += host_rand() % 8 + 34;
    // The dots by their colour (the white flash is a flat quad too).
    auto dots_of = [&](size_t f) {
        int n = 0;
        for (const std::string &l : r.lines[f])
            n += l.rfind("packet 2a (", 0) == 0 && l.find(" 423222)") != std::string::npos;
        return n;
    };
    int dots = 0, streaks = 0;
    for (size_t f = 0; f < r.packets.size(); f++) {
        dots += dots_of(f);
        streaks += r.count(f, {0x32});
    }
    EXPECT_EQ(dots, lives);
    EXPECT_EQ(streaks, lives);
    EXPECT_EQ(dots_of(14), 0) << "the first ten start after the swarm's first frame";
    EXPECT_EQ(dots_of(15), 10);
    EXPECT_EQ(dots_of(26), 120);
    for (const ruvik_ember &e : ruvik_embers)
        EXPECT_EQ(e.life, 0);
}

TEST_F(Ruvik, WhilePausedEachEmberIsADotWithAStreakOfNoLength) {
    give_data();
    start_fx_ruvik(0x10, 0);
    rock_log::frames r;
    rock_log::run(30, &r);
    rock_log::run(2, &r, 1);
    ASSERT_EQ(r.count(31, {0x32}), 120);
    for (const std::string &l : r.lines[31]) {
        if (l.rfind("packet 32", 0) != 0) continue;
        int ax, ay, bx, by, cx, cy;
        ASSERT_EQ(std::sscanf(l.c_str(), "packet 32 (%d,%d %*s (%d,%d %*s (%d,%d", &ax, &ay, &bx,
                              &by, &cx, &cy),
                  6)
            << l;
        EXPECT_EQ(cx, ax);
        EXPECT_EQ(cy, ay);
        EXPECT_EQ(by, ay + 2);
    }
    EXPECT_EQ(r.lines[30], r.lines[31]);
}

TEST(RuvikEmbers, NoEmberStartsWithin800OfZero) {
    for (int16_t cx : {0, 500, -3000}) {
        ruvik_centre = {cx, 0, 0, 0};
        ruvik_init_embers();
        for (const ruvik_ember &e : ruvik_embers) {
            EXPECT_TRUE(e.position.x >= 800 || e.position.x <= -800) << e.position.x;
            EXPECT_TRUE(e.position.z >= 800 || e.position.z <= -800) << e.position.z;
            EXPECT_LE(e.position.y, 0);
            EXPECT_GT(e.position.y, -3000);
            EXPECT_EQ(e.divisor,
                      (e.position.x & 15) + (e.position.z & 15) + (e.position.y & 3) * 16 + 86);
            EXPECT_EQ(e.life, 0);
        }
        EXPECT_EQ(ruvik_winds[0].offset.x, 4100 + cx) << "the winds about the centre";
    }
}

TEST(RuvikEmbers, TheNearestTwoWindsTieToTheLowerIndex) {
    ruvik_centre = {0, 0, 0, 0};
    ruvik_init_embers();
    for (ruvik_wind &w : ruvik_winds)
        w.offset = {30000, 0, 30000, 0};
    struct {
        int a, b;           // two winds placed near the point
        psx_svector pa, pb; // their places
        int nearest, second;
    } cases[] = {
        {5, 9, {100, 0, 0, 0}, {0, 100, 0, 0}, 5, 9},  // a tie: the lower first
        {9, 5, {100, 0, 0, 0}, {0, 100, 0, 0}, 5, 9},  // the same tie, placed the other way
        {5, 9, {200, 0, 0, 0}, {0, -100, 0, 0}, 9, 5}, // the nearer wins
        {0, 15, {0, 0, 50, 0}, {0, 0, -50, 0}, 0, 15},
    };
    for (const auto &c : cases) {
        for (ruvik_wind &w : ruvik_winds)
            w.offset = {30000, 0, 30000, 0};
        ruvik_winds[c.a].offset = c.pa;
        ruvik_winds[c.b].offset = c.pb;
        int n = -1, s = -1;
        ruvik_nearest_winds({0, 0, 0, 0}, &n, &s);
        EXPECT_EQ(n, c.nearest) << c.a << "," << c.b;
        EXPECT_EQ(s, c.second) << c.a << "," << c.b;
    }
}

} // namespace
