// SUMMON/wirbo over the frame-log harness: who is struck when (at the end, or thrown into
// the sky), the placement and the creature's events, the stage tint and flags, the flash
// pulse, the ground picture's layers, the turned view and a pause during it, the torn
// stones' pool and holes with a full pool, a missing puff table, and what a second play
// keeps of the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "effects/summon/wirbo.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

struct capture {
    int width;
    int kind;
    psx_matrix matrix;
};
std::vector<capture> g_captures;
std::vector<int> g_freed;
int g_next_layer;

class Wirbo : public summon_log::fixture {
  protected:
    fx_harness::fake_model models[4];
    uint16_t result_masks[RESULT_FLAG_MASKS] = {};
    std::vector<int> hide_flags, flash_tiles;
    void SetUp() override {
        fixture::SetUp();
        wirbo_set = nullptr;
        for (uint16_t &m : result_masks)
            m = 0;
        fx_played.result_flag_masks = result_masks;
        g_captures.clear();
        g_freed.clear();
        g_next_layer = 1;
        fx_world.capture_floor = [](const fx_floor_capture *c) {
            g_captures.push_back({c->width, c->grab[1], *c->matrix});
            return int32_t(g_next_layer++);
        };
        fx_world.free_layer = [](int32_t i) { g_freed.push_back(i); };
        hide_flags.clear();
        flash_tiles.clear();
    }
    void TearDown() override {
        wirbo_set = nullptr;
        fx_played.result_flag_masks = nullptr;
        fixture::TearDown();
    }
    // Models in rows 0-3, sprite rows of three frames; the puffs' row 20 without a table
    // when puff_table is false.
    void give_data(bool puff_table = true) {
        for (int row = 0; row < 25; row++) {
            if (row < 4)
                set.model(&models[row].model);
            else
                set.sprite(fx_harness::batch(100 + row),
                           row == 20 && !puff_table ? nullptr : effect_log::sprite_table(3));
        }
        wirbo_set = set.done();
    }
    void after_frame(const run_log &r) override {
        hide_flags.push_back(stage_hide_flags);
        flash_tiles.push_back(count(r, int(r.lines.size()) - 1, "packet 62"));
    }
};

// Targets without result flag 0 are struck at 405; those with it are thrown up twice and
// struck in the sky, never at 405.
TEST_F(Wirbo, StruckAtTheEndOrThrownIntoTheSky) {
    struct {
        uint16_t mask, thrown;
    } cases[] = {{0x10, 0}, {0x70, 0}, {0x70, 0x20}, {0x70, 0x70}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 1000 + c.thrown);
        restart();
        result_masks[0] = c.thrown;
        give_data();
        EXPECT_EQ(start_fx_wirbo(c.mask, 0), 0);
        run_log r;
        play(560, &r);
        ASSERT_GT(r.end, 405);
        std::vector<frame_actor> at_end;
        for (int a = 4; a < 7; a++)
            if ((c.mask & ~c.thrown) >> a & 1) at_end.push_back({405, a});
        std::vector<frame_actor> last, sky;
        for (const frame_actor &h : r.hits)
            (h.first == 405 && !(c.thrown >> h.second & 1) ? last : sky).push_back(h);
        EXPECT_EQ(last, at_end);
        // Each thrown target once, after its second climb (the first takes 28 frames).
        std::vector<int> who;
        for (const frame_actor &h : sky) {
            EXPECT_GE(h.first, 320 + 28);
            who.push_back(h.second);
        }
        std::vector<int> want;
        for (int a = 4; a < 7; a++)
            if (c.thrown >> a & 1) want.push_back(a);
        std::sort(who.begin(), who.end());
        EXPECT_EQ(who, want);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{5, 538}, {120, 541}, {280, 544}, {310, 547}}));
        // Everybody gets the saved height back at 404; a target thrown later flies on.
        for (int a = 4; a < 7; a++)
            if ((c.mask & ~c.thrown) >> a & 1) EXPECT_EQ(fx_actors[a].y, 0);
    }
}

