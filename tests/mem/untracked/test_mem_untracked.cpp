// The heap in its normal, untracked mode (this program never switches tracking on).
#include <gtest/gtest.h>

#include "mem/mem.h"
#include "support/capture.h"

TEST(UntrackedMemory, PlainBlocksAndNoDump) {
    auto *block = static_cast<unsigned char *>(mem_calloc(3, 4, "t", 1));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(block[i], 0);
    // Once something is allocated, tracking can no longer be switched on.
    mem_heap *heap = mem_set_tracking(1);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->tracking, 0);
    EXPECT_EQ(capture_debug([&] {
                  mem_dump();
                  mem_print_usage();
                  mem_free(block, "t", 2);
                  mem_free(nullptr, "t", 3);
              }),
              "");
    void *result = &result;
    EXPECT_EQ(capture_debug([&] { result = mem_calloc(-2, 8, "tests/list/m", 4); }),
              "MEMORY ERROR: COULD NOT ALLOCATE MEMORY IN FILE tests/list/m LINE 4 SIZE -2 * 8 \n");
    EXPECT_EQ(result, nullptr);
}
