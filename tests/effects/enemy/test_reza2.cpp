// SPECIAL/REZA2 over the frame-log harness: the strike at 10 of each timeline and the end
// after the last; the rays' segments as blue quads fading with age, each drawn eight times
// however many timelines age the pool; the coil's side taken afresh at each start (it used
// to keep the -1 of an earlier start for ever).
#include "effects/enemy/reza2.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Reza2 : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        reza2_set = set({table(3), table(4)});
        fx_harness::set_common_texture(3, fx_harness::batch(30));
    }
    void TearDown() override {
        reza2_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Reza2, StrikesAtTenOfEachTimeline) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int end;
    } cases[] = {
        {0x10, {{10, 4}}, 29},
        {0x70, {{10, 4}, {14, 5}, {18, 6}}, 37},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_reza2(c.mask, 0);
        const run_log r = run(60);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, (std::vector<at>{{0, 108}}));
        EXPECT_EQ(r.end, c.end);
        // Ten rays a target take a segment a frame for 16 frames; each lines task draws and
        // ages the shared pool, so every segment is drawn eight times in all.
        EXPECT_EQ(r.total(r.per_frame("packet 3a")), int(c.hits.size()) * 10 * 16 * 8);
        // The hit flashes at 11-14 on the common texture.
        const std::vector<int> flashes = r.per_frame("quad batch 30");
        EXPECT_EQ(r.first(flashes), 11);
        TearDown();
    }
}

TEST_F(Reza2, SegmentsAreBlueQuadsFadingWithAge) {
    start_fx_reza2(0x10, 0);
    const run_log r = run(3);
    const std::vector<int> quads = r.per_frame("packet 3a");
    ASSERT_EQ(r.first(quads), 1) << "the rays' first segments are drawn the frame after";
    EXPECT_EQ(quads[1], 10);
    // Red 0, green c / 2, blue c: c 128 at age 0, 112 at age 1.
    EXPECT_NE(r.draws[1][0].find(" 004080)"), std::string::npos) << r.draws[1][0];
    EXPECT_NE(r.draws[2][0].find(" 003870)"), std::string::npos) << r.draws[2][0];
}

TEST_F(Reza2, TheCoilSideIsTakenAfreshAtEachStart) {
    // An enemy firing at the party: the target stands at a smaller z.
    start_fx_reza2(0x01, 4);
    run(1);
    EXPECT_EQ(reza2_side, -1);
    run(40);
    start_fx_reza2(0x10, 0);
    EXPECT_EQ(reza2_side, 1);
}

} // namespace
