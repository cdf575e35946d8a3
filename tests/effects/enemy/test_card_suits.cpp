// The card-suit attacks' own effects over the frame-log harness, each from the frame its
// suit starts (90): the sparkles' joint steps (and a target without joints), the club's
// swelling and the storm's dark stage and rocks, the diamonds' coins, ring and blade, the
// second heart's palette, pull and hits, the jokers' extra-model events and clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/cards/club1.h"
#include "effects/enemy/cards/club2.h"
#include "effects/enemy/cards/dia1.h"
#include "effects/enemy/cards/dia2.h"
#include "effects/enemy/cards/heart2.h"
#include "effects/enemy/cards/joker1.h"
#include "effects/enemy/cards/joker2.h"
#include "effects/enemy/cards/card_sparkle.h"
#include "effects/enemy/cards/spade2.h"
#include "effects/magic/effect_log.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

// Run logs count frames from the start of the whole attack, so SUIT + n is frame n of the suit's
// own part, and running SUIT frames first makes the next frame the suit's frame 0.
constexpr int SUIT = CARD_SUIT_FRAME;

class CardSuits : public effect_log::fixture {
  protected:
    // Rows of a set point into this array, so it has to outlive the run that draws them.
    fx_harness::fake_model models[8];
    void TearDown() override {
        // The module objects outlive a test while the fake models die with the fixture. Clearing
        // the handles keeps the next test from starting with a table that points at destroyed
        // models.
        for (card_module *m : {&spade2_cards, &club1_cards, &club2_cards, &dia1_cards, &dia2_cards,
                               &heart2_cards, &joker1_cards, &joker2_cards})
            m->handle = nullptr;
        fixture::TearDown();
    }
    // Model rows for every row of a module (the suits here draw models).
    render_object *models_only(int rows) {
        // Tables longer than eight rows reuse the models in turn: row 8 draws models[0] again.
        for (int i = 0; i < rows; i++)
            set.model(&models[i % 8].model);
        return set.done();
    }
};

// The tasks of a routine that ran their first frame in each frame of a run.
std::vector<int> started_each_frame(task_routine routine, int frames, run_log *r) {
    std::vector<int> out;
    // The slots must be looked at after every single frame, because a task is told as new only by
    // its word1 still being 0 or 1. Element f belongs to frame f of this call, not of the log,
    // which goes on from any earlier run.
    for (int f = 0; f < frames; f++) {
        effect_log::run(1, r);
        int n = 0;
        for (int i = 0; i < EFFECT_TASK_SLOTS; i++)
            n += effect_tasks.routine[i] == routine && effect_tasks.slot[i].word0 != -1 &&
                 effect_tasks.slot[i].word1 <= 1;
        out.push_back(n);
    }
    return out;
}

// A model line's first scale (the length of its matrix's first row, in 1/1000).
int row0_scale(const std::string &line) {
    float x = 0, y = 0, z = 0;
    sscanf(line.c_str() + line.find("row0 (") + 6, "%f,%f,%f", &x, &y, &z);
    // Taking the length of the row keeps a rotation from changing the result: a row of (1.5, 0, 2)
    // gives 2500. The added half rounds to the nearest thousandth.
    return int(std::sqrt(x * x + y * y + z * z) * 1000 + 0.5f);
}

