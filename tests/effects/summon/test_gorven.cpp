// SUMMON/GORVEN over the frame-log harness: the strike, sounds, creature events and end for
// one and three targets and either facing; the shaker's retune, stop and decay and a stale
// shaker left by a cut-off play; the four floor layers, a claim that finds them held, a
// layer freed between the grabs; the mound's rise; the slab's ride of the lifted enemies
// and their return; the pieces' fades; a pause; the half-size picture's coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/summon/gorven.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

uint16_t g_flag_masks[RESULT_FLAG_MASKS];
std::vector<fx_floor_capture> g_claims;
std::vector<int> g_claim_frames;
std::vector<frame_actor> g_freed;
int g_free_layers[4];
int g_held[4];

// Four layers, each held from its claim until it is given back.
int32_t fake_capture(const fx_floor_capture *r) {
    for (int i = 0; i < 4; i++) {
        if (g_held[i] || !g_free_layers[i]) continue;
        g_held[i] = 1;
        g_claims.push_back(*r);
        g_claim_frames.push_back(effect_log::g_frame);
        return i;
    }
    return -1;
}
void fake_free(int32_t i) {
    g_freed.push_back({effect_log::g_frame, i});
    if (i >= 0 && i < 4) g_held[i] = 0;
}

void dummy_task(int32_t) {}

class Gorven : public summon_log::fixture {
  protected:
    std::vector<psx_svector> enemy4, enemy5, enemy7;
    std::vector<int> rot4, hide;
    void SetUp() override {
        fixture::SetUp();
        gorven.set = nullptr;
        for (uint16_t &m : g_flag_masks)
            m = 0;
        fx_played.result_flag_masks = g_flag_masks;
        fx_world.capture_floor = fake_capture;
        fx_world.free_layer = fake_free;
        g_claims.clear(), g_claim_frames.clear(), g_freed.clear();
        for (int i = 0; i < 4; i++)
            g_free_layers[i] = 1, g_held[i] = 0;
        for (int a : {4, 5, 6}) {
            fx_actors[a].x = int16_t(-1000 + 1000 * (a - 4));
            fx_actors[a].z = 3000;
        }
        for (auto *v : {&enemy4, &enemy5, &enemy7})
            v->clear();
        rot4.clear(), hide.clear();
    }
    void TearDown() override {
        gorven.set = nullptr;
        fx_played_reset();
        fixture::TearDown();
    }
    void after_frame(const run_log &) override {
        enemy4.push_back({fx_actors[4].x, fx_actors[4].y, fx_actors[4].z, 0});
        enemy5.push_back({fx_actors[5].x, fx_actors[5].y, fx_actors[5].z, 0});
        enemy7.push_back({fx_actors[7].x, fx_actors[7].y, fx_actors[7].z, 0});
        rot4.push_back(fx_actors[4].rot_x);
        hide.push_back(stage_hide_flags);
    }
};

const std::vector<frame_actor> SOUNDS = {{4, 329}, {19, 332}, {134, 335}, {164, 338}};

