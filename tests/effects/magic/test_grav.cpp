// The gravity spells over the frame-log harness: each form's hits, sounds, stage tint and
// last frame for one target and for several; the flight's truncated step; the streaks'
// four-frame life; the all-target form's disc and shock rings; the forms without their
// data, which still sound and strike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "effect_log.h"
#include "effects/frame/mesh.h"
#include "effects/magic/grav.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Grav : public effect_log::fixture {
  protected:
    effect_log::file_set sets[4];
    fx_harness::fake_model model;
    void SetUp() override {
        fixture::SetUp();
        place_caster();
    }
    void TearDown() override {
        grav1_set = grav2_set = grav3_1_set = grav5_set = nullptr;
        fixture::TearDown();
    }
    void place_caster() { effect_log::place_target(0, 0, -3000); }
    prim_batch *b(int id) { return fx_harness::batch(id); }
    spt_record *t(int frames) { return effect_log::sprite_table(frames); }
    // Batch ids: the row number plus 1, so that a draw line names its row.
    void give_data() {
        for (effect_log::file_set &s : sets)
            s = {};
        grav1_set = sets[0]
                        .sprite(b(1), t(5))
                        .sprite(b(2), t(2))
                        .sprite(b(3), t(12))
                        .sprite(b(4), t(12))
                        .sprite(b(5), t(12))
                        .done();
        grav2_set = sets[1]
                        .sprite(b(1), t(5))
                        .sprite(b(2), t(12))
                        .sprite(b(3), t(12))
                        .sprite(b(4), t(12))
                        .sprite(b(5), t(5))
                        .done();
        grav3_1_set = sets[2]
                          .sprite(b(1), t(5))
                          .sprite(b(2), t(12))
                          .sprite(b(3), nullptr)
                          .sprite(b(4), nullptr)
                          .done();
        grav5_set = sets[3]
                        .sprite(b(1), t(12))
                        .sprite(b(2), nullptr)
                        .sprite(b(3), nullptr)
                        .model(&model.model)
                        .sprite(b(5), nullptr)
                        .done();
    }
    // Lines of the frame that start with the prefix.
    static int count(const std::vector<std::string> &lines, const std::string &prefix) {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string &l) { return l.rfind(prefix, 0) == 0; }));
    }
};

struct form_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    uint16_t mask;
    std::vector<frame_actor> hits, sounds;
    int end;
    int tint, level; // the stage colour and the dim it ramps to (0: never dimmed)
};

TEST_F(Grav, EachFormStrikesSoundsTintsAndEndsOnItsFrames) {
    const form_case cases[] = {
        {"grav1 one", start_fx_grav1, 0x10, {{7, 4}}, {{0, 80}, {7, 30}}, 42, 0, 0},
        {"grav1 three",
         start_fx_grav1,
         0x70,
         {{7, 4}, {15, 5}, {23, 6}},
         {{0, 80}, {7, 30}, {8, 80}, {15, 30}, {16, 80}, {23, 30}},
         58,
         0,
         0},
        {"grav2 one", start_fx_grav2, 0x10, {{8, 4}}, {{0, 80}, {8, 75}}, 52, 0, 0},
        {"grav2 three",
         start_fx_grav2,
         0x70,
         {{8, 4}, {16, 5}, {24, 6}},
         {{0, 80}, {8, 75}, {8, 80}, {16, 75}, {16, 80}, {24, 75}},
         68,
         0,
         0},
        // The whitened stage comes back once the last streak, swirl and flash are gone.
        {"grav3_1 one", start_fx_grav3_1, 0x10, {{19, 4}}, {{4, 80}, {12, 74}}, 65, 255, 1024},
        {"grav3_1 three",
         start_fx_grav3_1,
         0x70,
         {{19, 4}, {27, 5}, {35, 6}},
         {{4, 80}, {12, 74}, {12, 80}, {20, 74}, {20, 80}, {28, 74}},
         81,
         255,
         1024},
        {"grav5 one", start_fx_grav5_all, 0x10, {{69, 4}}, {{0, 147}}, 85, 128, 2048},
        {"grav5 six",
         start_fx_grav5_all,
         0x3f0,
         {{69, 4}, {69, 5}, {69, 6}, {69, 7}, {69, 8}, {69, 9}},
         {{0, 147}},
         85,
         128,
         2048},
    };
    for (const form_case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (int a : {7, 8, 9})
            effect_log::place_target(a, -1000 + 1000 * (a - 7), 4500);
        give_data();
        EXPECT_EQ(c.start(c.mask, 0), 0);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.hits, c.hits);
        std::vector<frame_actor> heard = sounds;
        std::sort(heard.begin(), heard.end());
        EXPECT_EQ(heard, c.sounds);
        EXPECT_EQ(r.end, c.end);
        EXPECT_GT(r.sum_quads(), 0);
        const int deepest = *std::max_element(r.stage.begin(), r.stage.end());
        EXPECT_EQ(deepest, c.level);
        EXPECT_EQ(r.stage.back(), 0) << "the stage is lit again at the end";
        if (c.level) {
            const auto at = std::find(r.stage.begin(), r.stage.end(), c.level) - r.stage.begin();
            EXPECT_EQ(at, 3) << "dimmed over the first four frames";
            const int t = c.tint;
            EXPECT_EQ(r.colour[size_t(at)], (std::array<int, 3>{t, t, t}));
        }
    }
}