// Up is negative y. Joint 0 stands at -500, so its sparks lie between -750 and -250, and a target
// with no joints must give the same range as one with a single joint. With 24 joints a spark above
// -1500 proves that joint 8 or higher was reached, since joint 7 ends at -1450.
TEST_F(CardSuits, TheSparklerStepsThroughTheTargetsJointsEvenWithoutAny) {
    struct the_case {
        int joints;
        int highest; // the highest spark at most: joint j stands at -100 j - 500, +-250
    } cases[] = {{1, -750}, {0, -750}, {24, -1500}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.joints);
        restart();
        fx_harness::set_common_texture(1, fx_harness::batch(1));
        effect_log::place_target(4, 0, 3000, c.joints);
        // The mask holds one bit per actor: 0x10 picks actor 4, 0x30 picks 4 and 5. The second
        // argument is the attacker.
        start_fx_spade2(0x10, 0);
        run_log r;
        effect_log::run(SUIT, &r);
        int sparks = 0, highest = 0;
        for (int f = 0; f < 30; f++) {
            effect_log::run(1, &r);
            for (int i = 0; i < EFFECT_TASK_SLOTS; i++) {
                const task_slot &t = effect_tasks.slot[i];
                // Requiring word1 to be exactly 1 counts each spark once, in the frame after whose
                // run it is new, although it stays alive for several more.
                if (effect_tasks.routine[i] != fx_card_spark || t.word0 == -1 || t.word1 != 1)
                    continue;
                sparks++;
                int16_t y = 0;
                // The height is the second 16-bit word of the task's data; memcpy reads it from
                // the raw bytes without an aliasing cast.
                memcpy(&y, t.bytes + 2, 2);
                EXPECT_LE(y, -250);
                highest = std::min<int>(highest, y);
            }
        }
        EXPECT_EQ(sparks, 60);
        if (c.joints <= 1)
            EXPECT_GE(highest, c.highest) << "every spark at joint 0";
        else
            EXPECT_LT(highest, c.highest) << "the steps reach far up the skeleton";
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{SUIT + 29, 4}}));
        // Each spark shows nine frames of its cell strip: the last two end after frame 127.
        effect_log::run(12, &r);
        EXPECT_EQ(r.quads[SUIT + 37], 2);
        EXPECT_EQ(r.quads[SUIT + 38], 0);
    }
}

// The expected sizes fit the target's size plus 224, split into eight whole steps: 300 gives 524 /
// 8 = 65 a step and a largest scale of 866, and 1676 gives 1900 / 8 = 237 and 3160. Size 3000
// expects the same 3160, which checks the upper limit.
TEST_F(CardSuits, TheClubSwellsByItsTargetsSizeHoldsAndSinks) {
    struct the_case {
        int size, largest; // the model's largest scale in 1/1000
    } cases[] = {{300, 1000 * (524 / 8) * 8 / 600},
                 {1676, 1000 * 237 * 8 / 600},
                 {3000, 1000 * 237 * 8 / 600}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.size);
        restart();
        effect_log::place_target(4, 0, 3000, 8, c.size);
        club1_cards.handle = models_only(3);
        start_fx_club1(0x10, 0);
        run_log r;
        effect_log::run(SUIT + 23, &r);
        // The quake's model is the frame's last: frame 8 on holds the largest to 13.
        EXPECT_NEAR(row0_scale(r.lines[SUIT + 8].back()), c.largest, 2);
        // Frames 8 and 13 are both compared with the full size to show the hold, then frame 15
        // must be smaller. The hit falls between them, at 14.
        EXPECT_NEAR(row0_scale(r.lines[SUIT + 13].back()), c.largest, 2);
        EXPECT_LT(row0_scale(r.lines[SUIT + 15].back()), c.largest);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{SUIT + 14, 4}}));
    }
}

TEST_F(CardSuits, TheStormFlingsThirteenRocksInItsOddFrames) {
    start_fx_club2(0x10, 0);
    run_log r;
    effect_log::run(SUIT + 14, &r);
    const std::vector<int> rocks = started_each_frame(fx_club2_rock, 30, &r);
    int total = 0;
    for (int f = 0; f < 30; f++) {
        // Fourteen suit frames have already run, so f = 0 is storm frame 14. The odd frames 15 to
        // 39 make the 13 rocks, and the window runs on to 43 to show that no more follow.
        const int storm = 14 + f;
        EXPECT_EQ(rocks[size_t(f)], storm % 2 == 1 && storm <= 39 ? 1 : 0) << storm;
        total += rocks[size_t(f)];
    }
    EXPECT_EQ(total, 13);
}

