// Host clocks and periodic timers. Each timer has its own thread that sleeps to the
// next tick of a fixed schedule (start + k * period) and calls the callback there.
#include "host/host_time.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using steady = std::chrono::steady_clock;

std::atomic<uint32_t> g_offset_ms{0};
std::atomic<int32_t> g_period_requests{0};

steady::time_point clock_start() {
    static const steady::time_point start = steady::now();
    return start;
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

} // namespace

uint32_t host_time_ms(void) {
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - clock_start());
    return static_cast<uint32_t>(static_cast<uint64_t>(elapsed.count()) + g_offset_ms.load());
}

uint64_t host_cycle_counter(void) {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch())
            .count());
}

void host_sleep_ms(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
        std::lock_guard<std::mutex> gate(rec->lock);
        rec->thread = std::thread(timer_run, rec);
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
