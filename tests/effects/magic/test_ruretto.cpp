// blue/ruretto over the frame-log harness: the plain form's figure, sound, hit and end; the
// roulette's hops slowing down to its lock on the first target, then the plain timeline
// nine frames later; the pointer beside party members (turned) and enemies; a first target
// the battle does not count a candidate, and no candidate at all, still lock and strike.
#include <gtest/gtest.h>

#include "battle/rules/status.h"
#include "effects/magic/ruretto.h"
#include "extra_log.h"

namespace {

using effect_log::frame_actor;

class Ruretto : public effect_log::fixture {
  protected:
    void SetUp() override {
        fixture::SetUp();
        member_mask = down_mask = 0;
        place_party();
    }
    void TearDown() override {
        ruretto_set = nullptr;
        member_mask = down_mask = 0;
        fixture::TearDown();
    }
    void place_party() {
        for (int a : {0, 1})
            effect_log::place_target(a, -1000 + 1000 * a, -3000);
    }
};

TEST_F(Ruretto, ThePlainFormShowsTheFigureAndStrikesTheFirstTarget) {
    EXPECT_EQ(start_fx_ruretto_0(0x30, 0), 0);
    extra_log::run r;
    extra_log::frames(60, &r);
    using ev = std::pair<int, uint32_t>;
    EXPECT_EQ(r.events, (std::vector<ev>{{1, 1}, {32, 2}}));
    EXPECT_EQ(r.log.hits, (std::vector<frame_actor>{{36, 4}}));
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{17, 420}}));
    EXPECT_EQ(r.log.end, 50);
}

// The hops: the first in frame 0, then one every DELAY frames: 1 for the first 40, then
// 2, 2, 3, 3, 4, 4, 6, 6.
TEST_F(Ruretto, TheRouletteStopsOnTheFirstTarget) {
    struct {
        uint16_t member, down, mask;
        int first;
    } cases[] = {
        {0x73, 0x00, 0x10, 4}, // five candidates
        {0x73, 0x02, 0x01, 0}, // a party target; actor 1 is down
        {0x03, 0x00, 0x20, 5}, // the first target is no candidate
        {0x00, 0x00, 0x10, 4}, // no candidate at all
        {0x00, 0x00, 0x01, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.member * 1000 + c.mask);
        restart();
        member_mask = c.member;
        down_mask = c.down;
        EXPECT_EQ(start_fx_ruretto_1(c.mask, 0), 0);
        extra_log::run r;
        extra_log::frames(400, &r);
        const ruretto_roulette_state &s = ruretto_roulette;
        EXPECT_GE(s.steps, 48);
        EXPECT_EQ(s.candidates[s.cursor], c.first);
        ASSERT_EQ(r.log.hits.size(), 1u);
        EXPECT_EQ(r.log.hits[0].second, c.first);
        int hops = 0, lock_frame = -1;
        for (const frame_actor &f : sounds)
            if (f.second == 483) {
                hops++;
                lock_frame = f.first;
            }
        EXPECT_EQ(hops, s.steps);
        // The plain timeline from the lock's tenth frame: the figure a frame later, the
        // hit at its frame 36.
        ASSERT_EQ(r.events.size(), 2u);
        EXPECT_EQ(r.events[0].first, lock_frame + 10);
        EXPECT_EQ(r.log.hits[0].first, lock_frame + 9 + 36);
        EXPECT_EQ(r.log.end, lock_frame + 9 + 50);
        if (c.member == 0) {
            EXPECT_EQ(s.count, 1);
            EXPECT_EQ(lock_frame, 69) << "the 48th hop";
        }
        // The pointer: two quads a frame while the roulette runs, the texture turned for a
        // party member.
        int opaque = 0, semi = 0;
        for (const std::string &line : r.log.lines[size_t(lock_frame)]) {
            if (line.rfind("packet 2c", 0) == 0) {
                opaque++;
                EXPECT_NE(line.find(c.first < 4 ? "uv 48,0)" : "uv 0,0)"), std::string::npos)
                    << line;
            }
            if (line.rfind("packet 2e", 0) == 0) semi++;
        }
        EXPECT_EQ(opaque, 1);
        EXPECT_EQ(semi, 1);
    }
}

} // namespace
