// SPECIAL/PINK over the frame-log harness: one timeline, every target struck at frame 80 in
// actor order, the flash sound once at 48; the swarm's stars four a frame over frames 1-24,
// each living 25 frames, the swarm outliving its 25 frames until the last has aged out; a
// full star table skips stars; each start puts the tint, cone level and end flag back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/task_pool.h"
#include "effects/enemy/pink.h"
#include "effects/enemy/battle_sounds.h"
#include "effects/magic/effect_log.h"

namespace {

using battle_sounds::heard;
using effect_log::frame_actor;
using effect_log::run_log;

int live_stars() {
    int n = 0;
    for (const pink_star &s : pink_stars)
        n += s.live != 0;
    return n;
}

class Pink : public effect_log::fixture {
  protected:
    fx_harness::fake_model cone, flash;
    void TearDown() override {
        pink_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&cone.model).model(&flash.model);
        for (int row = 2; row < 6; row++)
            set.sprite(fx_harness::batch(row), effect_log::sprite_table(4));
        pink_handle = set.done();
    }
};

TEST_F(Pink, AllTargetsAreStruckTogetherAtFrame80) {
    struct {
        uint16_t mask;
        bool data;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, true, {{80, 4}}},
        {0x70, true, {{80, 4}, {80, 5}, {80, 6}}},
        {0x70, false, {{80, 4}, {80, 5}, {80, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        restart();
        if (c.data) give_data();
        start_fx_pink(c.mask, 0);
        run_log r;
        effect_log::run(130, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(heard(), (std::vector<frame_actor>{{0, 287}, {48, 411}}));
        // The timeline sets the end flag after frame 109; the pool's runner ends with it.
        EXPECT_EQ(r.end, 109);
        EXPECT_EQ(pink_end, 1);
        if (c.data) {
            EXPECT_GT(r.models[20], 0) << "the cone";
            EXPECT_GT(r.quads[20], 40) << "the stars";
            EXPECT_EQ(r.models[60], __builtin_popcount(c.mask)) << "a flash on every target";
            EXPECT_GT(r.quads[60], 0) << "the balls and hearts";
        }
    }
}

TEST_F(Pink, TheStarsLive25FramesAndTheSwarmWaitsForTheLast) {
    give_data();
    start_fx_pink(0x70, 0);
    run_log r;
    effect_log::run(25, &r);
    EXPECT_EQ(live_stars(), 96) << "four a frame over frames 1-24, none aged out yet";
    effect_log::run(23, &r);
    EXPECT_EQ(live_stars(), 4) << "the last four, born at 24";
    // Frame 48: the last stars freed, the flashes added; 49: the swarm ends on finding none.
    effect_log::run(1, &r);
    EXPECT_EQ(live_stars(), 0);
    EXPECT_EQ(effect_tasks.live, 3 + 3) << "timeline, runner, swarm and three flashes";
    effect_log::run(1, &r);
    EXPECT_EQ(effect_tasks.live, 2 + 3);
}

TEST_F(Pink, AFullStarTableSkipsStars) {
    give_data();
    start_fx_pink(0x10, 0);
    // A table left full (as by another swarm): no star is taken, none is drawn past them.
    for (pink_star &s : pink_stars)
        s = {1, 100, 0, 0};
    run_log r;
    effect_log::run(30, &r);
    EXPECT_EQ(live_stars(), 0) << "the old stars age out, no new ones while full";
    EXPECT_EQ(r.hits, std::vector<frame_actor>{});
}

TEST_F(Pink, EachStartPutsTheLevelsBack) {
    give_data();
    start_fx_pink(0x10, 0);
    run_log r;
    effect_log::run(30, &r);
    EXPECT_EQ(pink_tint, 64);
    EXPECT_EQ(pink_cone_level, 8);
    start_fx_pink(0x10, 0);
    EXPECT_EQ(pink_tint, 0);
    EXPECT_EQ(pink_cone_level, 0);
    EXPECT_EQ(pink_end, 0);
}

} // namespace
