// Clocks and periodic timers: repetition, kill while a callback runs, kill from inside
// the callback, the 32-bit wrap of the millisecond clock, and the fixed clock that
// frames move on, with the timers that fire from it.
#include "host/host_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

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

namespace {

// Calls in order, with the thread each ran on.
struct order_log {
    std::mutex lock;
    std::vector<uint32_t> ids;
    std::vector<std::thread::id> threads;
};

struct ordered_timer {
    order_log *log;
    int kill_self_at = 0; // 0: never
    int calls = 0;
};

void ordered_proc(uint32_t id, uintptr_t user) {
    auto *t = reinterpret_cast<ordered_timer *>(user);
    {
        std::lock_guard<std::mutex> hold(t->log->lock);
        t->log->ids.push_back(id);
        t->log->threads.push_back(std::this_thread::get_id());
    }
    if (++t->calls == t->kill_self_at) host_timer_kill(id);
}

struct fixed_clock_scope {
    explicit fixed_clock_scope(uint32_t ms) { host_time_set_fixed_step(ms); }
    ~fixed_clock_scope() { host_time_set_fixed_step(0); }
};

} // namespace

TEST(host_fixed_clock, stands_still_between_frames_but_never_reads_the_same_twice) {
    fixed_clock_scope fixed(17);
    EXPECT_EQ(host_time_fixed_step(), 17u);
    EXPECT_EQ(host_time_ms(), 0u);
    EXPECT_EQ(host_time_ms(), 1u); // a second reading finds time moved on by the least step
    EXPECT_EQ(host_cycle_counter(), 1000000u);
    EXPECT_EQ(host_cycle_counter(), 1001000u);
    // The first frame starts where the readings left the clock; later frames follow
    // their own schedule however much reading went on between them.
    host_time_frame();
    EXPECT_EQ(host_time_ms(), 18u);
    for (int i = 0; i < 5; i++)
        host_time_ms();
    host_time_frame();
    EXPECT_EQ(host_time_ms(), 35u);
    host_sleep_ms(5); // the wall clock has no say
    host_time_frame();
    EXPECT_EQ(host_time_ms(), 52u);

    // A busy wait for a second ends, as the rate measurement's does.
    uint32_t t0 = host_time_ms();
    int readings = 0;
    while (host_time_ms() - t0 <= 1000)
        readings++;
    EXPECT_EQ(readings, 1000);
}

TEST(host_fixed_clock, timers_fire_the_ticks_due_in_their_order_on_their_own_threads) {
    fixed_clock_scope fixed(17);
    order_log log;
    ordered_timer every_frame{&log}, every_other{&log}, quitter{&log, 2};
    uint32_t a = host_timer_set(17, ordered_proc, reinterpret_cast<uintptr_t>(&every_frame));
    uint32_t b = host_timer_set(34, ordered_proc, reinterpret_cast<uintptr_t>(&every_other));
    uint32_t c = host_timer_set(8, ordered_proc, reinterpret_cast<uintptr_t>(&quitter));
    ASSERT_TRUE(a && b && c);
    host_sleep_ms(30);
    EXPECT_TRUE(log.ids.empty()) << "a fixed-clock timer fired by the wall clock";

    for (int frame = 0; frame < 4; frame++)
        host_time_frame();
    // Frame 1: a, c, c (the second kills it); 2: a, b; 3: a; 4: a, b.
    const std::vector<uint32_t> want = {a, c, c, a, b, a, a, b};
    EXPECT_EQ(log.ids, want);
    for (std::thread::id t : log.threads)
        EXPECT_NE(t, std::this_thread::get_id());
    EXPECT_EQ(host_timer_kill(c), 0);
    EXPECT_EQ(host_timer_kill(a), 1);
    EXPECT_EQ(host_timer_kill(b), 1);
    host_time_frame();
    EXPECT_EQ(log.ids.size(), want.size());
}
