// Host clocks and periodic timers. Each timer has its own thread. On the wall clock it
// sleeps to the next tick of a fixed schedule (start + k * period) and calls the
// callback there; on the fixed clock it waits until a frame hands it a tick.
#include "host/host_time.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using steady = std::chrono::steady_clock;

std::atomic<uint32_t> g_offset_ms{0};
std::atomic<int32_t> g_period_requests{0};

steady::time_point clock_start() {
    static const steady::time_point start = steady::now();
    return start;
}

constexpr uint64_t NS_PER_MS = 1000000;
constexpr uint64_t NS_PER_US = 1000;

// The fixed clock. `now_ns` is what both clocks read; `frame_ns` is where the frames
// have taken it (readings may have moved `now_ns` a little past it).
struct fixed_clock {
    std::mutex lock;
    std::atomic<uint64_t> step_ns{0}; // 0: the wall clock
    uint64_t now_ns = 0;
    uint64_t frame_ns = 0;
    bool framed = false; // a frame has come since the clock was fixed
    uint64_t last_ms = ~0ull;
    uint64_t last_cycles = ~0ull;
};

fixed_clock &fixed() {
    static fixed_clock *clock = new fixed_clock;
    return *clock;
}

bool clock_is_fixed(void) {
    return fixed().step_ns.load() != 0;
}

uint64_t fixed_now_ns(void) {
    fixed_clock &c = fixed();
    std::lock_guard<std::mutex> hold(c.lock);
    return c.now_ns;
}

struct timer_rec {
    uint32_t id = 0;
    uint32_t period_ms = 0;
    host_timer_proc proc = nullptr;
    uintptr_t user = 0;
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<bool> dead{false};
    std::thread thread;
    // On the fixed clock: the next tick's time, the ticks handed over by frames and
    // the ticks run.
    bool fixed = false;
    uint64_t due_ns = 0;
    uint64_t granted = 0;
    uint64_t done = 0;
    std::condition_variable ran;
};

// Live timers by id. Never destroyed: timers still running at exit must not meet a
// destroyed table (or a joinable std::thread being destroyed).
struct timer_table {
    std::mutex lock;
    std::map<uint32_t, std::shared_ptr<timer_rec>> live;
    uint32_t next_id = 1;
};

timer_table &timers() {
    static timer_table *table = new timer_table;
    return *table;
}

void timer_run(std::shared_ptr<timer_rec> rec) {
    // host_timer_set holds the lock until rec->thread is assigned.
    { std::lock_guard<std::mutex> gate(rec->lock); }
    const steady::duration period = std::chrono::milliseconds(rec->period_ms);
    steady::time_point next = steady::now() + period;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(rec->lock);
            if (rec->wake.wait_until(hold, next, [&] { return rec->dead.load(); })) return;
        }
        rec->proc(rec->id, rec->user);
        if (rec->dead.load()) return;
        next += period;
        // Late by a whole period or more: one call was enough, start the schedule anew.
        steady::time_point now = steady::now();
        if (next <= now) next = now + period;
    }
}

// A timer on the fixed clock runs exactly the ticks that frames hand it.
void timer_run_fixed(std::shared_ptr<timer_rec> rec) {
    { std::lock_guard<std::mutex> gate(rec->lock); }
    std::unique_lock<std::mutex> hold(rec->lock);
    for (;;) {
        rec->wake.wait(hold, [&] { return rec->dead.load() || rec->granted > rec->done; });
        if (rec->dead.load()) break;
        hold.unlock();
        rec->proc(rec->id, rec->user);
        hold.lock();
        rec->done++;
        rec->ran.notify_all();
    }
    rec->ran.notify_all();
}

} // namespace

uint32_t host_time_ms(void) {
    if (clock_is_fixed()) {
        fixed_clock &c = fixed();
        std::lock_guard<std::mutex> hold(c.lock);
        uint64_t ms = c.now_ns / NS_PER_MS;
        if (ms == c.last_ms) {
            ms++;
            c.now_ns = ms * NS_PER_MS;
        }
        c.last_ms = ms;
        return static_cast<uint32_t>(ms + g_offset_ms.load());
    }
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - clock_start());
    return static_cast<uint32_t>(static_cast<uint64_t>(elapsed.count()) + g_offset_ms.load());
}

uint64_t host_cycle_counter(void) {
    if (clock_is_fixed()) {
        fixed_clock &c = fixed();
        std::lock_guard<std::mutex> hold(c.lock);
        if (c.now_ns == c.last_cycles) c.now_ns += NS_PER_US;
        c.last_cycles = c.now_ns;
        return c.now_ns;
    }
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch())
            .count());
}

