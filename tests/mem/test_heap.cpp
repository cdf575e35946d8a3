// Block pools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mem/heap.h"
#include "support/capture.h"

namespace {

// Exercises block pools whose chunks form a chain through next, checking which address comes back,
// how the chain grows, and the counters in each chunk. A pool hands out freed blocks first, then
// unused ones in address order, and chains a new chunk when neither is left. Many checks depend on
// the exact order of the calls before them, so inserting an allocation or a free changes the
// expected addresses. Counting the chain shows whether a call reused chunks or added one.
int chunk_count(heap_pool *pool) {
    int n = 0;
    for (; pool; pool = pool->next)
        n++;
    return n;
}

struct created {
    std::vector<heap_pool *> chunks;
};

// The pool passes its owner pointer back untyped. The cast holds only for pools created with a
// created object as owner, and that object must still exist when a chunk is added.
void note_chunk(void *owner, heap_pool *chunk) {
    static_cast<created *>(owner)->chunks.push_back(chunk);
}

} // namespace

TEST(HeapPool, FifthBlockChainsAChunkAndFreedBlocksComeBackFirst) {
    created seen;
    // 64 bytes in blocks of 16 make four per chunk, so the fifth allocation has to chain. The
    // starting level 3 shows that a chained chunk gets its predecessor's level plus one, 4, and
    // not a fixed value.
    heap_pool *pool = heap_create_ex(16, 64, 3, &seen, note_chunk);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(seen.chunks, std::vector<heap_pool *>{pool});
    EXPECT_EQ(pool->blocks_per_chunk, 4);
    unsigned char *blocks[5];
    for (auto &b : blocks)
        b = static_cast<unsigned char *>(heap_alloc(pool));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(blocks[i], pool->memory + 16 * i);
    ASSERT_NE(pool->next, nullptr);
    EXPECT_EQ(pool->next->level, 4);
    EXPECT_EQ(pool->next->owner, &seen);
    EXPECT_EQ(blocks[4], pool->next->memory);
    EXPECT_EQ(seen.chunks, (std::vector<heap_pool *>{pool, pool->next}));
    // Fresh chunks are cleared.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(blocks[4][i], 0);

    // The first chunk is full and the second has three unused blocks, so getting blocks[1] back
    // shows that freed blocks are preferred to unused ones.
    EXPECT_EQ(heap_free(blocks[1], pool), 1);
    EXPECT_EQ(heap_alloc(pool), blocks[1]);
    // A freed block of a later chunk comes back from that chunk.
    EXPECT_EQ(heap_free(blocks[4], pool), 1);
    EXPECT_EQ(heap_alloc(pool), blocks[4]);
    EXPECT_EQ(chunk_count(pool), 2);
    heap_destroy(pool);
}

TEST(HeapPool, IndexWidthFollowsBlocksPerChunk) {
    // The width must hold the last index, which is one less than the count: 256 blocks end at 255
    // and fit 8 bits, 257 end at 256 and need 16. The step from 65536 to 65537 is the same for 16
    // and 32 bits.
    struct {
        int32_t blocks;
        int32_t width;
    } cases[] = {{2, HEAP_INDEX_8},
                 {256, HEAP_INDEX_8},
                 {257, HEAP_INDEX_16},
                 {65536, HEAP_INDEX_16},
                 {65537, HEAP_INDEX_32}};
    for (auto c : cases) {
        heap_pool *pool = heap_create_blocks(c.blocks, 1, 0);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->index_width, c.width) << c.blocks;
        // The last index must survive a round trip through the free stack.
        std::vector<void *> all(c.blocks);
        for (auto &b : all)
            b = heap_alloc(pool);
        // The free stack returns the latest block first, so freeing last then first gives first
        // then last. Index 256 cut to 8 bits would come back as 0, the wrong block.
        EXPECT_EQ(heap_free(all.back(), pool), 1);
        EXPECT_EQ(heap_free(all.front(), pool), 1);
        EXPECT_EQ(heap_alloc(pool), all.front());
        EXPECT_EQ(heap_alloc(pool), all.back());
        EXPECT_EQ(pool->next, nullptr);
        heap_destroy(pool);
    }
}

