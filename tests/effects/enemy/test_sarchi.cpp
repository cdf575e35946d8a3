// SPECIAL/SARCHI over the frame-log harness: each target struck at its frame 16, targets
// 4 frames apart; four beams for 32 frames, the even two leaving a spark a frame; the stage
// dimmed a quarter from the start and brought back as each timeline ends.
#include <string>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/sarchi.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Sarchi : public attack_test::attack_fixture {
  protected:
    fx_harness::fake_model beam[2];
    void SetUp() override {
        attack_fixture::SetUp();
        sarchi_handle = nullptr;
    }
    void TearDown() override {
        sarchi_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() {
        sarchi_handle = set({table(4), table(4)}, {&beam[0].model, &beam[1].model});
    }
};

TEST_F(Sarchi, EachTargetIsStruckAtItsFrameSixteen) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{16, 4}}, {{0, 98}}, 48},
        {0x70, true, {{16, 4}, {20, 5}, {24, 6}}, {{0, 98}}, 48},
        {0x70, false, {{16, 4}, {20, 5}, {24, 6}}, {{0, 98}}, 48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_sarchi, [&] { give_data(); }, false, 70);
        // A quarter dim; the first timeline's undim at its end, which the later ones' find
        // already running.
        EXPECT_NEAR(r.stage[10], 1024, 2);
        EXPECT_EQ(r.stage[size_t(r.end)], 0);
        if (c.mask != 0x10 || !c.data) continue;
        const std::vector<int> beams = r.per_frame("model");
        const std::vector<int> sparks = r.per_frame("quad batch 10");
        for (int f = 0; f < 36; f++) {
            EXPECT_EQ(beams[size_t(f)], f < 32 ? 4 : 0) << "frame " << f;
            // Two a frame in frames 0-31, each playing its four frames.
            EXPECT_EQ(sparks[size_t(f)], 2 * (std::min(f, 31) - std::max(0, f - 3) + 1)) << f;
        }
    }
}

TEST_F(Sarchi, ASecondUseFadesItsBeamsAsTheFirst) {
    std::vector<std::vector<std::string>> uses;
    for (int use = 0; use < 2; use++) {
        give_data();
        start_fx_sarchi(0x10, 0);
        const run_log r = run(60);
        std::vector<std::string> lines;
        for (int f = 0; f < 32; f++)
            for (const std::string &l : attack_log::of_frame(r, f, "model"))
                lines.push_back(l.substr(0, l.find(" at (")));
        uses.push_back(lines);
    }
    EXPECT_EQ(uses[0], uses[1]);
}

} // namespace