TEST_F(Gorven, TheTargetsAreStruckAtFrame184) {
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int z, facing; // the effect's origin and the creature's facing word
    } cases[] = {
        {0x10, 0, {{184, 4}}, 0, 0x800},
        {0x70, 0, {{184, 4}, {184, 5}, {184, 6}}, 0, 0x800},
        // Targets nearer than the caster turn the effect: the origin lies beyond them.
        {0x70, 9000, {{184, 4}, {184, 5}, {184, 6}}, 6000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        EXPECT_EQ(start_fx_gorven(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(210, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, SOUNDS);
        EXPECT_EQ(int32_t(gorven.effect.t[2]), c.z);
        EXPECT_EQ(creature,
                  (std::vector<creature_event>{{19, FX_EVENT_EXTRA_ENTER, 0, 0, c.z, c.facing},
                                               {134, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(hide[203], 0x08);
        EXPECT_EQ(hide[204], 0);
        EXPECT_EQ(r.end, 204);
        EXPECT_EQ(effect_tasks.live, 0);
    }
}

// The floor is grabbed at frame 3 into four layers in the order quad opaque, quad
// additive, triangle opaque, triangle additive; the half-size picture outside 640x480.
TEST_F(Gorven, TheFloorIsGrabbedIntoFourLayersAndGivenBack) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        restart();
        fx_harness::begin(scale);
        fx_world.capture_floor = fake_capture;
        fx_world.free_layer = fake_free;
        // The ground seen from above and behind, its faces turned up toward the eye.
        fx_harness::camera() = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 2000, 8000}};
        start_fx_gorven(0x10, 0);
        run_log r;
        play(210, &r);
        ASSERT_EQ(g_claims.size(), 4u);
        EXPECT_EQ(g_claim_frames, (std::vector<int>(4, 3)));
        const int grabs[4][3] = {{0, 12, 4}, {0, 12, 1}, {1, 4, 4}, {1, 4, 1}};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(g_claims[size_t(i)].grab[0], grabs[i][0]);
            EXPECT_EQ(g_claims[size_t(i)].grab[1], grabs[i][1]);
            EXPECT_EQ(g_claims[size_t(i)].mode, grabs[i][2]);
            EXPECT_EQ(g_claims[size_t(i)].width, 96 * scale);
            EXPECT_EQ(g_claims[size_t(i)].height, 128 * scale);
        }
        // The second grab finds all four held and claims none; all go back at 204, in the
        // order quad opaque, triangle opaque, quad additive, triangle additive.
        EXPECT_EQ(g_freed, (std::vector<frame_actor>{{204, 0}, {204, 2}, {204, 1}, {204, 3}}));
        for (int32_t l : gorven.layers)
            EXPECT_EQ(l, -1);
        // The mound's textured triangles as it starts to rise (the draw list shows a frame's
        // packets the frame after): coordinates as stored at 640x480, else halved.
        int most_u = 0, packets = 0;
        for (const std::string &l : r.lines[5]) {
            if (l.rfind("packet 24", 0) != 0) continue;
            packets++;
            for (size_t at = l.find(" uv "); at != std::string::npos; at = l.find(" uv ", at + 1))
                most_u = std::max(most_u, std::stoi(l.substr(at + 4)));
        }
        EXPECT_GT(packets, 50);
        EXPECT_EQ(most_u < 96, scale == 1) << most_u;
    }
}

// A layer held by another user at frame 3 and free again by 98 is claimed then; the
// layers the module holds are never claimed over (and so all are given back).
TEST_F(Gorven, TheSecondGrabClaimsOnlyLayersNotHeld) {
    g_free_layers[1] = 0;
    start_fx_gorven(0x10, 0);
    run_log r;
    play(4, &r);
    EXPECT_EQ(g_claims.size(), 3u);
    EXPECT_EQ(gorven.layers[GORVEN_TRIANGLE_ADDITIVE], -1);
    const int32_t held[3] = {gorven.layers[0], gorven.layers[1], gorven.layers[2]};
    g_free_layers[1] = 1;
    play(206 - 4 - 106, &r);
    ASSERT_EQ(g_claims.size(), 4u);
    EXPECT_EQ(g_claim_frames.back(), 98);
    EXPECT_EQ(gorven.layers[GORVEN_TRIANGLE_ADDITIVE], 1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(gorven.layers[i], held[i]);
    play(106, &r);
    std::vector<int> freed;
    for (const frame_actor &f : g_freed)
        freed.push_back(f.second);
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3}));
}

// A play cut short while it holds the floor grabs leaves the next play claiming afresh.
TEST_F(Gorven, APlayCutShortLeavesTheNextOneItsFourClaims) {
    fx_world.capture_floor = fake_capture;
    start_fx_gorven(0x10, 0);
    run_log r;
    play(5, &r);
    ASSERT_EQ(g_claims.size(), 4u);
    restart();
    fx_world.capture_floor = fake_capture;
    start_fx_gorven(0x10, 0);
    play(5, &r);
    EXPECT_EQ(g_claims.size(), 4u) << "claimed again, not taken as held";
}

TEST_F(Gorven, WithoutAStageNoLayerIsClaimedAndTheEffectStillPlays) {
    fx_world.capture_floor = [](const fx_floor_capture *) { return -1; };
    start_fx_gorven(0x70, 0);
    run_log r;
    play(210, &r);
    EXPECT_TRUE(g_freed.empty());
    EXPECT_EQ(r.hits.size(), 3u);
    EXPECT_EQ(r.end, 204);
}

