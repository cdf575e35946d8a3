// COM, which the game's start-up starts and its shutdown stops. Nothing on this host
// needs it; the starts not yet stopped are kept, so that a stop without its start shows.
#pragma once

#include <cstdint>

// 0 on success, else an error code.
uint32_t com_initialize(void);
void com_uninitialize(void);
// Starts not matched by a stop: 1 while started, 0 when balanced, below 0 after a stop
// that had no start.
int32_t com_initialized(void);