// The flight moves by the difference over its frames, each axis truncated: a difference
// smaller than the frames leaves that axis still.
TEST_F(Grav, AFlightStandsStillOnAnAxisShorterThanItsFrames) {
    struct {
        int32_t (*start)(uint16_t, int32_t);
        int rise;   // the target's hit joint above the caster's
        bool moves; // the trails' heights differ
    } cases[] = {
        {start_fx_grav1, 23, false}, {start_fx_grav1, 24, true},   {start_fx_grav2, 7, false},
        {start_fx_grav2, 8, true},   {start_fx_grav3_1, 7, false}, {start_fx_grav3_1, 8, true},
    };
    for (const auto &c : cases) {
        restart();
        give_data();
        // Straight above the caster's hit joint: the flight can only rise.
        fx_harness::actor(0).joint_positions[0] = {-1000, -500, 3000, 0};
        fx_harness::actor(4).joint_positions[0].y = int16_t(-500 - c.rise);
        c.start(0x10, 0);
        run_log r;
        effect_log::run(12, &r);
        std::vector<std::string> places; // of the trail sprites (row 0)
        for (const auto &frame : r.lines)
            for (const std::string &line : frame)
                if (line.rfind("quad batch 1 ", 0) == 0)
                    places.push_back(effect_log::field(line, "at"));
        ASSERT_GT(places.size(), 4u);
        const bool differ = std::any_of(places.begin(), places.end(),
                                        [&](const std::string &h) { return h != places[0]; });
        EXPECT_EQ(differ, c.moves) << c.rise;
    }
}

// Five streaks start each frame while the table has room; each is drawn four frames and
// is freed while the fifth is drawn, so a full table refuses that frame's starts: every
// fifth frame starts none, and four frames on none is freed and all 20 draw.
TEST_F(Grav, StreaksLiveFourFramesInATableOfTwenty) {
    give_data();
    start_fx_grav3_1(0x10, 0);
    run_log r;
    effect_log::run(90, &r);
    const auto streaks = [](int frame) {
        return count(fx_harness::frame_lines(frame + 1), "packet 3a");
    };
    EXPECT_EQ(streaks(11), 0);
    const int drawn[] = {5, 10, 15, 20, 15, 15, 15, 15, 20, 15};
    for (int k = 0; k < int(std::size(drawn)); k++)
        EXPECT_EQ(streaks(12 + k), drawn[k]) << "frame " << 12 + k;
    // The last five start at frame 50 (the table is full at 51, the task's last frame of
    // starts) and are drawn four frames.
    EXPECT_EQ(streaks(52), 10);
    EXPECT_EQ(streaks(53), 5);
    EXPECT_EQ(streaks(54), 0);
}

