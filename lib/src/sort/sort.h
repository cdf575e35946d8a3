// Bucket sorter: items filed into numbered buckets, each bucket kept in ascending
// key order (newest first among equal keys), visited bucket by bucket. Items come
// from a fixed pool, so inserting never allocates.
#pragma once

#include <cstdint>

using sort_visit_proc = void (*)(void *data, int32_t zero);

struct sort_item {
    sort_item *next;
    int32_t key;
    void *data;
};

struct sort_record {
    int32_t bucket_count;
    uint32_t *used_bits;
    int32_t count;
    int32_t capacity;
    sort_item **heads;
    sort_item **tails;
    sort_item *pool;
    sort_item *next_free;
};

sort_record *sort_create(int32_t bucket_count, int32_t capacity);
int sort_destroy(sort_record *sorter);
int sort_reset(sort_record *sorter);
// 0 inserted, 1 the sorter is full, -1 the bucket lies outside the table.
int sort_insert(sort_record *sorter, int32_t key, int32_t bucket, void *data);
void sort_visit(sort_record *sorter, sort_visit_proc callback);
