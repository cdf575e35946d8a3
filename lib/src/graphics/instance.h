// Instance lists: per-frame instances of render groups taken from a block pool and
// invalidated all at once by raising the list's generation. A render group's
// instance_head notices a new generation the first time it takes an instance.
#pragma once

#include <cstdint>

#include "graphics/dx_rend.h"
#include "graphics/matrix.h"
#include "graphics/vertex_op.h"

struct app_record;
struct heap_pool;

struct instance_list {
    uint32_t generation; // 1 at creation, raised at each reset
    heap_pool *pool;     // draw_instance blocks
};

enum : int32_t {
    INSTANCE_MATRIX = 0,    // the instance's matrix
    INSTANCE_VERTEX_OP = 1, // matrix and a vertex operation
    INSTANCE_PRIM = 2,      // a prim_record in data
};

struct draw_instance {
    draw_instance *next; // the instance taken before this one
    int32_t type;
    void *data; // prim_record of a primitive instance
    float_matrix matrix;
    vertex_op op;
};

instance_list *instance_list_create(int32_t capacity);
void instance_list_free(instance_list *list);
int instance_list_reset(instance_list *list);

void instance_head_init(instance_head *head);
draw_instance *instance_alloc(instance_head *head, instance_list *list);
void instance_head_release(instance_head *head, instance_list *list);

// Resets the app record's own list; 0 without one.
int instance_pool_reset(app_record *app);

struct app_record;
// An instance's matrix by its head's mode: itself (1), itself times the application
// record's world matrix, written into scratch (2), or none.
float_matrix *instance_world_matrix(const render_group *group, draw_instance *instance,
                                    float_matrix *scratch, app_record *app);
