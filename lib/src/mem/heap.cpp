// Block pools in chained chunks.
#include "mem/heap.h"

#include "dbg/dbg.h"
#include "mem/mem.h"

// Hands out fixed-size blocks from a chain of chunks, each with its own memory, bump pointer and
// stack of freed block indices. heap_alloc takes a freed block first, then an unused one, then
// moves along the chain and adds a chunk at its end. heap_free finds the chunk by address and
// pushes the block's index. The pool the caller holds is simply the first chunk, so every
// operation starts there.
static const char SRC[] = "lib/src/mem/heap";

// Picks the narrowest type for the highest index, which is one less than the count: 256 blocks
// need indices 0-255 and still fit a byte.
static int32_t index_width_for(int32_t blocks) {
    if (blocks <= 256) return HEAP_INDEX_8;
    if (blocks > 65536) return HEAP_INDEX_32;
    return HEAP_INDEX_16;
}

static int32_t index_bytes(int32_t width) {
    return width == HEAP_INDEX_8 ? 1 : width == HEAP_INDEX_16 ? 2 : 4;
}

static void chunk_free(heap_pool *chunk) {
    mem_free(chunk->free_stack, SRC, __LINE__);
    mem_free(chunk->memory, SRC, __LINE__);
    mem_free(chunk, SRC, __LINE__);
}

heap_pool *heap_create_ex(int32_t block_size, int32_t chunk_bytes, int32_t level, void *owner,
                          heap_create_proc callback) {
    // A chunk must hold at least one block, or allocation would chain chunks forever.
    if (block_size < 1 || chunk_bytes < 1 || chunk_bytes < block_size) return nullptr;
    auto *pool = static_cast<heap_pool *>(mem_calloc(1, sizeof(heap_pool), SRC, __LINE__));
    if (!pool) return nullptr;
    pool->level = level;
    pool->chunk_bytes = chunk_bytes;
    pool->block_size = block_size;
    // Rounds down: a 100-byte chunk of 30-byte blocks holds 3, and the last 10 bytes are never
    // handed out.
    pool->blocks_per_chunk = chunk_bytes / block_size;
    pool->index_width = index_width_for(pool->blocks_per_chunk);
    pool->owner = owner;
    pool->callback = callback;
    pool->memory = static_cast<unsigned char *>(mem_calloc(1, chunk_bytes, SRC, __LINE__));
    // One slot per block is enough, because heap_free keeps the stack no deeper than the blocks
    // handed out.
    pool->free_stack =
        mem_calloc(pool->blocks_per_chunk, index_bytes(pool->index_width), SRC, __LINE__);
    if (!pool->memory || !pool->free_stack) {
        chunk_free(pool);
        return nullptr;
    }
    pool->bump = pool->memory;
    // Runs for chained chunks too, each time before the new chunk is linked to the one ahead of
    // it.
    if (callback) callback(owner, pool);
    return pool;
}

heap_pool *heap_create(int32_t block_size, int32_t chunk_bytes, int32_t level) {
    return heap_create_ex(block_size, chunk_bytes, level, nullptr, nullptr);
}

heap_pool *heap_create_blocks(int32_t count, int32_t block_size, int32_t level) {
    // Multiplied in 64 bits, so 100000 blocks of 30000 bytes are refused and not wrapped to a
    // small size.
    int64_t bytes = int64_t{count} * block_size;
    if (count < 1 || block_size < 1 || bytes > INT32_MAX) return nullptr;
    return heap_create(block_size, static_cast<int32_t>(bytes), level);
}

// The caller has to make sure there is room. The narrowing casts lose nothing, since the width was
// chosen from the block count.
static void free_push(int32_t index, heap_pool *chunk) {
    switch (chunk->index_width) {
    case HEAP_INDEX_8:
        static_cast<uint8_t *>(chunk->free_stack)[chunk->free_count] = uint8_t(index);
        break;
    case HEAP_INDEX_16:
        static_cast<uint16_t *>(chunk->free_stack)[chunk->free_count] = uint16_t(index);
        break;
    default:
        static_cast<uint32_t *>(chunk->free_stack)[chunk->free_count] = uint32_t(index);
        break;
    }
    chunk->free_count++;
}

// free_count points one past the top, so it drops before the read. The block freed last comes back
// first; the stack must not be empty.
static int32_t free_pop(heap_pool *chunk) {
    chunk->free_count--;
    switch (chunk->index_width) {
    case HEAP_INDEX_8:
        return static_cast<uint8_t *>(chunk->free_stack)[chunk->free_count];
    case HEAP_INDEX_16:
        return static_cast<uint16_t *>(chunk->free_stack)[chunk->free_count];
    default:
        return static_cast<int32_t>(static_cast<uint32_t *>(chunk->free_stack)[chunk->free_count]);
    }
}

