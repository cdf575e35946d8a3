// SUMMON/BRISTAM over the frame-log harness: every target struck at 291, the placement and
// the creature's rise, the ground picture's four layers, the pit's morph (also under a
// pause, which no longer changes it) and its fresh start on a second play, a missing smoke
// table, and the bolts' colour ramp.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/fx/fx_world.h"
#include "effects/summon/bristam.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

struct capture {
    int width, height, kind, mode;
};
std::vector<capture> g_captures;
std::vector<int> g_freed;
int g_next_layer;

class Bristam : public summon_log::fixture {
  protected:
    fx_harness::fake_model models[2];
    std::vector<int> hide_flags, deepest, creature_y;
    void SetUp() override {
        fixture::SetUp();
        bristam_set = nullptr;
        g_captures.clear();
        g_freed.clear();
        g_next_layer = 0;
        fx_world.capture_floor = [](const fx_floor_capture *c) {
            g_captures.push_back({c->width, c->height, c->grab[1], c->mode});
            return int32_t(g_next_layer++);
        };
        fx_world.free_layer = [](int32_t i) { g_freed.push_back(i); };
        hide_flags.clear();
        deepest.clear();
        creature_y.clear();
    }
    void TearDown() override {
        bristam_set = nullptr;
        fixture::TearDown();
    }
    // Models in rows 0-1, sprite rows of four frames; row 2 (the smoke) without a table
    // when smoke is false.
    void give_data(bool smoke = true) {
        for (int row = 0; row < 15; row++) {
            if (row < 2)
                set.model(&models[row].model);
            else
                set.sprite(fx_harness::batch(100 + row),
                           row == 2 && !smoke ? nullptr : effect_log::sprite_table(4));
        }
        bristam_set = set.done();
    }
    static int pit_depth() {
        int d = 0;
        for (int i = 0; i < BRISTAM_PIT_VERTICES; i++)
            d = std::max(d, int(fx_bristam_pit_vertex(i).y));
        return d;
    }
    void after_frame(const run_log &) override {
        hide_flags.push_back(stage_hide_flags);
        deepest.push_back(pit_depth());
        creature_y.push_back(fx_actors[3].y);
    }
};

