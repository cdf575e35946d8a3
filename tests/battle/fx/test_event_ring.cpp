// The effect event ring and its timed producers: order, the full ring, barrier hits, the
// hit and damage-list schedules, pause, empty masks and zero intervals.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "support/capture.h"

namespace {

// Backing storage for the tables fx_played points at. The code under test reads them through those
// pointers, so a test sets up targets, list entries or a pause by writing here.
uint16_t g_masks[RESULT_FLAG_MASKS];
uint8_t g_list[DAMAGE_LIST_ENTRIES];
uint8_t g_pause;

// (frame, code, actor, word 8) of every event drained after each frame.
using drained = std::vector<std::vector<int>>;

// Steps the tasks one frame at a time and empties the ring after each, so an event is tagged with
// the frame that produced it. Frames count from 0 within a call, not from the start of the test.
// Code 0 is the empty ring and ends the inner loop.
drained run_frames(int frames) {
    drained out;
    for (int f = 0; f < frames; f++) {
        run_effect_tasks();
        effect_event *e = nullptr;
        while (uint32_t code = pop_effect_event(&e))
            out.push_back({f, int(code), e->word[0], e->word[8]});
    }
    return out;
}

class EventRing : public testing::Test {
  protected:
    void SetUp() override {
        reset_task_pools();
        battle_running = 1;
        clear_effect_events();
        fx_world_reset();
        fx_played_reset();
        memset(g_masks, 0, sizeof g_masks);
        // 255 marks the end of the damage list, so the list starts out empty, and entries a test
        // writes at the front are already terminated.
        memset(g_list, 255, sizeof g_list);
        g_pause = 0;
        fx_played.result_flag_masks = g_masks;
        fx_played.damage_list = g_list;
        fx_world.pause_shown = &g_pause;
    }
    // The played record and the hooks point at this file's tables: the next case's own.
    void TearDown() override {
        // Tasks are dropped before the pointers they may read are reset.
        reset_task_pools();
        fx_played_reset();
        fx_world_reset();
    }
};

// A push returns the record so the caller can fill in its words. Popping an empty ring returns
// code 0 but still hands back a usable pointer, that of the record read last.
TEST_F(EventRing, EventsComeOutInOrderAndAnEmptyRingGivesTheLastRecordRead) {
    push_effect_event(FX_EVENT_HIT)->word[0] = 4;
    push_effect_event(FX_EVENT_EXTRA_LEAVE);
    effect_event *e = nullptr;
    EXPECT_EQ(pop_effect_event(&e), FX_EVENT_HIT);
    EXPECT_EQ(e->word[0], 4);
    effect_event *second = nullptr;
    EXPECT_EQ(pop_effect_event(&second), FX_EVENT_EXTRA_LEAVE);
    effect_event *empty = nullptr;
    EXPECT_EQ(pop_effect_event(&empty), FX_EVENT_NONE);
    EXPECT_EQ(empty, second);
}

TEST_F(EventRing, AFullRingRefusesWithOneLineAndKeepsEveryUnreadEvent) {
    // One slot fewer than the ring has, since that is how many unread events it accepts.
    const int room = EFFECT_EVENT_SLOTS - 1;
    for (int i = 0; i < room; i++)
        push_effect_event(FX_EVENT_HIT)->word[0] = int16_t(i);
    EXPECT_EQ(effect_events_pending(), room);
    // The refused push still has to return a writable record, as the 99 is stored through it. The
    // loop below shows that this write lands in no unread event.
    const std::string said = capture_debug([] { push_effect_event(FX_EVENT_HIT)->word[0] = 99; });
    EXPECT_EQ(said, "ERROR: EFFECT EVENT RING FULL, EVENT 4 REFUSED \n");
    EXPECT_EQ(effect_events_pending(), room);
    effect_event *e = nullptr;
    for (int i = 0; i < room; i++) {
        ASSERT_EQ(pop_effect_event(&e), FX_EVENT_HIT);
        EXPECT_EQ(e->word[0], i);
    }
    EXPECT_EQ(pop_effect_event(&e), FX_EVENT_NONE);
    // Room again once drained, across the wrap.
    push_effect_event(FX_EVENT_HIT_QUIET)->word[0] = 7;
    EXPECT_EQ(pop_effect_event(&e), FX_EVENT_HIT_QUIET);
    EXPECT_EQ(e->word[0], 7);
}

// Actor 5 has its barrier bit set, so queueing a hit on it gives code 6 and one on actor 4 gives
// the plain code 4. The schedule gives code 4 for actor 5 as well, barrier or not.
TEST_F(EventRing, AQueuedHitOnABarrierTargetIsABarrierHitButTheScheduleAlwaysStrikes) {
    g_masks[BARRIER_MASK] = 1 << 5;
    queue_hit_event(5);
    queue_hit_event(4);
    EXPECT_EQ(run_frames(1), (drained{{0, 6, 5, 0}, {0, 4, 4, 0}}));
    schedule_hit_events(1 << 5, 0, 1);
    EXPECT_EQ(run_frames(1), (drained{{0, 4, 5, 0}}));
}

TEST_F(EventRing, TheHitScheduleStrikesOnDelayThenEveryIntervalAndFreesItsSlot) {
    // Bits 0, 2 and 5 are struck in rising order: first at frame 3, the delay, then at 3 + 2 = 5
    // and 7. Eight frames, 0 to 7, just reach the last hit, after which the slot must be free at
    // once.
    const int16_t slot = schedule_hit_events(0b0000100101, 3, 2);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(run_frames(8), (drained{{3, 4, 0, 0}, {5, 4, 2, 0}, {7, 4, 5, 0}}));
    EXPECT_EQ(effect_tasks.routine[slot], nullptr);
    EXPECT_EQ(effect_tasks.live, 0);
}

// One frame uses up the delay of 1, then five paused frames must not count. The hits come in the
// first two frames after the pause, as if it had not happened.
TEST_F(EventRing, PausingShiftsEveryLaterHit) {
    schedule_hit_events(0b11, 1, 1);
    run_frames(1);
    g_pause = 1;
    EXPECT_TRUE(run_frames(5).empty());
    g_pause = 0;
    EXPECT_EQ(run_frames(2), (drained{{0, 4, 0, 0}, {1, 4, 1, 0}}));
}

TEST_F(EventRing, AnEmptyMaskStartsNothingAndIntervalZeroIsOneFrame) {
    EXPECT_EQ(schedule_hit_events(0, 0, 1), -1);
    EXPECT_EQ(effect_tasks.live, 0);
    // An interval of 0 is treated as 1, so the two targets come in successive frames rather than
    // together.
    schedule_hit_events(0b110, 0, 0);
    EXPECT_EQ(run_frames(3), (drained{{0, 4, 1, 0}, {1, 4, 2, 0}}));
    g_list[0] = 4;
    g_list[1] = 6;
    schedule_list_events(0, 0);
    EXPECT_EQ(run_frames(3), (drained{{0, 10, 4, 0}, {1, 10, 6, 1}}));
}

// Delay 2 and interval 3 place the entries at frames 2, 5 and 8. Actor 5 is listed twice and gets
// two events; the entry number in word 8, here 0 and 1, tells them apart.
TEST_F(EventRing, TheListScheduleWalksTheDamageListWithEntryNumbers) {
    const int16_t slot = schedule_list_events(2, 3);
    // The end marker is noticed when the first entry falls due, in frame 2, so three frames are
    // enough for the task to free its slot.
    EXPECT_TRUE(run_frames(3).empty()) << "a list starting with 255 ends without an event";
    EXPECT_EQ(effect_tasks.routine[slot], nullptr);
    g_list[0] = 5;
    g_list[1] = 5;
    g_list[2] = 8;
    schedule_list_events(2, 3);
    EXPECT_EQ(run_frames(10), (drained{{2, 10, 5, 0}, {5, 10, 5, 1}, {8, 10, 8, 2}}));
    EXPECT_EQ(effect_tasks.live, 0);
}

TEST_F(EventRing, AFullEffectPoolStrikesAtOnceRatherThanNever) {
    // Takes up the whole pool with tasks that do nothing and never end, leaving no slot for the
    // schedule.
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++)
        add_effect_task([](int32_t) {});
    // Returns -1 just as an empty mask does, yet bits 0 and 3 are already in the ring: the events
    // are popped without running a frame, so the delay of 4 is skipped.
    EXPECT_EQ(schedule_hit_events(0b1001, 4, 1), -1);
    effect_event *e = nullptr;
    EXPECT_EQ(pop_effect_event(&e), FX_EVENT_HIT);
    EXPECT_EQ(e->word[0], 0);
    EXPECT_EQ(pop_effect_event(&e), FX_EVENT_HIT);
    EXPECT_EQ(e->word[0], 3);
}

} // namespace
