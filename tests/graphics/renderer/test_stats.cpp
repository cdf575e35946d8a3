// Frame statistics: creation, reset, the global counters and the overlay lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/directx.h"
#include "graphics/dx_stat.h"

namespace {

// Checks the frame statistics record and the text lines printed from it. Counting and timing calls
// take no record argument: they reach the statistics through the record installed with app_set,
// and do nothing while either is missing. Printing goes through a callback, so the helpers gather
// each line with its position in a vector and the tests compare exact strings. Averages and shares
// have divisors that can be 0, which the empty and equal-time cases exercise.
struct printed {
    int x, y;
    std::string text;
};

// The context is the vector handed to stats_print. The text is copied into a string, so it stays
// valid after the callback returns.
void collect(int x, int y, const char *text, void *context) {
    static_cast<std::vector<printed> *>(context)->push_back({x, y, text});
}

std::vector<printed> print_all(frame_stats *s, int x = 0, int y = 0) {
    std::vector<printed> lines;
    stats_print(x, y, &lines, collect, s);
    return lines;
}

} // namespace

TEST(FrameStats, CreateResetKeepsEnabled) {
    frame_stats *s = stats_create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->enabled, 1);
    EXPECT_EQ(s->prims, 0);
    s->prims = 5;
    s->frame_cycles = 99;
    s->sw_output_count = 3;
    stats_reset(s);
    EXPECT_EQ(s->enabled, 1);
    EXPECT_EQ(s->prims, 0);
    EXPECT_EQ(s->frame_cycles, 0);
    EXPECT_EQ(s->sw_output_count, 0);
    // Reset must keep the flag in either state, and a disabled record prints no lines.
    s->enabled = 0;
    stats_reset(s);
    EXPECT_EQ(s->enabled, 0);
    EXPECT_TRUE(print_all(s).empty());
    stats_reset(nullptr);
    stats_free(s);
    stats_free(nullptr);
}

TEST(FrameStats, GlobalCountersNeedARecord) {
    app_set(nullptr);
    stats_count_mul(); // no record: nothing
    app_record app{};
    app_set(&app);
    // This call must leave no trace: mul33 ends at 1, from the later call alone.
    stats_count_mul33(); // record without statistics: nothing
    app.stats = stats_create();
    stats_count_mul33();
    stats_count_mul43();
    stats_count_mul43();
    stats_count_mul();
    stats_count_rotation();
    stats_count_matrix_set();
    stats_count_2d();
    stats_count_3d();
    stats_count_3d();
    stats_time_mul33(10);
    stats_time_mul43(20);
    stats_time_mul(30);
    stats_time_rotation(40);
    stats_time_matrix_set(50);
    // Times accumulate, 50 + 5 = 55, and do not touch the count, which stays 1.
    stats_time_matrix_set(5);
    const frame_stats &s = *app.stats;
    EXPECT_EQ(s.mul33, 1);
    EXPECT_EQ(s.mul43, 2);
    EXPECT_EQ(s.mul, 1);
    EXPECT_EQ(s.rotations, 1);
    EXPECT_EQ(s.matrix_sets, 1);
    EXPECT_EQ(s.prims_2d, 1);
    EXPECT_EQ(s.prims_3d, 2);
    EXPECT_EQ(s.mul33_cycles, 10);
    EXPECT_EQ(s.mul43_cycles, 20);
    EXPECT_EQ(s.mul_cycles, 30);
    EXPECT_EQ(s.rotation_cycles, 40);
    EXPECT_EQ(s.matrix_set_cycles, 55);
    stats_free(app.stats);
    app_set(nullptr);
}

TEST(FrameStats, EmptyRecordPrintsFiveLinesOfZeros) {
    frame_stats *s = stats_create();
    auto lines = print_all(s, 4, 10);
    // With a frame time of 0 the line of shares is left out, so five lines appear instead of six.
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i].x, 4);
        EXPECT_EQ(lines[i].y, 10 + 20 * int(i));
    }
    EXPECT_EQ(lines[0].text, "G 0 P 0 V 0 M3 0 0 M43 0 0000 M4 0 0 MR 0 0 MS 0 0 S2 0 S3 0     ");
    EXPECT_EQ(lines[1].text, "C 0 E 0 RL 0 PA 0 P 0 F 0 A 0 GDI 0     ");
    EXPECT_EQ(lines[2].text,
              "LV 0 LVC 0 LVA 0  TSS 000 SSA 0 SST 0 TSU 000 SUA 0 SUT 0 PC 000 PM 000     ");
    // SWT shows 1 instead of 0 because the percentages on the next line are divided by it.
    EXPECT_EQ(lines[3].text, "WC 0 BF 0 WC 0 HC 0 TC 0 DR 0   SWT 1   ");
    EXPECT_EQ(lines[4].text, "VT 0 VA 0.0 TS 0 TD 0 TC 0 TP 0 AP 0.0   TP 0.0 SP 0.0 DP 0.0 "
                             "CP 0.0   ");
    stats_free(s);
}

