// LIMIT/KANDRE over the frame-log harness: per target the glow on run 10, the band from
// run 17 for 19 draws, the strike on run 26 (impact, sound 27, a one-frame flash and the
// hit), its last task gone on frame 37; the strike still lands when its task cannot be
// added, and a missing table ends the glow and the impact at once.
#include "effects/limit/kandre.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int GLOW_FRAMES = 8, BURST_FRAMES = 6;

class Kandre : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        place_root(0, 0);
        kandre_handle = nullptr;
    }
    void TearDown() override {
        kandre_handle = nullptr;
        limit_fixture::TearDown();
    }
    void give_data() { kandre_handle = set({table(BURST_FRAMES), table(GLOW_FRAMES), nullptr}); }
};

TEST_F(Kandre, EachTargetIsStruckOnRun26AfterTheGlowAndTheBand) {
    struct row {
        uint16_t mask;
        int targets;
    };
    for (const row c : {row{0x10, 1}, row{0x3F0, 6}}) {
        SCOPED_TRACE(c.mask);
        SetUp();
        give_data();
        EXPECT_EQ(start_fx_kandre(c.mask, 0), 0);
        const run_log r = run(45);
        EXPECT_EQ(r.hits, hits_at(26, c.mask));
        EXPECT_EQ(r.sounds, std::vector<at>(size_t(c.targets), at{26, 27}));
        EXPECT_EQ(r.end, 37);
        // The glow plays its table once from run 10, the impact from run 26.
        const std::vector<int> glow = r.per_frame("quad batch 11"),
                               burst = r.per_frame("quad batch 10");
        EXPECT_EQ(r.first(glow), 10);
        EXPECT_EQ(r.total(glow), GLOW_FRAMES * c.targets);
        EXPECT_EQ(r.first(burst), 26);
        EXPECT_EQ(r.total(burst), BURST_FRAMES * c.targets);
        // The band: one textured quad a sweep on its runs 1-19 (frames 18-36).
        const std::vector<int> band = r.per_frame("packet 2e");
        EXPECT_EQ(r.first(band), 18);
        EXPECT_EQ(r.last(band), 36);
        EXPECT_EQ(r.total(band), 19 * c.targets);
        EXPECT_EQ(r.first(r.flash), 26);
        EXPECT_EQ(r.stage, std::vector<int>(45, 0)) << "the stage is left alone";
        TearDown();
    }
}

TEST_F(Kandre, TheBandJoinsTheNewestBladeSampleToTheOneBefore) {
    give_data();
    start_fx_kandre(0x10, 0);
    // The actor swings: its root turns an eighth of a turn a frame from frame 17.
    const run_log r = run(22, [&](int f) { place_root(0, f >= 17 ? 512 * (f - 16) : 0); });
    const std::vector<int> band = r.per_frame("packet 2e");
    ASSERT_EQ(band[18], 1);
    std::string line;
    for (const std::string &l : r.draws[18])
        if (l.rfind("packet 2e", 0) == 0) line = l;
    // uv (128,80) (192,80) on this sample, (128,0) (192,0) on the one before; colour 808080.
    EXPECT_NE(line.find("808080 uv 128,80)"), std::string::npos) << line;
    EXPECT_NE(line.find("808080 uv 192,0)"), std::string::npos) << line;
    // The root stays where it is, the tip swings: this sample's tip lies apart from the
    // previous sample's, the two bases together.
    std::vector<std::string> xy;
    for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1))
        xy.push_back(line.substr(at, line.find(' ', at) - at));
    ASSERT_EQ(xy.size(), 4u) << line;
    EXPECT_EQ(xy[0], xy[2]) << line;
    EXPECT_NE(xy[1], xy[3]) << line;
    EXPECT_EQ(kandre_trail_index, 5) << "one ring entry a sweep run";
}

TEST_F(Kandre, AStrikeWhoseTaskCannotBeAddedLandsAtOnce) {
    // No slot for the spawner: each target struck at the entry; a slot for the spawner
    // alone: struck in its run.
    for (int free_slots : {0, 1}) {
        SCOPED_TRACE(free_slots);
        SetUp();
        crowd_pool(free_slots);
        start_fx_kandre(0x30, 0);
        EXPECT_EQ(run(2).hits, hits_at(0, 0x30));
        TearDown();
    }
}

TEST_F(Kandre, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_kandre(0x10, 0);
    const run_log r = run(40);
    EXPECT_EQ(r.hits, hits_at(26, 0x10));
    EXPECT_EQ(r.end, 37) << "the glow and impact end at once without their tables";
    EXPECT_EQ(r.total(r.per_frame("quad")), 0);
}

} // namespace
