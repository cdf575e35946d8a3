// SPECIAL/GESUI1 and its flood over the frame-log harness: every target hit at 40 after its
// splashes, the stage's dark moment, the end; which entry turns the flood back by where the
// targets lie; the surface semi-transparent until its level reaches 128 and after it falls;
// the crest's height law and the mirrored texture coordinates.
#include "battle/fx/fx_world.h"
#include "effects/enemy/gesui1.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

class Gesui1 : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        fx_harness::fake_actor &a = fx_harness::actor(ATTACKER);
        a.joints[9] = 9;
        a.joint_positions[9] = {a.position.x, -1000, a.position.z, 0};
        gesui1_set = set({table(6), table(6), nullptr, nullptr});
    }
    void TearDown() override {
        gesui1_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Gesui1, EveryTargetIsHitAtFortyAfterItsSplashes) {
    for (uint16_t mask : {uint16_t(0x1), uint16_t(0x7)}) {
        SCOPED_TRACE(mask);
        SetUp();
        static int opening;
        opening = 0;
        void (*harness_sound)(int32_t, int32_t) = fx_world.play_sound;
        fx_world.play_sound = [](int32_t id, int32_t) { opening = id; };
        start_fx_gesui1_1(mask, ATTACKER);
        fx_world.play_sound = harness_sound;
        EXPECT_EQ(opening, 306);
        const run_log r = run(70);
        EXPECT_EQ(r.hits, hits_at(40, mask));
        EXPECT_EQ(r.end, 59);
        EXPECT_EQ(r.stage[3], 4096) << "dark over 4 frames";
        EXPECT_EQ(r.stage[28], 0) << "back over 8 from 20";
        // Two splashes a target a frame from 37 to 43: the spray on the common texture.
        const std::vector<int> splashes = r.per_frame("quad batch 10");
        EXPECT_EQ(r.first(splashes), 37);
        EXPECT_EQ(splashes[37], __builtin_popcount(mask));
        TearDown();
    }
    SetUp();
}

TEST_F(Gesui1, TheEntriesTurnTheFloodBackByWhereTheTargetsLie) {
    const struct {
        int16_t attacker_z;
        int16_t first, second; // the direction after each entry
    } cases[] = {
        {2000, -1, 1},  // the targets (z -2000) nearer: the first entry turns it back
        {-4000, 1, -1}, // the attacker nearer: the second does
        {-2000, 1, 1},  // level with the targets: neither
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attacker_z);
        fx_harness::actor(ATTACKER).joint_positions[9].z = c.attacker_z;
        start_fx_gesui1_1(0x1, ATTACKER);
        EXPECT_EQ(gesui1_flood.direction, c.first);
        start_fx_gesui1_2(0x1, ATTACKER);
        EXPECT_EQ(gesui1_flood.direction, c.second);
    }
}

TEST_F(Gesui1, TheSurfaceIsOpaqueOnlyAtLevel128) {
    start_fx_gesui1_1(0x1, ATTACKER);
    const run_log r = run(52);
    const std::vector<int> solid = r.per_frame("packet 2c"), clear = r.per_frame("packet 2e");
    for (int f = 0; f < 52; f++) {
        SCOPED_TRACE(f);
        const bool opaque = f >= 4 && f <= 43;
        EXPECT_EQ(solid[size_t(f)] > 0, opaque && f < 50);
        EXPECT_EQ(clear[size_t(f)] > 0, !opaque && f < 50);
        EXPECT_LE(solid[size_t(f)] + clear[size_t(f)], 20 * 16);
    }
}

TEST_F(Gesui1, TheCrestAndTheMirroredTextureFollowTheirLaws) {
    flood_reset(&gesui1_flood);
    EXPECT_EQ(flood_height(gesui1_flood, -1, 8), 0);
    EXPECT_EQ(flood_height(gesui1_flood, 2049, 8), 0);
    EXPECT_EQ(flood_height(gesui1_flood, 1024, 8), -2500) << "the top, in the middle column";
    EXPECT_GT(flood_height(gesui1_flood, 1024, 0), -2500);
    const struct {
        uint8_t first, second, mirrored_first, mirrored_second;
    } pairs[] = {{0, 64, 255, 192}, {192, 255, 64, 0}, {64, 128, 192, 128}};
    for (const auto &p : pairs) {
        uint8_t a = p.first, b = p.second;
        flood_mirror_uv_pair(&a, &b);
        EXPECT_EQ(a, p.mirrored_first);
        EXPECT_EQ(b, p.mirrored_second);
    }
}

} // namespace
