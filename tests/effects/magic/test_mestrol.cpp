// magic/mestrol over the frame-log harness: one model a target, a frame apart, each hit at
// frame 20 of its own; the turning copy, then the fading copy sinking back into the target;
// the stand-off of a large actor capped.
#include <gtest/gtest.h>

#include <cstdio>

#include "effect_log.h"
#include "effects/magic/mestrol.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Mestrol : public effect_log::fixture {
  protected:
    fx_harness::fake_model turning, fading;
    void TearDown() override {
        mestrol_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() { mestrol_handle = set.model(&turning.model).model(&fading.model).done(); }
    static float z_of(const std::string &line) {
        float x = 0, y = 0, z = 0;
        std::sscanf(line.c_str() + line.find(" at (") + 5, "%g,%g,%g", &x, &y, &z);
        return z;
    }
};

TEST_F(Mestrol, EachTargetIsHitAtFrame20OfItsOwnModel) {
    struct the_case {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{20, 4}}, 29},
        {0x70, {{20, 4}, {21, 5}, {22, 6}}, 31},
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        run_log r;
        start_fx_mestrol(c.mask, 0);
        effect_log::run(40, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 84}})) << "once, at the start";
        EXPECT_EQ(r.end, c.end);
    }
}

TEST_F(Mestrol, TheSecondCopyFadesAsItSinksBackIntoTheTarget) {
    struct the_case {
        int size;
        float push; // the stand-off in front of the hit joint
    } cases[] = {{300, 524}, {1676, 1900}, {3000, 1900}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.size);
        restart();
        fx_harness::actor(4).size = c.size;
        give_data();
        run_log r;
        start_fx_mestrol(0x10, 0);
        effect_log::run(30, &r);
        ASSERT_EQ(r.models[0], 1);
        // Facing 0: in front is toward -z.
        EXPECT_FLOAT_EQ(z_of(r.lines[0][0]), 3000 - c.push);
        EXPECT_FLOAT_EQ(z_of(r.lines[11][0]), 3000 - c.push);
        const int step = int(c.push) / 16;
        EXPECT_FLOAT_EQ(z_of(r.lines[28][0]), 3000 - c.push + 16 * step);
        // Intensity: the first copy at fade 128, the second 224 - 8 f.
        EXPECT_EQ(effect_log::field(r.lines[11][0], "intensity"), "247");
        EXPECT_EQ(effect_log::field(r.lines[12][0], "intensity"),
                  std::to_string(255 - (224 - 96) / 16));
        EXPECT_EQ(effect_log::field(r.lines[28][0], "intensity"), "255");
    }
}

} // namespace
