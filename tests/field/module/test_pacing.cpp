// The pacing on the test's counter: a frame waits out its period; a frame that overran
// is not waited for, and the next callback waits only for what is left of its shortened
// period and then runs one more logic frame; a playing movie paces the frames itself.
#include <gtest/gtest.h>

#include "avi_writer.h"
#include "host/host_display.h"
#include "host/host_time.h"
#include "module_fixture.h"
#include "movie/movie.h"

using namespace field_test;

namespace {

class Pacing : public field_bench {
  protected:
    void SetUp() override {
        field_bench::SetUp();
        add_map(300, map_fixture().bytes());
        open_archive();
        enter_map(300);
        counter().waits.clear();
    }
    void TearDown() override {
        movie_close();
        if (back) host_release(back);
        if (dd) host_release(dd);
        field_bench::TearDown();
    }
    // A movie that plays: a display for the player and a small movie file.
    void play_movie() {
        ASSERT_EQ(host_dd_create(nullptr, &dd), 0u);
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT;
        desc.width = 640;
        desc.height = 480;
        desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
        ASSERT_EQ(host_dd_create_surface(dd, &desc, &back), 0u);
        app.ddraw = dd;
        app.surfaces[1] = back;
        app.primary_device = 1;
        ASSERT_TRUE(avi_write_file(host("m.avi").c_str(), avi_colour_movie(32, 24, 600, 30, 0)));
        ASSERT_TRUE(movie_open("/m.avi", 0));
        AMStart();
        ASSERT_FALSE(movie_is_stopped());
    }
    host_ddraw *dd = nullptr;
    host_surface *back = nullptr;
};

TEST_F(Pacing, AFrameWaitsOutItsPeriod) {
    counter().steps = {TEST_PERIOD / 3};
    uint64_t start = counter().now;
    field_module_main(&app);
    ASSERT_EQ(counter().waits.size(), 1u);
    EXPECT_EQ(counter().waits[0], start + TEST_PERIOD);
    EXPECT_EQ(field_late_flag, 0);
    EXPECT_EQ(field_entry_frames, 1);
}

// 1.5 periods, then a half-period wait and a catch-up frame paced normally: three logic
// frames in three periods.
TEST_F(Pacing, ALateFrameIsMadeUpByACatchUpFrame) {
    const uint64_t P = TEST_PERIOD;
    counter().now = 0;
    counter().steps = {P + P / 2};
    field_module_main(&app);
    EXPECT_TRUE(counter().waits.empty());
    EXPECT_EQ(field_late_flag, 1);
    EXPECT_DOUBLE_EQ(field_frame_excess, double(P / 2));
    EXPECT_EQ(field_entry_frames, 1);

    field_module_main(&app);
    ASSERT_EQ(counter().waits.size(), 2u);
    EXPECT_EQ(counter().waits[0], 2 * P) << "half a period after the callback's start";
    EXPECT_EQ(counter().waits[1], 3 * P) << "the catch-up frame's full period";
    EXPECT_EQ(field_entry_frames, 3);
    EXPECT_EQ(field_late_flag, 0);
    EXPECT_DOUBLE_EQ(field_frame_excess, 0.0);
    EXPECT_DOUBLE_EQ(app.frame_count, 1.0);
}

TEST_F(Pacing, APlayingMovieIsNeverWaitedForNorLate) {
    play_movie();
    field_frame_start = {0, 0};
    counter().now = 2 * TEST_PERIOD;
    field_frame_pacing(&app);
    EXPECT_TRUE(counter().waits.empty());
    EXPECT_EQ(field_late_flag, 0);
    // With the sync word set the field paces as usual.
    movie_sync_word = 1;
    field_frame_pacing(&app);
    EXPECT_EQ(field_late_flag, 1);
    movie_sync_word = 0;
}

// The host's wait ends at its count; the fixed clock, which only frames move, is left
// where it stands.
TEST(HostWait, EndsAtItsCount) {
    uint64_t target = host_cycle_counter() + 3 * 1000000ull;
    host_wait_cycles_until(target);
    EXPECT_GE(host_cycle_counter(), target);

    host_time_set_fixed_step(17);
    host_wait_cycles_until(5 * 1000000ull);
    EXPECT_LT(host_cycle_counter(), 1000000ull);
    host_time_set_fixed_step(0);
}

} // namespace
