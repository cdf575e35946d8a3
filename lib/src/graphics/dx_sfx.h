// The deferred draw list: semi-transparent vertex groups met in the opaque pass are
// appended here and drawn through driver slot 30 once the semi-transparent render
// mode is set. Entries come from a block pool that is reset, not freed, every frame.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"
#include "graphics/vertex_op.h"

struct app_record;
struct heap_pool;
struct render_group;
struct render_state;

// One deferred vertex group.
struct draw_entry {
    draw_entry *next;
    int32_t group_index; // within the render group
    render_group *group;
    render_state *state;
    int32_t own_matrix; // 1: matrix holds the world matrix
    float_matrix matrix;
    int32_t has_second; // 1: second_matrix points at an instance's matrix
    float_matrix *second_matrix;
    int32_t has_op; // 1: op is applied to the vertex group before the entry is drawn
    vertex_op op;   // the group's last operation, or a type-1 instance's own
};

struct draw_list {
    heap_pool *pool; // draw_entry blocks
    draw_entry *head;
    draw_entry *tail;
};

// A new empty list whose pool hands out this many entries per chunk; null on failure.
draw_list *draw_list_create(int32_t blocks_per_chunk);
void draw_list_free(draw_list *list);
// A zeroed entry appended at the tail for the caller to fill; null when the pool has
// no block to give.
draw_entry *draw_list_add(draw_list *list);
// Empties the list; the pool's chunks stay for the next frame.
void draw_list_reset(draw_list *list);