TEST_F(CardSuits, TheStormsWaitDarkensTheStageAroundItAndHoldsItWhilePaused) {
    start_fx_club2(0x10, 0);
    run_log r;
    effect_log::run(160, &r);
    // Here the frames count from the start of the attack, not of the suit. The log is compared
    // with the level function, and the fixed values below pin that function itself, so the two
    // can't be wrong together.
    for (int f = 0; f <= 150; f++)
        EXPECT_EQ(r.stage[size_t(f)], club2_stage_level(f)) << f;
    EXPECT_EQ(club2_stage_level(77), 0);
    // The level climbs 341 a frame from 78, so 84 is six steps up. Twelve steps would give only
    // 4092, yet frame 90 must be exactly 4096. The fall is 512 a frame after 142 and reaches 0 at
    // 150.
    EXPECT_EQ(club2_stage_level(84), 6 * 341);
    EXPECT_EQ(club2_stage_level(90), 4096);
    EXPECT_EQ(club2_stage_level(149), 4096 - 7 * 512);
    EXPECT_EQ(club2_stage_level(150), 0);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{SUIT + 55, 4}}));

    restart();
    start_fx_club2(0x10, 0);
    run_log p;
    effect_log::run(100, &p);
    // Frames 100 to 119 are paused but still logged, so everything later moves by 20: the first
    // step of the fall, due at 143, shows at 163, and the hit due at 145 comes at 165.
    fx_harness::set_paused(1);
    effect_log::run(20, &p);
    fx_harness::set_paused(0);
    effect_log::run(60, &p);
    EXPECT_EQ(p.stage[119], 4096);
    EXPECT_EQ(p.stage[143 + 20], 4096 - 512);
    EXPECT_EQ(p.hits, (std::vector<frame_actor>{{SUIT + 55 + 20, 4}}));
}

TEST_F(CardSuits, TheBoltsFallFromAboveTheAttackerToTheGroundAroundTheTarget) {
    effect_log::place_target(4, 0, 3000, 8, 300);
    effect_log::place_target(0, 0, -3000);
    // Entry 10 of the attacker's joint table is an index, and 0 sends it to joint 0. This fixes
    // the height the bolts must start from.
    fx_harness::actor(0).joints[10] = 0;
    start_fx_club2(0x10, 0);
    run_log r;
    effect_log::run(SUIT + 7, &r);
    // The spread is the target's size plus 672, here 972. It is checked on x and z separately, so
    // the bolts may land anywhere in a square around the target.
    const int radius = 300 + 672;
    int bolts = 0;
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++) {
        const task_routine t = effect_tasks.routine[i];
        if ((t != fx_club2_bolt && t != fx_club2_bolt_2) || effect_tasks.slot[i].word0 == -1)
            continue;
        bolts++;
        // Word 1 is the start height, and words 4 to 6 are the end point as x, y and z, with y 0
        // on the ground. Both bolt routines keep this layout.
        int16_t w[7];
        memcpy(w, effect_tasks.slot[i].bytes, sizeof w);
        // From the storm's point above the attacker's joint entry 10 (joint 0, at -500).
        EXPECT_EQ(w[1], -500 - 504);
        EXPECT_EQ(w[5], 0);
        EXPECT_LE(std::abs(w[4]), radius);
        EXPECT_LE(std::abs(w[6] - 3000), radius);
    }
    EXPECT_EQ(bolts, 10);
}

TEST_F(CardSuits, TheDiamondShowerThrowsFortyTwoCoinsAndUsesSeventyFourRingEntries) {
    start_fx_dia1(0x10, 0);
    run_log r;
    effect_log::run(SUIT, &r);
    const std::vector<int> coins = started_each_frame(fx_dia1_coin, 20, &r);
    int total = 0;
    for (int f = 0; f < 20; f++) {
        // Seven frames, 4 to 10, with six coins each make the 42.
        EXPECT_EQ(coins[size_t(f)], f >= 4 && f <= 10 ? 6 : 0) << f;
        total += coins[size_t(f)];
    }
    EXPECT_EQ(total, 42);
    // dia1_ring_at works as the number of ring entries used so far: 26 + 48 = 74 once the suit's
    // first 20 frames have run.
    EXPECT_EQ(dia1_ring_at, 13 * 2 + 12 * 4);
    effect_log::run(30, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{SUIT + 35, 4}}));
}

