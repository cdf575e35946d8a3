// Thread descriptors and the pooled thread system.
#include "thread/thread.h"

#include <cstdio>
#include <cstring>

#include "dbg/dbg.h"
#include "host/host_time.h"
#include "mem/heap.h"
#include "mem/mem.h"

// Runs entry functions on host threads, each tracked by a descriptor whose atomic state word moves
// through starting and running to done. A descriptor is filled from a template and is either a
// separate allocation or a block from a system's pool, where a table of slots records the ones in
// use. Starting a thread shares its descriptor with it, and the owner polls the state before
// freeing. The table and the in-use count have no lock here, so callers must serialise their calls
// on one system.
static const char SRC[] = "lib/src/thread/thread";

thread_template *thread_desc_init(thread_entry_proc entry, thread_template *templ) {
    if (!templ) return nullptr;
    std::memset(templ, 0, sizeof *templ);
    templ->stack_size = 8192;
    templ->entry = entry;
    return templ;
}

// Only the name pointer is copied, so the string must outlive the descriptor. Clearing the whole
// block first matters for pool memory, which could otherwise carry an old state or copy flag into
// a new thread.
static void copy_template(const thread_template *templ, thread_desc *desc) {
    std::memset(desc, 0, sizeof *desc);
    desc->reserved = templ->reserved;
    desc->stack_size = templ->stack_size;
    desc->entry = templ->entry;
    desc->name = templ->name;
}

thread_desc *thread_copy_desc(const thread_template *templ) {
    if (!templ) return nullptr;
    auto *desc = static_cast<thread_desc *>(mem_calloc(1, sizeof(thread_desc), SRC, __LINE__));
    if (!desc) return nullptr;
    copy_template(templ, desc);
    // Marks a separate allocation. Pool descriptors keep 0 here, which is how thread_free_desc
    // knows to leave them alone.
    desc->copy = 1;
    return desc;
}

void thread_free_desc(thread_desc *desc) {
    if (desc && desc->copy) mem_free(desc, SRC, __LINE__);
}

// The acquire load pairs with the release store in thread_set_state: a caller that reads the done
// state also sees everything the entry function wrote before it.
int32_t thread_get_state(const thread_desc *desc) {
    return desc ? __atomic_load_n(&desc->state, __ATOMIC_ACQUIRE) : 0;
}

void thread_set_state(int32_t state, thread_desc *desc) {
    if (desc) __atomic_store_n(&desc->state, state, __ATOMIC_RELEASE);
}

void thread_entry(thread_desc *desc) {
    thread_entry_proc entry = desc->entry;
    if (entry) {
        thread_set_state(THREAD_STATE_RUNNING, desc);
        entry();
    }
    // The last touch of the descriptor: from here on its owner may free it.
    thread_set_state(THREAD_STATE_DONE, desc);
    host_thread_end();
}

static void thread_trampoline(void *arg) {
    thread_entry(static_cast<thread_desc *>(arg));
}

int thread_start(thread_desc *desc) {
    if (!desc) return 0;
    // Set before the host thread exists; stored afterwards, it could overwrite the running or done
    // state written by a fast thread.
    thread_set_state(THREAD_STATE_STARTING, desc);
    if (desc->reserved != 0) return 0;
    host_thread_handle handle =
        host_thread_begin(thread_trampoline, static_cast<unsigned>(desc->stack_size), desc);
    if (!handle) {
        debug_print("THREAD ERROR: THREAD COULD NOT BE CREATED \n");
        return 0;
    }
    desc->handle = handle;
    return 1;
}

static void system_free_parts(thread_system *system) {
    heap_destroy(system->pool);
    mem_free(system->table, SRC, __LINE__);
    mem_free(system, SRC, __LINE__);
}

thread_system *thread_system_create(int32_t capacity) {
    auto *system =
        static_cast<thread_system *>(mem_calloc(1, sizeof(thread_system), SRC, __LINE__));
    if (system) {
        system->capacity = capacity;
        system->table = capacity > 0 ? static_cast<thread_desc **>(mem_calloc(
                                           capacity, sizeof(thread_desc *), SRC, __LINE__))
                                     : nullptr;
        system->pool = heap_create_blocks(capacity, sizeof(thread_desc), 0);
        // Both parts are required. A capacity of 0 or less leaves the table null, so creation
        // fails.
        if (system->table && system->pool) return system;
        system_free_parts(system);
    }
    debug_print("THREAD SYSTEM ERROR: THREAD SYSTEM COULD NOT BE CREATED \n");
    return nullptr;
}

thread_desc *thread_alloc(const thread_template *templ, thread_system *system) {
    if (!templ || !system) return nullptr;
    if (system->in_use >= system->capacity) {
        debug_print("THREAD SYSTEM ERROR: OUT OF THREADS \n");
        return nullptr;
    }
    int32_t slot = 0;
    // Takes the lowest empty slot: with A, null, C in the table, the new descriptor goes into slot
    // 1.
    while (slot < system->capacity && system->table[slot])
        slot++;
    if (slot >= system->capacity) {
        debug_print("THREAD SYSTEM ERROR: OUT OF THREADS \n");
        return nullptr;
    }
    // The table and count change only after this succeeds, so a failed allocation leaves the
    // system as it was.
    auto *desc = static_cast<thread_desc *>(heap_alloc(system->pool));
    if (!desc) return nullptr;
    copy_template(templ, desc);
    system->table[slot] = desc;
    system->in_use++;
    return desc;
}

void thread_free(thread_desc *desc, thread_system *system) {
    if (!desc || !system || system->in_use <= 0) return;
    int32_t slot = 0;
    while (slot < system->capacity && system->table[slot] != desc)
        slot++;
    if (slot >= system->capacity) {
        debug_print("THREAD SYSTEM ERROR: ATTEMPTED TO FREE THREAD NOT IN THREAD SYSTEM \n");
        return;
    }
    int32_t state = thread_get_state(desc);
    // A descriptor that was never started can go at once. In the other two states the new thread
    // may still use it, so it keeps its slot and stays counted.
    if (state != THREAD_STATE_NONE && state != THREAD_STATE_DONE) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "THREAD SYSTEM WARNING: ATTEMPTED TO FREE RUNNING THREAD %s \n",
                      desc->name ? desc->name : "");
        debug_print(text);
        return;
    }
    system->table[slot] = nullptr;
    // Does nothing for a pool descriptor, whose copy flag is 0; the next call returns its block to
    // the pool.
    thread_free_desc(desc);
    heap_free(desc, system->pool);
    system->in_use--;
}

// Blocks until the table is empty. It must not be called from one of the system's own threads,
// because that thread could not reach the done state while waiting here.
void thread_system_destroy(thread_system *system) {
    if (!system) return;
    // Every thread must have finished before its descriptor can go; a running one is
    // warned about on each pass. Sleeping between passes keeps the wait from hogging a
    // core.
    while (system->in_use > 0) {
        for (int32_t slot = 0; slot < system->capacity; slot++)
            if (system->table[slot]) thread_free(system->table[slot], system);
        if (system->in_use > 0) host_sleep_ms(1);
    }
    system_free_parts(system);
}
