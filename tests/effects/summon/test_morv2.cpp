// SUMMON/morv2 over the frame-log harness: the visits of the targets (struck or cut), the
// end at 275 + 15 x the targets, the creature's events, the stage, the targets' freezes,
// the blade's glow at bone 18 (or the first bone of a smaller skeleton), the afterimages
// and the trail, a mask without targets and a pause during a cut.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "effects/summon/morv2.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;
using summon_log::IDENTITY;

uint16_t g_flag_masks[RESULT_FLAG_MASKS];
std::vector<std::pair<int, int>> g_done; // (frame, actor)

class Morv2 : public summon_log::fixture {
  protected:
    fx_harness::fake_model models[1];
    std::vector<int> hide_flags, frozen, blade_packets, target_flags;
    void SetUp() override {
        fixture::SetUp();
        morv2_set = nullptr;
        for (uint16_t &m : g_flag_masks)
            m = 0;
        fx_played.result_flag_masks = g_flag_masks;
        g_done.clear();
        fx_played.actor_done = [](int32_t a) { g_done.push_back({effect_log::g_frame, a}); };
        bones(20);
        for (auto *v : {&hide_flags, &frozen, &blade_packets, &target_flags})
            v->clear();
    }
    void TearDown() override {
        morv2_set = nullptr;
        fx_played_reset();
        fixture::TearDown();
    }
    void bones(int n) {
        fx_actors[3].joint_count = int16_t(n);
        for (int b = 0; b < n; b++) {
            psx_matrix m = IDENTITY;
            m.t[0] = 100 * b;
            m.t[2] = 2000;
            fx_harness::place_bone(3, b, m);
        }
    }
    void give_data() {
        set.model(&models[0].model);
        for (int row = 1; row <= 4; row++)
            set.sprite(fx_harness::batch(100 + row), effect_log::sprite_table(2));
        morv2_set = set.done();
    }
    // The blade's packets: its semi-transparent triangles and quads.
    void after_frame(const run_log &r) override {
        const int f = int(r.lines.size()) - 1;
        hide_flags.push_back(stage_hide_flags);
        frozen.push_back(int(fx_actors[4].draw_flags & 2));
        blade_packets.push_back(count(r, f, "packet 32") + count(r, f, "packet 3a"));
        target_flags.push_back(int(fx_actors[5].state_flags));
    }
};

