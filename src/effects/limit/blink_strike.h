// The blink strikes shared by PELOVAN and KORVASSE: the acting actor appears beside the
// target of each strike in turn, facing it, with an after-image trail that lasts until
// the next strike, and strikes a few frames later; the module says what a strike shows.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct blink_state {
    int16_t strike;    // the strike to come
    int16_t countdown; // frames to its hit
    int16_t target;    // of the current strike; -1 when its entry names no actor
    psx_svector point; // where the actor stands for it (y 0)
};

struct blink_design {
    blink_state *state;
    int16_t strikes; // how many (of the 16-strike table)
    int16_t length;  // the timeline's frames
    // The strike k lands on the target; the actor stands at the state's point.
    void (*hit)(int32_t target, int32_t k);
};

// The timeline's run (the task's slot holds the acting actor): strike starts and hits by
// the shared tables; the stage back over 10 frames at the end. A strike whose entry of the
// hit list names no actor (the list is shorter) keeps its frames but neither moves the
// actor nor lands.
void blink_main(const blink_design &design);
// Adds the timeline with the acting actor; -1 when the pool is full.
int16_t blink_begin(void (*main)(int32_t), int32_t actor);
