// SPECIAL/KINZAN over the frame-log harness: each target struck at 60, the timeline
// ending after 70 frames; the gold tint flickering between three quarters and all of its
// level, started afresh at each play; three coins a frame over frames 0-37; a pool too
// full for its coins still strikes on time.
#include "effects/enemy/debris_pieces.h"
#include "effects/enemy/kinzan.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Kinzan : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        kinzan_set = set({table(4), table(4)});
    }
    void TearDown() override {
        kinzan_set = nullptr;
        limit_fixture::TearDown();
    }
    static std::string fill(const run_log &r, int f) {
        for (const std::string &l : r.draws[size_t(f)])
            if (l.rfind("packet 2", 0) == 0) return l.substr(l.find(' ', l.find('(')) + 1, 6);
        return std::string();
    }
};

TEST_F(Kinzan, EachTargetIsStruckAtSixtyUnderAFlickeringGold) {
    start_fx_kinzan(0x30, 0);
    const run_log r = run(90);
    EXPECT_EQ(r.hits, (std::vector<at>{{60, 4}, {64, 5}}));
    EXPECT_EQ(r.end, 73);
    // Only the first timeline runs at 16: level 64, three quarters on even frames.
    const run_log one = (SetUp(), start_fx_kinzan(0x10, 0), run(20));
    EXPECT_EQ(fill(one, 16), "303018");
    EXPECT_EQ(fill(one, 17), "404020");
}

TEST_F(Kinzan, ThreeCoinsAFrameForThirtyEightFramesAndTheTintStartsAfresh) {
    start_fx_kinzan(0x10, 0);
    run(1);
    EXPECT_EQ(effect_tasks.live, 1 + 3);
    run(29);
    EXPECT_EQ(effect_tasks.live, 1 + 87) << "those of frame 0 have lived their 30 frames";
    run(60);
    EXPECT_EQ(kinzan_tint, 4);
    start_fx_kinzan(0x10, 0);
    EXPECT_EQ(kinzan_tint, 0);
}

TEST_F(Kinzan, APoolTooFullForItsCoinsStillStrikesOnTime) {
    crowd_pool(5);
    start_fx_kinzan(0x10, 0);
    const run_log r = run(80);
    EXPECT_EQ(r.hits, (std::vector<at>{{60, 4}}));
}

} // namespace