TEST_F(Gorven, TheShakerIsRetunedStoppedAndStartedAfresh) {
    start_fx_gorven(0x10, 0);
    fx_gorven_shake_camera(10, 0);
    const int first = gorven.shaker;
    ASSERT_GE(first, 0);
    fx_gorven_shake_camera(30, 2);
    EXPECT_EQ(gorven.shaker, first) << "a running shake is only retuned";
    EXPECT_EQ(effect_tasks.slot[first].word0, 30);
    fx_gorven_shake_camera(0, 0);
    EXPECT_EQ(gorven.shaker, -1);
    EXPECT_EQ(effect_tasks.slot[first].word0, -1);
    run_log r;
    play(1, &r);
    fx_gorven_shake_camera(10, 0);
    ASSERT_GE(gorven.shaker, 0);
    EXPECT_EQ(effect_tasks.slot[gorven.shaker].word1, 0) << "a new shaker counts from 0";
}

// The shake offsets the camera the player writes: up and down by 10 over 4-13, and from
// 164 by 100 falling 6 a frame.
TEST_F(Gorven, TheCameraShakesThreeTimes) {
    std::vector<psx_svector> still, shaken;
    for (int shake : {0, 1}) {
        restart();
        seed_for(true);
        start_fx_gorven(0x10, 0);
        run_log r;
        if (!shake) {
            // The same play with every shaker stopped as soon as it is made.
            for (int f = 0; f < 205; f++) {
                play(1, &r);
                fx_gorven_shake_camera(0, 0);
            }
            still = eyes;
        } else {
            play(205, &r);
            shaken = eyes;
        }
    }
    std::vector<int> offsets;
    for (int f = 0; f < 205; f++)
        offsets.push_back(shaken[size_t(f)].y - still[size_t(f)].y);
    for (int f : {5, 7, 13})
        EXPECT_EQ(std::abs(offsets[size_t(f)]), 10) << f;
    EXPECT_EQ(offsets[size_t(5)], -offsets[size_t(6)]);
    EXPECT_EQ(offsets[size_t(20)], 0);
    EXPECT_EQ(std::abs(offsets[size_t(80)]), 10);
    EXPECT_EQ(std::abs(offsets[size_t(165)]), 94);
    EXPECT_EQ(std::abs(offsets[size_t(180)]), 4);
    EXPECT_EQ(offsets[size_t(181)], 0);
}

// A play cut off before its end leaves the shaker's slot to another task: the next play
// does not write into it.
TEST_F(Gorven, AStaleShakerSlotIsLeftAlone) {
    start_fx_gorven(0x10, 0);
    run_log r;
    play(6, &r);
    const int slot = gorven.shaker;
    ASSERT_GE(slot, 0);
    reset_task_pools();
    int16_t other = -1;
    while (other < slot)
        other = add_effect_task(dummy_task);
    ASSERT_EQ(other, slot);
    effect_tasks.slot[other].word0 = 7;
    start_fx_gorven(0x10, 0);
    play(6, &r);
    EXPECT_EQ(effect_tasks.slot[other].word0, 7);
    EXPECT_EQ(effect_tasks.routine[other], dummy_task);
}

TEST_F(Gorven, TheVertexBlendTruncatesTowardZero) {
    struct {
        psx_svector a, b;
        int wa, wb;
        psx_svector out;
    } cases[] = {
        {{100, 2, -100, 0}, {100, -1399, -100, 0}, 4096, 0, {100, 2, -100, 0}},
        {{0, 2, 0, 0}, {0, -1399, 0, 0}, 2816, 1280, {0, -435, 0, 0}},
        {{0, 2, 0, 0}, {0, -1399, 0, 0}, -2044, 6140, {0, -2098, 0, 0}},
        {{-7, 3, 5, 0}, {7, -3, -5, 0}, 2048, 2048, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        psx_svector out{};
        fx_gorven_lerp_vertex(&c.a, &c.b, c.wa, c.wb, &out);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.z, c.out.z);
    }
}

// The hill rises in four frames, overshoots and stays at the tenth weight; the next play
// starts from the flat ground again.
TEST_F(Gorven, TheMoundRisesAndIsFlatAgainAtTheNextStart) {
    start_fx_gorven(0x10, 0);
    EXPECT_EQ(fx_gorven_mound_vertex(100).y, 2);
    run_log r;
    play(10, &r);
    EXPECT_LT(fx_gorven_mound_vertex(100).y, -1399);
    play(10, &r);
    EXPECT_EQ(fx_gorven_mound_vertex(100).y, -2098);
    restart();
    start_fx_gorven(0x10, 0);
    EXPECT_EQ(fx_gorven_mound_vertex(100).y, 2);
}