TEST_F(CardSuits, ABurstAtTheGroundKeepsItsGlowsAtItsHeight) {
    // The target's joint entry 10 stands so low that the burst is on the ground.
    fx_harness::actor(4).joints[10] = 1;
    // Positive y is below the ground at 0, so a joint at 512 forces the ground case. The ring's
    // heights must then stay within 256 of the ground.
    fx_harness::actor(4).joint_positions[1].y = 512;
    start_fx_dia1(0x10, 0);
    run_log r;
    effect_log::run(SUIT + 40, &r);
    for (int i = 0; i < dia1_ring_at; i++)
        EXPECT_LE(std::abs(dia1_ring[i][1]), 256) << i;
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{SUIT + 35, 4}}));
}

// Growth is in 4096ths a frame over eight frames, again from the size plus 224: 300 gives 524 *
// 4096 / 250 = 8585, then 1073 a frame. 1042 gives 1266 and 2592, and 1900 expects the same, so
// growth stops rising there.
TEST_F(CardSuits, TheBladeGrowsByItsTargetsSizeAndDrivesIntoIt) {
    struct the_case {
        int size, growth;
    } cases[] = {{300, (524 * 4096 / 250) / 8}, {1042, 2592}, {1900, 2592}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.size);
        restart();
        effect_log::place_target(4, 0, 3000, 8, c.size);
        dia2_cards.handle = models_only(4);
        start_fx_dia2(0x10, 0);
        run_log r;
        effect_log::run(SUIT + 29, &r);
        EXPECT_NEAR(row0_scale(r.lines[SUIT + 8].back()), 8 * c.growth * 1000 / 4096, 3);
        // By its last frame it has come the whole distance into the hit joint (0, -500, 3000).
        const std::string &last = r.lines[SUIT + 28].back();
        int x = 0, y = 0, z = 0;
        sscanf(last.c_str() + last.find(" at (") + 5, "%d,%d,%d", &x, &y, &z);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, -500);
        EXPECT_NEAR(z, 3000, 16);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{SUIT + 20, 4}}));
    }
}

// The actor_done callback captures nothing, so the actors it reports are gathered outside the
// fixture, and SetUp has to empty the list for each test.
std::vector<int> g_done;

class SecondHeart : public CardSuits {
  protected:
    uint16_t masks[RESULT_FLAG_MASKS] = {};
    fx_played_action saved{};
    prim_batch *outer = nullptr, *inner = nullptr;
    tex_palette palette[2]{};
    void SetUp() override {
        CardSuits::SetUp();
        // The whole record is copied before it is changed. TearDown must put it back, since
        // result_flag_masks points into this fixture and would dangle after the test.
        saved = fx_played;
        fx_played.result_flag_masks = masks;
        fx_played.actor_done = [](int32_t actor) { g_done.push_back(actor); };
        g_done.clear();
        for (int a : {4, 5, 6}) {
            fx_actors[a].x = int16_t(-1000 + 1000 * (a - 4));
            fx_actors[a].z = 3000;
        }
    }
    void TearDown() override {
        fx_played = saved;
        CardSuits::TearDown();
    }
    // The effect finds its parts by row, so the order of these calls matters. Each ring batch gets
    // a palette of its own, which lets the palette test watch the two textures separately.
    void give_data() {
        outer = fx_harness::batch(2);
        inner = fx_harness::batch(3);
        outer->state->tex->palette = &palette[0];
        inner->state->tex->palette = &palette[1];
        set.model(&models[0].model).model(&models[1].model);
        set.sprite(outer, effect_log::sprite_table(1)).sprite(inner, effect_log::sprite_table(1));
        set.model(&models[2].model).sprite(fx_harness::batch(4), nullptr);
        heart2_cards.handle = set.done();
    }
};