// The origin 7000 in front of the targets' centre (0, 0, 3000) on the caster's side: a
// caster beyond the targets turns the effect by half a turn, the creature's facing and the
// ground picture with it.
TEST_F(Wirbo, PlacedOnTheCastersSide) {
    struct {
        int caster_z, origin_z, facing, top_down_x;
    } cases[] = {{0, -4000, 2048, -512}, {5000, 10000, 4096, 512}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        give_data();
        start_fx_wirbo(0x70, 0);
        EXPECT_EQ(int32_t(wirbo_effect_matrix.t[2]), c.origin_z);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(430, &r);
        EXPECT_EQ(creature, (std::vector<creature_event>{{74, FX_EVENT_EXTRA_ENTER, 0, -20000,
                                                          c.origin_z, int16_t(c.facing)},
                                                         {308, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        ASSERT_EQ(g_captures.size(), 2u);
        EXPECT_EQ(g_captures[0].matrix.m[0][0], c.top_down_x);
    }
}

// The ground is grabbed at 154 as quads, then triangles, at 128 x 128 (256 x 256 in the
// 640x480 layout), and given back at 405, the triangle layer first.
TEST_F(Wirbo, TheGroundPictureLivesFrom154To405) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        restart();
        fx_view.scale = scale;
        give_data();
        start_fx_wirbo(0x10, 0);
        run_log r;
        play(154, &r);
        EXPECT_TRUE(g_captures.empty());
        play(1, &r);
        ASSERT_EQ(g_captures.size(), 2u);
        EXPECT_EQ(g_captures[0].kind, 12);
        EXPECT_EQ(g_captures[1].kind, 4);
        EXPECT_EQ(g_captures[0].width, scale == 2 ? 256 : 128);
        play(250, &r);
        EXPECT_TRUE(g_freed.empty());
        play(1, &r);
        EXPECT_EQ(g_freed, (std::vector<int>{2, 1}));
        EXPECT_EQ(wirbo_layers[0], -1);
        EXPECT_EQ(wirbo_layers[1], -1);
    }
}

// The tint passes from one of six colours to the next every 16 frames; the stage is hidden
// once the white-out has run (330), shown again at 404, and every flag is gone at 405.
// The flash pulse brightens over 280-283 and fades by 288; the last flash rises from 380
// and is gone five frames after 404.
TEST_F(Wirbo, TheStageAndTheFlashes) {
    give_data();
    start_fx_wirbo(0x10, 0);
    run_log r;
    play(430, &r);
    EXPECT_EQ(r.colour[0], (std::array<int, 3>{144, 144, 0}));
    EXPECT_EQ(r.colour[8], (std::array<int, 3>{160, 160, 88}));
    EXPECT_EQ(r.colour[16], (std::array<int, 3>{176, 176, 176}));
    EXPECT_EQ(r.colour[96], (std::array<int, 3>{144, 144, 0}));
    EXPECT_EQ(hide_flags[329], 0x08);
    EXPECT_EQ(hide_flags[330], 0x0c);
    EXPECT_EQ(hide_flags[403], 0x0c);
    EXPECT_EQ(hide_flags[404], 0x08);
    EXPECT_EQ(hide_flags[405], 0);
    EXPECT_EQ(r.stage[404], 0);
    for (int f = 280; f <= 287; f++)
        EXPECT_EQ(flash_tiles[size_t(f)], 1) << f;
    EXPECT_EQ(flash_tiles[288], 0);
    EXPECT_EQ(flash_tiles[379], 0);
    for (int f = 380; f <= 408; f++)
        EXPECT_EQ(flash_tiles[size_t(f)], 1) << f;
    EXPECT_EQ(flash_tiles[409], 0);
}

// The view turns over about the world's x axis: the eye, above the ground in every step
// of the script, is below it from 305 on (the script brings it down to the ground by 404)
// and no longer turned at 404. A pause there keeps it turned and holds the timeline, so the
// end comes as many frames later.
TEST_F(Wirbo, TheViewTurnsOverAndAPauseKeepsItTurned) {
    for (int pause : {0, 10}) {
        SCOPED_TRACE(pause);
        restart();
        give_data();
        start_fx_wirbo(0x10, 0);
        run_log r;
        play(350, &r);
        fx_harness::set_paused(pause ? 1 : 0);
        play(pause, &r);
        fx_harness::set_paused(0);
        play(100, &r);
        for (int f = 305; f < 395 + pause; f++)
            EXPECT_GT(eyes[size_t(f)].y, 0) << f;
        EXPECT_LE(eyes[size_t(404 + pause)].y, 0);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{405 + pause, 4}}));
    }
}

