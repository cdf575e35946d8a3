// Tracked memory: every allocation names its caller's source file and line; with
// tracking on, blocks carry marker runs that are checked when they are freed.
#pragma once

#include <cstdint>

struct list_record;

struct mem_heap {
    int32_t tracking;
    list_record *blocks;
};

struct mem_block {
    int32_t count;
    int32_t size;
    int32_t line;
    const char *file;
    void *user;
    void *raw;
};

void *mem_malloc(int32_t size, const char *file, int32_t line);
void *mem_calloc(int32_t count, int32_t size, const char *file, int32_t line);
void mem_free(void *ptr, const char *file, int32_t line);
void mem_report_failure(int32_t count, int32_t size, const char *file, int32_t line);
void *mem_dup(int32_t size, const void *src);
char *mem_strdup(const char *text);
void mem_zero(int32_t size, void *ptr);
mem_heap *mem_set_tracking(int32_t flag);
void mem_heap_set_tracking(int32_t flag, mem_heap *heap);
mem_heap *mem_heap_create(void);
void mem_heap_destroy(mem_heap *heap);
void mem_heap_dump(mem_heap *heap);
void mem_dump(void);
void mem_heap_usage(mem_heap *heap);
void mem_print_usage(void);
