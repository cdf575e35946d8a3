// The card trick the card-suit attacks open with, over the frame-log harness: every module's
// sounds, hits and end by frame for one target and for three (the trick plays to the first
// alone), the cards drawn in their spans, the thrown card's mark mirrored by its pan, its
// aim along the degenerate directions, the pause, an empty mask and a full pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/fx/dispatch.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/summon.h"
#include "effects/effect_modules.h"
#include "battle/fx/own/hitmark.h"
#include "effects/enemy/cards/club1.h"
#include "effects/enemy/cards/club2.h"
#include "effects/enemy/cards/dia1.h"
#include "effects/enemy/cards/dia2.h"
#include "effects/enemy/cards/heart1.h"
#include "effects/enemy/cards/heart2.h"
#include "effects/enemy/cards/joker1.h"
#include "effects/enemy/cards/joker2.h"
#include "effects/enemy/cards/spade1.h"
#include "effects/enemy/cards/spade2.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

card_module *const ALL[] = {&spade1_cards, &heart1_cards, &club1_cards, &dia1_cards, &joker1_cards,
                            &spade2_cards, &heart2_cards, &club2_cards, &dia2_cards, &joker2_cards};

class CardSequence : public effect_log::fixture {
  protected:
    fx_harness::fake_model card, fading;
    void TearDown() override {
        for (card_module *m : ALL)
            m->handle = nullptr;
        fixture::TearDown();
    }
    // The two card rows of special/heart1.
    void give_cards() { heart1_cards.handle = set.model(&card.model).model(&fading.model).done(); }
};

const std::vector<frame_actor> CARD_SOUNDS = {{2, 469}, {24, 470}, {72, 471}, {82, 472}};

// Without any data every module still plays its frames: the suit starts at 90 and hits.
TEST_F(CardSequence, EveryModuleStrikesAndEndsOnItsFramesWithoutItsData) {
    struct the_case {
        int32_t (*start)(uint16_t, int32_t);
        std::vector<frame_actor> suit_sounds;
        std::vector<frame_actor> hits_of_one, hits_of_three;
        int end;
    } cases[] = {
        {start_fx_spade1, {{90, 227}}, {{91, 4}}, {{91, 4}}, 97},
        {start_fx_heart1, {{90, 6}}, {{119, 4}}, {{119, 4}}, 128},
        {start_fx_spade2, {{90, 8}}, {{119, 4}}, {{119, 4}}, 128},
        {start_fx_club1, {{90, 71}}, {{104, 4}}, {{104, 4}}, 113},
        {start_fx_dia2, {{90, 84}}, {{110, 4}}, {{110, 4}}, 119},
        {start_fx_dia1, {{90, 475}}, {{125, 4}}, {{125, 4}}, 131},
        {start_fx_joker1, {{107, 420}}, {{126, 4}}, {{126, 4}}, 141},
        {start_fx_joker2, {{90, 87}}, {{115, 4}}, {{115, 4}}, 126},
        // The second heart serves every target.
        {start_fx_heart2, {{90, 79}}, {{110, 4}}, {{110, 4}, {110, 5}, {110, 6}}, 161},
    };
    for (const the_case &c : cases) {
        for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
            SCOPED_TRACE(testing::Message() << (&c - cases) << " mask " << mask);
            restart();
            c.start(mask, 0);
            run_log r;
            effect_log::run(200, &r);
            std::vector<frame_actor> want = CARD_SOUNDS;
            want.insert(want.end(), c.suit_sounds.begin(), c.suit_sounds.end());
            EXPECT_EQ(sounds, want);
            EXPECT_EQ(r.hits, mask == 0x10 ? c.hits_of_one : c.hits_of_three);
            EXPECT_EQ(r.end, c.end);
        }
    }
}

TEST_F(CardSequence, TheCardsDrawInTheirSpans) {
    give_cards();
    start_fx_heart1(0x10, 0);
    run_log r;
    effect_log::run(100, &r);
    // The lift 2-20, the big card 24-72, the thrown card 72-92.
    for (int f = 0; f < 93; f++) {
        const int want = (f >= 2 && f <= 20) + (f >= 24 && f <= 72) + (f >= 72 && f <= 92);
        EXPECT_EQ(r.models[size_t(f)], want) << f;
    }
    // The big card stands in camera space, 896 before the eye, across the middle.
    EXPECT_NE(r.lines[40][0].find(" at (0,-17,896)"), std::string::npos) << r.lines[40][0];
    // The thrown card fades from its frame 12 (sequence frame 84) by 16 a frame.
    const auto intensity = [&](int f) {
        return std::atoi(effect_log::field(r.lines[size_t(f)].back(), "intensity").c_str());
    };
    EXPECT_EQ(intensity(83), intensity_of(128));
    EXPECT_EQ(intensity(86), intensity_of(128 - 32));
}

// The marks the live hit-mark tasks of the sequence pool show: kind with its flag bits,
// in slot order.
std::vector<int> marks_shown(void) {
    const int16_t probe = show_hit_mark(0, 0);
    const task_routine mark = sequence_tasks.routine[probe];
    sequence_tasks.slot[probe].word0 = -1;
    std::vector<int> out;
    for (int i = 0; i < SEQUENCE_TASK_SLOTS; i++) {
        const task_slot &s = sequence_tasks.slot[i];
        if (i == probe || sequence_tasks.routine[i] != mark || s.word0 == -1) continue;
        int32_t flags = 0, kind = 0;
        memcpy(&flags, s.bytes, 4);
        memcpy(&kind, s.bytes + 20, 4);
        out.push_back(flags | kind);
    }
    return out;
}