// Five stones a frame for 50 frames: the hole table is exactly full. With the pool taken
// by other particles no stone is made, yet every hole is recorded; and a puff whose table
// is missing ends at once, so the effect still ends.
TEST_F(Wirbo, TheTornStonesPoolAndItsHoles) {
    static int stay;
    struct {
        bool full, puff_table;
    } cases[] = {{false, true}, {true, true}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.full * 10 + c.puff_table);
        restart();
        give_data(c.puff_table);
        start_fx_wirbo(0x10, 0);
        run_log r;
        play(310, &r);
        if (c.full) {
            stay = 0;
            while (fx_wirbo_add_particle([](fx_particle *p) {
                if (++p->frame >= 30) p->end = -1;
            }))
                stay++;
            EXPECT_EQ(stay, WIRBO_PARTICLES);
        }
        play(30, &r);
        EXPECT_EQ(wirbo_hole_count, 150);
        play(20, &r);
        EXPECT_EQ(wirbo_hole_count, WIRBO_HOLES);
        // The stones are textured triangles of the ground picture.
        EXPECT_EQ(count(r, 330, "packet 24") > 0, !c.full);
        play(200, &r);
        EXPECT_GT(r.end, 405);
        EXPECT_EQ(live_particles(&wirbo_pool), 0);
    }
}

// A second play starts with the sky turned by 119 x 16 and the funnel's tilts as the first
// left them; the base's wander starts from rest.
TEST_F(Wirbo, ASecondPlayKeepsTheSkyTurnAndTheTilts) {
    give_data();
    const psx_matrix sky = wirbo_sky_matrix;
    start_fx_wirbo(0x10, 0);
    run_log r;
    play(430, &r);
    psx_matrix turned = sky;
    for (int k = 0; k < 119; k++)
        psx_rot_matrix_y(16, &turned);
    EXPECT_EQ(std::memcmp(&wirbo_sky_matrix.m, &turned.m, sizeof turned.m), 0);
    int16_t tilt[3];
    std::copy(wirbo_rings[15].tilt, wirbo_rings[15].tilt + 3, tilt);
    EXPECT_TRUE(tilt[0] || tilt[1] || tilt[2]);
    start_fx_wirbo(0x10, 0);
    EXPECT_TRUE(std::equal(tilt, tilt + 3, wirbo_rings[15].tilt));
    EXPECT_EQ(wirbo_wander_angle[0] | wirbo_wander_angle[1] | wirbo_wander_angle[2], 0);
    EXPECT_EQ(wirbo_wander_speed[0] | wirbo_wander_speed[1] | wirbo_wander_speed[2], 0);
}

// The funnel's bands: the picture runs forward over four columns and back over the next
// four; the lower eight bands use the first palette.
TEST_F(Wirbo, TheFunnelBands) {
    give_data();
    start_fx_wirbo(0x10, 0);
    run_log r;
    play(300, &r);
    std::vector<std::string> bands;
    for (const std::string &l : r.lines[299])
        if (l.rfind("packet 2e", 0) == 0) bands.push_back(l);
    ASSERT_FALSE(bands.empty());
    EXPECT_NE(bands[0].find("uv 0,237) (0,0 808080 uv 15,237) (0,0 808080 uv 0,252)"),
              std::string::npos)
        << bands[0];
}

} // namespace
