// Clocks and periodic timers: repetition, kill while a callback runs, kill from inside
// the callback, and the 32-bit wrap of the millisecond clock.
#include "host/host_time.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Waits up to five seconds for a condition; timers run on their own schedule.
template <typename F> bool wait_for(F done) {
    for (int i = 0; i < 5000; i++) {
        if (done()) return true;
        host_sleep_ms(1);
    }
    return done();
}

struct counter {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> last_id{0};
};

void count_proc(uint32_t id, uintptr_t user) {
    auto *c = reinterpret_cast<counter *>(user);
    c->last_id.store(id);
    c->calls.fetch_add(1);
}

struct slow_state {
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    std::atomic<int> calls{0};
};

void slow_proc(uint32_t id, uintptr_t user) {
    auto *s = reinterpret_cast<slow_state *>(user);
    s->calls.fetch_add(1);
    s->started.store(true);
    host_sleep_ms(100);
    s->ended.store(true);
}

struct self_kill_state {
    std::atomic<int> calls{0};
    std::atomic<int> kill_result{-1};
    std::atomic<bool> returned{false};
};

void self_kill_proc(uint32_t id, uintptr_t user) {
    auto *s = reinterpret_cast<self_kill_state *>(user);
    s->calls.fetch_add(1);
    s->kill_result.store(host_timer_kill(id));
    s->returned.store(true);
}

} // namespace

TEST(host_timer, fires_repeatedly_with_its_id_and_stops_when_killed) {
    counter c;
    uint32_t id = host_timer_set(2, count_proc, reinterpret_cast<uintptr_t>(&c));
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(wait_for([&] { return c.calls.load() >= 5; }));
    EXPECT_EQ(c.last_id.load(), id);
    EXPECT_EQ(host_timer_kill(id), 1);
    int after_kill = c.calls.load();
    host_sleep_ms(20);
    EXPECT_EQ(c.calls.load(), after_kill);
    EXPECT_EQ(host_timer_kill(id), 0);
}

TEST(host_timer, refuses_bad_arguments_and_never_reuses_ids) {
    counter c;
    EXPECT_EQ(host_timer_set(0, count_proc, 0), 0u);
    EXPECT_EQ(host_timer_set(10, nullptr, 0), 0u);
    EXPECT_EQ(host_timer_kill(0), 0);
    uint32_t a = host_timer_set(1000, count_proc, reinterpret_cast<uintptr_t>(&c));
    ASSERT_NE(a, 0u);
    EXPECT_EQ(host_timer_kill(a), 1);
    uint32_t b = host_timer_set(1000, count_proc, reinterpret_cast<uintptr_t>(&c));
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(host_timer_kill(b), 1);
    EXPECT_EQ(c.calls.load(), 0);
    EXPECT_EQ(host_timer_begin_period(17), 0);
    EXPECT_EQ(host_timer_end_period(17), 0);
}

TEST(host_timer, kill_waits_for_a_running_callback) {
    slow_state s;
    uint32_t id = host_timer_set(1, slow_proc, reinterpret_cast<uintptr_t>(&s));
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(wait_for([&] { return s.started.load(); }));
    EXPECT_EQ(host_timer_kill(id), 1);
    EXPECT_TRUE(s.ended.load());
    int after_kill = s.calls.load();
    host_sleep_ms(20);
    EXPECT_EQ(s.calls.load(), after_kill);
}

TEST(host_timer, kill_from_inside_its_own_callback_returns) {
    self_kill_state s;
    uint32_t id = host_timer_set(1, self_kill_proc, reinterpret_cast<uintptr_t>(&s));
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(wait_for([&] { return s.returned.load(); }));
    EXPECT_EQ(s.kill_result.load(), 1);
    host_sleep_ms(20);
    EXPECT_EQ(s.calls.load(), 1);
    EXPECT_EQ(host_timer_kill(id), 0);
}

TEST(host_time, millisecond_clock_wraps_with_the_offset) {
    host_time_set_offset(0);
    uint32_t now = host_time_ms();
    host_time_set_offset(0xFFFFFFFFu - now - 5);
    uint32_t before = host_time_ms();
    EXPECT_GE(before, 0xFFFFFFFFu - 1000);
    host_sleep_ms(20);
    uint32_t after = host_time_ms();
    EXPECT_LT(after, 1000u);
    EXPECT_GE(static_cast<uint32_t>(after - before), 20u);
    host_time_set_offset(0);
}

TEST(host_time, cycle_counter_runs_at_its_stated_rate) {
    // The cycle readings lie inside the millisecond readings.
    uint32_t ms_start = host_time_ms();
    uint64_t start = host_cycle_counter();
    host_sleep_ms(10);
    uint64_t cycles = host_cycle_counter() - start;
    uint32_t ms = host_time_ms() - ms_start;
    EXPECT_GE(cycles, 10 * HOST_CYCLES_PER_SECOND / 1000);
    EXPECT_LE(cycles, (ms + 1) * HOST_CYCLES_PER_SECOND / 1000);
}
