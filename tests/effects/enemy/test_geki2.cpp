// SPECIAL/GEKI2 over the frame-log harness: every target struck at 35 with the stage
// darkened until then, the opening pair of sounds and the burst's at 25; every target's
// burst and eight bouncing shards in frame 25; the shake giving the focus back.
#include <array>
#include <memory>

#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/geki2.h"
#include "effects/enemy/netu.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Geki2 : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 15> models;
    psx_svector focus{0, -900, 0, 0};
    void SetUp() override {
        limit_fixture::SetUp();
        std::vector<rsd_resource *> m;
        for (auto &p : models) {
            p = std::make_unique<fx_harness::fake_model>();
            m.push_back(&p->model);
        }
        geki2_set = set({table(6), table(6), table(1), table(1), table(6)}, m);
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        geki2_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Geki2, EveryTargetIsStruckAtThirtyFiveUnderADarkenedStage) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_geki2(mask, 0);
        const run_log r = run(80);
        EXPECT_EQ(r.hits, hits_at(35, mask));
        std::vector<at> heard = {{0, 371}};
        for (int k = 0; k < count_targets(mask); k++)
            heard.push_back({25, 250});
        EXPECT_EQ(r.sounds, heard);
        EXPECT_EQ(r.stage[16], 4096);
        EXPECT_EQ(r.stage[51], 0);
        EXPECT_GE(r.end, 54);
        EXPECT_EQ(focus.y, -900) << "fifteen shakes, the last given back";
        int bursts = 0;
        for (const std::string &l : r.draws[25])
            bursts += l.rfind("sound 250", 0) == 0;
        EXPECT_EQ(bursts, count_targets(mask));
        TearDown();
    }
    SetUp();
}

TEST_F(Geki2, EachTargetGetsEightShardsInFrameTwentyFive) {
    start_fx_geki2(0x70, 0);
    run(25);
    const int before = sequence_tasks.live;
    run(1);
    // The ring's two debris of frame 11 end in this frame (15 frames each); the shards are
    // the only new sequence tasks.
    EXPECT_EQ(sequence_tasks.live - before, 3 * 8 - 2);
}

} // namespace
