// The game clock (ticks, the countdown up and down, the pause bytes, the running timer)
// and the saved location.
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "field/field.h"
#include "host/host_time.h"
#include "main/hub.h"
#include "main/timer.h"
#include "menu/game_state.h"

namespace {

// Drives the game clock by calling game_timer_tick directly, so most clock checks give exact
// numbers, and starts the real timer only where its own ticking matters. Play time, the countdown
// and the saved location live in the shared game state, which both fixtures clear before a test.
// This fixture also zeroes the three pause bytes before and after, and stops the timer so that
// none of its ticks reach a later test. The location tests set the live field globals, store or
// restore, then compare the other side.
class Clock : public testing::Test {
  protected:
    void SetUp() override {
        game_state_clear();
        pause_byte = battle_pause_flag = save_copy_pause = 0;
    }
    void TearDown() override {
        stop_game_timer();
        pause_byte = battle_pause_flag = save_copy_pause = 0;
    }
    static void ticks(int n) {
        for (int i = 0; i < n; i++)
            game_timer_tick(0, 0);
    }
};

// A tick adds 1092 to a fraction counted in 65536ths of a second. 60 ticks give 65520, still short
// of a second; the 61st gives 66612, which carries one second and leaves 1076.
TEST_F(Clock, SixtyTicksStayBelowASecondTheNextAddsOne) {
    ticks(60);
    EXPECT_EQ(gs_play_fraction(), 65520u);
    EXPECT_EQ(gs_play_seconds(), 0u);
    ticks(1);
    EXPECT_EQ(gs_play_seconds(), 1u);
    EXPECT_EQ(gs_play_fraction(), 1076u);
}

struct countdown_case {
    int32_t start;
    bool up;
    int32_t after_61_ticks;
};

TEST_F(Clock, CountdownRunsByItsDirectionAndStopsAtZero) {
    const countdown_case cases[] = {{5, false, 4}, {0, false, 0}, {5, true, 6}, {0, true, 1}};
    for (const countdown_case &c : cases) {
        // Labels a failure with start and direction in one number: 51 is a start of 5 counting up,
        // 50 the same start counting down.
        SCOPED_TRACE(c.start * 10 + c.up);
        game_state_clear();
        gs_set_countdown_seconds(c.start);
        // Only bit 0x02 selects the direction. 0xFD sets the other seven bits, so the down cases
        // also show that those are ignored.
        gs_set_u8(GS_COUNTDOWN_DIRECTION, c.up ? 0x02 : 0xFD);
        ticks(61);
        EXPECT_EQ(gs_countdown_seconds(), c.after_61_ticks);
        // The fraction runs on even when the countdown is held at 0, so the four cases end with
        // the same remainder.
        EXPECT_EQ(gs_countdown_fraction(), 1076u);
    }
}

TEST_F(Clock, EachPauseByteHoldsBothClocksButTicksCount) {
    start_game_timer();
    stop_game_timer();
    gs_set_countdown_seconds(3);
    for (uint8_t *pause : {&pause_byte, &battle_pause_flag, &save_copy_pause}) {
        *pause = 1;
        // The tick count is compared with its value before the loop, because it keeps growing from
        // one pause byte to the next.
        uint32_t before = game_timer_ticks();
        ticks(200);
        EXPECT_EQ(game_timer_ticks(), before + 200);
        EXPECT_EQ(gs_play_seconds(), 0u);
        EXPECT_EQ(gs_play_fraction(), 0u);
        EXPECT_EQ(gs_countdown_seconds(), 3);
        EXPECT_EQ(gs_countdown_fraction(), 0u);
        *pause = 0;
    }
    // Paused ticks are dropped, not saved up: the first tick after the pauses adds a single step
    // of 1092.
    ticks(1);
    EXPECT_EQ(gs_play_fraction(), 1092u);
}

TEST_F(Clock, ResumingKeepsThePlayTime) {
    gs_set_play_seconds(4000);
    gs_set_play_fraction(1234);
    ASSERT_TRUE(resume_game_timer());
    EXPECT_TRUE(game_timer_running());
    stop_game_timer();
    // The timer may have ticked between resume and stop, so only a lower bound holds.
    EXPECT_GE(gs_play_seconds(), 4000u);
}

TEST_F(Clock, StartingResetsPlayTimeAndTheTimerTicksOnItsOwn) {
    gs_set_play_seconds(7200);
    gs_set_play_fraction(500);
    gs_set_countdown_seconds(9);
    ASSERT_TRUE(start_game_timer());
    EXPECT_TRUE(game_timer_running());
    // The timer is already running here, but the seconds change only on the 61st tick, about one
    // second after the start.
    EXPECT_EQ(gs_countdown_seconds(), 9);
    // The timer thread ticks every 17 ms; wait for a few of its ticks.
    for (int i = 0; i < 400 && game_timer_ticks() < 3; i++)
        host_sleep_ms(5);
    EXPECT_GE(game_timer_ticks(), 3u);
    EXPECT_LT(gs_play_seconds(), 7200u);
    // A second start stops the first timer and counts from 0 again.
    ASSERT_TRUE(start_game_timer());
    stop_game_timer();
    EXPECT_FALSE(game_timer_running());
    uint32_t stopped = game_timer_ticks();
    // 60 ms covers three periods of 17 ms, enough for a timer that was still alive to show itself.
    host_sleep_ms(60);
    EXPECT_EQ(game_timer_ticks(), stopped);
    stop_game_timer();
}

class Location : public testing::Test {
  protected:
    void SetUp() override {
        game_state_clear();
        main_state = 1;
        current_map_id = 458;
        field_leader_index = 2;
        field_actors[2] = {};
        // Positions carry 12 fractional bits. This x is -20481, just below -5, so a shift gives -6
        // where division would give -5; y has the largest fraction, which must not round 700 up.
        field_actors[2].x = -5 * 4096 - 1;
        field_actors[2].y = 700 * 4096 + 4095;
        field_actors[2].triangle = 33;
        field_actors[2].facing = 192;
        field_random_index = 90;
        field_random_offset = 26;
        field_request = {};
    }
};

TEST_F(Location, StoreTakesTheLeaderAndTheRandomPosition) {
    gs_set_u8(2964, 0xAB);
    store_saved_location();
    saved_location loc;
    gs_get_location(&loc);
    EXPECT_EQ(loc.module_word, 0u);
    EXPECT_EQ(loc.resume_state, 1);
    EXPECT_EQ(loc.map_id, 458);
    EXPECT_EQ(loc.x, -6); // arithmetic shift rounds toward minus infinity
    EXPECT_EQ(loc.y, 700);
    EXPECT_EQ(loc.triangle, 33);
    EXPECT_EQ(loc.direction, 192);
    EXPECT_EQ(loc.random_index, 90);
    EXPECT_EQ(loc.random_offset, 26);
    EXPECT_EQ(gs_get_u8(2964), 0xAB);
}

TEST_F(Location, WorldMapLocationResumesTheWorldMap) {
    main_state = 3;
    store_saved_location();
    EXPECT_EQ(gs_get_u32(GS_LOC_MODULE_WORD), 2u);
    // Overwrites the live values so that the checks below can pass only if the restore writes
    // them.
    current_map_id = 0;
    field_random_index = field_random_offset = 0;
    main_state = 19;
    restore_saved_location();
    EXPECT_EQ(main_state, 3);
    EXPECT_EQ(field_module_word, 2u);
    EXPECT_EQ(current_map_id, 458);
    EXPECT_EQ(field_map_id_copy, 458);
    EXPECT_EQ(field_request.dest_x, -6);
    EXPECT_EQ(field_request.dest_y, 700);
    EXPECT_EQ(field_request.dest_triangle, 33);
    EXPECT_EQ(field_request.dest_direction, 192);
    EXPECT_EQ(field_random_index, 90);
    EXPECT_EQ(field_random_offset, 26);
}

TEST_F(Location, ResumeStateZeroResumesTheField) {
    saved_location loc = {0, 0, 12, 0, 0, 0, 0, 0, 0};
    gs_set_location(&loc);
    main_state = 19;
    restore_saved_location();
    EXPECT_EQ(main_state, 1);
}

TEST_F(Location, NewGameIsMap116OnDiscOneAtTheOrigin) {
    // Fills the saved location with non-zero values first, so the zeros expected below must have
    // been written by set_new_game_location.
    store_saved_location();
    gs_set_disc(2);
    set_new_game_location();
    saved_location loc;
    gs_get_location(&loc);
    EXPECT_EQ(gs_disc(), 1);
    EXPECT_EQ(loc.module_word, 0u);
    EXPECT_EQ(loc.resume_state, 1);
    EXPECT_EQ(loc.map_id, 116);
    EXPECT_EQ(loc.x, 0);
    EXPECT_EQ(loc.y, 0);
    EXPECT_EQ(loc.triangle, 0);
    EXPECT_EQ(loc.direction, 0);
    EXPECT_EQ(loc.random_index, 0);
    EXPECT_EQ(loc.random_offset, 0);
}

} // namespace
