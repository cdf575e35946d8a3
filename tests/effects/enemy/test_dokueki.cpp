// SPECIAL/DOKUEKI over the frame-log harness: each target struck at its frame 50 with its
// sound; the spout's 32 drops, their sprite frame rising every second frame, flying
// straight on; without its set it still strikes and ends.
#include <set>

#include "battle/fx/fx_slots.h"
#include "effects/enemy/debris_pieces.h"
#include "effects/enemy/dokueki.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Dokueki : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        dokueki_set = set({table(6), table(6), table(6)});
    }
    void TearDown() override {
        dokueki_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Dokueki, EachTargetIsStruckAtItsFrameFifty) {
    const struct {
        uint16_t mask;
        std::vector<at> hits, sounds;
        int end;
    } cases[] = {
        {0x10, {{50, 4}}, {{0, 178}, {50, 149}}, 59},
        {0x70, {{50, 4}, {54, 5}, {58, 6}}, {{0, 178}, {50, 149}, {54, 149}, {58, 149}}, 67},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_dokueki(c.mask, 0);
        const run_log r = run(80);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        TearDown();
    }
    SetUp();
}

TEST_F(Dokueki, TheSpoutLaunchesThirtyTwoDropsThatFlyStraightOn) {
    dokueki_set = set({table(40), table(6), table(6)});
    start_fx_dokueki(0x10, 0);
    run(33);
    std::set<int> frames;
    int drops = 0;
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++) {
        task_slot &s = effect_tasks.slot[i];
        // The kit's pieces are the drops alone until the splashes come at 41.
        if (!effect_tasks.routine[i] || s.pointer[0] != &dokueki_kit) continue;
        const once_piece &d = slot_data<once_piece>(s);
        const int age = s.word1;
        // Launched in spout frame f (run in the frame it is added: age 33 - f), with the
        // sprite frame f / 2.
        EXPECT_EQ(d.frame, (33 - age) / 2);
        frames.insert(d.frame);
        drops++;
    }
    EXPECT_EQ(drops, 32);
    EXPECT_EQ(frames.size(), 16u);
    // A drop flies on as it left: the same step each frame, no fall.
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++) {
        task_slot &s = effect_tasks.slot[i];
        if (!effect_tasks.routine[i] || s.pointer[0] != &dokueki_kit) continue;
        const once_piece before = slot_data<once_piece>(s);
        run(1);
        const once_piece &after = slot_data<once_piece>(s);
        EXPECT_EQ(after.position.y - before.position.y, before.velocity.y);
        EXPECT_EQ(after.velocity.y, before.velocity.y);
        EXPECT_GT(before.velocity.z, 0) << "toward the enemies' side";
        break;
    }
}

TEST_F(Dokueki, WithoutItsSetItStillStrikesAndEnds) {
    dokueki_set = nullptr;
    start_fx_dokueki(0x10, 0);
    const run_log r = run(70);
    EXPECT_EQ(r.hits, (std::vector<at>{{50, 4}}));
    EXPECT_EQ(r.end, 59) << "the drops and splashes, with no table to play, end at once";
}

} // namespace
