// SPECIAL/ITO over the frame-log harness: each target struck at its frame 36, targets 4
// frames apart; twenty threads each leaving a segment a frame that lives ten steps, drawn
// as grey lines fading over the last eight frames; the threads' circling sense set by the
// side the target lies on, use by use.
#include <algorithm>
#include <string>
#include <utility>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/ito.h"
#include "effects/limit/limit_fixture.h"
#include "effects/magic/skill_kit.h"

namespace {

using namespace limit_test;

class Ito : public attack_test::attack_fixture {
  protected:
    void SetUp() override {
        attack_fixture::SetUp();
        ito_handle = nullptr;
    }
    void TearDown() override {
        ito_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() { ito_handle = set({table(4), table(4), table(4), table(4)}); }
    // The sense in which each thread circles, lowest first: the sign of its newest
    // segment's turn about the target in the ground plane.
    static std::vector<int> senses(const psx_svector &t) {
        std::vector<std::pair<int, int>> by_height;
        for (const fx_line_record &r : ito_segments) {
            if (!r.live || r.age) continue;
            const long cross =
                long(r.a.x - t.x) * (r.b.z - r.a.z) - long(r.a.z - t.z) * (r.b.x - r.a.x);
            by_height.push_back({-r.a.y, cross > 0 ? 1 : -1});
        }
        std::sort(by_height.begin(), by_height.end());
        std::vector<int> out;
        for (const auto &h : by_height)
            out.push_back(h.second);
        return out;
    }
};

TEST_F(Ito, EachTargetIsStruckAtItsFrameThirtySix) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{36, 4}}, {{0, 106}}, 49},
        {0x70, true, {{36, 4}, {40, 5}, {44, 6}}, {{0, 106}}, 57},
        {0x70, false, {{36, 4}, {40, 5}, {44, 6}}, {{0, 106}}, 57},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_ito, [&] { give_data(); }, false, 70);
        // Every thread takes a segment each of its 40 frames and each lives ten steps, drawn
        // from the frame after: 20 at frame 1, the pool's 200 from frame 10 (one target) ...
        const std::vector<int> lines = r.per_frame("packet 42");
        if (c.mask == 0x10) {
            for (int f = 0; f < 40; f++)
                EXPECT_EQ(lines[size_t(f)], 20 * std::min(f, 10)) << "frame " << f;
            EXPECT_EQ(lines[40], 0);
        }
        // ... and no more than the pool holds with three at once.
        for (int n : lines)
            EXPECT_LE(n, ITO_SEGMENTS);
    }
}

// Grey 64 until frame 31, then 8 less each frame.
TEST_F(Ito, TheLinesFadeOverTheLastEightFrames) {
    give_data();
    start_fx_ito(0x10, 0);
    const run_log r = run(40);
    const struct {
        int frame;
        const char *grey;
    } cases[] = {{1, "404040"}, {31, "404040"}, {32, "404040"}, {33, "383838"}, {39, "080808"}};
    for (const auto &c : cases) {
        const std::vector<std::string> l = attack_log::of_frame(r, c.frame, "packet 42");
        ASSERT_FALSE(l.empty()) << c.frame;
        EXPECT_NE(l[0].find(c.grey), std::string::npos) << c.frame << ": " << l[0];
    }
}

// Target 4 lies at a smaller x than the attacker, target 8 at a larger: every thread's
// sense flips between them, and a use after a left-hand one circles as the first did.
TEST_F(Ito, TheSideOfTheTargetSetsTheCirclingSense) {
    give_data();
    std::vector<std::vector<int>> uses;
    for (uint16_t mask : {0x100, 0x10, 0x100}) {
        SetUp();
        give_data();
        start_fx_ito(mask, 0);
        run(14);
        uses.push_back(senses(skill_joint(mask == 0x10 ? 4 : 8)));
        TearDown();
    }
    SetUp();
    ASSERT_EQ(uses[0].size(), 20u);
    ASSERT_EQ(uses[1].size(), 20u);
    for (size_t j = 0; j < 20; j++) {
        EXPECT_EQ(uses[1][j], -uses[0][j]) << j;
        EXPECT_EQ(uses[2][j], uses[0][j]) << j;
        if (j) {
            EXPECT_EQ(uses[0][j], -uses[0][j - 1]) << j; // half one way, half the other
        }
    }
}

TEST_F(Ito, AFullPoolStillStrikes) {
    give_data();
    crowd_pool(0);
    start_fx_ito(0x10, 0);
    const run_log r = run(2);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}}));
}

} // namespace
