// The task pools: slot order, the same-pass run of added tasks, full pools, the pause.
#include <gtest/gtest.h>

#include <vector>

#include "battle/fx/scratch_cells.h"
#include "battle/fx/task_pool.h"

namespace {

// Runs small fake tasks through the pools and compares the order of their calls. Each fake logs
// its slot here, and one that is finished writes -1 to word0 of its slot, which makes the pool
// free it. The fixture empties the pools and sets the battle running, so slots are handed out from
// 0 in each of its tests.
std::vector<int32_t> g_calls;

void ends_at_once(int32_t slot) {
    g_calls.push_back(slot);
    effect_tasks.slot[slot].word0 = -1;
}

void keeps_running(int32_t slot) {
    g_calls.push_back(slot);
    // Counts the passes this task was given, so a test can tell a task that was held back from one
    // that ran.
    effect_tasks.slot[slot].word1++;
}

int16_t g_added;
void adds_one(int32_t slot) {
    g_calls.push_back(slot);
    g_added = add_effect_task(ends_at_once);
    effect_tasks.slot[slot].word0 = -1;
}

class TaskPool : public testing::Test {
  protected:
    void SetUp() override {
        reset_task_pools();
        battle_running = 1;
        // A routine left here by another test would still be run while the battle is paused.
        action_name_routine = nullptr;
        g_calls.clear();
    }
};

TEST_F(TaskPool, ATaskEndingOnItsFirstCallRunsOnceAndFreesItsSlot) {
    ASSERT_EQ(add_effect_task(ends_at_once), 0);
    run_effect_tasks();
    run_effect_tasks();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{0}));
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_EQ(effect_tasks.routine[0], nullptr);
    EXPECT_EQ(effect_tasks.running, 0);
}

TEST_F(TaskPool, ATaskAddedByARunningTaskLandsAfterItAndRunsInTheSamePass) {
    for (int32_t i = 0; i < 6; i++)
        add_effect_task(keeps_running);
    effect_tasks.routine[5] = adds_one;
    effect_tasks.routine[1] = nullptr; // a free slot below the adder stays free
    // Clearing the routine by hand bypasses the pool's own bookkeeping, so the count of live tasks
    // has to be lowered too.
    effect_tasks.live--;
    run_effect_tasks();
    // Slot 1 is free, but the adder runs in slot 5, so the new task goes to 6, where this pass
    // still reaches it.
    EXPECT_EQ(g_added, 6);
    EXPECT_EQ(effect_tasks.slot[6].word0, 0); // freed: it ended in the same pass
    EXPECT_EQ(g_calls, (std::vector<int32_t>{0, 2, 3, 4, 5, 6}));
    // Outside a pass the lowest free slot is taken, with word 0 = 0.
    EXPECT_EQ(add_effect_task(keeps_running), 1);
    EXPECT_EQ(effect_tasks.slot[1].word0, 0);
}

TEST_F(TaskPool, AFullPoolRefusesTheNextTask) {
    struct pool_case {
        int16_t (*add)(task_routine);
        int32_t slots;
    };
    const pool_case cases[] = {{add_effect_task, EFFECT_TASK_SLOTS},
                               {add_actor_task, ACTOR_TASK_SLOTS},
                               {add_sequence_task, SEQUENCE_TASK_SLOTS},
                               {add_camera_task, CAMERA_TASK_SLOTS}};
    for (const pool_case &c : cases) {
        SCOPED_TRACE(c.slots);
        for (int32_t i = 0; i < c.slots; i++)
            ASSERT_EQ(c.add(keeps_running), i);
        // A full pool answers -1 instead of a slot, so callers must check before using the result
        // as an index.
        EXPECT_EQ(c.add(keeps_running), -1);
    }
    EXPECT_EQ(camera_tasks.live, CAMERA_TASK_SLOTS);
    reset_task_pools();
    EXPECT_EQ(effect_tasks.live + actor_tasks.live + sequence_tasks.live + camera_tasks.live, 0);
}

TEST_F(TaskPool, WhilePausedOnlyTheActionNameTaskRuns) {
    add_effect_task(keeps_running);
    add_effect_task(ends_at_once);
    // The pool picks out the exempt task by its routine, which here matches the one in slot 1.
    action_name_routine = ends_at_once;
    battle_running = 0;
    run_effect_tasks();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1}));
    EXPECT_EQ(effect_tasks.routine[0], keeps_running);
    EXPECT_EQ(effect_tasks.slot[0].word1, 0);
    EXPECT_EQ(effect_tasks.live, 1);
    // Other pools are paused by their callers, not by the pool.
    add_actor_task([](int32_t slot) { g_calls.push_back(100 + slot); });
    // battle_running is still 0, yet the actor task runs and logs 100 + slot 0.
    run_actor_tasks();
    EXPECT_EQ(g_calls.back(), 100);
}

TEST_F(TaskPool, ANewTaskFindsItsCounterClearedAndTheRestAsLeft) {
    add_effect_task(ends_at_once);
    effect_tasks.slot[0].word1 = 9;
    effect_tasks.slot[0].bytes[3] = 0x5A;
    run_effect_tasks();
    ASSERT_EQ(add_effect_task(keeps_running), 0);
    EXPECT_EQ(effect_tasks.slot[0].word1, 0);
    // Bytes from the slot's last user remain, so a new task must set its own before reading them.
    EXPECT_EQ(effect_tasks.slot[0].bytes[3], 0x5A);
}

TEST(SceneScratch, EachSlotPointsToItsOwnCell) {
    // All cells are written before any is read. If slots 1 and 2 shared a cell, slot 1 would read
    // back 20 instead of 10.
    for (int32_t i = 0; i < SCENE_SCRATCH_COUNT; i++)
        *scene_scratch_slots[i] = i * 10;
    for (int32_t i = 0; i < SCENE_SCRATCH_COUNT; i++)
        EXPECT_EQ(*scene_scratch_slots[i], i * 10);
}

} // namespace
