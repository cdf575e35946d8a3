// special/korosi over the frame-log harness: only the lowest target is cut and hit at 35;
// the three slashes at 2, 6 and 9 and the burst at 12 with their sounds; the burst's
// brightness law; the facing taken once a use; no target and a full pool.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/fx/task_pool.h"
#include "effects/enemy/korosi.h"
#include "attack_log_fixture.h"

namespace {

using attack_log::frame_actor;
using attack_log::run_log;

void idle(int32_t) {}

class Korosi : public attack_log::fixture {
  protected:
    void TearDown() override {
        korosi_set = nullptr;
        fixture::TearDown();
    }
    // The slash on batch 1 (12 frames), the burst on batch 2.
    void give_data() {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(12));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(1));
        korosi_set = set.done();
    }
};

TEST_F(Korosi, OnlyTheFirstTargetIsCutAndHitAtThirtyFive) {
    for (uint16_t mask : {uint16_t(0x20), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        start_fx_korosi(mask, 0);
        run_log r;
        effect_log::run(60, &r);
        const int first = mask & 0x10 ? 4 : 5;
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{35, first}}));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{2, 421}, {12, 420}, {35, 424}}));
        EXPECT_EQ(r.end, 41) << "the draw list goes once it is alone";
        // Slashes from 2, 6 and 9, twelve frames each.
        const int slashes[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 0};
        for (int f = 0; f < int(std::size(slashes)); f++)
            EXPECT_EQ(batch_quads(r, f, 1).size(), size_t(slashes[f])) << f;
        EXPECT_EQ(batch_quads(r, 11, 2).size(), 0u);
        EXPECT_EQ(batch_quads(r, 12, 2).size(), 1u);
        EXPECT_EQ(batch_quads(r, 37, 2).size(), 1u);
        EXPECT_EQ(batch_quads(r, 38, 2).size(), 0u);
    }
}

TEST_F(Korosi, TheBurstBrightensHoldsAndFades) {
    give_data();
    start_fx_korosi(0x10, 0);
    run_log r;
    effect_log::run(40, &r);
    // 16n to frame 5, 96 to 16, then 300 - 12n; doubled by the sprite draw.
    const struct {
        int n;
        const char *argb;
    } cases[] = {
        {0, "ff000000"}, {3, "ff606060"}, {10, "ffc0c0c0"}, {20, "ff787878"}, {25, "ff000000"}};
    for (const auto &c : cases) {
        const std::vector<std::string> b = batch_quads(r, 12 + c.n, 2);
        ASSERT_EQ(b.size(), 1u) << c.n;
        EXPECT_EQ(effect_log::field(b[0], "argb"), c.argb) << c.n;
    }
}

// The eye moves aside after the first slash: the later slashes keep the first facing; the
// next use faces the eye where it now stands.
TEST_F(Korosi, TheSlashesFaceTheCameraAsItStoodAtTheFirstSlash) {
    give_data();
    start_fx_korosi(0x10, 0);
    run_log r;
    effect_log::run(3, &r);
    const psx_matrix first = korosi_facing;
    EXPECT_NE(first.m[0][0], 4096) << "target 4 stands off the eye's line";
    fx_harness::camera().t[0] = 3000;
    effect_log::run(20, &r);
    EXPECT_EQ(std::memcmp(&korosi_facing, &first, sizeof first), 0);
    start_fx_korosi(0x10, 0);
    effect_log::run(3, &r);
    EXPECT_NE(std::memcmp(&korosi_facing, &first, sizeof first), 0);
}

TEST_F(Korosi, NoTargetAndAFullPool) {
    give_data();
    start_fx_korosi(0, 0);
    EXPECT_EQ(effect_tasks.live, 0);
    restart();
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 2)
        add_effect_task(idle);
    start_fx_korosi(0x30, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}})) << "no room for the timeline";
}

} // namespace
