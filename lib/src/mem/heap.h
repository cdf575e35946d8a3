// Block pools: fixed-size blocks handed out from chained chunks of memory, freed
// blocks reused through a stack of their indices, the whole pool reset in one step.
#pragma once

#include <cstdint>

struct heap_pool;

// Called with the owner and each new chunk record.
using heap_create_proc = void (*)(void *owner, heap_pool *chunk);

// Free-index widths.
enum : int32_t { HEAP_INDEX_8 = 0, HEAP_INDEX_16 = 1, HEAP_INDEX_32 = 2 };

// One record per chunk; the first record is the pool.
struct heap_pool {
    heap_pool *next;
    int32_t level;
    int32_t chunk_bytes;
    unsigned char *memory;
    int32_t block_size;
    int32_t used;
    int32_t blocks_per_chunk;
    unsigned char *bump;
    int32_t index_width;
    int32_t free_count;
    void *free_stack;
    void *owner;
    heap_create_proc callback;
};

heap_pool *heap_create_ex(int32_t block_size, int32_t chunk_bytes, int32_t level, void *owner,
                          heap_create_proc callback);
heap_pool *heap_create(int32_t block_size, int32_t chunk_bytes, int32_t level);
heap_pool *heap_create_blocks(int32_t count, int32_t block_size, int32_t level);
void *heap_alloc(heap_pool *pool);
int heap_free(void *block, heap_pool *pool);
void *heap_alloc_run(int32_t count, heap_pool *pool);
void heap_reset(heap_pool *pool);
void heap_reset_trim(heap_pool *pool);
void heap_destroy(heap_pool *pool);
