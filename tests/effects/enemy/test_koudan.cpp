// SPECIAL/KOUDAN2 and KOUDAN1 over the frame-log harness: three bullets (one) at each
// target, 4 frames apart, struck at its frame 20; the stage darkened by the first
// timeline's request (later ones ignored while it ramps) and brought back; the bullet's
// string of sprites anchored at its start point; a full pool and a missing set.
#include "effects/enemy/koudan1.h"
#include "effects/enemy/koudan2.h"

#include "attack_fixture.h"

namespace {

using namespace limit_test;
using attack_test::attack_fixture;

class Koudan : public attack_fixture {
  protected:
    fx_harness::fake_model flash;
    void TearDown() override {
        koudan2_set = koudan1_set = nullptr;
        attack_fixture::TearDown();
    }
    void give_data(render_object **to, int rows) {
        std::vector<spt_record *> tables;
        for (int row = 1; row < rows; row++)
            tables.push_back(table(6));
        *to = set(tables, {&flash.model});
    }
};

TEST_F(Koudan, EachTargetIsStruckAtTwentyWithTheFlash) {
    const struct {
        bool twin2;
        uint16_t mask;
        bool data;
        std::vector<at> hits, sounds;
        int end;
    } cases[] = {
        {true, 0x10, true, {{20, 4}}, {{0, 392}, {25, 393}}, 49},
        {true,
         0x70,
         true,
         {{20, 4}, {24, 5}, {28, 6}},
         {{0, 392}, {25, 393}, {29, 393}, {33, 393}},
         57},
        {true, 0x10, false, {{20, 4}}, {{0, 392}, {25, 393}}, 49},
        {false, 0x10, true, {{20, 4}}, {{0, 392}, {20, 393}}, 39},
        {false,
         0x70,
         true,
         {{20, 4}, {24, 5}, {28, 6}},
         {{0, 392}, {20, 393}, {24, 393}, {28, 393}},
         47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.twin2 ? "KOUDAN2 " : "KOUDAN1 ") + std::to_string(c.mask) +
                     (c.data ? " data" : " none"));
        SetUp();
        if (c.data) give_data(c.twin2 ? &koudan2_set : &koudan1_set, c.twin2 ? 19 : 18);
        (c.twin2 ? start_fx_koudan2 : start_fx_koudan1)(c.mask, 0);
        const run_log r = run(80);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        if (c.twin2) {
            // Dark over 10 frames from the first timeline, back from its frame 40.
            EXPECT_GE(r.stage[9], 4095);
            EXPECT_EQ(r.stage[39], r.stage[9]);
            EXPECT_LT(r.stage[40], r.stage[39]);
        } else {
            EXPECT_EQ(r.stage[10], 0);
        }
        if (c.data && c.mask == 0x10) {
            // Thirteen sprites a bullet: KOUDAN2's three from frames 0, 3 and 6, 15 frames
            // each; KOUDAN1's one for 20 frames.
            const std::vector<int> quads = r.per_frame("quad");
            EXPECT_EQ(quads[0], 13);
            EXPECT_EQ(quads[7], c.twin2 ? 39 : 13);
            EXPECT_EQ(r.per_frame("model")[c.twin2 ? 25 : 20], 1) << "the flash";
        }
        TearDown();
    }
}

// The string runs from the bullet through the battle's origin, wherever the bullet
// started; the divisions truncate toward zero.
TEST_F(Koudan, TheStringRunsFromTheBulletThroughTheBattleOrigin) {
    const psx_svector at = {1800, -601, 1201, 0};
    const struct {
        int i;
        psx_svector want;
    } cases[] = {
        {0, at},           {3, {900, -300, 600, 0}},  {5, {300, -100, 200, 0}},
        {6, {0, 0, 0, 0}}, {9, {-900, 300, -600, 0}},
    };
    for (const auto &c : cases) {
        const psx_svector p = koudan_string_point(at, c.i);
        EXPECT_EQ(p.x, c.want.x) << c.i;
        EXPECT_EQ(p.y, c.want.y) << c.i;
        EXPECT_EQ(p.z, c.want.z) << c.i;
    }
}

TEST_F(Koudan, AFullPoolStillStrikes) {
    for (auto start : {start_fx_koudan2, start_fx_koudan1}) {
        SetUp();
        crowd_pool(1);
        start(0x30, 0);
        EXPECT_EQ(run(6).hits, (std::vector<at>{{0, 4}, {4, 5}}));
        TearDown();
    }
}

} // namespace
