// Host clocks and periodic timers: the millisecond clock, the processor cycle counter
// and multimedia-style periodic timers whose callbacks run on a timer thread. The
// clocks follow the wall clock, or a fixed clock that only the frames move on.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t host_time_ms(void);
// The cycle counter: a monotonic count at HOST_CYCLES_PER_SECOND ticks a second.
uint64_t host_cycle_counter(void);
constexpr uint64_t HOST_CYCLES_PER_SECOND = 1000000000ull;
void host_sleep_ms(uint32_t ms);
// Waits until the cycle counter reaches a count: asleep until about 1 ms before it, then
// spinning, so that a paced frame gives the processor up and still ends on time. On the
// fixed clock it returns at once: that clock moves only with the frames.
void host_wait_cycles_until(uint64_t count);
// Offset added to the millisecond clock, so that tests can bring its 32-bit wrap near.
void host_time_set_offset(uint32_t offset_ms);

// Periodic timers. The callback receives the timer id and the user word; it runs on a
// timer thread, never on the caller's. Returns the id, 0 on failure.
using host_timer_proc = void (*)(uint32_t id, uintptr_t user);
uint32_t host_timer_set(uint32_t period_ms, host_timer_proc proc, uintptr_t user);
// Stops the timer; returns only after a callback that is running has finished.
// 1 when the id was live, else 0. Safe to call from inside the timer's own callback.
int host_timer_kill(uint32_t id);
// Timer resolution requests: accepted and counted, nothing else.
int host_timer_begin_period(uint32_t ms);
int host_timer_end_period(uint32_t ms);

// The fixed clock of a run that must repeat exactly: `ms_per_frame` milliseconds a frame,
// 0 for the wall clock. The clocks then start at 0 and stand still between frames, but
// a reading that finds them where the last one did moves them on by the least step
// (1 ms, or 1 us for the cycle counter), so that code waiting for time to pass still
// sees it pass. Timers made while the clock is fixed fire from it: each frame runs
// every tick that has come due, timer by timer in the order they were made, each on
// its own thread while the frame waits.
void host_time_set_fixed_step(uint32_t ms_per_frame);
uint32_t host_time_fixed_step(void);
// One frame of the fixed clock (the window's pump calls it as each frame starts);
// nothing on the wall clock.
void host_time_frame(void);