TEST(HeapPool, FreeOutsideOrTwiceIsRefused) {
    heap_pool *pool = heap_create(8, 32, 0);
    void *a = heap_alloc(pool);
    void *b = heap_alloc(pool);
    int outside = 0;
    EXPECT_EQ(heap_free(&outside, pool), 0);
    EXPECT_EQ(heap_free(nullptr, pool), 0);
    EXPECT_EQ(pool->free_count, 0);

    EXPECT_EQ(heap_free(a, pool), 1);
    EXPECT_EQ(heap_free(b, pool), 1);
    // Two blocks were handed out and both are already free, so a third free would push the count
    // past what was handed out.
    std::string out = capture_debug([&] { EXPECT_EQ(heap_free(b, pool), 0); });
    EXPECT_EQ(out, "HEAP ERROR: MORE BLOCKS FREED THAN HANDED OUT \n");
    // A block past the bump pointer was never handed out.
    auto *never = pool->memory + 3 * 8;
    EXPECT_EQ(capture_debug([&] { heap_free(never, pool); }),
              "HEAP ERROR: BLOCK NEVER HANDED OUT \n");
    EXPECT_EQ(pool->free_count, 2);
    heap_destroy(pool);
}

TEST(HeapPool, AllocRunChainsAChunkLargeEnough) {
    heap_pool *pool = heap_create_blocks(4, 16, 0);
    // Ten blocks can't fit into a chunk of four, so the new chunk is sized to the run, 10 * 16 =
    // 160 bytes, and the first stays unused for later runs.
    auto *run = static_cast<unsigned char *>(heap_alloc_run(10, pool));
    ASSERT_NE(pool->next, nullptr);
    EXPECT_EQ(run, pool->next->memory);
    EXPECT_EQ(pool->next->blocks_per_chunk, 10);
    EXPECT_EQ(pool->next->used, 10);
    EXPECT_EQ(pool->used, 0);

    // A run that fits stays in the first chunk; one that does not move on.
    EXPECT_EQ(heap_alloc_run(3, pool), pool->memory);
    EXPECT_EQ(pool->used, 3);
    // The first chunk has one block left and the second none, so a run of two needs a third chunk;
    // a run is never split across chunks.
    void *next = heap_alloc_run(2, pool);
    ASSERT_NE(pool->next->next, nullptr);
    EXPECT_EQ(next, pool->next->next->memory);
    EXPECT_EQ(pool->next->next->chunk_bytes, 160); // the bytes of the chunk it follows
    EXPECT_EQ(pool->next->next->level, 2);
    EXPECT_EQ(heap_alloc_run(0, pool), nullptr);
    EXPECT_EQ(heap_alloc_run(-1, pool), nullptr);
    heap_destroy(pool);
}

TEST(HeapPool, ResetReusesChainAndTrimDropsIt) {
    heap_pool *pool = heap_create_blocks(2, 8, 0);
    for (int i = 0; i < 5; i++)
        heap_alloc(pool);
    // Leaves one entry on the free stack, so that the reset has something to clear.
    heap_free(pool->memory, pool);
    EXPECT_EQ(chunk_count(pool), 3);
    heap_pool *second = pool->next;

    heap_reset(pool);
    EXPECT_EQ(chunk_count(pool), 3);
    EXPECT_EQ(pool->free_count, 0);
    EXPECT_EQ(heap_alloc(pool), pool->memory);
    EXPECT_EQ(heap_alloc(pool), pool->memory + 8);
    // After the reset the third block comes from the existing second chunk, and the chain doesn't
    // grow.
    EXPECT_EQ(heap_alloc(pool), second->memory);
    EXPECT_EQ(chunk_count(pool), 3);

    // This drops the chained chunks, so second must not be used from here on.
    heap_reset_trim(pool);
    EXPECT_EQ(pool->next, nullptr);
    EXPECT_EQ(pool->used, 0);
    EXPECT_EQ(heap_alloc(pool), pool->memory);
    heap_destroy(pool);
}

TEST(HeapPool, CreationRefusesUnusableSizes) {
    EXPECT_EQ(heap_create(0, 64, 0), nullptr);
    EXPECT_EQ(heap_create(16, 0, 0), nullptr);
    // 15 bytes can't hold a single block of 16, so no pool is made.
    EXPECT_EQ(heap_create(16, 15, 0), nullptr);
    EXPECT_EQ(heap_create_blocks(0, 16, 0), nullptr);
    EXPECT_EQ(heap_alloc(nullptr), nullptr);
    EXPECT_EQ(heap_free(nullptr, nullptr), 0);
    heap_reset(nullptr);
    heap_reset_trim(nullptr);
    heap_destroy(nullptr);
    // Chunk bytes need not be a multiple of the block size.
    heap_pool *pool = heap_create(16, 40, 0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->blocks_per_chunk, 2);
    // 40 / 16 gives two blocks and 8 bytes left over. The third allocation chains a chunk that
    // copies the full 40 bytes, not the 32 in use.
    heap_alloc(pool);
    heap_alloc(pool);
    heap_alloc(pool);
    EXPECT_EQ(pool->next->chunk_bytes, 40);
    heap_destroy(pool);
}
