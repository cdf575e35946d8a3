// SPECIAL/SHIELD over the frame-log harness: each target's shot 4 frames apart, hit at the
// flight time; two shields from the first entry, one from the second (whatever ran
// before); the afterimages; the cyan flash at level 8 for every strike and the camera's
// shake given back; a full pool.
#include <gtest/gtest.h>

#include "battle/fx/task_pool.h"
#include "effects/enemy/shield.h"
#include "effects/frame/camera_player.h"
#include "attack_log_fixture.h"

namespace {

using attack_log::frame_actor;
using attack_log::run_log;
using attack_log::streamed;

// Pool filler: it does no work and never asks to end, so tasks added with it can occupy slots
// while a test runs.
void idle(int32_t) {}

// Points the camera script's focus at a member of the fixture, so a test can read the shake
// straight from `focus.y`; -500 is its resting height.
class Shield : public attack_log::fixture {
  protected:
    fx_harness::fake_model models[2];
    psx_svector focus{};
    camera_script_camera saved{};
    void SetUp() override {
        fixture::SetUp();
        place_attacker({6, 7});
        // Copied before the redirect below. TearDown puts it back, otherwise the global would keep
        // a pointer into a destroyed fixture.
        saved = camera_script_out;
        focus = {0, -500, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out = saved;
        shield_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        shield_set = set.done();
    }
};

TEST_F(Shield, EachTargetIsHitWhenItsShieldsArrive) {
    // Bit n of the mask selects actor n, so 0x70 is actors 4, 5 and 6. The first hit is at frame 6
    // and the others follow 4 frames apart; two more targets move the end by 8, from 29 to 37.
    struct {
        int32_t (*start)(uint16_t, int32_t);
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {start_fx_shield_1, 0x10, {{6, 4}}, 29},
        {start_fx_shield_2, 0x70, {{6, 4}, {10, 5}, {14, 6}}, 37},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        c.start(c.mask, ATTACKER);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        // One sound, 322, at frame 0 however many targets there are, then sound 20 on the frame of
        // each hit.
        std::vector<frame_actor> want = {{0, 322}};
        for (const frame_actor &h : c.hits)
            want.push_back({h.first, 20});
        EXPECT_EQ(streamed(), want);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(focus.y, -500) << "the shakes give the focus back";
    }
}

TEST_F(Shield, TheFirstEntryThrowsTwoShieldsTheSecondOne) {
    // Each flyer leaves an afterimage a frame for 6 frames, each seen 4 frames.
    const struct {
        int32_t (*start)(uint16_t, int32_t);
        int flyers;
    } entries[] = {{start_fx_shield_1, 2}, {start_fx_shield_2, 1}, {start_fx_shield_1, 2}};
    // The first entry runs again after the second, which would show a shield count left over from
    // the run before.
    for (const auto &e : entries) {
        SCOPED_TRACE(e.flyers);
        restart();
        give_data();
        e.start(0x10, ATTACKER);
        run_log r;
        effect_log::run(12, &r);
        // An afterimage born in frame b is seen in b to b + 3, and births stop after frame 5. Per
        // flyer, frame 5 shows those born in 2 to 5, frame 7 those of 4 and 5, frame 8 the last,
        // and frame 9 none.
        EXPECT_EQ(r.models[0], e.flyers);
        EXPECT_EQ(r.models[5], 4 * e.flyers);
        EXPECT_EQ(r.models[7], 2 * e.flyers);
        EXPECT_EQ(r.models[8], e.flyers);
        EXPECT_EQ(r.models[9], 0);
    }
}

TEST_F(Shield, EveryStrikeFlashesFromLevelEightAndShakesTheFocus) {
    give_data();
    start_fx_shield_2(0x30, ATTACKER);
    run_log r;
    std::vector<int> heights;
    // One frame per call, so that the focus and the flash level can be sampled after each.
    for (int f = 0; f < 16; f++) {
        effect_log::run(1, &r);
        heights.push_back(focus.y + 500);
        // Frames 6 and 10 are the two strikes. The level is read after the frame has run, when it
        // has already dropped from 8 to 6.
        if (f == 6 || f == 10) EXPECT_EQ(shield_flash_level, 6) << f;
    }
    // Offsets from rest: each strike shakes for four frames, 80, 20, 60, 40, and the second begins
    // as the first ends.
    EXPECT_EQ(heights, (std::vector<int>{0, 0, 0, 0, 0, 0, 80, 20, 60, 40, 80, 20, 60, 40, 0, 0}));
    EXPECT_EQ(shield_flash_level, 0);
    // The fills' colours (flat semi-transparent quad packets): cyan 128, 96, 64, 32 a strike.
    std::vector<std::string> fills;
    for (int f = 0; f < 16; f++)
        for (const std::string &l : fx_harness::frame_lines(f + 1))
            if (l.rfind("packet 2a", 0) == 0)
                fills.push_back(std::to_string(f) + " " +
                                l.substr(l.find(' ', l.find('(')) + 1, 6));
    EXPECT_EQ(fills,
              (std::vector<std::string>{"6 008080", "7 006060", "8 004040", "9 002020", "10 008080",
                                        "11 006060", "12 004040", "13 002020"}));
}

TEST_F(Shield, AFullPoolStillStrikes) {
    give_data();
    // Leaves a single free slot for the start below.
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_shield_1(0x30, ATTACKER);
    run_log r;
    effect_log::run(6, &r);
    // With no room for the flight, actor 4 is struck at frame 0 instead of 6, while actor 5 still
    // follows 4 frames later.
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}, {4, 5}}));
}

} // namespace
