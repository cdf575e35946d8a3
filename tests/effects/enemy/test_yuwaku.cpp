// special/yuwaku over the frame-log harness: each target struck at its frame 40, targets 4
// frames apart; the stage dimmed toward purple until every other task of the attack has
// ended, then back over 10 frames; the heart glides for 20 frames and sinks for 20.
#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/yuwaku.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Yuwaku : public attack_test::attack_fixture {
  protected:
    fx_harness::fake_model models[8];
    void SetUp() override {
        attack_fixture::SetUp();
        yuwaku_handle = nullptr;
    }
    void TearDown() override {
        yuwaku_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() {
        std::vector<rsd_resource *> m;
        for (fx_harness::fake_model &x : models)
            m.push_back(&x.model);
        yuwaku_handle = set({table(4), table(4), table(4), table(4), table(4)}, m);
    }
};

TEST_F(Yuwaku, EachTargetIsStruckAtFrameFortyAndTheStageComesBackLast) {
    const struct {
        uint16_t mask;
        bool data;
        std::vector<at> hits;
    } cases[] = {
        {0x10, true, {{40, 4}}},
        {0x70, true, {{40, 4}, {44, 5}, {48, 6}}},
        {0x70, false, {{40, 4}, {44, 5}, {48, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        TearDown();
        SetUp();
        if (c.data) give_data();
        start_fx_yuwaku(c.mask, 0);
        EXPECT_EQ(stage_colour[0], 64);
        EXPECT_EQ(stage_colour[1], 32);
        EXPECT_EQ(stage_colour[2], 96);
        int last_other = -1; // the last frame a task besides the undim ran
        const run_log r = run(100, [&](int f) {
            if (effect_tasks.live > 1) last_other = f;
        });
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, (std::vector<at>{{0, 125}}));
        // The last timeline ends at its frame 59.
        EXPECT_EQ(last_other, c.hits.back().frame - 40 + 59);
        // Fully dim from the ramp's end until the undim, in the frame after; the action
        // waits for the ramp back.
        const int dim = r.stage[10];
        EXPECT_GE(dim, 4090);
        for (int f = 10; f <= last_other; f++)
            EXPECT_EQ(r.stage[size_t(f)], dim) << "frame " << f;
        EXPECT_LT(r.stage[size_t(last_other + 2)], dim);
        EXPECT_EQ(r.end, last_other + 10);
        EXPECT_EQ(r.stage[size_t(r.end)], 0);
    }
}

// The heart and its outline drawn for 40 frames, the heart's form changing each frame;
// it sinks 40 a frame from frame 20.
TEST_F(Yuwaku, TheHeartGlidesThenSinks) {
    give_data();
    start_fx_yuwaku(0x10, 0);
    const run_log r = run(45);
    const std::vector<int> models_drawn = r.per_frame("model");
    for (int f = 0; f < 45; f++)
        EXPECT_EQ(models_drawn[size_t(f)], f < 40 ? 2 : 0) << "frame " << f;
    const auto y_of = [&](int f) {
        return model_points(attack_log::of_frame(r, f, "model"))[0][1];
    };
    EXPECT_EQ(y_of(20) - y_of(19), 0);
    EXPECT_EQ(y_of(22) - y_of(21), 40);
}

TEST_F(Yuwaku, AFullPoolStillStrikes) {
    give_data();
    crowd_pool(0);
    start_fx_yuwaku(0x10, 0);
    const run_log r = run(2);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}}));
}

} // namespace
