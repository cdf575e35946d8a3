// limit/fortn over the frame-log harness: the two sounds, every target struck at 55 and the
// end at 61; the sign's 51 draws, the floating heart and its trail of up to four older
// hearts, a heart on each target; the trail ring; a paused run that stores no new point.
#include "effects/limit/fortn.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

class Fortn : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        fortn_handle = set({table(1), table(1)});
    }
    void TearDown() override {
        fortn_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Fortn, ASignAHeartAndAHeartOnEveryTarget) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3f0)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_fortn(mask, 0);
        const run_log r = run(70);
        EXPECT_EQ(r.hits, hits_at(55, mask));
        EXPECT_EQ(r.sounds, (std::vector<at>{{14, 269}, {30, 284}}));
        EXPECT_EQ(r.end, 61);
        const std::vector<int> sign = r.per_frame("quad batch 10"),
                               hearts = r.per_frame("quad batch 11");
        EXPECT_EQ(r.first(sign), 6);
        EXPECT_EQ(r.last(sign), 56);
        EXPECT_EQ(r.total(sign), 51);
        // The floating heart alone, then one, two, three and four older hearts behind it.
        EXPECT_EQ(r.first(hearts), 14);
        for (int f = 14; f <= 18; f++)
            EXPECT_EQ(hearts[size_t(f)], f - 13) << f;
        EXPECT_EQ(hearts[29], 5);
        const int targets = __builtin_popcount(mask);
        EXPECT_EQ(hearts[30], 5 + targets);
        EXPECT_EQ(hearts[35], targets);
        EXPECT_EQ(r.last(hearts), 42);
        EXPECT_EQ(r.total(hearts), 21 + (1 + 2 + 3 + 4 * 17) + 13 * targets);
        TearDown();
    }
}

TEST_F(Fortn, TheTrailRingKeepsTheLastFivePoints) {
    fortn_ring ring{};
    ring.capacity = 6;
    ring.last = ring.before_last = -1;
    psx_svector points[8]{};
    struct row {
        int head, tail, count, last, before_last;
    };
    const row rows[] = {{1, 0, 1, 0, -1}, {2, 0, 2, 1, 0}, {3, 0, 3, 2, 1}, {4, 0, 4, 3, 2},
                        {5, 0, 5, 4, 3},  {0, 1, 5, 5, 4}, {1, 2, 5, 0, 5}, {2, 3, 5, 1, 0}};
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(i);
        fortn_trail_push(&ring, &points[ring.head]);
        EXPECT_EQ(ring.head, rows[i].head);
        EXPECT_EQ(ring.tail, rows[i].tail);
        EXPECT_EQ(ring.count, rows[i].count);
        EXPECT_EQ(ring.last, rows[i].last);
        EXPECT_EQ(ring.before_last, rows[i].before_last);
    }
}

TEST_F(Fortn, APausedHeartDrawsItsTrailButStoresNoPoint) {
    start_fx_fortn(0x10, 0);
    run(17);
    const fortn_ring before = fortn_trail_ring;
    const run_log r = run(1, [](int) {
        fx_harness::set_paused(1);
        battle_running = 1;
    });
    fx_harness::set_paused(0);
    EXPECT_EQ(r.per_frame("quad batch 11")[0], 1 + before.count - 1);
    EXPECT_EQ(fortn_trail_ring.head, before.head);
    EXPECT_EQ(fortn_trail_ring.count, before.count);
}

} // namespace
