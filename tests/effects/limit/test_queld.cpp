// LIMIT/QUELD over the frame-log harness. Limit id 2: 30 runs of wind-up, the throw with
// sound 371, eight blade draws with their trails and streaks, the strike on the first
// target with sound 27, a burst of smoke or lines by the variant byte and three hit
// marks. Limit id 79: one blade a target from where the id-2 blade struck, sound 419, each
// target hit on the wave's run 8; no start when the mask holds the acting actor.
#include <algorithm>

#include "battle/fx/dispatch.h"
#include "effects/limit/queld.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

class Queld : public limit_fixture {
  protected:
    fx_harness::fake_model blade;
    void SetUp() override {
        limit_fixture::SetUp();
        queld_handle = set({table(3), table(5), table(3)}, {&blade.model});
        queld_primary = queld_first_target = 0;
        queld_wave_origin = {0, 0, 0, 0};
        limit_variant_byte = 1;
    }
    void TearDown() override {
        queld_handle = nullptr;
        limit_fixture::TearDown();
    }
    // The blade's model lines of a frame.
    static std::vector<std::string> models(const run_log &r, int frame) {
        std::vector<std::string> out;
        for (const std::string &l : r.draws[size_t(frame)])
            if (l.rfind("model", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Queld, TheThrowStrikesTheFirstTargetAndBurstsByTheVariant) {
    struct row {
        uint16_t mask;
        uint8_t variant;
        int lines, puffs, end;
    };
    // Lines: 100 for 10 runs; puffs: 50 for 15 runs (with the 3 hit marks' 24 draws on
    // their row).
    for (const row c : {row{0x10, 1, 1000, 24, 49}, row{0x10, 0, 0, 50 * 15 + 24, 51},
                        row{0x3F0, 1, 1000, 24, 49}}) {
        SCOPED_TRACE(testing::Message() << c.mask << " variant " << int(c.variant));
        SetUp();
        limit_variant_byte = c.variant;
        EXPECT_EQ(start_fx_queld(c.mask, 0), 0);
        const run_log r = run(60);
        EXPECT_EQ(r.hits, (std::vector<at>{{37, 4}})) << "the first target alone";
        EXPECT_EQ(r.sounds, (std::vector<at>{{29, 371}, {37, 27}}));
        EXPECT_EQ(r.end, c.end);
        const std::vector<int> blades = r.per_frame("model");
        EXPECT_EQ(r.first(blades), 29);
        EXPECT_EQ(r.last(blades), 36);
        EXPECT_EQ(r.total(blades), 8);
        // Two trails a blade run, each drawn on both sides five times.
        EXPECT_EQ(r.total(r.per_frame("quad batch 11")), 16 * 2 * 5);
        const std::vector<int> streaks = r.per_frame("quad batch 10");
        EXPECT_EQ(r.first(streaks), 30) << "from the blade's second run";
        EXPECT_GE(r.total(streaks), 42);
        EXPECT_LE(r.total(streaks), 42 * 5);
        const std::vector<int> lines = r.per_frame("packet 52");
        EXPECT_EQ(r.total(lines), c.lines);
        if (c.lines) {
            EXPECT_EQ(lines[37], 100);
            EXPECT_EQ(lines[46], 100);
        }
        EXPECT_EQ(r.total(r.per_frame("quad batch 12")), c.puffs);
        TearDown();
    }
}

TEST_F(Queld, TheLinesFadeFromWhiteToBlackAlongTheirTails) {
    start_fx_queld(0x10, 0);
    const run_log r = run(47);
    std::string first, last;
    for (const std::string &l : r.draws[37])
        if (l.rfind("packet 52", 0) == 0) first = l;
    for (const std::string &l : r.draws[46])
        if (l.rfind("packet 52", 0) == 0) last = l;
    EXPECT_NE(first.find("ffffff"), std::string::npos) << first;
    EXPECT_NE(first.find("000000"), std::string::npos) << first;
    EXPECT_NE(last.find("1a1a1a"), std::string::npos) << "26 on the tenth run: " << last;
}

TEST_F(Queld, TheWavesFlyFromTheStrikePointToEveryTarget) {
    start_fx_queld(0x10, 0);
    run(60);
    const psx_svector struck = queld_wave_origin;
    EXPECT_EQ(struck.x, fx_harness::actor(4).joint_positions[0].x);
    EXPECT_EQ(start_fx_queld_2(0x70, 0), 0);
    const run_log r = run(30);
    EXPECT_EQ(r.sounds, (std::vector<at>{{0, 419}}));
    EXPECT_EQ(r.hits, hits_at(9, 0x70)) << "the waves' run 8";
    EXPECT_EQ(r.end, 21);
    // Three blades for twelve runs, fading over the last four; no streaks.
    const std::vector<int> blades = r.per_frame("model");
    EXPECT_EQ(r.first(blades), 1);
    EXPECT_EQ(r.last(blades), 12);
    EXPECT_EQ(r.total(blades), 3 * 12);
    EXPECT_EQ(r.total(r.per_frame("quad batch 10")), 0);
    EXPECT_EQ(r.total(r.per_frame("quad batch 11")), 3 * 12 * 2 * 2 * 5);
    auto intensity = [&](int frame) {
        const std::string l = models(r, frame).at(0);
        return l.substr(l.find("intensity"), 13);
    };
    EXPECT_EQ(intensity(8), intensity(1));
    EXPECT_EQ(intensity(9), "intensity 127");
    EXPECT_EQ(intensity(12), "intensity 31 ");
    // The first blade starts at the strike point: its first draw there (the camera 6000 back).
    EXPECT_NE(models(r, 1).at(0).find("at (" + std::to_string(struck.x) + "," +
                                      std::to_string(struck.y) + "," +
                                      std::to_string(struck.z + CAMERA_Z) + ")"),
              std::string::npos)
        << models(r, 1).at(0);
}

TEST_F(Queld, AWaveStartsNothingWhenItsMaskHoldsTheActingActor) {
    EXPECT_EQ(start_fx_queld_2(0x11, 0), 0);
    const run_log r = run(3);
    EXPECT_TRUE(r.sounds.empty());
    EXPECT_EQ(r.end, 0);
    EXPECT_EQ(effect_tasks.live + sequence_tasks.live, 0);
}

TEST_F(Queld, WithoutAThrowBeforeItTheWaveStartsAtTheOrigin) {
    start_fx_queld_2(0x20, 1);
    const run_log r = run(12);
    EXPECT_EQ(r.hits, hits_at(9, 0x20));
    EXPECT_NE(models(r, 1).at(0).find("at (0,0," + std::to_string(CAMERA_Z) + ")"),
              std::string::npos)
        << models(r, 1).at(0);
}

TEST_F(Queld, NineTargetsOfAWaveEachFlyTheirOwnBlade) {
    start_fx_queld_2(0x3FE, 0);
    const run_log r = run(22);
    EXPECT_EQ(r.hits, hits_at(9, 0x3FE));
    const std::vector<std::string> first = models(r, 1);
    ASSERT_EQ(first.size(), 9u);
    // Each blade faces its own target: nine different orientations.
    std::vector<std::string> rows;
    for (const std::string &l : first)
        rows.push_back(l.substr(l.find("row0"), l.find(" at ") - l.find("row0")));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(std::unique(rows.begin(), rows.end()) - rows.begin(), 9);
}

TEST_F(Queld, AWaveDuringTheThrowMakesItsBladeFadeInsteadOfEnding) {
    start_fx_queld(0x10, 0);
    run(33);
    start_fx_queld_2(0x20, 0);
    const run_log r = run(20);
    // The id-2 blade (frames 29-36 of the throw, 0-3 here) draws on to the throw's run 11.
    EXPECT_EQ(r.last(r.per_frame("model")), 12) << "the wave's blade, frames 1-12";
    int thrown = 0;
    for (int f = 0; f < 20; f++)
        thrown += int(models(r, f).size());
    EXPECT_EQ(thrown, 8 + 12) << "the throw's blade 8 more runs (4 fading), the wave's 12";
    EXPECT_EQ(r.hits, (std::vector<at>{{4, 4}, {9, 5}}));
}

TEST_F(Queld, AStrikeWhoseTaskCannotBeAddedLandsAtOnce) {
    crowd_sequence_pool(0);
    start_fx_queld(0x10, 0);
    EXPECT_EQ(run(1).hits, hits_at(0, 0x10));
    // The waves' spawner has its slot but the waves have none.
    TearDown();
    SetUp();
    crowd_sequence_pool(0);
    start_fx_queld_2(0x30, 0);
    EXPECT_EQ(run(1).hits, hits_at(0, 0x30));
}

} // namespace