TEST_F(SecondHeart, FlaggedTargetsArePulledInAndPutBackTheOthersAreHit) {
    give_data();
    masks[0] = 0x20; // 5 carries the first result flag
    start_fx_heart2(0x30, 0);
    run_log r;
    // The pull starts at the suit's frame 20 and has its last pulling frame at 49.
    effect_log::run(SUIT + 50, &r);
    // The pull takes 30 steps, step 0 in suit frame 20 and step 29 in frame 49, leaving a scale of
    // 4096 - 3959 = 137. The next frame restores scale and place and reports the actor as done.
    EXPECT_EQ(fx_actors[5].scale, 4096 - 4096 * 29 / 30) << "shrunk to its last pulling step";
    EXPECT_NE(fx_actors[5].x, 0) << "on its way to the centre";
    EXPECT_TRUE(g_done.empty());
    effect_log::run(1, &r);
    EXPECT_EQ(g_done, std::vector<int>{5});
    EXPECT_EQ(fx_actors[5].scale, 4096);
    EXPECT_EQ(fx_actors[5].x, 0);
    EXPECT_EQ(fx_actors[5].z, 3000);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{SUIT + 20, 4}}));
    effect_log::run(40, &r);
    EXPECT_EQ(r.end, SUIT + 71) << "the circle is the last task";
}

TEST_F(SecondHeart, TheRingsPaletteTurnsOnePlaceAFrameThroughTheBaseColours) {
    give_data();
    start_fx_heart2(0x10, 0);
    run_log r;
    effect_log::run(SUIT + 1, &r); // the table is built as the suit starts
    uint32_t row0[16], row15[16], row1[16];
    fx_heart2_palette(row0, 0);
    fx_heart2_palette(row1, 1);
    // Entry 0 black, then the base list turned by the row; 15-bit 0xFFFF is white.
    EXPECT_EQ(row0[0], 0xFF000000u);
    EXPECT_EQ(row0[1], 0xFFFFFFFFu);
    // The first base colour sits in entry 1 of row 0 and moves to entry 2 in row 1, while entry 0
    // takes no part in the turn.
    EXPECT_EQ(row1[2], 0xFFFFFFFFu);
    EXPECT_EQ(row0[5], 0xFF000000u) << "an unlit step";
    // 0xE2B4: red 20, green 21, blue 24 of 31.
    EXPECT_EQ(row0[2], 0xFF000000u | uint32_t(20 * 255 / 31) << 16 | uint32_t(21 * 255 / 31) << 8 |
                           uint32_t(24 * 255 / 31));
    // This is written only after the suit's start has built the table, which would otherwise
    // overwrite it. The value has the top bit set and no colour, unlike the unlit entries, which
    // come out as pure black.
    heart2_palettes[3][7] = 0x8000;
    fx_heart2_palette(row15, 3);
    EXPECT_EQ(row15[7], 0xFF010101u) << "flagged black stays visible";
    // Each frame's draw writes the palette into both ring textures anew.
    outer->state->tex->current_page = 5;
    inner->state->tex->current_page = 5;
    effect_log::run(1, &r);
    EXPECT_EQ(outer->state->tex->current_page, -1);
    EXPECT_EQ(inner->state->tex->current_page, -1);
}

// Size 300 gives a circle of 524 * 4096 / 560 = 3832, and from that a disc of 4971 and a smallest
// mote of 517. Size 1676 reaches 1900 and 13897, and 2500 must not go beyond it. No models are
// needed for these sums.
TEST_F(SecondHeart, ItsSizesComeFromTheFirstTarget) {
    struct the_case {
        int size, circle;
    } cases[] = {{300, 524 * 4096 / 560}, {1676, 13897}, {2500, 13897}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.size);
        restart();
        effect_log::place_target(4, 0, 3000, 8, c.size);
        start_fx_heart2(0x10, 0);
        run_log r;
        effect_log::run(SUIT + 1, &r);
        EXPECT_EQ(heart2_circle, c.circle);
        EXPECT_EQ(heart2_disc, c.circle * 12288 / 9472);
        EXPECT_EQ(heart2_mote_min, c.circle * 1280 / 9472);
    }
}

