// LIMIT/NERVUS over the frame-log harness: the sound at once and each target struck at
// frame 15, two ribbons a target that grow to 20 segments, hold and shorten away, their
// brightness following the winding steps and then their length, the end tiles closing
// both ends, ribbons for all ten actors, and an end without data.
#include <gtest/gtest.h>

#include "effects/limit/nervus.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Nervus : public effect_log::fixture {
  protected:
    void TearDown() override {
        nervus_set = nullptr;
        fixture::TearDown();
    }
    void give_data(spt_record *table) {
        nervus_set =
            set.sprite(fx_harness::batch(0), table).sprite(fx_harness::batch(1), nullptr).done();
    }
    // The ribbon packets of frame f (f counted from 0).
    static std::vector<std::string> ribbons(int f) { return limit_log::packets(f, "packet 2e"); }
    static int with(const std::vector<std::string> &lines, const std::string &part) {
        int n = 0;
        for (const std::string &line : lines)
            n += line.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(Nervus, EachTargetIsStruckAtFrame15AsItsRibbonsFinishWindingIn) {
    struct {
        uint16_t mask;
        bool all_sparkles; // ten targets' ribbons and sparkles overfill the pool of 100
    } cases[] = {{0x10, true}, {0x70, true}, {0x3ff, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        for (int a = 0; a < 10; a++)
            if (a < 4 || a > 6) effect_log::place_target(a, 2000 * a - 9000, 5000);
        give_data(effect_log::sprite_table(4));
        EXPECT_EQ(start_fx_nervus(c.mask, 0), 0);
        run_log r;
        effect_log::run(80, &r);
        std::vector<frame_actor> hits;
        for (int a = 0; a < 10; a++)
            if (c.mask >> a & 1) hits.push_back({15, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 475}}));
        // Every target has its two ribbons, all ten included: 2 segments each at once.
        const size_t ribbon_count = 2 * hits.size();
        EXPECT_EQ(ribbons(0).size(), 2 * ribbon_count);
        EXPECT_EQ(ribbons(20).size(), 20 * ribbon_count);
        EXPECT_TRUE(ribbons(45).empty());
        // A sparkle a run for 45 runs, each shown for its table's 4 frames; those the full
        // pool cannot take are skipped and the ribbons go on.
        if (c.all_sparkles)
            EXPECT_EQ(r.sum_quads(), int(ribbon_count) * 45 * 4);
        else
            EXPECT_GT(r.sum_quads(), int(ribbon_count) * 45 * 2);
        EXPECT_EQ(r.end, 47);
    }
}

TEST_F(Nervus, ARibbonGrowsHoldsAndShortensAwayWithItsBrightness) {
    give_data(effect_log::sprite_table(4));
    start_fx_nervus(0x10, 0);
    run_log r;
    effect_log::run(50, &r);
    struct {
        int frame;
        size_t segments; // of each ribbon
        const char *grey;
    } cases[] = {
        {0, 2, "040404"},   // wound 1 step of 30
        {9, 20, "515151"},  // 19 of 30, at full length
        {14, 20, "7b7b7b"}, // 29 of 30
        {20, 20, "808080"}, // climbing: by its length
        {35, 19, "797979"}, // shortening, two a frame
        {44, 1, "060606"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame);
        const std::vector<std::string> lines = ribbons(c.frame);
        ASSERT_EQ(lines.size(), 2 * c.segments);
        EXPECT_EQ(with(lines, c.grey), int(lines.size())) << lines[0];
        // The tail runs the end tile backward, the head forward, the body tile between;
        // a ribbon of one segment is all tail.
        const std::string start = "packet 2e (0,0 " + std::string(c.grey) + " uv ";
        const int n = int(c.segments);
        EXPECT_EQ(with(lines, start + "64,63)"), 2);
        EXPECT_EQ(with(lines, start + "64,0)"), n > 1 ? 2 : 0);
        EXPECT_EQ(with(lines, start + "0,0)"), n > 1 ? 2 * (n - 2) : 0);
    }
}

TEST_F(Nervus, WithoutDataItStillStrikesAndEnds) {
    start_fx_nervus(0x20, 0);
    run_log r;
    effect_log::run(80, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{15, 5}}));
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_EQ(r.end, 45) << "the sparkles without a table end at once";
    EXPECT_EQ(start_fx_nervus(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
