// SPECIAL/MAGEND over the frame-log harness: drops from each target for 56 frames, the
// target hit in its spurt's frame 55; the first hit ends every drop in the air, and the
// later targets' drops live one move; drops end under the ground.
#include <gtest/gtest.h>

#include "../magic/effect_log.h"
#include "effects/enemy/magend.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Magend : public effect_log::fixture {
  protected:
    void TearDown() override {
        magend_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        magend_set = set.done();
    }
};

TEST_F(Magend, EachTargetIsHitWhenItsSpurtEnds) {
    give_data();
    start_fx_magend(0x70, 0);
    EXPECT_EQ(magend_stop, 0);
    run_log r;
    effect_log::run(80, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{55, 4}, {59, 5}, {63, 6}}));
    EXPECT_EQ(magend_stop, 1);
    EXPECT_EQ(r.end, 63) << "every drop gone with the last spurt";
    // Before the first hit drops pile up; after it each new drop shows once.
    EXPECT_GT(r.quads[54], 40);
    EXPECT_LE(r.quads[57], 2);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Magend, ANewStartClearsTheStop) {
    give_data();
    start_fx_magend(0x10, 0);
    run_log r;
    effect_log::run(60, &r);
    ASSERT_EQ(magend_stop, 1);
    start_fx_magend(0x10, 0);
    EXPECT_EQ(magend_stop, 0);
    run_log again;
    effect_log::run(30, &again);
    EXPECT_GT(again.quads[20], 10) << "the drops of the second start live";
}

} // namespace