TEST_F(CardSequence, TheThrownCardsMarkIsMirroredWhenItComesFromTheRight) {
    struct the_case {
        int x; // the camera eye's x; the target stands at 0
        int mark;
    } cases[] = {{-2000, 280}, {2000, 24}};
    int32_t ox = 0, oy = 0;
    psx_get_geom_offset(&ox, &oy);
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.x);
        restart();
        psx_set_geom_offset(160, 120); // the console screen's middle, for the pans
        // Close before the eye, so that the card's side shows in the harness's projection.
        effect_log::place_target(4, 0, 300);
        fx_harness::camera().t[0] = -c.x;
        start_fx_spade2(0x10, 0);
        run_log r;
        effect_log::run(83, &r);
        EXPECT_EQ(marks_shown(), std::vector<int>{c.mark});
    }
    psx_set_geom_offset(ox, oy);
}

// The thrown card's place in each of its frames (its model line's position; the camera is
// the identity, so these are battle positions).
std::vector<std::array<int, 3>> throw_places(const run_log &r) {
    std::vector<std::array<int, 3>> out;
    for (int f = 72; f <= 92; f++) {
        const std::string &l = r.lines[size_t(f)].back();
        std::array<int, 3> p{};
        sscanf(l.c_str() + l.find(" at (") + 5, "%d,%d,%d", &p[0], &p[1], &p[2]);
        out.push_back(p);
    }
    return out;
}

TEST_F(CardSequence, TheCardFliesFromTheEyeAtTheTargetAlongEveryDirection) {
    struct the_case {
        int x, z;
    } cases[] = {
        {0, 3000},  // along +z: the heading's half turn
        {0, -3000}, // along -z: heading 0
        {2500, 0},  {-1800, 1800},
        {0, 0}, // straight below the eye: no direction, the card stays where it started
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
        restart();
        give_cards();
        effect_log::place_target(4, c.x, c.z);
        start_fx_heart1(0x10, 0);
        run_log r;
        effect_log::run(93, &r);
        const std::vector<std::array<int, 3>> at = throw_places(r);
        // From the eye at the target's hit-joint height (joint 0 stands at -500).
        EXPECT_EQ(at.front(), (std::array<int, 3>{0, -500, 0}));
        EXPECT_EQ(at.back()[1], -500);
        // By its tenth frame it has covered the distance, flying along the line to the target.
        const int64_t reach = int64_t(at[10][0]) * c.x + int64_t(at[10][2]) * c.z;
        const int64_t across = int64_t(at[10][0]) * c.z - int64_t(at[10][2]) * c.x;
        const int64_t square = int64_t(c.x) * c.x + int64_t(c.z) * c.z;
        EXPECT_GE(reach, square * 95 / 100);
        EXPECT_LE(std::llabs(across), square / 50);
        if (square == 0) {
            EXPECT_EQ(at.back(), at.front());
        }
    }
}

TEST_F(CardSequence, APauseHoldsTheWholeTrickAndTheSuitStarts90UnpausedFramesIn) {
    start_fx_spade2(0x10, 0);
    run_log r;
    effect_log::run(50, &r);
    fx_harness::set_paused(1);
    effect_log::run(10, &r);
    EXPECT_EQ(r.sum_quads() + r.models[55], 0);
    fx_harness::set_paused(0);
    effect_log::run(100, &r);
    EXPECT_EQ(sounds,
              (std::vector<frame_actor>{{2, 469}, {24, 470}, {82, 471}, {92, 472}, {100, 8}}));
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{129, 4}}));
}

TEST_F(CardSequence, AnEmptyMaskOrAFullPoolStartsNothing) {
    EXPECT_EQ(start_fx_club1(0, 0), -1);
    EXPECT_EQ(effect_tasks.live, 0);
    while (fx_add_task([](int32_t) {})) {
    }
    EXPECT_EQ(start_fx_club1(0x10, 0), -1);
}

TEST_F(CardSequence, TheSpadeStrikesWithAMarkMirroredWhenTheAttackerFacesAway) {
    struct the_case {
        int16_t facing;
        int mark;
    } cases[] = {{0, 21}, {1023, 21}, {1024, 277}, {3071, 277}, {3072, 21}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.facing);
        restart();
        fx_harness::actor(0).angles.y = c.facing;
        start_fx_spade1(0x10, 0);
        run_log r;
        effect_log::run(91, &r);
        // The thrown card's mark of frame 82 and the spade's of frame 90.
        const std::vector<int> marks = marks_shown();
        EXPECT_NE(std::find(marks.begin(), marks.end(), c.mark), marks.end());
    }
}

// The battle reaches the family through its preload rows, and the first joker also through
// the extra-model dispatcher's row for enemy attack 50 (which loads its extra model 3).
TEST(CardWiring, ThePreloadRowsAndTheExtraModelRowNameTheModules) {
    install_effect_modules();
    const struct {
        int row;
        effect_loader load;
    } rows[] = {{195, load_fx_spade1}, {196, load_fx_spade2}, {197, load_fx_heart1},
                {198, load_fx_heart2}, {199, load_fx_club1},  {200, load_fx_club2},
                {201, load_fx_dia1},   {202, load_fx_dia2},   {203, load_fx_joker1},
                {204, load_fx_joker2}};
    for (const auto &r : rows)
        EXPECT_EQ(effect_preload_table[r.row], r.load) << r.row;
    int found = 0;
    for (const extra_start_row &row : extra_start_table)
        if (row.kind == MONSTERMAG_TYPE && row.id == 50) {
            EXPECT_EQ(row.start, start_fx_joker1);
            EXPECT_EQ(row.model, 3);
            found++;
        }
    EXPECT_EQ(found, 1);
}

} // namespace
