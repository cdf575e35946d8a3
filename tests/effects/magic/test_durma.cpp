// magic/durma over the frame-log harness: the burst's scales, the red stage ramp, the hit
// of every target at frame 29, the 102 small sprites and the columns' size from the
// target's (or the group's) radius.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "effect_log.h"
#include "effects/magic/durma.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

// Plays durma for single targets and a group, then checks the stage level, the hits and the scales
// parsed out of the logged draw lines. give_data() loads the set that start_fx_durma() draws from,
// so it has to come after restart() and before the start. The last test leaves it out to show that
// hits and stage do not depend on the data.
class Durma : public effect_log::fixture {
  protected:
    fx_harness::fake_model columns[2];
    void TearDown() override {
        durma_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        // The batch numbers are what the tests look for in the log: 1 is the burst, 2 the small
        // sprites. The second table has 8 frames, which sets how long a small sprite is drawn.
        durma_set = set.sprite(fx_harness::batch(1), effect_log::sprite_table(1))
                        .sprite(fx_harness::batch(2), effect_log::sprite_table(8))
                        .model(&columns[0].model)
                        .model(&columns[1].model)
                        .done();
    }
};

// The line must contain "diag ("; the 6 skips those characters to reach the first number.
float diag_of(const std::string &line) {
    float d = 0;
    std::sscanf(line.c_str() + line.find("diag (") + 6, "%f", &d);
    return d;
}

TEST_F(Durma, OneTargetAndAGroupAreStruckAtFrame29UnderARedStage) {
    struct {
        uint16_t mask;
        int size;
        // Size 300 matches a radius of 556: 556 * 4096 / 750 is 3036, halved 1518. The 1900 limit
        // gives 5188, and the group's 4194 matches a radius of 1536.
        float column; // column a's first scale: radius x 4096 / 750 / 2, in 4096ths
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, 300, 1518 / 4096.0f, {{29, 4}}},
        {0x10, 1700, 5188 / 4096.0f, {{29, 4}}}, // the radius stops at 1900
        {0x70, 300, 4194 / 4096.0f, {{29, 4}, {29, 5}, {29, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        restart();
        give_data();
        for (int a : {4, 5, 6})
            fx_harness::actor(a).size = c.size;
        EXPECT_EQ(start_fx_durma(c.mask, 0), 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 142}}));
        // The stage: 448 a frame toward red, held at 3584, back by 597 a frame from 38.
        for (int f = 0; f <= 46; f++) {
            // The rise reaches 3136 at frame 7 and 3584 at frame 8. The fall leaves 2 at frame 44,
            // and the next step would be negative, so it is cut to 0.
            const int want = f < 8 ? 448 * f : f < 38 ? 3584 : std::max(0, 3584 - 597 * (f - 38));
            EXPECT_EQ(r.stage[size_t(f)], f == 46 ? 0 : want) << f;
        }
        EXPECT_EQ(r.colour[20], (std::array<int, 3>{32, 0, 0}));
        EXPECT_EQ(r.colour[46], (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(r.end, 47) << "the draw-list task goes last";
        // Column a (no turn) first draws at frame 8.
        bool found = false;
        for (const std::string &line : r.lines[8]) {
            // b and d start at 1 so that a line that fails to parse cannot pass for an unturned
            // column, whose two other row values must be near 0.
            float a = 0, b = 1, d = 1;
            if (line.rfind("model", 0) != 0) continue;
            std::sscanf(line.c_str() + line.find("row0 (") + 6, "%f,%f,%f", &a, &b, &d);
            if (std::fabs(b) < 1e-3f && std::fabs(d) < 1e-3f && std::fabs(a - c.column) < 1e-3f)
                found = true;
        }
        EXPECT_TRUE(found) << "column a at scale " << c.column;
    }
}

TEST_F(Durma, TheBurstShrinksTwiceAndTheSwarmMakes102Sprites) {
    give_data();
    start_fx_durma(0x10, 0);
    run_log r;
    effect_log::run(60, &r);
    std::vector<int> burst;
    int small = 0;
    for (const auto &frame : r.lines)
        for (const std::string &line : frame) {
            // The space after the number keeps a batch such as 10 from matching. Multiplying by
            // 4096 brings the logged scale back to the whole numbers in the list below.
            if (line.rfind("quad batch 1 ", 0) == 0)
                burst.push_back(int(std::lround(diag_of(line) * 4096)));
            if (line.rfind("quad batch 2 ", 0) == 0) small++;
        }
    // The first pulse stops after five frames at 10925; the second starts again at 21845 and runs
    // eight frames, down to 2735.
    std::vector<int> want = {21845, 19115, 16385, 13655, 10925};
    for (int s = 21845; s >= 2735; s -= 2730)
        want.push_back(s);
    EXPECT_EQ(burst, want);
    EXPECT_EQ(small, 102 * 8);
}

// Mask 0x30 is actors 4 and 5.
TEST_F(Durma, WithoutDataItStillStrikesAndRestoresTheStage) {
    start_fx_durma(0x30, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{29, 4}, {29, 5}}));
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_EQ(r.stage.back(), 0);
    EXPECT_EQ(start_fx_durma(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
