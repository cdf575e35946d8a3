// The light-burst twins over the frame-log harness: each target struck at its frame 30,
// 4 frames apart; the two-frame blackout hiding every actor; the shared flash ending for
// any number of targets; missing data and a full pool.
#include <gtest/gtest.h>

#include "battle/fx/fx_actor.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/hikari2.h"
#include "effects/enemy/hikari3.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

struct twin {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    hikari_module *module;
};
const twin TWINS[] = {{"HIKARI3", start_fx_hikari3, &hikari3},
                      {"HIKARI2", start_fx_hikari2, &hikari2}};

class Hikari : public effect_log::fixture {
  protected:
    void TearDown() override {
        for (const twin &t : TWINS)
            t.module->handle = nullptr;
        fixture::TearDown();
    }
    void give_data(const twin &t) {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(6));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(6));
        t.module->handle = set.done();
    }
};

TEST_F(Hikari, EachTargetIsStruckAtItsFrame30AndEveryFlashEnds) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{30, 4}}, 39},
        {0x30, {{30, 4}, {34, 5}}, 43},
        {0x70, {{30, 4}, {34, 5}, {38, 6}}, 47},
    };
    for (const twin &t : TWINS)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(t.name) + " mask " + std::to_string(c.mask));
            restart();
            give_data(t);
            t.start(c.mask, 0);
            run_log r;
            effect_log::run(120, &r);
            EXPECT_EQ(r.hits, c.hits);
            // Several flashes stepping one level end together, not when it wraps.
            EXPECT_EQ(r.end, c.end);
            EXPECT_EQ(t.module->level, 0);
            EXPECT_GT(r.sum_quads(), 0);
        }
}

TEST_F(Hikari, TheBlackoutHidesEveryActorForTwoFrames) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        restart();
        give_data(t);
        fx_actors[3].state_flags = ACTOR_PRESENT;
        t.start(0x10, 0);
        run_log r;
        effect_log::run(3, &r);
        EXPECT_EQ(r.stage[2], 4096);
        for (int a = 0; a < 10; a++)
            EXPECT_TRUE(fx_actors[a].state_flags & ACTOR_HIDDEN) << a;
        effect_log::run(2, &r);
        for (int a = 0; a < 10; a++)
            EXPECT_EQ(fx_actors[a].state_flags & (ACTOR_HIDDEN | ACTOR_PRESENT),
                      a == 3 ? ACTOR_PRESENT : 0u)
                << a;
        effect_log::run(30, &r);
        if (t.module == &hikari2) {
            // The stage dims while the flash rises and comes back while it falls.
            EXPECT_GT(r.stage[18], 2048);
            EXPECT_EQ(r.stage[34], 0);
        } else {
            EXPECT_EQ(r.stage[18], 0);
        }
    }
}

TEST_F(Hikari, WithoutDataOrRoomTheTargetsAreStillStruck) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        restart();
        t.start(0x10, 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{30, 4}}));
        EXPECT_EQ(r.end, 39) << "the glow and sparks without their table end at once";

        restart();
        give_data(t);
        // Room for the per-target driver alone.
        while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
            add_effect_task(idle);
        t.start(0x30, 0);
        run_log full;
        effect_log::run(10, &full);
        EXPECT_EQ(full.hits, (std::vector<frame_actor>{{0, 4}, {4, 5}}));
    }
}

} // namespace
