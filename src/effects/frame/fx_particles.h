// The shared mechanisms of modules with many small pieces: a particle pool (a module's
// fixed table of callbacks beside a table of particle states, run by one effect task) and
// a trail ring (the last N records of a moving emitter, overwritten oldest first).
#pragma once

#include <cstdint>

#include "graphics/psx.h"

// A particle's state: the end marker (-1 ends it), its frame counter, a position, a second
// vector (speed or angles), a scale and two parameters of the module's.
struct fx_particle {
    int16_t end;
    int16_t frame;
    psx_svector position;
    psx_svector speed;
    int16_t scale;
    int16_t a, b;
    int16_t pad;
};
static_assert(sizeof(fx_particle) == 28);

using fx_particle_fn = void (*)(fx_particle *particle);

// A module's pool: `count` callback slots (null: empty) beside as many states.
struct fx_particle_pool {
    fx_particle_fn *callbacks;
    fx_particle *states;
    int32_t count;
};

// Every slot empty; the begin calls it before anything else.
void clear_particle_pool(fx_particle_pool *pool);
// The first empty slot from 0 upward holds the callback, its end marker and counter 0;
// null when none is empty (the spawner then makes no particle).
fx_particle *add_particle(fx_particle_fn callback, fx_particle_pool *pool);
// Occupied slots.
int32_t live_particles(const fx_particle_pool *pool);
// The runner, an effect task: each frame, paused or not, calls every occupied slot in slot
// order and empties those whose end marker became -1; with no particle live and at most
// 1 + others live effect tasks it ends. -1 when the effect pool is full.
int16_t start_particle_runner(fx_particle_pool *pool, int32_t others = 0);
void run_particle_pool(int32_t slot);

// A trail ring of N records: push writes at the write position and moves it on, wrapping;
// back(0) is the newest record, back(N - 1) the oldest.
template <class T, int32_t N> struct fx_trail_ring {
    T record[N];
    int32_t write;
    void clear() {
        for (T &r : record)
            r = T{};
        write = 0;
    }
    T &push(const T &value) {
        if (write < 0 || write >= N) write = 0;
        T &slot = record[write];
        slot = value;
        write = (write + 1) % N;
        return slot;
    }
    T &back(int32_t age) {
        const int32_t a = ((age % N) + N) % N;
        return record[((write - 1 - a) % N + N) % N];
    }
};
