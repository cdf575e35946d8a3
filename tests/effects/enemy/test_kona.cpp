// SPECIAL/KONA over the frame-log harness: each target struck at its frame 70, 4 frames
// apart, with its flash sound at 48; one tint ramp and one pool runner for any number of
// targets, the runner ending with the tint; the particles living twice their table's
// length (at once without a table); a full pool plays sound 6 and takes record 0 again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/task_pool.h"
#include "effects/enemy/kona.h"
#include "effects/enemy/battle_sounds.h"
#include "effects/magic/effect_log.h"

namespace {

using battle_sounds::heard;
using effect_log::frame_actor;
using effect_log::run_log;

int live(const particle_pool &pool) {
    int n = 0;
    for (const particle_record &r : pool.records)
        n += r.state == 1;
    return n;
}

class Kona : public effect_log::fixture {
  protected:
    fx_harness::fake_model flash;
    void TearDown() override {
        kona_handle = nullptr;
        fixture::TearDown();
    }
    void give_data(int particle_frames = 8) {
        set.model(&flash.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(particle_frames));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(3), effect_log::sprite_table(8));
        set.sprite(fx_harness::batch(4), effect_log::sprite_table(8));
        kona_handle = set.done();
        fx_harness::set_common_texture(1, fx_harness::batch(9));
    }
};

TEST_F(Kona, EachTargetIsStruckAtItsFrame70) {
    struct {
        uint16_t mask;
        bool data;
        std::vector<frame_actor> hits, sounds;
    } cases[] = {
        {0x10, true, {{70, 4}}, {{0, 286}, {48, 411}}},
        {0x70, true, {{70, 4}, {74, 5}, {78, 6}}, {{0, 286}, {48, 411}, {52, 411}, {56, 411}}},
        {0x10, false, {{70, 4}}, {{0, 286}, {48, 411}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        restart();
        if (c.data) give_data();
        start_fx_kona(c.mask, 0);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(heard(), c.sounds);
        // The tint ends after frame 99 whatever the targets, the runner (run before it)
        // in the next frame.
        EXPECT_EQ(r.end, 100);
        if (c.data) {
            EXPECT_GT(r.quads[10], 0) << "the stream";
            EXPECT_GT(r.models[60], 0) << "the flash";
        }
    }
}

TEST_F(Kona, TheTintRisesTo48AndFallsOverFrames85To99Once) {
    give_data();
    start_fx_kona(0x70, 0);
    run_log r;
    effect_log::run(16, &r);
    EXPECT_EQ(kona_tint, 48);
    effect_log::run(69, &r);
    EXPECT_EQ(kona_tint, 48);
    effect_log::run(15, &r);
    EXPECT_EQ(kona_tint, 3);
    EXPECT_EQ(kona_end, 1);
    // The next use starts from no tint.
    start_fx_kona(0x10, 0);
    EXPECT_EQ(kona_tint, 0);
    EXPECT_EQ(kona_end, 0);
}

TEST_F(Kona, ParticlesLiveTwiceTheirTablesLength) {
    struct {
        int frames;
        bool data;
        int live_at_3, live_at_20;
    } cases[] = {
        // Emitted at frames 0, 2, 4 ...: with 8 frames each lives 16 frames.
        {8, true, 2, 8},
        {2, true, 2, 2},
        // Without the set nothing is drawn and each particle ends in its first run.
        {8, false, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + (c.data ? " data" : " none"));
        restart();
        if (c.data) give_data(c.frames);
        start_fx_kona(0x10, 0);
        run_log r;
        effect_log::run(3, &r);
        EXPECT_EQ(live(kona_pool), c.live_at_3);
        effect_log::run(17, &r);
        EXPECT_EQ(live(kona_pool), c.live_at_20);
    }
}

TEST_F(Kona, AFullPoolPlaysSound6AndTakesRecord0Again) {
    give_data();
    start_fx_kona(0x10, 0);
    for (particle_record &r : kona_pool.records)
        r.state = 1;
    kona_pool.records[0].counter = 9;
    particle_record &taken = particle_pool_take(kona_pool);
    EXPECT_EQ(&taken, &kona_pool.records[0]);
    EXPECT_EQ(taken.counter, 0);
    EXPECT_EQ(taken.state, 1);
    EXPECT_EQ(fx_harness::pending().back().rfind("sound 6 ", 0), 0u);
    kona_pool.records[7].state = 0;
    EXPECT_EQ(&particle_pool_take(kona_pool), &kona_pool.records[7]);
}

} // namespace