// Links a new chunk after the last one given, one level deeper, same owner.
static heap_pool *chain_chunk(int32_t chunk_bytes, heap_pool *chunk) {
    heap_pool *next = heap_create_ex(chunk->block_size, chunk_bytes, chunk->level + 1, chunk->owner,
                                     chunk->callback);
    // Overwrites the link, so the chunk given has to be the last one. If creation fails the link
    // stays null and the chain is still whole.
    chunk->next = next;
    return next;
}

void *heap_alloc(heap_pool *pool) {
    for (heap_pool *chunk = pool; chunk; chunk = chunk->next) {
        // A recycled block still holds whatever its last user left in it.
        if (chunk->free_count > 0)
            return chunk->memory + size_t(free_pop(chunk)) * size_t(chunk->block_size);
        if (chunk->used < chunk->blocks_per_chunk) {
            unsigned char *block = chunk->bump;
            chunk->bump += chunk->block_size;
            chunk->used++;
            return block;
        }
        // The new chunk copies the size of the last one, so after an oversized run chunk the
        // following ones are just as large. The loop then steps into it and finds a free block.
        if (!chunk->next && !chain_chunk(chunk->chunk_bytes, chunk)) return nullptr;
    }
    return nullptr;
}

int heap_free(void *block, heap_pool *pool) {
    auto *address = static_cast<unsigned char *>(block);
    for (heap_pool *chunk = pool; chunk; chunk = chunk->next) {
        // A null address matches no chunk, so freeing null returns 0.
        if (!address || address < chunk->memory || address >= chunk->memory + chunk->chunk_bytes)
            continue;
        // Division rounds down, so an address inside a block frees that block. In the 100-byte
        // chunk above, offset 95 gives index 3, which the next test rejects.
        int32_t index = static_cast<int32_t>((address - chunk->memory) / chunk->block_size);
        // Only blocks handed out can come back, and no more of them than were handed
        // out: more frees would run the free stack past its end and hand a block out
        // twice. A block freed twice while others are still out is not caught here.
        if (index >= chunk->used) {
            debug_print("HEAP ERROR: BLOCK NEVER HANDED OUT \n");
            return 0;
        }
        if (chunk->free_count >= chunk->used) {
            debug_print("HEAP ERROR: MORE BLOCKS FREED THAN HANDED OUT \n");
            return 0;
        }
        free_push(index, chunk);
        return 1;
    }
    return 0;
}

// The blocks have to be adjacent, so only the unused end of a chunk will do and freed blocks are
// passed over. heap_free returns them one at a time, not as a run.
void *heap_alloc_run(int32_t count, heap_pool *pool) {
    if (count < 1) return nullptr;
    for (heap_pool *chunk = pool; chunk; chunk = chunk->next) {
        if (int64_t{chunk->used} + count <= chunk->blocks_per_chunk) {
            unsigned char *run = chunk->bump;
            chunk->bump += size_t(count) * size_t(chunk->block_size);
            chunk->used += count;
            return run;
        }
        if (!chunk->next) {
            int64_t bytes = chunk->chunk_bytes;
            // A run longer than a chunk gets one made to fit: 50 blocks of 64 bytes take 3200
            // bytes even if the chunks are 1024.
            if (count > chunk->blocks_per_chunk) bytes = int64_t{count} * chunk->block_size;
            if (bytes > INT32_MAX) return nullptr;
            if (!chain_chunk(static_cast<int32_t>(bytes), chunk)) return nullptr;
        }
    }
    return nullptr;
}

// Keeps every chunk but makes all blocks available again, so pointers handed out earlier must no
// longer be used. The memory is not cleared.
void heap_reset(heap_pool *pool) {
    for (heap_pool *chunk = pool; chunk; chunk = chunk->next) {
        chunk->used = 0;
        chunk->bump = chunk->memory;
        chunk->free_count = 0;
    }
}

void heap_reset_trim(heap_pool *pool) {
    if (!pool) return;
    heap_destroy(pool->next);
    // The link is cut before the reset, which would otherwise walk into freed chunks.
    pool->next = nullptr;
    heap_reset(pool);
}

void heap_destroy(heap_pool *pool) {
    // Last chunk first: reverse the chain, then free along it.
    heap_pool *reversed = nullptr;
    while (pool) {
        heap_pool *next = pool->next;
        pool->next = reversed;
        reversed = pool;
        pool = next;
    }
    while (reversed) {
        // Read first, because chunk_free releases the record that holds the link.
        heap_pool *next = reversed->next;
        chunk_free(reversed);
        reversed = next;
    }
}