TEST_F(CardSuits, TheFirstJokerBringsTheExtraModelInAndOutOnceEachEvenThroughAPause) {
    fx_harness::actor(4).joints[10] = 3;
    fx_harness::actor(4).joint_positions[3] = {100, -800, 2900, 0};
    fx_harness::actor(4).angles.y = 1536;
    start_fx_joker1(0x10, 0);
    std::vector<std::pair<int, uint32_t>> events;
    effect_event enter{};
    for (int f = 0; f < 160; f++) {
        // Five frames are paused, SUIT + 1 to SUIT + 5, so every event comes five frames late: the
        // entrance of suit frame 1 is seen at SUIT + 6. A paused frame must not send an event
        // again.
        fx_harness::set_paused(f >= SUIT + 1 && f < SUIT + 6);
        fx_harness::frame();
        effect_event *e = nullptr;
        // Emptying the ring after each frame is what ties an event to its frame; code 0 means it
        // is empty. The entrance is copied because the next pop points e elsewhere.
        while (uint32_t code = pop_effect_event(&e)) {
            events.push_back({f, code});
            if (code == FX_EVENT_EXTRA_ENTER) enter = *e;
        }
    }
    EXPECT_EQ(events, (std::vector<std::pair<int, uint32_t>>{{SUIT + 6, FX_EVENT_EXTRA_ENTER},
                                                             {SUIT + 37, FX_EVENT_EXTRA_LEAVE},
                                                             {SUIT + 41, FX_EVENT_HIT}}));
    EXPECT_EQ(enter.word[2], 100);
    EXPECT_EQ(enter.word[3], -800);
    EXPECT_EQ(enter.word[4], 2900);
    EXPECT_EQ(enter.word[8], 1536);
}

TEST_F(CardSuits, TheClocksPartsSlideToTheirEndsAndTheTargetIsHitOnce) {
    effect_log::place_target(4, 0, 3000, 8, 1010);
    start_fx_joker2(0x30, 0);
    run_log r;
    effect_log::run(SUIT + 1, &r);
    // m 1266: S 5185, a 253, b 334; D 1266.
    std::vector<std::array<int16_t, 13>> parts;
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++) {
        // The clock's parts are known by their second pointer, which leads to the shared clock,
        // and they are gathered in slot order, which the indexes below rely on.
        if (effect_tasks.slot[i].word0 == -1 || effect_tasks.slot[i].pointer[1] != &joker2_clock)
            continue;
        std::array<int16_t, 13> w;
        memcpy(w.data(), effect_tasks.slot[i].bytes, sizeof w);
        parts.push_back(w);
    }
    // This has to be an ASSERT, as the lines below index up to parts[4].
    ASSERT_EQ(parts.size(), 5u);
    // Words 8 and 9 (distance, step); 11 the growth.
    EXPECT_EQ(parts[0][6], 1266);
    EXPECT_EQ(parts[0][9], 5185 / 4);
    // Parts 1 and 2 lie 253 and 334 beyond the distance 1266, and parts 3 and 4 the same amounts
    // short of it: 1519, 1600, 1013 and 932.
    EXPECT_EQ(parts[1][6], 1266 + 253);
    EXPECT_EQ(parts[2][6], 1266 + 334);
    EXPECT_EQ(parts[2][8], 2 * 5185);
    EXPECT_EQ(parts[3][6], 1266 - 253);
    EXPECT_EQ(parts[4][6], 1266 - 334);
    effect_log::run(40, &r);
    // The mask names actors 4 and 5, but a single hit is logged, on actor 4.
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{SUIT + 25, 4}}));
    EXPECT_EQ(r.end, SUIT + 36);
}

} // namespace
