// SPECIAL/SMOG over the frame-log harness: each target struck at its frame 25; the six
// puffs in a line toward the target stopping short of it; the wavy sheet's eight quads,
// their rows of the texture and their sway; no texture, no sheet.
#include <cmath>

#include "battle/fx/fx_matrix.h"
#include "effects/enemy/smog.h"
#include "effects/limit/limit_fixture.h"
#include "graphics/psxgraph.h"

namespace {

using namespace limit_test;

class Smog : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        smog_set = set({table(1), table(6), table(6), table(6), table(6), table(6), table(6),
                        table(6), table(6), nullptr});
    }
    void TearDown() override {
        smog_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Smog, EachTargetIsStruckAtItsFrameTwentyFive) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_smog(mask, 0);
        const run_log r = run(60);
        std::vector<at> hits;
        for (int a = 4, f = 25; a < 10; a++)
            if (mask >> a & 1) hits.push_back({f, a}), f += 4;
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(r.end, mask == 0x10 ? 32 : 40) << "the last sparks of 27 play 6 frames";
        TearDown();
    }
    SetUp();
}

TEST_F(Smog, ThePuffsFlyInALineAndStopShortOfTheTarget) {
    start_fx_smog(0x10, 0);
    const run_log r = run(8);
    // Row 0 is batch 10: six puffs a frame for their eight frames.
    const std::vector<int> puffs = r.per_frame("quad batch 10");
    EXPECT_EQ(puffs[0], 6);
    EXPECT_EQ(puffs[7], 6);
    auto z_of = [](const std::string &l) {
        const size_t at = l.find(" at (");
        double x, y, z;
        sscanf(l.c_str() + at + 5, "%lf,%lf,%lf", &x, &y, &z);
        return z;
    };
    double last = -1e9, rear = 1e9;
    for (const std::string &l : r.draws[7])
        if (l.rfind("quad batch 10", 0) == 0) rear = std::min(rear, z_of(l));
    for (const std::string &l : r.draws[0])
        if (l.rfind("quad batch 10", 0) == 0) {
            EXPECT_LT(z_of(l), last == -1e9 ? 1e9 : last) << "each behind the one before";
            last = z_of(l);
        }
    // The target stands at z 2000 (camera 6000 behind): the rear puff, 300 out, stops
    // short of it.
    EXPECT_LT(rear, 2000 + CAMERA_Z);
}

TEST_F(Smog, TheSheetIsEightSwayingQuadsDownItsTexture) {
    psx_matrix m{};
    psx_identity_matrix(&m);
    m.t[2] = 8000;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform(); // as the puff's matrix helpers leave it
    EXPECT_EQ(fx_smog_draw_wisp(8, 0, 800, 100), 8);
    const std::vector<std::string> lines = fx_harness::pending();
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].rfind("packet 2e", 0), 0u) << lines[i];
        char uv[32];
        snprintf(uv, sizeof uv, "uv 0,%zu)", 16 * i);
        EXPECT_NE(lines[i].find(uv), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find("646464"), std::string::npos) << "grey 100";
    }
    smog_set = nullptr;
    EXPECT_EQ(fx_smog_draw_wisp(8, 0, 800, 100), 0) << "no texture, nothing drawn";
}

} // namespace
