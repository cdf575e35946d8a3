// LIMIT/VAUNT over the frame-log harness: the flash on run 36, the burst 500 in front of
// the acting actor on run 37 with sound 18, the blade trail of 57 samples and 56 fading
// quads from run 56, sound 27 on run 59 and every target hit on run 79; a burst without
// its table ends at once.
#include <cmath>

#include "effects/limit/vaunt.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int BURST_FRAMES = 10;

class Vaunt : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        place_root(0, 0);
        vaunt_handle = nullptr;
    }
    void TearDown() override {
        vaunt_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Vaunt, TheBurstTheTrailAndEveryTargetHitTogether) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3F0)}) {
        SCOPED_TRACE(mask);
        SetUp();
        vaunt_handle = set({table(BURST_FRAMES)});
        for (vaunt_sample &s : vaunt_trail)
            s.base.pad = 77; // untouched samples keep it
        EXPECT_EQ(start_fx_vaunt(mask, 0), 0);
        // The actor swings its blade through the trail's runs.
        const run_log r = run(85, [&](int f) { place_root(0, f >= 56 ? 200 * (f - 55) : 0); });
        EXPECT_EQ(r.hits, hits_at(79, mask));
        EXPECT_EQ(r.sounds, (std::vector<at>{{37, 18}, {59, 27}}));
        EXPECT_EQ(r.end, 79);
        EXPECT_EQ(r.first(r.flash), 36);
        const std::vector<int> burst = r.per_frame("quad batch 10");
        EXPECT_EQ(r.first(burst), 37);
        EXPECT_EQ(r.total(burst), BURST_FRAMES);
        // Four quads a trail run on runs 1-14 (frames 57-70), each drawn ten times.
        const std::vector<int> quads = r.per_frame("packet 3a");
        EXPECT_EQ(r.first(quads), 57);
        EXPECT_EQ(r.last(quads), 79);
        EXPECT_EQ(r.total(quads), 56 * 10);
        EXPECT_EQ(quads[66], 40) << "ten trail runs' quads at once";
        EXPECT_EQ(vaunt_trail[56].base.pad, 0);
        EXPECT_EQ(vaunt_trail[57].base.pad, 77) << "57 samples, no more";
        TearDown();
    }
}

TEST_F(Vaunt, EachQuadFadesFromMagentaItsOlderEdgeAStepAhead) {
    vaunt_handle = set({table(BURST_FRAMES)});
    start_fx_vaunt(0x10, 0);
    const run_log r = run(58, [&](int f) { place_root(0, f >= 56 ? 300 * (f - 55) : 0); });
    // Frame 57: ages 3, 2, 1, 0; the newest quad's newer edge is the full colour.
    int full_edges = 0;
    for (const std::string &l : r.draws[57]) {
        if (l.rfind("packet 3a", 0) != 0) continue;
        size_t at = 0, n = 0;
        while ((at = l.find("ff0080", at)) != std::string::npos) {
            n++;
            at++;
        }
        EXPECT_LE(n, 2u) << "the older edge is a step darker: " << l;
        full_edges += int(n);
    }
    EXPECT_EQ(full_edges, 2);
}

TEST_F(Vaunt, TheStoredSegmentHasTheBladeLength) {
    struct row {
        psx_svector a, b;
        int length;
    };
    for (const row c : {row{{0, 0, 0, 0}, {0, 0, -500, 0}, 1000},
                        row{{100, -800, 40, 0}, {700, -900, -900, 0}, 1000},
                        row{{-3000, 0, 2000, 0}, {-3000, 2000, 2000, 0}, 400}}) {
        psx_svector d;
        fx_vaunt_fit_segment(&c.a, &c.b, c.length, &d);
        const double sx = c.b.x + 2 * d.x - (c.a.x + d.x), sy = c.b.y + 2 * d.y - (c.a.y + d.y),
                     sz = c.b.z + 2 * d.z - (c.a.z + d.z);
        EXPECT_NEAR(std::sqrt(sx * sx + sy * sy + sz * sz), c.length, 3.0);
        const double bx = c.b.x - c.a.x, by = c.b.y - c.a.y, bz = c.b.z - c.a.z;
        EXPECT_GT(sx * bx + sy * by + sz * bz, 0.0) << "along a to b";
    }
}

TEST_F(Vaunt, ABurstWithoutItsTableEndsAndTheTimelineGoesOn) {
    start_fx_vaunt(0x30, 0);
    const run_log r = run(50);
    EXPECT_EQ(effect_tasks.live, 1) << "only the timeline is left";
    const run_log rest = run(40);
    EXPECT_EQ(rest.hits, hits_at(29, 0x30)) << "run 79";
    EXPECT_EQ(rest.end, 29);
    EXPECT_EQ(r.total(r.per_frame("quad")), 0);
}

TEST_F(Vaunt, TheHitsLandWhenTheTimelineCannotBeAdded) {
    crowd_pool(0);
    start_fx_vaunt(0x30, 0);
    EXPECT_EQ(run(1).hits, hits_at(0, 0x30));
}

} // namespace
