/*
 * Runs a module's particles from a single effect task. Spawners fill empty callback slots; the
 * runner finds the pool through its slot's first pointer, calls the occupied entries and frees
 * those that mark themselves ended.
 */
#include "effects/frame/fx_particles.h"

#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"

namespace {

// The runner's own bytes: how many other effect tasks it waits for.
struct runner_data {
    int32_t others;
};

} // namespace

void clear_particle_pool(fx_particle_pool *pool) {
    for (int32_t i = 0; i < pool->count; i++)
        pool->callbacks[i] = nullptr;
}

fx_particle *add_particle(fx_particle_fn callback, fx_particle_pool *pool) {
    if (!callback) return nullptr;
    for (int32_t i = 0; i < pool->count; i++) {
        if (pool->callbacks[i]) continue;
        pool->callbacks[i] = callback;
        fx_particle *p = &pool->states[i];
        // The remaining fields keep what the slot's last particle left, so the spawner has to fill
        // them.
        p->end = 0;
        p->frame = 0;
        return p;
    }
    return nullptr;
}

int32_t live_particles(const fx_particle_pool *pool) {
    int32_t n = 0;
    for (int32_t i = 0; i < pool->count; i++)
        if (pool->callbacks[i]) n++;
    return n;
}

void run_particle_pool(int32_t slot) {
    task_slot &s = effect_tasks.slot[slot];
    auto *pool = static_cast<fx_particle_pool *>(s.pointer[0]);
    if (!pool) {
        fx_end(s);
        return;
    }
    int32_t live = 0;
    for (int32_t i = 0; i < pool->count; i++) {
        fx_particle_fn fn = pool->callbacks[i];
        if (!fn) continue;
        // The slot stays occupied during the call, so a particle spawned here goes elsewhere: in a
        // later slot it runs this same frame, in an earlier one the next.
        fn(&pool->states[i]);
        if (pool->states[i].end == -1)
            pool->callbacks[i] = nullptr;
        else
            live++;
    }
    // With others 0 the runner waits until it is the sole live task.
    if (!live && effect_tasks.live <= 1 + slot_data<runner_data>(s).others) fx_end(s);
}

int16_t start_particle_runner(fx_particle_pool *pool, int32_t others) {
    task_slot *s = fx_add_task(run_particle_pool);
    if (!s) return -1;
    s->pointer[0] = pool;
    slot_data<runner_data>(*s).others = others;
    return int16_t(s - effect_tasks.slot);
}
