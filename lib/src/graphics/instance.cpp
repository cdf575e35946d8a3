// Instance lists: a generation word and a block pool of draw_instance records.
#include "graphics/instance.h"

#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "mem/heap.h"
#include "mem/mem.h"

static const char SRC[] = "lib/src/graphics/instance";

instance_list *instance_list_create(int32_t capacity) {
    auto *list = static_cast<instance_list *>(mem_calloc(1, sizeof(instance_list), SRC, __LINE__));
    if (!list) return nullptr;
    list->generation = 1;
    list->pool = heap_create_blocks(capacity, int32_t(sizeof(draw_instance)), 0);
    // Without a pool every later take would fail; report the list as not made.
    if (!list->pool) {
        mem_free(list, SRC, __LINE__);
        return nullptr;
    }
    return list;
}

void instance_list_free(instance_list *list) {
    if (!list) return;
    heap_destroy(list->pool);
    mem_free(list, SRC, __LINE__);
}

int instance_list_reset(instance_list *list) {
    if (!list) return 0;
    list->generation++;
    heap_reset(list->pool);
    return 1;
}

int instance_pool_reset(app_record *app) {
    return app ? instance_list_reset(app->instances) : 0;
}

void instance_head_init(instance_head *head) {
    if (!head) return;
    *head = {};
    head->matrix_mode = 2;
}

draw_instance *instance_alloc(instance_head *head, instance_list *list) {
    if (!head || !list) return nullptr;
    // Instances of an earlier generation went back with the pool's reset.
    if (head->generation != list->generation) {
        head->active = 1;
        head->first = nullptr;
        head->count = 0;
        head->generation = list->generation;
    }
    auto *inst = static_cast<draw_instance *>(heap_alloc(list->pool));
    if (!inst) return nullptr;
    inst->data = nullptr;
    inst->next = head->first;
    head->first = inst;
    head->count++;
    return inst;
}

void instance_head_release(instance_head *head, instance_list *list) {
    if (!head) return;
    // Only an instance of the current generation still belongs to the pool: a block
    // of an earlier frame may already be handed out again. Forgetting it keeps a
    // second release from freeing the block twice.
    if (list && head->first && head->generation == list->generation)
        heap_free(head->first, list->pool);
    head->active = 0;
    head->generation = 0;
    head->first = nullptr;
    head->count = 0;
}

float_matrix *instance_world_matrix(const render_group *g, draw_instance *inst,
                                    float_matrix *scratch, app_record *app) {
    switch (g->instances.matrix_mode) {
    case 1:
        return &inst->matrix;
    case 2:
        mat_mul(&inst->matrix, &app->scratch_matrix, scratch);
        return scratch;
    default:
        return nullptr;
    }
}
