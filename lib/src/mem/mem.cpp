// Tracked memory. Untracked, a thin layer over the platform heap that reports
// failures; tracked, each block sits between two runs of marker bytes 0..15 and is
// listed (oldest first) in an untracked list, so frees can check the markers and
// catch pointers never handed out.
#include "mem/mem.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dbg/dbg.h"
#include "list/list.h"

static const char SRC[] = "lib/src/mem/mem";

static constexpr int32_t MARKER_BYTES = 16;
static constexpr size_t MESSAGE_BYTES = 200;

static mem_heap global_heap = {0, nullptr};
// Set by the first allocation through the global heap; from then on the tracking
// flag of the global heap is fixed (see mem_heap_set_tracking).
static std::atomic<int> heap_used{0};
// Guards the global block list: the effect-loading thread allocates while the main
// thread runs. Recursive, because the dump prints while walking the list and the
// debug output may allocate in its turn.
static std::recursive_mutex block_lock;

static const char *text_or_empty(const char *text) {
    return text ? text : "";
}

// Pointers are shown as the fixed-width upper-case hex the engine's messages use.
static void pointer_text(const void *ptr, char (&out)[24]) {
    std::snprintf(out, sizeof out, "%016" PRIXPTR, reinterpret_cast<uintptr_t>(ptr));
}

void mem_report_failure(int32_t count, int32_t size, const char *file, int32_t line) {
    char text[MESSAGE_BYTES];
    std::snprintf(text, sizeof text,
                  "MEMORY ERROR: COULD NOT ALLOCATE MEMORY IN FILE %s LINE %d SIZE %d * %d \n",
                  text_or_empty(file), line, count, size);
    debug_print(text);
}

static void mem_free_descriptor(void *item) {
    std::free(item);
}

static void write_markers(unsigned char *raw, size_t data_bytes) {
    for (int32_t i = 0; i < MARKER_BYTES; i++) {
        raw[i] = static_cast<unsigned char>(i);
        raw[MARKER_BYTES + data_bytes + i] = static_cast<unsigned char>(i);
    }
}

// Allocates a raw tracked block around count * size data bytes and lists it.
static void *tracked_alloc(int32_t count, int32_t size, int zeroed, const char *file,
                           int32_t line) {
    size_t data_bytes = size_t(count) * size_t(size);
    size_t raw_bytes = data_bytes + 2 * MARKER_BYTES;
    auto *raw =
        static_cast<unsigned char *>(zeroed ? std::calloc(raw_bytes, 1) : std::malloc(raw_bytes));
    if (!raw) {
        mem_report_failure(count, size, file, line);
        return nullptr;
    }
    write_markers(raw, data_bytes);
    auto *block = static_cast<mem_block *>(std::malloc(sizeof(mem_block)));
    if (!block) return raw;
    block->count = count;
    block->size = size;
    block->line = line;
    block->file = file;
    block->user = raw + MARKER_BYTES;
    block->raw = raw;

    std::lock_guard<std::recursive_mutex> guard(block_lock);
    if (!global_heap.blocks) global_heap.blocks = list_create_untracked(mem_free_descriptor);
    if (!list_append(block, global_heap.blocks)) {
        // Without a list entry the caller gets the raw block itself.
        std::free(block);
        return raw;
    }
    return block->user;
}

// Counts and sizes are signed 32-bit; a negative one, or a product that does not fit,
// is refused as a failed allocation rather than wrapped into a huge request.
static int size_ok(int32_t count, int32_t size) {
    if (count < 0 || size < 0) return 0;
    return int64_t{count} * size <= INT32_MAX - 2 * MARKER_BYTES;
}

void *mem_malloc(int32_t size, const char *file, int32_t line) {
    heap_used.store(1);
    if (!size_ok(1, size)) {
        mem_report_failure(1, size, file, line);
        return nullptr;
    }
    if (global_heap.tracking) return tracked_alloc(1, size, 0, file, line);
    void *ptr = std::malloc(size);
    if (!ptr) mem_report_failure(1, size, file, line);
    return ptr;
}

void *mem_calloc(int32_t count, int32_t size, const char *file, int32_t line) {
    heap_used.store(1);
    if (!size_ok(count, size)) {
        mem_report_failure(count, size, file, line);
        return nullptr;
    }
    if (global_heap.tracking) return tracked_alloc(count, size, 1, file, line);
    void *ptr = std::calloc(size_t(count), size_t(size));
    if (!ptr) mem_report_failure(count, size, file, line);
    return ptr;
}

static int match_user_pointer(void *key, void *item) {
    return static_cast<mem_block *>(item)->user == key;
}

