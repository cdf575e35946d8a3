// special/tan over the frame-log harness: each target struck at its frame 12, targets 4
// frames apart; three pairs of blobs in frames 0-2, each flying 12 frames; one hit sprite
// a frame on the target in frames 11-19.
#include <string>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/tan.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Tan : public attack_test::attack_fixture {
  protected:
    void SetUp() override {
        attack_fixture::SetUp();
        tan_handle = nullptr;
    }
    void TearDown() override {
        tan_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() { tan_handle = set({table(4), table(4)}); }
};

TEST_F(Tan, EachTargetIsStruckAtItsFrameTwelve) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{12, 4}}, {{0, 102}}, 39},
        {0x70, true, {{12, 4}, {16, 5}, {20, 6}}, {{0, 102}}, 47},
        {0x70, false, {{12, 4}, {16, 5}, {20, 6}}, {{0, 102}}, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_tan, [&] { give_data(); }, false, 60);
        if (c.mask != 0x10 || !c.data) continue;
        // A pair a frame in frames 0-2, each blob drawn for 12 frames.
        const std::vector<int> blobs = r.per_frame("quad batch 10");
        for (int f = 0; f < 20; f++) {
            int live = 0;
            for (int k = 0; k <= 2; k++)
                live += f >= k && f < k + 12 ? 2 : 0;
            EXPECT_EQ(blobs[size_t(f)], live) << "frame " << f;
        }
        // One hit sprite a frame in 11-19, each playing its four frames.
        const std::vector<int> hits = r.per_frame("quad batch 11");
        for (int f = 0; f < 30; f++) {
            int live = 0;
            for (int k = 11; k <= 19; k++)
                live += f >= k && f < k + 4;
            EXPECT_EQ(hits[size_t(f)], live) << "frame " << f;
        }
    }
}

TEST_F(Tan, AFullPoolStillStrikes) {
    give_data();
    crowd_pool(0);
    start_fx_tan(0x10, 0);
    const run_log r = run(2);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}}));
}

} // namespace
