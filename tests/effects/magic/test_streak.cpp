// The streak spells over the frame-log harness: their hits and sounds for one, three and
// five targets (mains ten frames apart past three, a sound each then); the cells a frame
// and their fade over their last four frames; where HOWIN centres its one fan.
#include <gtest/gtest.h>

#include <set>

#include "effect_log.h"
#include "effects/magic/streak.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Streak : public effect_log::fixture {
  protected:
    void SetUp() override {
        fixture::SetUp();
        for (int a : {7, 8})
            effect_log::place_target(a, -1000 + 1000 * (a - 7), 4500);
    }
    void TearDown() override {
        rezist_set = mirt_set = howin_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        render_object *s = set.sprite(fx_harness::batch(1), nullptr).done();
        rezist_set = mirt_set = howin_set = s;
    }
};

struct spell_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    uint16_t mask;
    std::vector<frame_actor> hits, sounds;
    int cells; // drawn in frame 0
    int end;
};

TEST_F(Streak, EachSpellStrikesAtFrameTenOfItsFans) {
    const spell_case cases[] = {
        {"rezist one", start_fx_rezist, 0x10, {{10, 4}}, {{0, 128}}, 6, 26},
        {"rezist three", start_fx_rezist, 0x70, {{10, 4}, {10, 5}, {10, 6}}, {{0, 128}}, 9, 26},
        {"rezist five",
         start_fx_rezist,
         0x1f0,
         {{10, 4}, {20, 5}, {30, 6}, {40, 7}, {50, 8}},
         {{0, 128}, {10, 128}, {20, 128}, {30, 128}, {40, 128}},
         3,
         66},
        {"mirt one", start_fx_mirt, 0x10, {{10, 4}}, {{0, 139}}, 6, 26},
        {"mirt five",
         start_fx_mirt,
         0x1f0,
         {{10, 4}, {20, 5}, {30, 6}, {40, 7}, {50, 8}},
         {{0, 139}, {10, 139}, {20, 139}, {30, 139}, {40, 139}},
         3,
         66},
        {"howin one", start_fx_howin, 0x10, {{10, 4}}, {{0, 129}}, 6, 26},
        {"howin five",
         start_fx_howin,
         0x1f0,
         {{10, 4}, {10, 5}, {10, 6}, {10, 7}, {10, 8}},
         {{0, 129}},
         3,
         26},
    };
    for (const spell_case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        give_data();
        EXPECT_EQ(c.start(c.mask, 0), 0);
        run_log r;
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.quads[0], c.cells);
        EXPECT_EQ(r.end, c.end);
    }
}

// A cell draws 17 frames, the last four at 128, 96, 64 and 32 (doubled for the renderer):
// in frame 22 the fans of frames 6-9 show one step each, in frame 25 only the last fan's.
TEST_F(Streak, CellsFadeInFourStepsAndAreNeverDrawnDark) {
    for (auto start : {start_fx_rezist, start_fx_mirt, start_fx_howin}) {
        restart();
        give_data();
        start(0x10, 0);
        run_log r;
        effect_log::run(30, &r);
        const auto colours = [&](int f) {
            std::multiset<std::string> out;
            for (const std::string &l : r.lines[size_t(f)])
                out.insert(effect_log::colour_of(l));
            return out;
        };
        const std::multiset<std::string> last = colours(25);
        EXPECT_EQ(last.size(), 6u);
        EXPECT_EQ(last.count("ff404040"), 6u);
        const std::multiset<std::string> steps = colours(22);
        for (const char *c : {"ffffffff", "ffc0c0c0", "ff808080", "ff404040"})
            EXPECT_EQ(steps.count(c), 6u) << c;
        EXPECT_EQ(r.quads[26], 0);
    }
}

TEST_F(Streak, HowinCentresOnItsCasterOrItsMiddleTarget) {
    struct {
        uint16_t mask;
        int actor, centre;
    } cases[] = {{0x70, 0, 5}, {0x30, 0, 4},   {0x1f0, 0, 6}, {0x71, 0, 0},
                 {0x70, 6, 6}, {0x400, 0, -1}, {0, 2, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(howin_centre(c.mask, c.actor), c.centre) << c.mask << " " << c.actor;
    // No centre: the sound alone.
    start_fx_howin(0, 2);
    run_log r;
    effect_log::run(20, &r);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 129}}));
}

} // namespace