// The sphere's disc shows its 48 faces every frame it runs; each shock ring shows its 48
// quads (24 stored in both windings, no face culled), darkening toward the far colour as
// it widens.
TEST_F(Grav, TheSphereDrawsItsDiscAndEachShockItsRing) {
    EXPECT_EQ(mesh_vertex_count(grav5_disc()), 49);
    EXPECT_EQ(mesh_vertex_count(grav5_ring()), 48);
    give_data();
    start_fx_grav5_all(0x70, 0);
    run_log r;
    effect_log::run(90, &r);
    struct {
        int frame, packets;
    } cases[] = {{3, 0},    {4, 48},   {53, 48}, {54, 96}, {58, 144}, {60, 144},
                 {68, 240}, {69, 192}, {75, 96}, {81, 48}, {82, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(count(fx_harness::frame_lines(c.frame + 1), "packet "), c.packets)
            << "frame " << c.frame;
    // The first shock's outer edge (the frame's last quad) at its frames 1 and 15: white
    // as stored, then cued toward black.
    const auto last_ring = [](int frame) {
        std::string colour;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            if (l.rfind("packet 3a", 0) == 0) colour = l.substr(l.find(' ', 14) + 1, 6);
        return colour;
    };
    EXPECT_EQ(last_ring(55), "ffffff");
    EXPECT_EQ(last_ring(69).substr(0, 1), "1");
}

// The flash and ring cells name their palette rows, 483 and 485: over a texture whose
// palette rows start at 480 they draw pages 3 and 5.
TEST_F(Grav, TheCellsDrawThePaletteRowsTheirWordsName) {
    give_data();
    sets[1].items[4].primary = fx_harness::batch(5, 256, 256, 255, 480);
    start_fx_grav2(0x10, 0);
    run_log r;
    effect_log::run(40, &r);
    std::set<std::string> pages;
    for (const std::vector<std::string> &frame : r.lines)
        for (const std::string &l : frame)
            if (l.rfind("quad batch 5 ", 0) == 0) pages.insert(effect_log::field(l, "page"));
    EXPECT_EQ(pages, (std::set<std::string>{"3", "5"}));
}

// GRAV2 reads its target's hit joint when it strikes: a target that moved during the
// flight is struck where it now stands.
TEST_F(Grav, TheStrikeLandsWhereTheTargetsJointIsAtFrameEight) {
    const psx_svector moved = {-400, -900, 2500, 0};
    std::vector<std::string> flash[2];
    for (int late : {0, 1}) {
        restart();
        give_data();
        fx_harness::actor(4).joint_positions[0] = late ? psx_svector{-1000, -500, 3000, 0} : moved;
        start_fx_grav2(0x10, 0);
        run_log r;
        effect_log::run(4, &r);
        fx_harness::actor(4).joint_positions[0] = moved;
        effect_log::run(6, &r);
        for (const std::string &l : r.lines[8])
            if (l.rfind("quad batch 5 ", 0) == 0) flash[late].push_back(l);
    }
    ASSERT_FALSE(flash[0].empty());
    EXPECT_EQ(flash[1], flash[0]);
}

TEST_F(Grav, WithoutDataNothingDrawsButTheHitsAndSoundsCome) {
    for (auto start : {start_fx_grav1, start_fx_grav2, start_fx_grav3_1, start_fx_grav5_all}) {
        restart();
        start(0x50, 0);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.sum_quads(), 0);
        EXPECT_EQ(r.hits.size(), 2u);
        EXPECT_FALSE(sounds.empty());
        EXPECT_GE(r.end, 0);
        EXPECT_EQ(r.stage.back(), 0);
    }
}

TEST_F(Grav, AnEmptyMaskStartsNothing) {
    for (auto start : {start_fx_grav1, start_fx_grav2, start_fx_grav3_1, start_fx_grav5_all})
        EXPECT_EQ(start(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_TRUE(sounds.empty());
}

} // namespace
