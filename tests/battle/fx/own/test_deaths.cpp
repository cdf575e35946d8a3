// Each death kind's accumulated values, its length, its end and its sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/own/deaths.h"
#include "battle/fx/task_pool.h"
#include "sound/sound.h"

namespace {

// Runs death animations on actor 5 frame by frame and checks what they leave behind. The fixture
// hooks recorders into the actor reset and the sound command, so those calls land in g_resets and
// g_sounds, which SetUp empties along with the actor table. A test starts a kind, lets run_out
// step frames until both task pools are empty, then reads the actor; the shake test samples its z
// after every frame instead.
std::vector<int> g_resets;
void record_reset(int32_t actor) {
    g_resets.push_back(actor);
}

// The sound commands the deaths send: code, a (pan), b (the sound id).
std::vector<std::vector<int32_t>> g_sounds;
int record_sound(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    g_sounds.push_back({code, a, b});
    return 1;
}

class Deaths : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin(2);
        fx_world.reset_actor = record_reset;
        death_sound_command = record_sound;
        g_resets.clear();
        g_sounds.clear();
        for (fx_actor &a : fx_actors)
            a = fx_actor{};
        fx_actors[5].state_flags = ACTOR_PRESENT;
        fx_actors[5].z = 300;
        fx_actors[5].screen_x = 480;
    }
    void TearDown() override {
        // Left as it was, the hook would still send sounds to record_sound in later tests of the
        // same program.
        death_sound_command = SoundAccessSection;
        fx_harness::end();
    }

    // Frames until no task of the kind is left.
    int run_out(void) {
        int n = 0;
        // A kind may run in either pool (kind 10 uses actor_tasks), so both must be empty. The cap
        // turns a task that never ends into a count of 100, which fails the comparison instead of
        // hanging the run.
        while ((effect_tasks.live || actor_tasks.live) && n < 100) {
            fx_harness::frame();
            n++;
        }
        return n;
    }
};

TEST_F(Deaths, KindsAccumulateAndEnd) {
    struct death_case {
        int kind, calls, pulse, red, green;
        int scale_x, scale_y, scale_z, facing, y;
        bool reset;
    };
    // Kind 2 lasts 15 frames but shows 14 scale steps of 256: x and z end at 4096 + 3584 = 7680, y
    // at 4096 - 3584 = 512.
    const death_case cases[] = {
        {0, 15, 3840, 24, 0, 4096, 4096, 4096, 0, 0, true},
        {2, 15, 3840, 24, 0, 4096 + 14 * 256, 4096 - 14 * 256, 4096 + 14 * 256, 0, 0, true},
        {7, 17, 2048, 0, 0, 0, 4096, 4096, 4096, 0, false},
        {8, 17, 2048, 0, 0, 4096, 4096, 0, 0, -2048, false},
        {17, 64, 2048 + 63 * 32, 0, 0, 4096, 4096, 4096, 0, 0, true},
    };
    for (const death_case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The kinds add to the actor's fields, so each row needs a cleared actor and empty
        // recorders, or the previous row's sums would carry over.
        SetUp();
        ASSERT_GE(start_death_animation(5, c.kind, 1), 0);
        EXPECT_EQ(run_out(), c.calls);
        const fx_actor &a = fx_actors[5];
        if (c.kind == 17) {
            EXPECT_EQ(a.pulse, 4096); // set at the end
        } else {
            EXPECT_EQ(a.pulse, c.pulse);
        }
        EXPECT_EQ(a.colour[0], c.red);
        EXPECT_EQ(a.colour[1], c.green);
        EXPECT_EQ(a.draw_scale[0], c.scale_x);
        EXPECT_EQ(a.draw_scale[1], c.scale_y);
        EXPECT_EQ(a.draw_scale[2], c.scale_z);
        EXPECT_EQ(uint16_t(a.facing), uint16_t(c.facing));
        EXPECT_EQ(a.y, c.y);
        EXPECT_EQ(a.state_flags & ACTOR_PRESENT, 0u);
        EXPECT_EQ(a.draw_flags & ACTOR_DRAW_AXIS_SCALE, 0u);
        EXPECT_EQ(a.action_done, 1);
        EXPECT_EQ(g_resets.size(), c.reset ? 1u : 0u);
        TearDown();
    }
}

TEST_F(Deaths, RisingTwistRunsInTheActorPool) {
    ASSERT_GE(start_death_animation(5, 10, 0), 0);
    EXPECT_EQ(actor_tasks.live, 1);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_EQ(run_out(), 15);
    const fade_state &f = fx_actors[5].fade;
    // Read after the task has gone: the fade record stays active and keeps the last pose.
    EXPECT_EQ(f.active, 1);
    EXPECT_EQ(f.translation[1], -1940.0f);
    for (float r : f.rotation)
        EXPECT_EQ(r, 315.0f);
    EXPECT_TRUE(g_sounds.empty()) << "no sound without the flag";
    EXPECT_EQ(start_death_animation(5, 4, 1), -1);
}

TEST_F(Deaths, ShakeFlashesTwiceAndTheSoundPansByPlace) {
    start_death_animation(5, 18, 1);
    fx_harness::frame();
    // Command 42, channel 3; the right half of the 640 layout pans right, not wrapped to
    // the left.
    EXPECT_EQ(g_sounds, (std::vector<std::vector<int32_t>>{{42, 96, 448}}));
    std::vector<int> flashes, zs;
    for (int f = 1; f <= 10; f++) {
        // Frame 1 already ran before the sound check, so the loop only reads its lines.
        if (f > 1) fx_harness::frame();
        for (const std::string &l : fx_harness::frame_lines(f))
            if (l.rfind("packet 2a", 0) == 0) flashes.push_back(f);
        zs.push_back(fx_actors[5].z);
    }
    // The shake task starts on the next frame: it flashes then and six frames later.
    EXPECT_EQ(flashes, (std::vector<int>{2, 8}));
    EXPECT_EQ(zs[0], 300);
    // The offsets are taken from the starting z, not from the last position: 236, 364, 236.
    EXPECT_EQ(zs[1], 300 - 64);
    EXPECT_EQ(zs[2], 300 + 64);
    EXPECT_EQ(zs[3], 300 - 64);
    // The last pixel column gives 127, and a place left of the screen is held at 0.
    EXPECT_EQ(death_sound_pan(639), 127);
    EXPECT_EQ(death_sound_pan(-5), 0);
}

} // namespace
