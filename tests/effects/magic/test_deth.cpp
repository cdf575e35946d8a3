// magic/deth over the frame-log harness: the stage's darkening, the figure's events, the
// sounds and the hits for one target (the ribbon) and for several or a limit break (the
// sweep); the effect point from the size of the struck; the ribbon's segments on the
// figure's bone and the quads between them.
#include <gtest/gtest.h>

#include "battle/fx/dispatch.h"
#include "battle/fx/fx_played.h"
#include "effects/magic/deth.h"
#include "extra_log.h"

namespace {

using effect_log::frame_actor;

// Runs the deth effect in a fake battle and compares the recorded log with frame numbers worked
// out by hand. The fixture plugs its own action hook and result masks into the global fx_played,
// so a test picks the ribbon or the sweep through the target mask and g_kind. Inputs are set
// first, then start_fx_deth() is called, then the frames are stepped, because stage, sounds, hits
// and trail are read as they stood after a given frame.
uint8_t g_kind;
void acting_kind(int32_t, uint8_t *kind, uint8_t *id) {
    *kind = g_kind;
    *id = 0;
}

class Deth : public effect_log::fixture {
  protected:
    uint16_t result_masks[RESULT_FLAG_MASKS] = {};
    void SetUp() override {
        fixture::SetUp();
        g_kind = 0;
        fx_played_reset();
        fx_played.actor_action = acting_kind;
        fx_played.result_flag_masks = result_masks;
        effect_log::place_target(0, 0, -3000);
    }
    // fx_played is global and points into this fixture's result_masks, so it is reset before the
    // fixture goes away.
    void TearDown() override {
        deth_set = nullptr;
        fx_played_reset();
        fixture::TearDown();
    }
};

int count_packets(const std::vector<std::string> &lines) {
    int n = 0;
    for (const std::string &line : lines)
        if (line.rfind("packet 3a", 0) == 0) n++;
    return n;
}

TEST_F(Deth, TheFigureStrikesAtItsFrame40UnderADarkenedStage) {
    struct {
        uint16_t mask;
        uint8_t kind;
        // Bit 4 here marks actor 4 in the first result mask. With one ordinary target it decides
        // whether sound 424 plays at the strike; the sweep cases expect that sound with the mask
        // at 0.
        uint16_t flag0;
        bool sweep, strike_sound;
    } cases[] = {
        {0x10, 0, 0x10, false, true},
        {0x10, 0, 0x00, false, false},
        {0x70, 0, 0x00, true, true},
        {0x10, LIMIT_TYPE, 0x00, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100 + c.kind);
        restart();
        g_kind = c.kind;
        result_masks[0] = c.flag0;
        EXPECT_EQ(start_fx_deth(c.mask, 0), 0);
        extra_log::run r;
        extra_log::frames(120, &r);
        using ev = std::pair<int, uint32_t>;
        EXPECT_EQ(r.events, (std::vector<ev>{{31, 1}, {85, 2}}));
        std::vector<frame_actor> hits, want_sounds = {{0, 421}, {31, 420}, {54, 419}};
        for (int a = 4; a < 7; a++)
            if (c.mask >> a & 1) hits.push_back({70, a});
        if (c.strike_sound) want_sounds.push_back({70, 424});
        EXPECT_EQ(r.log.hits, hits);
        EXPECT_EQ(sounds, want_sounds);
        for (int f = 0; f <= 103; f++) {
            // Frame 9 gives 1836, then the level holds at 2048. The fall meets it without a step:
            // 26368 - 256 * 95 is 2048, frame 102 gives 256 and frame 103 gives 0.
            const int want = f < 10 ? 204 * f : f < 95 ? 2048 : f < 103 ? 26368 - 256 * f : 0;
            EXPECT_EQ(r.log.stage[size_t(f)], want) << f;
        }
        EXPECT_EQ(r.log.end, 107) << "the last spreading smoke (from 95) draws 12 frames";
        // The sweep's band: 8 quads between each two edges; the ribbon: one.
        const int per_pair = c.sweep ? 8 : 1;
        // A quad needs two edges, so the frame that lays the first edge draws none. By frame 60
        // the sweep has 5 pairs, 40 packets, and the ribbon, one frame ahead, has 6.
        const int first = c.sweep ? 55 : 54;
        EXPECT_EQ(count_packets(r.log.lines[size_t(first)]), 0);
        EXPECT_EQ(count_packets(r.log.lines[size_t(first + 1)]), per_pair);
        EXPECT_EQ(count_packets(r.log.lines[60]), per_pair * (c.sweep ? 5 : 6));
    }
}

TEST_F(Deth, ThePointStandsBeforeTheTargetByItsSize) {
    struct {
        int size;
        // Distance in front of the joint along z. 524 is 300 + 224, while size 1700 stays at 1900,
        // below the 1924 that the same sum would give.
        int radius;
    } cases[] = {{300, 524}, {1700, 1900}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        restart();
        fx_harness::actor(4).size = c.size;
        fx_harness::actor(4).joints[10] = 10;
        start_fx_deth(0x10, 0);
        extra_log::run r;
        extra_log::frames(1, &r);
        const psx_svector joint = fx_harness::actor(4).joint_positions[10];
        EXPECT_EQ(deth_point.x, joint.x);
        EXPECT_EQ(deth_point.z, joint.z - c.radius);
        // The point sits 300 below the joint in y but never passes 0: a joint at -1000 gives -700,
        // one at -100 gives 0.
        EXPECT_EQ(deth_point.y, std::min(0, joint.y + 300));
    }
}

TEST_F(Deth, TheRibbonFollowsTheFiguresBone) {
    fx_actors[3].joint_count = 8;
    psx_matrix bone{};
    // 4096 stands for 1.0, so this bone has no turn and the segment's ends are plain offsets from
    // its translation: none for the inner end, 50 in y and -470 in z for the outer.
    bone.m[0][0] = bone.m[1][1] = bone.m[2][2] = 4096;
    bone.t[0] = 100, bone.t[1] = -1000, bone.t[2] = 2000;
    fx_harness::place_bone(3, 6, bone);
    start_fx_deth(0x10, 0);
    extra_log::run r;
    extra_log::frames(55, &r);
    const deth_segment &s = deth_trail.segment[0];
    EXPECT_EQ(s.live, 1);
    EXPECT_EQ(s.inner.x, 100);
    EXPECT_EQ(s.inner.y, -1000);
    EXPECT_EQ(s.inner.z, 2000);
    EXPECT_EQ(s.outer.y, -950);
    EXPECT_EQ(s.outer.z, 1530);
    extra_log::frames(20, &r);
    EXPECT_EQ(deth_trail.tail, deth_trail.head) << "every segment dropped by frame 39";
}

} // namespace