TEST(FrameStats, FullRecordPrintsSixLines) {
    frame_stats *s = stats_create();
    s->groups = 3;
    s->prims = 40;
    s->vertices = 120;
    s->mul33 = 2;
    s->mul33_cycles = 300;
    s->mul43 = 4;
    s->mul43_cycles = 100;
    s->mul = 1;
    s->mul_cycles = 7;
    s->rotations = 0;
    s->rotation_cycles = 50; // no count: average 0
    s->matrix_sets = 5;
    s->matrix_set_cycles = 25;
    s->prims_2d = 6;
    s->prims_3d = 7;
    s->clear_cycles = 1000;
    s->draw_cycles = 4000;
    s->group_list_cycles = 2000;
    s->present_cycles = 500;
    s->frame_cycles = 10000;
    s->pose_cycles = -30; // negative posing total prints as 0
    s->worldmap_cycles = 2000;
    s->light_passes = 2;
    s->light_cycles = 90;
    s->sprite_instances = 4;
    s->sprite_cycles = 10;
    s->prims_written = 9;
    s->prim_write_cycles = 18;
    s->palette_changes = 1;
    s->palette_matches = 12;
    s->spare[1] = 3;
    s->transform_cycles = 6000;
    s->setup_cycles = 2000;
    s->triangle_cycles = 1500;
    s->clip_cycles = 500;
    s->sw_output_count = 3;
    auto lines = print_all(s);
    ASSERT_EQ(lines.size(), 6u);
    // Averages are cycles over count: 300 / 2 = 150, 100 / 4 = 25 padded to four digits, and 25 /
    // 5 = 5.
    EXPECT_EQ(lines[0].text,
              "G 3 P 40 V 120 M3 2 150 M43 4 0025 M4 1 7 MR 0 0 MS 5 5 S2 6 S3 7     ");
    // PA is the draw time per primitive, 4000 / 40 = 100.
    EXPECT_EQ(lines[1].text, "C 1000 E 4000 RL 2000 PA 100 P 500 F 10000 A 0 GDI 2000     ");
    // The first four shares are of the frame's 10000 cycles, the rest of the 10000 - 2000 = 8000
    // left without the world map. Clearing is thus 1000 / 10000 = 0.10, then 1000 / 8000 = 0.125,
    // printed as 0.12.
    EXPECT_EQ(lines[2].text, "C 0.10 RL 0.20 A 0.00 GDI 0.20 C 0.12 RL 0.25 A 0.00 M3 0.04 "
                             "M43 0.01 MR 0.01 MS 0.00     ");
    // Averages here drop the fraction: 10 / 4 prints as 2.
    EXPECT_EQ(lines[3].text,
              "LV 2 LVC 90 LVA 45  TSS 004 SSA 2 SST 10 TSU 009 SUA 2 SUT 18 PC 001 PM 012     ");
    EXPECT_EQ(lines[4].text, "WC 0 BF 3 WC 0 HC 0 TC 3 DR 37   SWT 10000   ");
    // VA is 6000 / 120 = 50.0 and AP 1500 / 3 = 500.0. Whole thousands round halves to even, so
    // 1500 shows as 2 and 500 as 0. The last four are percentages of SWT: 6000 / 10000 is 60.0.
    EXPECT_EQ(lines[5].text, "VT 6 VA 50.0 TS 2 TD 2 TC 0 TP 3 AP 500.0   TP 60.0 SP 20.0 "
                             "DP 15.0 CP 5.0   ");
    stats_free(s);
}

TEST(FrameStats, FrameTimeEqualToWorldMapTimeGivesZeroShares) {
    frame_stats *s = stats_create();
    s->frame_cycles = 100;
    s->worldmap_cycles = 100;
    s->clear_cycles = 50;
    auto lines = print_all(s);
    ASSERT_EQ(lines.size(), 6u);
    // Frame time less world map time is 0, so the second group prints 0.00 instead of dividing by
    // it; the first group still divides by 100, giving 50 / 100 = 0.50.
    EXPECT_EQ(lines[2].text, "C 0.50 RL 0.00 A 0.00 GDI 1.00 C 0.00 RL 0.00 A 0.00 M3 0.00 "
                             "M43 0.00 MR 0.00 MS 0.00     ");
    stats_free(s);
}