// A quarter of the mound flies on each of four frames; each piece fades 99 a move; the
// slab's pieces fade 273 a move to 4095.
TEST_F(Gorven, ThePiecesFlyAndFade) {
    start_fx_gorven(0x10, 0);
    run_log r;
    play(4 + 15 + 1, &r); // the mound's frame 15 has run
    const gorven_fragment *m = fx_gorven_mound_pieces();
    EXPECT_EQ(m[0].fade, 198);
    EXPECT_EQ(m[4].fade, 198);
    EXPECT_EQ(m[1].fade, 0);
    play(3, &r);
    EXPECT_EQ(m[3].fade, 198);
    EXPECT_EQ(m[0].fade, 495);
    play(99 + 79 - 23, &r); // the slab's frame 78 has run
    const gorven_fragment *s = fx_gorven_slab_pieces();
    EXPECT_EQ(s[0].fade, 4095);
    EXPECT_EQ(s[203].fade, 4095);
}

// The slab carries the targets whose result has flag 0 and any enemy on exactly their
// spot; a target without the flag stays; all are set back at 164; frame 184 strikes the
// mask's targets only.
TEST_F(Gorven, TheSlabCarriesTheLiftedEnemiesAndSetsThemBack) {
    g_flag_masks[0] = 0x10;
    fx_actors[7].x = fx_actors[4].x, fx_actors[7].z = fx_actors[4].z;
    const psx_svector home4 = {fx_actors[4].x, fx_actors[4].y, fx_actors[4].z, 0};
    const psx_svector home5 = {fx_actors[5].x, fx_actors[5].y, fx_actors[5].z, 0};
    start_fx_gorven(0x30, 0);
    EXPECT_EQ(gorven.lifted, 0x90);
    run_log r;
    play(200, &r);
    // Raised at 99-108 about the hinge (effect z 5000, battle z 5000 here): the enemy goes
    // up (y negative) and turns with the slab.
    EXPECT_LT(enemy4[120].y, -100);
    EXPECT_EQ(rot4[120], 176);
    EXPECT_EQ(enemy7[120].y, enemy4[120].y);
    EXPECT_EQ(enemy5[120].y, home5.y);
    EXPECT_EQ(enemy5[120].z, home5.z);
    EXPECT_EQ(enemy4[164].x, home4.x);
    EXPECT_EQ(enemy4[164].y, home4.y);
    EXPECT_EQ(enemy4[164].z, home4.z);
    EXPECT_EQ(rot4[164], 0);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{184, 4}, {184, 5}}));
}

// An enemy beyond the hinge line is tilted with the slab but never moved.
TEST_F(Gorven, AnEnemyBeyondTheHingeIsOnlyTilted) {
    g_flag_masks[0] = 0x10;
    fx_actors[4].z = 9000;
    start_fx_gorven(0x10, 0);
    run_log r;
    play(130, &r);
    EXPECT_EQ(enemy4[120].y, 0);
    EXPECT_EQ(enemy4[120].z, 9000);
    EXPECT_EQ(rot4[120], 176);
}

// A pause holds the timeline and every spawn while the shaker goes on shaking; the play
// then goes on to the same end, later by the paused frames.
TEST_F(Gorven, APauseHoldsEverythingButTheShake) {
    seed_for(true);
    start_fx_gorven(0x70, 0);
    run_log r;
    play(80, &r);
    const int live = effect_tasks.live;
    fx_harness::set_paused(1);
    battle_running = 1;
    play(6, &r);
    EXPECT_EQ(effect_tasks.live, live) << "nothing is added or ended";
    EXPECT_EQ(r.lines[85], r.lines[81]) << "every paused frame shows the same picture";
    // The camera stands still but the shaker's present offset stays on it: the other sign
    // from the last moving frame's, the same on every paused frame.
    EXPECT_EQ(std::abs(eyes[80].y - eyes[79].y), 20);
    EXPECT_EQ(eyes[85].y, eyes[80].y);
    fx_harness::set_paused(0);
    play(200, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{190, 4}, {190, 5}, {190, 6}}));
    EXPECT_EQ(r.end, 210);
}

// A full pool makes no puff and no debris and writes nothing; the play goes on.
TEST_F(Gorven, AFullPoolSkipsTheSpawns) {
    start_fx_gorven(0x10, 0);
    for (int i = effect_tasks.live; i < EFFECT_TASK_SLOTS - 3; i++)
        add_effect_task(dummy_task);
    run_log r;
    play(210, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{184, 4}}));
}

} // namespace