TEST_F(Bristam, EveryTargetStruckAt291) {
    struct {
        uint16_t mask;
        int caster_z, origin_z, facing;
    } cases[] = {{0x10, 0, -2000, 2048}, {0x70, 0, -2000, 2048}, {0x70, 5000, 8000, 4096}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        give_data();
        EXPECT_EQ(start_fx_bristam(c.mask, 0), 0);
        EXPECT_EQ(int32_t(bristam_effect_matrix.t[2]), c.origin_z);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(340, &r);
        std::vector<frame_actor> hits;
        for (int a = 4; a < 7; a++)
            if (c.mask >> a & 1) hits.push_back({291, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{5, 525}, {85, 528}, {155, 531}, {215, 534}}));
        EXPECT_EQ(creature, (std::vector<creature_event>{
                                {43, FX_EVENT_EXTRA_ENTER, 0, 20000, c.origin_z, c.facing},
                                {289, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(hide_flags[290], 0x08);
        EXPECT_EQ(hide_flags[291], 0);
        EXPECT_GT(r.end, 291);
    }
}

// The creature rises from 20000 below the ground to 1000 above it over 40 frames, swelling
// from half size and fading in by its frame 29, then settles onto the ground.
TEST_F(Bristam, TheCreatureRisesOutOfThePit) {
    give_data();
    start_fx_bristam(0x10, 0);
    run_log r;
    play(100, &r);
    EXPECT_LE(creature_y[44], 20000);
    EXPECT_GT(creature_y[44], 15000);
    EXPECT_EQ(creature_y[83], -1000);
    EXPECT_EQ(creature_y[88], 0);
    EXPECT_EQ(creature_y[99], 0);
    EXPECT_EQ(fx_actors[3].pulse, 0);
    EXPECT_EQ(fx_actors[3].scale, 4096);
}

// Four pictures of the ground at frame 5, quads then triangles, each opaque then additive,
// 96 x 128 (192 x 256 in the 640x480 layout); given back at 291, the triangles first.
TEST_F(Bristam, TheGroundPicturesLiveFrom5To291) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        restart();
        fx_view.scale = scale;
        give_data();
        start_fx_bristam(0x10, 0);
        run_log r;
        play(5, &r);
        EXPECT_TRUE(g_captures.empty());
        play(1, &r);
        ASSERT_EQ(g_captures.size(), 4u);
        const int w = scale == 2 ? 192 : 96, h = scale == 2 ? 256 : 128;
        const std::vector<std::array<int, 4>> want = {
            {w, h, 12, 4}, {w, h, 12, 1}, {w, h, 4, 4}, {w, h, 4, 1}};
        for (size_t i = 0; i < 4; i++)
            EXPECT_EQ((std::array<int, 4>{g_captures[i].width, g_captures[i].height,
                                          g_captures[i].kind, g_captures[i].mode}),
                      want[i]);
        play(285, &r);
        EXPECT_TRUE(g_freed.empty());
        play(1, &r);
        EXPECT_EQ(g_freed, (std::vector<int>{2, 3, 0, 1}));
    }
}

// The pit deepens through its ten keyframes, four steps each, from frame 6 to 45 and keeps
// the last. A pause in the middle holds it where it stands and the morph goes on as before
// afterwards; a second play starts from the stored, shallower pit.
TEST_F(Bristam, ThePitMorphsAndAPauseChangesNothing) {
    std::vector<int> plain;
    for (int pause : {0, 7}) {
        SCOPED_TRACE(pause);
        restart();
        give_data();
        start_fx_bristam(0x10, 0);
        EXPECT_EQ(pit_depth(), 11584);
        run_log r;
        // Held at frame 18, the first step toward keyframe 3, which would take its deltas
        // again from the blended vertices on every held call.
        play(18, &r);
        fx_harness::set_paused(pause ? 1 : 0);
        play(pause, &r);
        for (int f = 18; f < 18 + pause; f++)
            EXPECT_EQ(deepest[size_t(f)], deepest[17]) << f;
        fx_harness::set_paused(0);
        play(60 - pause, &r);
        std::vector<int> after(deepest.begin() + 18 + pause, deepest.end());
        if (!pause)
            plain = after;
        else
            EXPECT_TRUE(std::equal(after.begin(), after.end(), plain.begin()));
        EXPECT_EQ(deepest[9], fx_bristam_keyframe_depth(0));
        EXPECT_EQ(deepest.back(), fx_bristam_keyframe_depth(9));
    }
    start_fx_bristam(0x10, 0);
    EXPECT_EQ(pit_depth(), 11584);
}

// Without the smoke table the dust, the falling dust and the bursts end at their first
// call and the effect still ends; with it each dust plays the table's four frames.
TEST_F(Bristam, AMissingSmokeTableEndsTheDust) {
    for (bool smoke : {true, false}) {
        SCOPED_TRACE(smoke);
        restart();
        give_data(smoke);
        start_fx_bristam(0x10, 0);
        run_log r;
        play(120, &r);
        // The frame's new particles are first called on the next frame.
        EXPECT_EQ(live_particles(&bristam_pool), smoke ? 6 * 5 + 4 * 4 : 6 + 4);
        play(220, &r);
        EXPECT_GT(r.end, 291);
        EXPECT_EQ(live_particles(&bristam_pool), 0);
    }
}

// Grey, to blue, to dark violet, to black.
TEST_F(Bristam, TheBoltsCoolThroughTheirColours) {
    struct {
        int a;
        uint32_t rgb;
    } cases[] = {{0, 0x808080},    {1365, 0x804000}, {2048, 0x5f1f10},
                 {2730, 0x400020}, {4095, 0},        {5000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(fx_bristam_bolt_colour(c.a), c.rgb) << c.a;
}

} // namespace
