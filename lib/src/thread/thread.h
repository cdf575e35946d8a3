// Thread descriptors and the pooled thread system. A caller fills a template, copies
// it into a descriptor, starts it and polls the descriptor's state word until the
// thread reports that it is done; then the caller frees the descriptor.
#pragma once

#include <cstdint>

#include "host/host_thread.h"

struct heap_pool;

using thread_entry_proc = void (*)(void);

// Descriptor states.
enum : int32_t {
    THREAD_STATE_NONE = 0,
    THREAD_STATE_STARTING = 1,
    THREAD_STATE_RUNNING = 2,
    THREAD_STATE_DONE = 3
};

struct thread_template {
    int32_t reserved;
    int32_t stack_size;
    thread_entry_proc entry;
    const char *name;
};

struct thread_desc {
    int32_t reserved;
    int32_t stack_size;
    thread_entry_proc entry;
    const char *name;
    // Shared with the running thread; read and written atomically.
    int32_t state;
    int32_t copy;
    host_thread_handle handle;
};

struct thread_system {
    int32_t in_use;
    int32_t capacity;
    heap_pool *pool;
    thread_desc **table;
};

thread_template *thread_desc_init(thread_entry_proc entry, thread_template *templ);
thread_desc *thread_copy_desc(const thread_template *templ);
void thread_free_desc(thread_desc *desc);
int thread_start(thread_desc *desc);
void thread_entry(thread_desc *desc);
int32_t thread_get_state(const thread_desc *desc);
void thread_set_state(int32_t state, thread_desc *desc);

thread_system *thread_system_create(int32_t capacity);
thread_desc *thread_alloc(const thread_template *templ, thread_system *system);
void thread_free(thread_desc *desc, thread_system *system);
void thread_system_destroy(thread_system *system);
