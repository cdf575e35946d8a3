// MAGIC/TORNADO over the frame-log harness: one target every 90 frames, each darkening the
// stage, struck at its frame 34 and done at its frame 49 with both streak runners ended;
// the spiral's arithmetic step by step and its radius floor.
#include <gtest/gtest.h>

#include <cmath>

#include "effect_log.h"
#include "effects/magic/tornado.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Tornado : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[2];
    void TearDown() override {
        tornado_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&models[0].model).model(&models[1].model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(3));
        tornado_set = set.done();
    }
};

// The packet lines of a frame of the given code.
std::vector<std::string> packets(int frame, const char *code) {
    std::vector<std::string> out;
    for (const std::string &l : fx_harness::frame_lines(frame + 1))
        if (l.rfind(std::string("packet ") + code, 0) == 0) out.push_back(l);
    return out;
}

TEST_F(Tornado, EachTargetInTurnIsStruckAtItsFrame34) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        {0x10, {{34, 4}}, {{0, 78}}, 49},
        {0x50, {{34, 4}, {124, 6}}, {{0, 78}, {90, 78}}, 139},
    };
    for (const auto &c : cases) {
        restart();
        give_data();
        EXPECT_EQ(start_fx_tornado(c.mask, 0), 0);
        run_log r;
        effect_log::run(200, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.end, c.end) << "the runners end with the timeline";
        // The stage dims to 1024 in black over four frames.
        EXPECT_EQ(r.stage[3], 1024);
        EXPECT_EQ(r.colour[0], (std::array<int, 3>{0, 0, 0}));
        // The funnel's two models, drawn from frame 4 to 48.
        EXPECT_EQ(r.models[3], 0);
        EXPECT_EQ(r.models[4], 2);
        EXPECT_EQ(r.models[48], 2);
        EXPECT_EQ(r.models[49], 0);
        // Cells and ribbons from the frame after the first streaks are born.
        EXPECT_GT(r.sum_quads(), 0);
    }
}

TEST_F(Tornado, RibbonsBrightenTowardTheirHeadAndEndInBlack) {
    give_data();
    start_fx_tornado(0x10, 0);
    run_log r;
    effect_log::run(21, &r);
    // The first ribbon (born at frame 4) keeps its eight points: its seven quads step up by
    // 16 a segment from black at its tail, and its last falls back to black.
    const std::vector<std::string> quads = packets(20, "3a");
    ASSERT_GE(quads.size(), 7u);
    auto greys = [](const std::string &l) {
        std::string out;
        for (size_t at = l.find(' ', 10); at != std::string::npos; at = l.find(' ', at + 1))
            if (l[at + 7] == ')') out += l.substr(at + 1, 6) + " ";
        return out;
    };
    EXPECT_EQ(greys(quads[0]), "000000 000000 101010 101010 ");
    EXPECT_EQ(greys(quads[5]), "505050 505050 606060 606060 ");
    EXPECT_EQ(greys(quads[6]), "606060 606060 000000 000000 ");
}

TEST(TornadoMotion, SpiralsInUpAndRoundWithARadiusFloor) {
    tornado_centre = {100, 0, 200, 0};
    struct {
        int16_t radius, height;
        int16_t radius_after, height_after; // after the frame's three steps
    } cases[] = {
        // 30 of angle, 3 up and 99 in a step at first.
        {5000, 0, 4703, -9},
        // Near the floor the radius stops at 400.
        {450, -100, 400, -500},
        // High up (height >> 3 at -110 or less) it opens by 10 a step.
        {1000, -2000, 1030, -2062},
    };
    for (const auto &c : cases) {
        tornado_particle p{};
        p.radius = c.radius;
        p.height = c.height;
        tornado_move(&p);
        EXPECT_EQ(p.radius, c.radius_after) << c.radius;
        EXPECT_EQ(p.height, c.height_after) << c.radius;
        EXPECT_EQ(p.ring_index, 3);
        EXPECT_EQ(p.ring[2].y, c.height_after);
        // The ring point lies on the circle of the radius around the centre.
        const double dx = p.ring[2].x - 100, dz = p.ring[2].z - 200;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), c.radius_after, 3) << c.radius;
    }
    tornado_particle p{};
    p.radius = 5000;
    tornado_move(&p);
    EXPECT_EQ(p.angle, 30 + 30 + 31);
}

} // namespace
