// blue/ruretto: the extra model shown over the first target, plainly or after a pointer
// has hopped from actor to actor and stopped on it.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *ruretto_set;
void load_fx_ruretto(void);
int32_t start_fx_ruretto_0(uint16_t targets, int32_t actor);
int32_t start_fx_ruretto_1(uint16_t targets, int32_t actor);
void begin_fx_ruretto(uint16_t targets, int32_t actor);

// The roulette's state, for the tests: its candidates, the one under the pointer, the
// hops so far and the lock count (0 while it still hops).
struct ruretto_roulette_state {
    int32_t candidates[10];
    int32_t count;
    int32_t cursor;
    int32_t steps;
    int32_t delay;
    int32_t lock;
};
extern ruretto_roulette_state ruretto_roulette;
