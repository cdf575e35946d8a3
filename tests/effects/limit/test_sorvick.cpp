// LIMIT/SORVICK over the frame-log harness: per target three slashes from runs 5, 15 and
// 26 that zoom for four runs and hold until the hit on run 37, then eight afterimages
// each; sounds 18, 18, 27 and 33; the last afterimage gone on frame 46.
#include "effects/limit/sorvick.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

class Sorvick : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        sorvick_handle = nullptr;
    }
    void TearDown() override {
        sorvick_handle = nullptr;
        limit_fixture::TearDown();
    }
};

// Draws per frame of one slash that starts on main run `start`: itself until run 36,
// then afterimage k from run 37 + k for 8 - 3k/4 runs.
std::vector<int> slash_draws(int start, int frames) {
    std::vector<int> out(size_t(frames), 0);
    for (int f = start; f < 37; f++)
        out[size_t(f)]++;
    for (int k = 0; k < 8; k++)
        for (int f = 37 + k; f < 37 + k + 8 - 3 * k / 4; f++)
            out[size_t(f)]++;
    return out;
}

TEST_F(Sorvick, ThreeSlashesHoldUntilTheHitAndBreakIntoAfterimages) {
    // Six targets' afterimages (144 at once) outgrow the effect pool: those that find no
    // slot are left out, the rest of the effect goes on.
    struct row {
        uint16_t mask;
        bool pool_enough;
    };
    for (const row c : {row{0x10, true}, row{0x30, true}, row{0x3F0, false}}) {
        const uint16_t mask = c.mask;
        SCOPED_TRACE(mask);
        SetUp();
        sorvick_handle = set({table(2), table(2), table(2)});
        EXPECT_EQ(start_fx_sorvick(mask, 0), 0);
        const run_log r = run(50);
        const int n = __builtin_popcount(mask);
        EXPECT_EQ(r.hits, hits_at(37, mask));
        std::vector<at> sounds;
        for (int id_frame : {9, 19, 30, 37})
            for (int t = 0; t < n; t++)
                sounds.push_back({id_frame, id_frame == 30 ? 27 : id_frame == 37 ? 33 : 18});
        std::stable_sort(sounds.begin(), sounds.end(),
                         [](const at &a, const at &b) { return a.frame < b.frame; });
        EXPECT_EQ(r.sounds, sounds);
        if (c.pool_enough)
            EXPECT_EQ(r.end, 46);
        else
            EXPECT_LE(r.end, 46);
        for (int row = 0; row < 3; row++) {
            std::vector<int> want = slash_draws(row == 0 ? 5 : row == 1 ? 15 : 26, 50);
            for (int &w : want)
                w *= n;
            const std::vector<int> got = r.per_frame("quad batch 1" + std::to_string(row));
            for (size_t f = 0; f < want.size(); f++)
                if (c.pool_enough || f < 37)
                    EXPECT_EQ(got[f], want[f]) << "row " << row << " frame " << f;
                else
                    EXPECT_LE(got[f], want[f]) << "row " << row << " frame " << f;
        }
        TearDown();
    }
}

TEST_F(Sorvick, TheSlashZoomsInBrighteningAndTheAfterimagesFadeAsTheyGrow) {
    sorvick_handle = set({table(1), table(1), table(1)});
    start_fx_sorvick(0x10, 0);
    const run_log r = run(47);
    // The harness logs the draw matrix's diagonal: 4.0 down to 1.75 over the zoom, then
    // 1.0; afterimage k at 1 + 7k/8 of it.
    auto diag = [&](int frame, const std::string &batch) {
        for (const std::string &l : r.draws[size_t(frame)])
            if (l.rfind("quad batch " + batch, 0) == 0) return l.substr(l.find("diag"));
        return std::string();
    };
    EXPECT_NE(diag(5, "10"), diag(8, "10"));
    EXPECT_EQ(diag(9, "10"), diag(20, "10")) << "held at one size";
    EXPECT_NE(diag(45, "10"), diag(37, "10")) << "afterimage 1 is larger and turned";
    // The colour: 0 at the zoom's first run, 128 while held, 128 - 16c as an image fades.
    auto argb = [&](int frame) {
        for (const std::string &l : r.draws[size_t(frame)])
            if (l.rfind("quad batch 10", 0) == 0) return l.substr(l.find("argb"), 13);
        return std::string();
    };
    EXPECT_NE(argb(5), argb(20));
    EXPECT_NE(argb(37), argb(40)) << "afterimage 0 has faded three steps";
}

TEST_F(Sorvick, TheHitLandsWhenItsTimelineCannotBeAdded) {
    crowd_pool(1);
    start_fx_sorvick(0x50, 0);
    EXPECT_EQ(run(2).hits, hits_at(0, 0x50));
}

} // namespace
