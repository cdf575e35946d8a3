// Bucket sorter.
#include "sort/sort.h"

#include <cstdio>

#include "dbg/dbg.h"
#include "mem/mem.h"

// Items come out in ascending bucket order, and by ascending key within a bucket. Creation
// allocates the list heads, one bit per bucket and a pool; inserting takes the next pool item and
// links it into its bucket's list; visiting scans the bits to skip empty buckets. A head counts
// only while its bucket's bit is set, so a reset just clears the bits and rewinds the pool.
static const char SRC[] = "lib/src/sort/sort";

// Rounds up so that a partly used last word is counted: 32 buckets need 63 / 32 = 1 word, 33 need
// 64 / 32 = 2.
static int32_t bit_words(int32_t bucket_count) {
    return (bucket_count + 31) / 32;
}

sort_record *sort_create(int32_t bucket_count, int32_t capacity) {
    if (bucket_count < 1 || capacity < 0) return nullptr;
    auto *sorter = static_cast<sort_record *>(mem_calloc(1, sizeof(sort_record), SRC, __LINE__));
    if (!sorter) return nullptr;
    sorter->bucket_count = bucket_count;
    sorter->capacity = capacity;
    sorter->used_bits = static_cast<uint32_t *>(
        mem_calloc(bit_words(bucket_count), sizeof(uint32_t), SRC, __LINE__));
    sorter->heads =
        static_cast<sort_item **>(mem_calloc(bucket_count, sizeof(sort_item *), SRC, __LINE__));
    sorter->tails =
        static_cast<sort_item **>(mem_calloc(bucket_count, sizeof(sort_item *), SRC, __LINE__));
    sorter->pool = static_cast<sort_item *>(mem_calloc(capacity, sizeof(sort_item), SRC, __LINE__));
    if (!sorter->used_bits || !sorter->heads || !sorter->tails || !sorter->pool) {
        // Nothing half-built is left behind.
        sort_destroy(sorter);
        return nullptr;
    }
    sorter->next_free = sorter->pool;
    return sorter;
}

int sort_destroy(sort_record *sorter) {
    if (!sorter) return 1;
    mem_free(sorter->pool, SRC, __LINE__);
    mem_free(sorter->tails, SRC, __LINE__);
    mem_free(sorter->heads, SRC, __LINE__);
    mem_free(sorter->used_bits, SRC, __LINE__);
    mem_free(sorter, SRC, __LINE__);
    return 0;
}

int sort_reset(sort_record *sorter) {
    if (!sorter) return 1;
    int32_t words = bit_words(sorter->bucket_count);
    // Old head and tail pointers stay in place; with its bit clear, a bucket's next insert
    // overwrites them before they are read.
    for (int32_t w = 0; w < words; w++)
        sorter->used_bits[w] = 0;
    sorter->next_free = sorter->pool;
    sorter->count = 0;
    return 0;
}

int sort_insert(sort_record *sorter, int32_t key, int32_t bucket, void *data) {
    if (!sorter || sorter->count >= sorter->capacity) return 1;
    // A bucket outside the table would write past heads and tails. It is refused with -1,
    // apart from 1, which tells a full sorter.
    if (bucket < 0 || bucket >= sorter->bucket_count) {
        char text[200];
        std::snprintf(text, sizeof text, "SORT ERROR: BUCKET %d OUT OF RANGE \n", bucket);
        debug_print(text);
        return -1;
    }
    sort_item *item = sorter->next_free;
    item->next = nullptr;
    item->key = key;
    item->data = data;
    // Bucket 37 is bit 5 of word 1; sort_visit turns the pair back into 1 * 32 + 5.
    uint32_t &word = sorter->used_bits[bucket / 32];
    uint32_t bit = 1u << (bucket % 32);
    if (!(word & bit)) {
        word |= bit;
        sorter->heads[bucket] = item;
        sorter->tails[bucket] = item;
    } else {
        // Before the first item whose key is not smaller, so equal keys go newest first.
        sort_item *prev = nullptr;
        sort_item *at = sorter->heads[bucket];
        // With keys 5 and 9 present, key 7 stops at 9 with prev on 5 and goes between them;
        // another 5 stops at once with prev null and becomes the new head.
        while (at && at->key < key) {
            prev = at;
            at = at->next;
        }
        item->next = at;
        if (prev)
            prev->next = item;
        else
            sorter->heads[bucket] = item;
        if (!at) sorter->tails[bucket] = item;
    }
    sorter->count++;
    sorter->next_free++;
    return 0;
}

void sort_visit(sort_record *sorter, sort_visit_proc callback) {
    if (!sorter || !callback) return;
    int32_t words = bit_words(sorter->bucket_count);
    for (int32_t w = 0; w < words; w++) {
        uint32_t bits = sorter->used_bits[w];
        while (bits) {
            int32_t bucket = w * 32 + __builtin_ctz(bits);
            // Clears the lowest set bit of the local copy, which moves the loop to the next used
            // bucket and leaves used_bits intact for another visit.
            bits &= bits - 1;
            for (sort_item *item = sorter->heads[bucket]; item; item = item->next)
                callback(item->data, 0);
        }
    }
}