void mem_free(void *ptr, const char *file, int32_t line) {
    if (!ptr) return;
    if (!global_heap.tracking) {
        std::free(ptr);
        return;
    }
    char text[MESSAGE_BYTES];
    char where[24];
    pointer_text(ptr, where);
    text[0] = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(block_lock);
        if (!global_heap.blocks) return;
        auto *block = static_cast<mem_block *>(
            list_find(nullptr, match_user_pointer, ptr, global_heap.blocks));
        if (!block) {
            std::snprintf(text, sizeof text,
                          "MEMORY ERROR: TRIED TO FREE UNALLOCATED MEMORY POINTER %s IN FILE %s "
                          "LINE %d \n",
                          where, text_or_empty(file), line);
        } else {
            auto *raw = static_cast<unsigned char *>(block->raw);
            const unsigned char *footer =
                raw + MARKER_BYTES + size_t(block->count) * size_t(block->size);
            // Header before footer at each index; only the first damage is reported.
            for (int32_t i = 0; i < MARKER_BYTES; i++) {
                const char *which = nullptr;
                int32_t found = 0;
                if (raw[i] != i) {
                    which = "HEADER";
                    found = raw[i];
                } else if (footer[i] != i) {
                    which = "FOOTER";
                    found = footer[i];
                }
                if (!which) continue;
                std::snprintf(text, sizeof text,
                              "MEMORY ERROR: MEMORY %s CORRUPTED %d %d :MEMORY POINTER %s IN "
                              "FILE %s LINE %d \n",
                              which, i, found, where, text_or_empty(file), line);
                break;
            }
            std::free(raw);
            list_remove(block, global_heap.blocks);
        }
    }
    // Printed outside the lock: the debug output may allocate.
    if (text[0]) debug_print(text);
}

void *mem_dup(int32_t size, const void *src) {
    void *ptr = mem_malloc(size, SRC, __LINE__);
    if (ptr && src && size > 0) std::memcpy(ptr, src, size_t(size));
    return ptr;
}

char *mem_strdup(const char *text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    if (length >= size_t(INT32_MAX)) {
        mem_report_failure(1, -1, SRC, __LINE__);
        return nullptr;
    }
    return static_cast<char *>(mem_dup(static_cast<int32_t>(length + 1), text));
}

void mem_zero(int32_t size, void *ptr) {
    if (ptr && size > 0) std::memset(ptr, 0, size_t(size));
}

mem_heap *mem_set_tracking(int32_t flag) {
    mem_heap_set_tracking(flag, &global_heap);
    return &global_heap;
}

void mem_heap_set_tracking(int32_t flag, mem_heap *heap) {
    if (!heap) return;
    // Tracking of the global heap is decided once, before the first allocation: a
    // block from one mode freed in the other is either reported as never allocated
    // or handed to the platform at the wrong address. A late switch is refused and
    // leaves the flag as it was.
    if (heap == &global_heap && heap_used.load() && (flag != 0) != (heap->tracking != 0)) return;
    heap->tracking = flag;
}

mem_heap *mem_heap_create(void) {
    auto *heap = static_cast<mem_heap *>(mem_calloc(1, sizeof(mem_heap), SRC, __LINE__));
    if (heap) heap->tracking = 1;
    return heap;
}

void mem_heap_destroy(mem_heap *heap) {
    // The global heap is static and its list lives until the process ends.
    if (!heap || heap == &global_heap) return;
    list_destroy_ref(&heap->blocks);
    mem_free(heap, SRC, __LINE__);
}

struct dump_state {
    int32_t print_blocks;
    int32_t total;
};

static int dump_block(void *item, void *user) {
    auto *block = static_cast<mem_block *>(item);
    auto *state = static_cast<dump_state *>(user);
    if (state->print_blocks) {
        char text[MESSAGE_BYTES];
        char where[24];
        pointer_text(block->user, where);
        std::snprintf(text, sizeof text, "  MEMORY BLOCK: FILE %s LINE %d PTR 0x%s SIZE %d * %d \n",
                      text_or_empty(block->file), block->line, where, block->count, block->size);
        debug_print(text);
    }
    // The sum is a 32-bit count; wrap as the engine's arithmetic does, without UB.
    state->total = static_cast<int32_t>(static_cast<uint32_t>(state->total) +
                                        static_cast<uint32_t>(block->count * block->size));
    return 1;
}

static void print_usage_line(int32_t total) {
    char text[MESSAGE_BYTES];
    std::snprintf(text, sizeof text, "  HEAP USAGE %d \n", total);
    debug_print(text);
}

void mem_heap_dump(mem_heap *heap) {
    if (!heap || !heap->tracking || !heap->blocks) return;
    std::lock_guard<std::recursive_mutex> guard(block_lock);
    dump_state state = {1, 0};
    debug_print("HEAP START \n");
    list_visit(dump_block, &state, heap->blocks);
    print_usage_line(state.total);
    debug_print("HEAP END \n");
}

void mem_dump(void) {
    mem_heap_dump(&global_heap);
}

void mem_heap_usage(mem_heap *heap) {
    if (!heap || !heap->tracking || !heap->blocks) return;
    std::lock_guard<std::recursive_mutex> guard(block_lock);
    dump_state state = {0, 0};
    list_visit(dump_block, &state, heap->blocks);
    print_usage_line(state.total);
}

void mem_print_usage(void) {
    mem_heap_usage(&global_heap);
}
