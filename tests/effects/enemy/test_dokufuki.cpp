// SPECIAL/DOKUFUKI over the frame-log harness: each target's stream leaves 4 frames after
// the previous one and the target is struck in its own frame 50 with the channel sound;
// the two entries' joints; the splash arc of frames 41-47; drops behind the camera live
// without being drawn; a full pool still strikes.
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/dokufuki.h"
#include "effects/magic/effect_log.h"
#include "sound/sound.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

std::vector<frame_actor> *g_channel;

void idle(int32_t) {}

class Dokufuki : public effect_log::fixture {
  protected:
    std::vector<frame_actor> channel;
    void SetUp() override {
        fixture::SetUp();
        channel.clear();
        g_channel = &channel;
        sound_play_observer = [](int32_t id) { g_channel->push_back({effect_log::g_frame, id}); };
        // The attacker in front of the camera, its joint entries 6 and 8 named.
        effect_log::place_target(0, 0, 500);
        fx_harness::actor(0).joints[6] = 6;
        fx_harness::actor(0).joints[8] = 8;
    }
    void TearDown() override {
        sound_play_observer = nullptr;
        dokufuki_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (int row = 0; row < 3; row++)
            set.sprite(fx_harness::batch(1 + row), effect_log::sprite_table(6));
        dokufuki_handle = set.done();
    }
    // The draws of a frame from one of the rows' batches.
    static int from_batch(const run_log &r, int frame, int batch) {
        int n = 0;
        for (const std::string &l : r.lines[size_t(frame)])
            n += effect_log::field(l, "batch") == std::to_string(batch);
        return n;
    }
};

TEST_F(Dokufuki, EachTargetIsStruckInItsOwnFrameFifty) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{50, 4}}, 59},
        {0x70, {{50, 4}, {54, 5}, {58, 6}}, 67},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_dokufuki_2(c.mask, 0);
        run_log r;
        effect_log::run(90, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 107}}));
        // Sound 178 on channel 1 at the start, 149 on channel 2 with each hit.
        std::vector<frame_actor> on_channels = {{0, 178}};
        for (const frame_actor &h : c.hits)
            on_channels.push_back({h.first, 149});
        EXPECT_EQ(channel, on_channels);
    }
}

TEST_F(Dokufuki, TheEntriesBlowFromJointEntriesSixAndEight) {
    struct {
        int32_t (*entry)(uint16_t, int32_t);
        const char *at; // the first drop, drawn where it is born
    } cases[] = {
        {start_fx_dokufuki, "(60,-1100,500)"},
        {start_fx_dokufuki_2, "(80,-1300,500)"},
    };
    for (const auto &c : cases) {
        restart();
        give_data();
        c.entry(0x10, 0);
        run_log r;
        effect_log::run(1, &r);
        ASSERT_EQ(r.lines[0].size(), 1u);
        EXPECT_EQ(effect_log::field(r.lines[0][0], "at"), c.at);
        EXPECT_EQ(effect_log::field(r.lines[0][0], "argb").substr(2), "404040") << "colour 32";
    }
    EXPECT_EQ(dokufuki_joint_variant, 8) << "kept from the last entry";
}

TEST_F(Dokufuki, TwoSplashesAFrameStepAlongTheArcBeforeTheHit) {
    give_data();
    start_fx_dokufuki_2(0x10, 0);
    run_log r;
    effect_log::run(60, &r);
    // Rows 1 and 2 are batches 2 and 3: one more of each a frame from 41, a table of 6.
    for (int f = 38; f < 56; f++) {
        const int born = std::max(0, std::min(f, 47) - std::max(41, f - 5) + 1);
        EXPECT_EQ(from_batch(r, f, 2), born) << "frame " << f;
        EXPECT_EQ(from_batch(r, f, 3), born) << "frame " << f;
    }
    // The arc's splash of frame 42 stands 800 to the side of the hit joint (4000, -500, 3000).
    bool found = false;
    for (const std::string &l : r.lines[42])
        found |= effect_log::field(l, "batch") == "3" &&
                 effect_log::field(l, "at") == "(-200,-500,3000)";
    EXPECT_TRUE(found);
}

TEST_F(Dokufuki, DropsBehindTheCameraLiveWithoutBeingDrawn) {
    give_data();
    effect_log::place_target(0, 0, -1500);
    fx_harness::actor(0).joints[8] = 8;
    start_fx_dokufuki_2(0x10, 0);
    run_log r;
    effect_log::run(70, &r);
    // The drops play from frame 0 to 36; only the splashes, from 41, are drawn.
    for (int f = 0; f < 41; f++)
        EXPECT_EQ(r.quads[size_t(f)], 0) << "frame " << f;
    EXPECT_GT(r.quads[41], 0);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{50, 4}}));
    EXPECT_EQ(r.end, 59);
}

TEST_F(Dokufuki, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_dokufuki_2(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

// Nothing loaded: its sprite tasks end at once rather than wait for a table, and the
// timelines still strike and end on their frames.
TEST_F(Dokufuki, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_dokufuki_2(0x70, 0);
    run_log r;
    effect_log::run(90, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{50, 4}, {54, 5}, {58, 6}}));
    EXPECT_EQ(r.end, 67);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
