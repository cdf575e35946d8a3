// COM, which the game's start-up starts and its shutdown stops. Nothing here needs it:
// both calls only report themselves to the stand-in trace.
#pragma once

#include <cstdint>

// 0 on success, else an error code.
uint32_t com_initialize(void);
void com_uninitialize(void);
