// The four task pools. Effect modules rely on the slot order: a task added by a running
// task lands after it and runs in the same pass.
#include "battle/fx/task_pool.h"

#include "battle/fx/fx_screen.h"
#include "graphics/psx.h"

task_pool<task_slot, EFFECT_TASK_SLOTS> effect_tasks;
task_pool<task_slot, ACTOR_TASK_SLOTS> actor_tasks;
task_pool<task_slot, SEQUENCE_TASK_SLOTS> sequence_tasks;
task_pool<camera_task_slot, CAMERA_TASK_SLOTS> camera_tasks;

uint32_t battle_running;
task_routine action_name_routine;
task_add_watch effect_add_watch;

namespace {

// The error stop's code of each pool when it is full.
constexpr int32_t TASK_POOL_FULL = 97;

int16_t watched(int16_t slot) {
    if (!effect_add_watch.asked) {
        effect_add_watch.asked = 1;
        effect_add_watch.first_refused = slot < 0;
    }
    return slot;
}

template <typename Pool>
int16_t take_slot(Pool &pool, int32_t first, task_routine routine, int32_t full_code) {
    constexpr int32_t n = sizeof pool.routine / sizeof pool.routine[0];
    for (int32_t i = first; i < n; i++) {
        if (pool.routine[i]) continue;
        pool.routine[i] = routine;
        pool.slot[i].word0 = pool.running;
        pool.live++;
        return int16_t(i);
    }
    psx_system_error(TASK_POOL_FULL, full_code);
    return -1;
}

// `runs` decides whether a slot's routine is called in this pass.
template <typename Pool, typename Runs> void run_pool(Pool &pool, Runs runs) {
    // Most frames have nothing in most pools: no walk over the empty slots.
    if (pool.live == 0) return;
    constexpr int32_t n = sizeof pool.routine / sizeof pool.routine[0];
    for (int32_t i = 0; i < n; i++) {
        pool.running = int16_t(i);
        task_routine routine = pool.routine[i];
        if (!routine || !runs(routine)) continue;
        routine(i);
        if (pool.slot[i].word0 == -1) {
            pool.slot[i].word0 = 0;
            pool.slot[i].word1 = 0;
            pool.routine[i] = nullptr;
            pool.live--;
        }
    }
    pool.running = 0;
}

template <typename Pool> void empty_pool(Pool &pool) {
    constexpr int32_t n = sizeof pool.routine / sizeof pool.routine[0];
    pool.live = 0;
    for (int32_t i = 0; i < n; i++) {
        pool.routine[i] = nullptr;
        pool.slot[i].word0 = 0;
        pool.slot[i].word1 = 0;
    }
}

auto always = [](task_routine) { return true; };

} // namespace

int16_t add_effect_task(task_routine routine) {
    return watched(take_slot(effect_tasks, effect_tasks.running, routine, 1));
}

int16_t add_actor_task(task_routine routine) {
    return take_slot(actor_tasks, actor_tasks.running, routine, 2);
}

int16_t add_sequence_task(task_routine routine) {
    return watched(take_slot(sequence_tasks, sequence_tasks.running, routine, 4));
}

int16_t add_camera_task(task_routine routine) {
    return take_slot(camera_tasks, 0, routine, 3);
}

void run_effect_tasks(void) {
    run_pool(effect_tasks,
             [](task_routine r) { return battle_running || r == action_name_routine; });
}

void run_actor_tasks(void) {
    run_pool(actor_tasks, always);
}

void run_sequence_tasks(void) {
    run_pool(sequence_tasks, always);
}

void run_camera_tasks(void) {
    run_pool(camera_tasks, always);
}

void reset_task_pools(void) {
    empty_pool(effect_tasks);
    empty_pool(actor_tasks);
    empty_pool(sequence_tasks);
    reset_camera_tasks();
    // The flash and dim tasks are gone with their pool.
    forget_screen_tasks();
}

void reset_camera_tasks(void) {
    empty_pool(camera_tasks);
}
