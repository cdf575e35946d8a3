// SPECIAL/JIBAKU1 over the frame-log harness: ten blasts in ten frames around the
// attacker's hit joint for each target, 4 frames apart, each target struck in its
// timeline's first frame; a full pool still strikes and a missing set ends on time.
#include <cstdlib>
#include <string>

#include "effects/enemy/jibaku1.h"
#include "effects/limit/limit_fixture.h"
#include "effects/enemy/attack_log.h"

namespace {

using namespace limit_test;
using attack_log::streamed;

class Jibaku1 : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        jibaku1_set = nullptr;
    }
    void TearDown() override {
        jibaku1_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Jibaku1, EveryTargetIsStruckAtOnceWhileItsBlastsGoOff) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int end;
    } cases[] = {
        {0x10, {{0, 4}}, 19},
        {0x70, {{0, 4}, {4, 5}, {8, 6}}, 27},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        jibaku1_set = set({table(5)});
        start_fx_jibaku1(c.mask, 0);
        const std::vector<std::string> opening = fx_harness::pending();
        const run_log r = run(40);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(opening, (std::vector<std::string>{"sound 124 pan 0"}));
        EXPECT_EQ(streamed(r), std::vector<at>{});
        EXPECT_EQ(r.end, c.end);
        // One blast a frame in each timeline's frames 0-9, each playing its five frames.
        const std::vector<int> blasts = r.per_frame("quad batch 10 ");
        for (int f = 0; f < 30; f++) {
            int live = 0;
            for (const at &h : c.hits)
                for (int b = h.frame; b <= h.frame + 9; b++)
                    live += f >= b && f < b + 5;
            EXPECT_EQ(blasts[size_t(f)], live) << "frame " << f;
        }
        // Around the attacker's hit joint (0, -100, -2000), seen from 6000 behind.
        for (const auto &frame : r.draws)
            for (const std::string &l : frame) {
                const std::array<double, 3> p = attack_log::at_of(l);
                EXPECT_LE(std::abs(p[0] - -1000), 500) << l;
                EXPECT_LE(std::abs(p[1] - -100), 500) << l;
                EXPECT_LE(std::abs(p[2] - 4000), 500) << l;
            }
        TearDown();
    }
}

TEST_F(Jibaku1, AFullPoolStillStrikesAndAMissingSetEndsOnTime) {
    crowd_pool(1);
    start_fx_jibaku1(0x30, 0);
    run_log r = run(10);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}}));
    TearDown();
    SetUp();
    start_fx_jibaku1(0x70, 0);
    r = run(40);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}, {8, 6}}));
    EXPECT_EQ(r.end, 27);
}

} // namespace
