// Host threads: start a detached thread running entry(arg); the thread ends when the
// entry returns.
#pragma once

#include <cstdint>

using host_thread_handle = uintptr_t;

// The stack size is advisory. Returns a non-zero handle, or 0 when no thread could
// be started.
host_thread_handle host_thread_begin(void (*entry)(void *), unsigned stack_size, void *arg);
// Called by a thread as its last act; returning from the entry ends it.
void host_thread_end(void);
