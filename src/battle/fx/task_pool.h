// The battle's task pools: everything that lasts more than a frame runs as a routine
// called once per frame with its slot index until it stores -1 in word 0 of its slot.
#pragma once

#include <cstddef>
#include <cstdint>

using task_routine = void (*)(int32_t slot);

// A task's slot: word 0 the adding task's slot (-1 ends the task), word 1 its frame
// counter, the rest the task's own and never cleared by the pool. Addresses a task keeps
// go into the pointer slots beside the 32 bytes.
struct task_slot {
    int16_t word0;
    int16_t word1;
    uint8_t bytes[28];
    void *pointer[2];
};
static_assert(offsetof(task_slot, bytes) == 4);

// The camera pool's slots are 40 bytes.
struct camera_task_slot {
    int16_t word0;
    int16_t word1;
    uint8_t bytes[36];
    void *pointer[2];
};
static_assert(offsetof(camera_task_slot, bytes) == 4);

constexpr int32_t EFFECT_TASK_SLOTS = 100;
constexpr int32_t ACTOR_TASK_SLOTS = 10;
constexpr int32_t SEQUENCE_TASK_SLOTS = 60;
constexpr int32_t CAMERA_TASK_SLOTS = 16;

template <typename Slot, int32_t N> struct task_pool {
    task_routine routine[N];
    Slot slot[N];
    int16_t live;
    int16_t running;
};

extern task_pool<task_slot, EFFECT_TASK_SLOTS> effect_tasks;
extern task_pool<task_slot, ACTOR_TASK_SLOTS> actor_tasks;
extern task_pool<task_slot, SEQUENCE_TASK_SLOTS> sequence_tasks;
extern task_pool<camera_task_slot, CAMERA_TASK_SLOTS> camera_tasks;

// 1 while the battle is not paused (the battle module writes it each frame).
extern uint32_t battle_running;
// The routine that shows the acting actor's action name: the one effect task that still
// runs while the battle is paused (null until the actor scripts set it).
extern task_routine action_name_routine;

// The slot taken, or -1 when the pool is full.
int16_t add_effect_task(task_routine routine);
int16_t add_actor_task(task_routine routine);
int16_t add_sequence_task(task_routine routine);
int16_t add_camera_task(task_routine routine);

void run_effect_tasks(void);
void run_actor_tasks(void);
void run_sequence_tasks(void);
void run_camera_tasks(void);

// What the effect and the sequence pools did with the adds asked of them while an effect
// entry starts: whether one was asked, and whether the first was refused. The entry's
// guarded start reads it (dispatch.h); outside a start nothing reads it.
struct task_add_watch {
    int32_t asked;
    int32_t first_refused;
};
extern task_add_watch effect_add_watch;

// Empties every pool (the camera pool through reset_camera_tasks).
void reset_task_pools(void);
void reset_camera_tasks(void);
