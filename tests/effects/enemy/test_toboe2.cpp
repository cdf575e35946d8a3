// special/toboe2 over the frame-log harness: each target struck at its frame 39, 4 frames
// apart, through the hit queue (a target behind a barrier shows the barrier's hit); the
// rings, flash and sparks end by their own counts with or without data.
#include <gtest/gtest.h>

#include "battle/fx/fx_played.h"
#include "effects/enemy/toboe2.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Toboe2 : public effect_log::fixture {
  protected:
    fx_harness::fake_model ring, flash;
    uint16_t result_masks[RESULT_FLAG_MASKS] = {};
    void SetUp() override {
        fixture::SetUp();
        fx_played.result_flag_masks = result_masks;
    }
    void TearDown() override {
        toboe2_handle = nullptr;
        fx_played.result_flag_masks = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&ring.model).model(&flash.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(1));
        toboe2_handle = set.done();
    }
};

TEST_F(Toboe2, EachTargetIsStruckAtItsFrame39) {
    struct {
        uint16_t mask;
        bool data;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, true, {{39, 4}}, 39},
        {0x70, true, {{39, 4}, {43, 5}, {47, 6}}, 47},
        {0x10, false, {{39, 4}}, 39},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        restart();
        if (c.data) give_data();
        start_fx_toboe2(c.mask, 0);
        run_log r;
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        if (c.data && c.mask == 0x10) {
            // One ring a frame for ten frames, each living 20.
            EXPECT_EQ(r.models[0], 1);
            EXPECT_EQ(r.models[9], 10);
            EXPECT_GT(r.sum_quads(), 0);
        }
    }
}

TEST_F(Toboe2, ATargetBehindABarrierShowsTheBarriersHit) {
    give_data();
    result_masks[BARRIER_MASK] = 0x20;
    start_fx_toboe2(0x30, 0);
    std::vector<std::pair<int, uint32_t>> events;
    for (int f = 0; f < 60; f++) {
        fx_harness::frame();
        effect_event *e = nullptr;
        while (uint32_t code = pop_effect_event(&e))
            events.push_back({f, code});
    }
    EXPECT_EQ(events, (std::vector<std::pair<int, uint32_t>>{{39, FX_EVENT_HIT},
                                                             {43, FX_EVENT_BARRIER_HIT}}));
}

} // namespace
