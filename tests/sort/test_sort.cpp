// The bucket sorter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sort/sort.h"
#include "support/capture.h"

namespace {

// Drives the bucket sorter through insert, visit, reset and destroy, and checks the order in which
// the records come back. Small integers travel as the data pointers; the callback turns them back
// into numbers in one shared list. That list is cleared before each checked walk and returned as a
// copy, so a result shows one walk alone.
std::vector<intptr_t> visited;

void note(void *data, int32_t zero) {
    EXPECT_EQ(zero, 0);
    visited.push_back(reinterpret_cast<intptr_t>(data));
}

std::vector<intptr_t> visit(sort_record *sorter) {
    visited.clear();
    sort_visit(sorter, note);
    return visited;
}

void *tag(intptr_t n) {
    return reinterpret_cast<void *>(n);
}

} // namespace

TEST(Sort, BucketsVisitInIncreasingOrder) {
    sort_record *sorter = sort_create(40, 16);
    ASSERT_NE(sorter, nullptr);
    EXPECT_EQ(sort_insert(sorter, 0, 33, tag(33)), 0);
    EXPECT_EQ(sort_insert(sorter, 0, 2, tag(2)), 0);
    EXPECT_EQ(sort_insert(sorter, 0, 39, tag(39)), 0);
    EXPECT_EQ(sort_insert(sorter, 0, 0, tag(100)), 0);
    // One bit per bucket, 32 to a word: bucket 33 is bit 1 of word 1 and bucket 39 is bit 7.
    EXPECT_EQ(sorter->used_bits[0], (1u << 2) | 1u);
    EXPECT_EQ(sorter->used_bits[1], (1u << 1) | (1u << 7));
    EXPECT_EQ(visit(sorter), (std::vector<intptr_t>{100, 2, 33, 39}));
    EXPECT_EQ(sort_destroy(sorter), 0);
}

TEST(Sort, KeysAscendWithNewestFirstAmongEqual) {
    struct {
        std::vector<int32_t> keys;
        std::vector<intptr_t> order; // insertion numbers, from 1
    } cases[] = {
        {{7, 3}, {2, 1}},        {{3, 9, 5}, {1, 3, 2}},
        {{5, 5}, {2, 1}},        {{4, 4, 2, 9, 4}, {3, 5, 2, 1, 4}},
        {{-1, 1, 0}, {1, 3, 2}},
    };
    sort_record *sorter = sort_create(3, 8);
    for (const auto &c : cases) {
        // The cases share one sorter, so without this the records of the last case would still be
        // counted and visited.
        sort_reset(sorter);
        for (size_t i = 0; i < c.keys.size(); i++)
            sort_insert(sorter, c.keys[i], 1, tag(i + 1));
        EXPECT_EQ(visit(sorter), c.order);
        // The tail is the record visited last: for keys 5, 5 that is insertion 1, since the newer
        // equal key goes in front.
        EXPECT_EQ(sorter->tails[1]->data, tag(c.order.back()));
        EXPECT_EQ(sorter->count, int32_t(c.keys.size()));
    }
    sort_destroy(sorter);
}

TEST(Sort, FullSorterRefusesAndResetEmpties) {
    sort_record *sorter = sort_create(4, 2);
    EXPECT_EQ(sort_insert(sorter, 1, 0, tag(1)), 0);
    EXPECT_EQ(sort_insert(sorter, 2, 3, tag(2)), 0);
    // Both records are taken, so a good bucket still gives 1, and the visit below finds the first
    // two untouched.
    EXPECT_EQ(sort_insert(sorter, 0, 0, tag(3)), 1);
    EXPECT_EQ(visit(sorter), (std::vector<intptr_t>{1, 2}));
    EXPECT_EQ(sort_reset(sorter), 0);
    EXPECT_EQ(visit(sorter), std::vector<intptr_t>{});
    EXPECT_EQ(sorter->next_free, sorter->pool);
    EXPECT_EQ(sort_insert(sorter, 0, 2, tag(4)), 0);
    EXPECT_EQ(visit(sorter), std::vector<intptr_t>{4});
    sort_destroy(sorter);
}

TEST(Sort, BadBucketAndNullSorter) {
    sort_record *sorter = sort_create(4, 4);
    std::string out = capture_debug([&] {
        // Four buckets are numbered 0 to 3. A bad number gives -1, unlike the 1 for a full or null
        // sorter, and uses up no record.
        EXPECT_EQ(sort_insert(sorter, 0, 4, tag(1)), -1);
        EXPECT_EQ(sort_insert(sorter, 0, -1, tag(1)), -1);
    });
    EXPECT_EQ(out, "SORT ERROR: BUCKET 4 OUT OF RANGE \nSORT ERROR: BUCKET -1 OUT OF RANGE \n");
    EXPECT_EQ(sorter->count, 0);
    sort_destroy(sorter);
    EXPECT_EQ(sort_destroy(nullptr), 1);
    EXPECT_EQ(sort_reset(nullptr), 1);
    EXPECT_EQ(sort_insert(nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(sort_create(0, 4), nullptr);
    sort_visit(nullptr, note);
}