void host_time_set_fixed_step(uint32_t ms_per_frame) {
    fixed_clock &c = fixed();
    std::lock_guard<std::mutex> hold(c.lock);
    c.now_ns = 0;
    c.frame_ns = 0;
    c.framed = false;
    c.last_ms = ~0ull;
    c.last_cycles = ~0ull;
    c.step_ns.store(uint64_t(ms_per_frame) * NS_PER_MS);
}

uint32_t host_time_fixed_step(void) {
    return static_cast<uint32_t>(fixed().step_ns.load() / NS_PER_MS);
}

void host_time_frame(void) {
    fixed_clock &c = fixed();
    uint64_t now;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        uint64_t step = c.step_ns.load();
        if (step == 0) return;
        // The first frame starts from wherever start-up's readings took the clock.
        if (!c.framed) c.frame_ns = c.now_ns;
        c.framed = true;
        c.frame_ns += step;
        if (c.now_ns < c.frame_ns) c.now_ns = c.frame_ns;
        now = c.now_ns;
    }
    std::vector<std::shared_ptr<timer_rec>> live;
    {
        timer_table &table = timers();
        std::lock_guard<std::mutex> hold_table(table.lock);
        for (auto &entry : table.live)
            if (entry.second->fixed) live.push_back(entry.second);
    }
    // No lock of the table is held while a callback runs: it may set or kill timers.
    for (const std::shared_ptr<timer_rec> &rec : live) {
        const uint64_t period = uint64_t(rec->period_ms) * NS_PER_MS;
        std::unique_lock<std::mutex> hold(rec->lock);
        while (!rec->dead.load() && rec->due_ns <= now) {
            rec->due_ns += period;
            rec->granted++;
            rec->wake.notify_all();
            rec->ran.wait(hold, [&] { return rec->dead.load() || rec->done == rec->granted; });
        }
    }
}

void host_sleep_ms(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void host_wait_cycles_until(uint64_t count) {
    // The fixed clock moves with the frames alone: waiting would not bring the count.
    if (clock_is_fixed()) return;
    // The scheduler may wake a sleeper late by a fraction of a millisecond: the last
    // millisecond is spun.
    const uint64_t spin_ns = NS_PER_MS;
    for (;;) {
        uint64_t now = host_cycle_counter();
        if (now >= count) return;
        if (count - now > spin_ns)
            std::this_thread::sleep_for(std::chrono::nanoseconds(count - now - spin_ns));
    }
}

void host_time_set_offset(uint32_t offset_ms) {
    clock_start();
    g_offset_ms.store(offset_ms);
}

uint32_t host_timer_set(uint32_t period_ms, host_timer_proc proc, uintptr_t user) {
    if (period_ms == 0 || proc == nullptr) return 0;
    try {
        auto rec = std::make_shared<timer_rec>();
        rec->period_ms = period_ms;
        rec->proc = proc;
        rec->user = user;
        timer_table &table = timers();
        std::lock_guard<std::mutex> hold_table(table.lock);
        // Ids are never reused; 0 means failure.
        if (table.next_id == 0) return 0;
        rec->id = table.next_id;
        rec->fixed = clock_is_fixed();
        if (rec->fixed) rec->due_ns = fixed_now_ns() + uint64_t(period_ms) * NS_PER_MS;
        std::lock_guard<std::mutex> gate(rec->lock);
        rec->thread = std::thread(rec->fixed ? timer_run_fixed : timer_run, rec);
        table.live.emplace(rec->id, rec);
        table.next_id++;
        return rec->id;
    } catch (...) {
        return 0;
    }
}

int host_timer_kill(uint32_t id) {
    std::shared_ptr<timer_rec> rec;
    {
        timer_table &table = timers();
        std::lock_guard<std::mutex> hold_table(table.lock);
        auto found = table.live.find(id);
        if (found == table.live.end()) return 0;
        rec = found->second;
        table.live.erase(found);
    }
    {
        std::lock_guard<std::mutex> hold(rec->lock);
        rec->dead.store(true);
    }
    rec->wake.notify_all();
    rec->ran.notify_all();
    if (rec->thread.get_id() == std::this_thread::get_id()) {
        // Killed from its own callback: the thread ends when the callback returns.
        rec->thread.detach();
    } else {
        rec->thread.join();
    }
    return 1;
}

int host_timer_begin_period(uint32_t ms) {
    g_period_requests.fetch_add(1);
    return 0;
}

int host_timer_end_period(uint32_t ms) {
    g_period_requests.fetch_sub(1);
    return 0;
}
