// MAGIC/KARLU over the frame-log harness: one spiral a target, a frame apart, each hit at
// frame 38 of its own; 44 sparkles of seven cells each; the spiral's rise never below 22
// and its circle always closing; an actor of size 0 still gets its sparkles.
#include <gtest/gtest.h>

#include <cstdio>

#include "effect_log.h"
#include "effects/magic/karlu.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Karlu : public effect_log::fixture {
  protected:
    fx_harness::fake_model spiral;
    void SetUp() override {
        fixture::SetUp();
        fx_harness::set_common_texture(1, fx_harness::batch(9));
        for (fx_actor &a : fx_actors)
            a.draw_scale[0] = a.draw_scale[1] = a.draw_scale[2] = 4096;
    }
    void TearDown() override {
        karlu_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() { karlu_handle = set.model(&spiral.model).done(); }
    static std::vector<float> at_of(const std::string &line) {
        float x = 0, y = 0, z = 0;
        std::sscanf(line.c_str() + line.find(" at (") + 5, "%g,%g,%g", &x, &y, &z);
        return {x, y, z};
    }
};

TEST_F(Karlu, EachTargetIsHitAtFrame38WithSparklesAboutIt) {
    struct the_case {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{38, 4}}, 56},
        {0x70, {{38, 4}, {39, 5}, {40, 6}}, 58},
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        run_log r;
        start_fx_karlu(c.mask, 0);
        effect_log::run(70, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 73}}));
        EXPECT_EQ(r.end, c.end);
        // 44 sparkles a target, each drawn for seven frames.
        EXPECT_EQ(r.sum_quads(), int(c.hits.size()) * 44 * 7);
    }
}

TEST_F(Karlu, TheSpiralRisesAtLeast22AFrameOnACircleThatAlwaysCloses) {
    struct the_case {
        int size, joint_y;
        float rise;
    } cases[] = {
        {300, -1000, 27}, // halfway down: -500, rising 500 x 3 / 55
        {300, -500, 22},  // -250: 13 would be too slow
        {300, 0, 22},     // at the ground
        {300, 400, 22},   // below it
        {10, -1000, 27},  // a radius of 20: a step of 1
        {0, -1000, 27},   // no radius at all
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.size * 10000 + c.joint_y);
        restart();
        effect_log::place_target(4, 0, 3000, 8, c.size);
        fx_harness::actor(4).joint_positions[0].y = int16_t(c.joint_y);
        give_data();
        run_log r;
        start_fx_karlu(0x10, 0);
        effect_log::run(50, &r);
        const float y0 = at_of(r.lines[0][0])[1], y1 = at_of(r.lines[1][0])[1];
        EXPECT_FLOAT_EQ(y0 - y1, c.rise);
        // The circle closes on its middle and stays there (no negative radius).
        for (int f : {41, 49}) {
            const std::vector<float> late = at_of(r.lines[size_t(f)].front());
            EXPECT_FLOAT_EQ(late[0], 0) << f;
            EXPECT_FLOAT_EQ(late[2], 3000) << f;
        }
    }
}

TEST_F(Karlu, SparklesSpreadByTheActorsSizeAndScaleByItsModel) {
    EXPECT_EQ(karlu_spread(300), 300);
    EXPECT_EQ(karlu_spread(0), 1);
    EXPECT_EQ(karlu_spread(-5), 1);
    for (int size : {300, 0}) {
        SCOPED_TRACE(size);
        restart();
        effect_log::place_target(4, 0, 3000, 8, size);
        give_data();
        run_log r;
        start_fx_karlu(0x10, 0);
        effect_log::run(40, &r);
        EXPECT_EQ(r.sum_quads(), 44 * 7);
        // The sparkles of frame 9 from the common texture, twice the unit scale (the
        // model's x and z scales added).
        int drawn = 0;
        for (const std::string &l : r.lines[9])
            if (l.rfind("quad", 0) == 0) {
                drawn++;
                EXPECT_EQ(effect_log::field(l, "batch"), "9");
                EXPECT_NE(l.find("diag (2,2)"), std::string::npos) << l;
            }
        EXPECT_EQ(drawn, 2);
    }
}

} // namespace