TEST_F(Morv2, EveryTargetIsVisitedStruckOrCut) {
    struct {
        uint16_t mask, cut;
        int caster_z;
        std::vector<frame_actor> hits;
        std::vector<std::pair<int, int>> done;
        int end, facing;
        std::vector<frame_actor> cut_sounds;
    } cases[] = {
        {0x10, 0, 0, {{259, 4}}, {}, 290, 2048, {}},
        {0x70, 0, 0, {{259, 4}, {274, 5}, {289, 6}}, {}, 320, 2048, {}},
        // Not beyond the caster: half a turn.
        {0x70, 0, 6000, {{259, 4}, {274, 5}, {289, 6}}, {}, 320, 4096, {}},
        // The second target's result carries flag 0: sound 419 in place of its hit, and
        // its cut (from the visit's fourth frame) ends its action.
        {0x30, 0x20, 0, {{259, 4}}, {{277, 5}}, 305, 2048, {{274, 419}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        g_flag_masks[0] = c.cut;
        give_data();
        EXPECT_EQ(start_fx_morv2(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0) << "the rain stays";
        run_log r;
        play(340, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(g_done, c.done);
        std::vector<frame_actor> want = {{10, 569}, {145, 572}, {215, 583}, {230, 583}, {245, 583}};
        want.insert(want.end(), c.cut_sounds.begin(), c.cut_sounds.end());
        want.push_back({c.end - 15, 586});
        EXPECT_EQ(sounds, want);
        EXPECT_EQ(creature,
                  (std::vector<creature_event>{{84, FX_EVENT_EXTRA_ENTER, 0, -30000, 0, c.facing},
                                               {c.end - 2, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(r.end, c.end);
        if (c.cut) {
            // Bit 0x10 while the camera looks at it, given back when the cut starts.
            EXPECT_EQ(target_flags[273] & 0x10, 0);
            EXPECT_EQ(target_flags[274] & 0x10, 0x10);
            EXPECT_EQ(target_flags[277] & 0x10, 0);
        }
        // The camera looks at each target's hit joint in turn.
        EXPECT_EQ(focuses[259].x, -1000);
        EXPECT_EQ(focuses[259].z, 3000);
    }
}

// The stage is black and hidden 9-169, grey at each flash after a swing, half dark during
// the visits and bright again after them; the targets' animation stops after each swing.
TEST_F(Morv2, TheStageAndTheFreezes) {
    give_data();
    start_fx_morv2(0x10, 0);
    run_log r;
    play(300, &r);
    EXPECT_EQ(hide_flags[8], 0);
    EXPECT_EQ(hide_flags[9], 0x0f);
    EXPECT_EQ(hide_flags[169], 0x0f);
    EXPECT_EQ(hide_flags[170], 0);
    EXPECT_EQ(r.stage[30], 4095);
    for (int f : {223, 238, 253}) {
        EXPECT_EQ(r.colour[size_t(f)], (std::array<int, 3>{128, 128, 128})) << f;
        EXPECT_EQ(r.stage[size_t(f)], 4096) << f;
        EXPECT_EQ(r.stage[size_t(f + 6)], 2048) << f;
    }
    std::vector<int> held;
    for (int f = 0; f < 300; f++)
        if (frozen[size_t(f)]) held.push_back(f);
    std::vector<int> want;
    for (int from : {223, 238, 253})
        for (int f = from; f < from + 6; f++)
            want.push_back(f);
    EXPECT_EQ(held, want);
    EXPECT_EQ(r.stage[273], 2048);
    EXPECT_EQ(r.stage[274], 0);
}

// The glow's 31 faces at bone 18 from frame 85 to the visits; each swing's afterimages
// (nine, the last ones fewer frames) and its trail's 32 quads.
TEST_F(Morv2, TheBladeGlowsAndSwings) {
    give_data();
    start_fx_morv2(0x10, 0);
    run_log r;
    play(300, &r);
    EXPECT_EQ(blade_packets[83], 0);
    EXPECT_EQ(blade_packets[85], 31);
    EXPECT_EQ(blade_packets[200], 31);
    EXPECT_EQ(blade_packets[262], 0) << "no glow while the camera visits the targets";
    EXPECT_EQ(blade_packets[276], 31);
    // Swing at 214: at its frame 8 nine afterimages and the trail's newest quads besides
    // the glow; at 15 (229) the next swing starts again from nothing.
    const int at222 = blade_packets[222] - 31;
    EXPECT_EQ(at222, 9 * 31 + 32 - 4 * 0) << "nine afterimages and 32 quads";
}

// A creature smaller than bone 18 holds the blade at its first bone; a mask without
// targets plays the swings and ends without visiting anybody.
TEST_F(Morv2, SmallSkeletonsAndEmptyMasks) {
    bones(4);
    give_data();
    start_fx_morv2(0x10, 0);
    run_log r;
    play(300, &r);
    EXPECT_EQ(blade_packets[100], 31);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{259, 4}}));
    restart();
    give_data();
    start_fx_morv2(0, 0);
    run_log e;
    play(300, &e);
    EXPECT_TRUE(e.hits.empty());
    EXPECT_EQ(e.end, 275);
}

// While paused during a cut its halves keep sliding apart (36 units in all) while its
// counter stands still.
TEST_F(Morv2, APauseDuringACutKeepsItsHalvesSliding) {
    g_flag_masks[0] = 0x10;
    give_data();
    start_fx_morv2(0x10, 0);
    run_log r;
    play(264, &r);
    fx_harness::set_paused(1);
    battle_running = 1;
    play(12, &r);
    std::vector<std::string> halves;
    for (const std::string &l : r.lines.back())
        if (l.rfind("packet 2c", 0) == 0) halves.push_back(l);
    ASSERT_EQ(halves.size(), 2u);
    fx_harness::set_paused(0);
    play(60, &r);
    EXPECT_EQ(g_done, (std::vector<std::pair<int, int>>{{262, 4}}));
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(r.end, 290 + 12);
}

} // namespace
