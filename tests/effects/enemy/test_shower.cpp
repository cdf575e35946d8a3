// SPECIAL/SHOWER over the frame-log harness: the opening sound per target, the near sound at
// 32, each target struck at its frame 90, 4 frames apart; the flash's drops the last
// pieces; the particles ending without their table rather than waiting for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/task_pool.h"
#include "effects/enemy/shower.h"
#include "effects/enemy/battle_sounds.h"
#include "effects/magic/effect_log.h"

namespace {

using battle_sounds::heard;
using effect_log::frame_actor;
using effect_log::run_log;

class Shower : public effect_log::fixture {
  protected:
    fx_harness::fake_model flash;
    void TearDown() override {
        shower_handle = nullptr;
        fixture::TearDown();
    }
    // The particles' table (row 1) of `particle_frames` frames, 0 for none.
    void give_data(int particle_frames) {
        set.model(&flash.model);
        for (int row = 1; row < 6; row++)
            set.sprite(fx_harness::batch(row),
                       row == 1 && particle_frames == 0
                           ? nullptr
                           : effect_log::sprite_table(row == 1 ? particle_frames : 8));
        shower_handle = set.done();
        fx_harness::set_common_texture(3, fx_harness::batch(9));
    }
};

TEST_F(Shower, EachTargetIsStruckAtItsFrame90) {
    struct {
        uint16_t mask;
        bool data;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        {0x10, true, {{90, 4}}, {{0, 287}, {32, 267}}, 111},
        {0x70,
         true,
         {{90, 4}, {94, 5}, {98, 6}},
         {{0, 287}, {4, 287}, {8, 287}, {32, 267}, {36, 267}, {40, 267}},
         119},
        {0x10, false, {{90, 4}}, {{0, 287}, {32, 267}}, 111},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        restart();
        if (c.data) give_data(8);
        start_fx_shower(c.mask, 0);
        run_log r;
        effect_log::run(140, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(heard(), c.sounds);
        EXPECT_EQ(r.end, c.end);
        if (c.data) {
            EXPECT_GT(r.quads[20], 4) << "particles and their droplets";
            EXPECT_GT(r.quads[50], 0) << "the bursts, the stream over";
            EXPECT_GT(r.models[60], 0) << "the flash";
        }
    }
}

TEST_F(Shower, ParticlesWithoutTheirTableEndAtOnce) {
    // One particle a frame, run first in the frame it is added: with 8 frames each lives 16
    // runs, without a table it ends in its first.
    for (int frames : {8, 0}) {
        SCOPED_TRACE(frames);
        restart();
        give_data(frames);
        start_fx_shower(0x10, 0);
        run_log r;
        effect_log::run(20, &r);
        // The timeline and the emitter, then the particles.
        EXPECT_EQ(effect_tasks.live, 2 + (frames ? 15 : 0));
    }
}

} // namespace
