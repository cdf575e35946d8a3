// The deferred draw list.
#include "graphics/dx_sfx.h"

#include <cstring>

#include "mem/heap.h"
#include "mem/mem.h"

// Keeps draws put off until later as a linked list in arrival order, its entries taken from a
// block pool that draw_list_reset empties together with the list, so no entry pointer may be kept
// across a reset.
static const char SRC[] = "lib/src/graphics/dx_sfx";

draw_list *draw_list_create(int32_t blocks_per_chunk) {
    auto *list = static_cast<draw_list *>(mem_calloc(1, sizeof(draw_list), SRC, __LINE__));
    if (!list) return nullptr;
    list->pool = heap_create_blocks(blocks_per_chunk, int32_t(sizeof(draw_entry)), 0);
    if (!list->pool) {
        mem_free(list, SRC, __LINE__);
        return nullptr;
    }
    return list;
}

void draw_list_free(draw_list *list) {
    if (!list) return;
    heap_destroy(list->pool);
    mem_free(list, SRC, __LINE__);
}

draw_entry *draw_list_add(draw_list *list) {
    if (!list) return nullptr;
    auto *entry = static_cast<draw_entry *>(heap_alloc(list->pool));
    if (!entry) return nullptr;
    // Blocks come back from the previous frame as that frame left them.
    memset(entry, 0, sizeof *entry);
    if (list->tail)
        list->tail->next = entry;
    else
        list->head = entry;
    list->tail = entry;
    return entry;
}

void draw_list_reset(draw_list *list) {
    if (!list) return;
    // Both ends are cleared along with the pool: a stale tail would link the next entry onto a
    // recycled block.
    list->head = nullptr;
    list->tail = nullptr;
    heap_reset(list->pool);
}
