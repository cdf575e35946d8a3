// SPECIAL/REITO over the frame-log harness: each target's timeline (its crystal's sound on
// its frame 13, its hit on 65, the stage blue and three quarters dark until the first
// timeline's end); the shards streaming toward the target; the crystals crumbling four
// triangles a frame from their frame 30; a full pool and missing data still strike.
#include <gtest/gtest.h>

#include "battle/fx/task_pool.h"
#include "effects/enemy/reito.h"
#include "crust_fixture.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Reito : public crust_fixture::fixture {
  protected:
    void TearDown() override {
        reito_set = nullptr;
        fixture::TearDown();
    }
    void give_data() { reito_set = give_rows(10, 13, 15, 4); }
    static int packets(int f, const char *grey = "") { return count(f, "packet 26", grey); }
};

TEST_F(Reito, EachTargetIsFrozenAndStruckOnItsTimeline) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
    } cases[] = {
        {0x10, {{65, 4}}, {{13, 391}}},
        {0x70, {{65, 4}, {69, 5}, {73, 6}}, {{13, 391}, {17, 391}, {21, 391}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_reito(c.mask, 0);
        run_log r;
        effect_log::run(100, &r);
        EXPECT_EQ(r.hits, c.hits);
        // The opening 101 plays before frame 0. One target: the undimming ramp after its
        // timeline ends last; three: the last target's crystal (frames 21-80).
        EXPECT_EQ(played(100), c.sounds);
        EXPECT_EQ(r.end, c.hits.size() == 1 ? 78 : 80);
        EXPECT_EQ(r.colour[20], (std::array<int, 3>{0, 0, 64}));
        EXPECT_GE(r.stage[20], 3071);
        EXPECT_EQ(r.stage[90], 0);
    }
}

// Three shards a frame for 15 frames, each stepping an eighth of the way a frame.
TEST_F(Reito, TheShardsStreamTowardTheTarget) {
    give_data();
    start_fx_reito(0x10, 0);
    run_log r;
    effect_log::run(30, &r);
    EXPECT_EQ(r.models[0], 3);
    EXPECT_EQ(r.models[6], 21) << "seven frames' shards";
    EXPECT_EQ(r.models[12], 21);
    EXPECT_EQ(r.models[13], 21 + 3) << "and the growing crystal and the column's two funnels";
}

// From the crystal's frame 30 (timeline 43) four triangles a frame start to fall, each 16
// darker a frame down to 0; all 80 by its frame 49.
TEST_F(Reito, TheCrystalCrumbles) {
    give_data();
    start_fx_reito(0x10, 0);
    run_log r;
    effect_log::run(75, &r);
    EXPECT_EQ(packets(42), 0) << "still the set's stage models";
    EXPECT_EQ(packets(43, "808080"), REITO_TRIANGLES);
    EXPECT_EQ(packets(44, "707070"), 4);
    EXPECT_EQ(packets(69, "000000"), REITO_TRIANGLES - 4);
    EXPECT_EQ(packets(70, "000000"), REITO_TRIANGLES);
    EXPECT_EQ(packets(72, "000000"), REITO_TRIANGLES);
    EXPECT_EQ(packets(73), 0) << "the crystal's 60 frames are over";
    EXPECT_EQ(reito_offsets[reito_order[0]].y, 20 * 30);
}

TEST_F(Reito, WithoutItsDataOrWithAFullPoolEveryTargetIsStillStruck) {
    start_fx_reito(0x30, 0);
    run_log r;
    effect_log::run(100, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{65, 4}, {69, 5}}));
    EXPECT_LE(r.end, 80);
    EXPECT_EQ(packets(50), 2 * REITO_TRIANGLES) << "the crystals need only their own model";

    restart();
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_reito(0x10, 0);
    run_log full;
    effect_log::run(2, &full);
    EXPECT_EQ(full.hits, (std::vector<frame_actor>{{0, 4}}));
}

} // namespace
