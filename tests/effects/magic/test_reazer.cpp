// blue/reazer over the frame-log harness: twelve beams by the launch table, the first
// target hit once after the eighth arrival, the overshoot rule with and without the caster
// as its own target, and every beam drawn with its tapered tip.
#include <gtest/gtest.h>

#include "sound/sound.h"

#include <string>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "effects/magic/reazer.h"
#include "host/host_rand.h"

namespace {

std::vector<int> g_sounds;

struct reazer_run {
    std::vector<int> launches_by_frame; // beams out after each frame
    std::vector<std::pair<int, int>> hits;
    int eighth = -1; // the frame the arrivals reached eight
    int flown_on = 0;
    int end = -1;
};

class Reazer : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        clear_effect_events();
        g_sounds.clear();
        effect_sound_out = [](int32_t, int32_t id, int32_t, int32_t, int32_t) {
            g_sounds.push_back(id);
        };
        for (int a = 0; a < 10; a++) {
            fx_harness::fake_actor &f = fx_harness::actor(a);
            f.position = {int16_t(-3600 + 800 * a), 0, int16_t(a < 4 ? -3000 : 3000), 0};
            f.joint_positions[0] = {f.position.x, -600, f.position.z, 0};
            f.size = 300;
        }
    }
    void TearDown() override {
        effect_sound_out = sound_play_multi;
        fx_harness::end();
    }
    reazer_run run(uint16_t mask, int actor, unsigned seed) {
        TearDown();
        SetUp();
        host_srand(seed);
        // The records stay as the last play left them: marked unused to count launches.
        for (missile &m : reazer_beams)
            m.state = MISSILE_FREE;
        start_fx_reazer(mask, actor);
        reazer_run r;
        for (int f = 0; f < 120; f++) {
            fx_harness::frame();
            int out = 0;
            for (const missile &m : reazer_beams)
                out += m.state != MISSILE_FREE;
            r.launches_by_frame.push_back(out);
            if (r.eighth < 0 && reazer_arrivals >= 8) r.eighth = f;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                if (code == FX_EVENT_HIT) r.hits.push_back({f, e->word[0]});
            if (r.end < 0 && effect_tasks.live == 0) r.end = f;
        }
        for (const missile &m : reazer_beams)
            r.flown_on += m.overshoot != 0;
        return r;
    }
};

TEST_F(Reazer, TwelveBeamsLeaveByTheTableAndTheFirstTargetIsHitOnce) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3E0)}) {
        SCOPED_TRACE(mask);
        const reazer_run r = run(mask, 0, 3);
        // Launcher frame f is battle frame f (the set-up adds it in the first frame).
        const int out[] = {0, 3, 4, 6, 6, 7, 8, 8, 9, 10, 11, 12, 12};
        for (int f = 0; f < 13; f++)
            EXPECT_EQ(r.launches_by_frame[size_t(f)], out[f]) << f;
        ASSERT_GE(r.eighth, 0);
        const int first = mask == 0x10 ? 4 : 5;
        EXPECT_EQ(r.hits, (std::vector<std::pair<int, int>>{{r.eighth + 16, first}}))
            << "15 frames of the launcher after it sees the eighth arrival";
        EXPECT_EQ(g_sounds.at(0), 98);
        EXPECT_GE(r.end, 0) << "every beam ends";
    }
}

TEST_F(Reazer, AtMostFourBeamsFlyOnUnlessTheCasterIsItsOwnTarget) {
    int most_other = 0, most_self = 0, total_other = 0;
    for (unsigned seed = 1; seed <= 40; seed++) {
        const reazer_run other = run(0x10, 0, seed);
        EXPECT_LE(other.flown_on, 4) << seed;
        EXPECT_EQ(other.flown_on, reazer_overshoots) << seed;
        most_other = std::max(most_other, other.flown_on);
        total_other += other.flown_on;
        // The caster aiming at itself: one in four, never capped.
        const reazer_run self = run(0x10, 4, seed);
        most_self = std::max(most_self, self.flown_on);
        ASSERT_EQ(self.hits.size(), 1u) << seed;
    }
    EXPECT_GT(total_other, 0) << "one in sixteen does fly on";
    EXPECT_GT(most_self, 4);
}

TEST_F(Reazer, BeamsDrawTheirTrailsWithATaperedTip) {
    run(0x10, 0, 5);
    // A beam of n trail segments draws 4 n quads and 4 for its tip, all 0x3a.
    int frames_with_tip = 0;
    for (int f = 1; f <= 40; f++) {
        int quads = 0;
        for (const std::string &l : fx_harness::frame_lines(f))
            quads += l.rfind("packet 3a", 0) == 0;
        frames_with_tip += quads > 0 && quads % 4 == 0;
    }
    EXPECT_GT(frames_with_tip, 20);
}

} // namespace
