// Depth-sorted polygon lists: semi-transparent vertex groups, model triangles,
// instance primitives and batch primitives collected by screen depth into a bucket
// sorter and drawn far to near at the end of the frame (driver slot 35).
#pragma once

#include <cstdint>

#include "graphics/matrix.h"
#include "host/host_display.h"

struct app_record;
struct heap_pool;
struct matrix_set;
struct polygon_group;
struct prim_batch;
struct prim_record;
struct render_group;
struct render_state;
struct sort_record;
struct vertex_array;

enum : int32_t {
    SORT_PRIM_TRI = 0,   // pre-transformed vertices of an instance primitive
    SORT_PRIM_QUAD = 1,  //
    SORT_BATCH_TRI = 2,  // one primitive of a bulk-filled batch, kinds 0-5
    SORT_BATCH_QUAD = 3, // higher kinds
    SORT_GROUP = 4,      // a whole vertex group with its matrix
    SORT_TRIANGLE = 5,   // one projected triangle of a model
};

struct sort_entry {
    int32_t type;
    float depth; // (1 - z) x key scale
    render_group *group;
    vertex_array *array;
    int32_t page;
    render_state *state;
    polygon_group *record; // may be null
    float_matrix matrix;
    float_matrix *second; // null: matrix is used
    matrix_set *matrices;
    prim_batch *batch;
    uint8_t *prim_vertices; // the primitive's first vertex in its chunk
    uint16_t *prim_indices; // the chunk's index list
    host_d3d_tlvertex vertices[4];
};

struct sort_list {
    int32_t count;
    int32_t unused;
    int32_t key_scale;
    float key_scale_f;
    int32_t bucket_count;
    float bucket_count_f;
    int32_t z_test;  // drawing turns id 15 on first
    int32_t pass;    // drawing selects render pass 1 first
    heap_pool *pool; // sort_entry blocks
    sort_record *sorter;
};

sort_list *sort_list_create(int32_t capacity, int32_t key_scale, int32_t buckets);
int sort_list_free(sort_list *list);
void sort_list_clear(app_record *app);
void sort_list_draw(app_record *app);
// 1 when inserted; 0 for a depth outside the buckets.
int sort_list_insert(float z, sort_entry *entry, sort_list *list);

void sort_list_add_group(float_matrix *m, float_matrix *second, vertex_array *array,
                         render_group *group, render_state *state, polygon_group *record,
                         app_record *app);
void sort_list_add_prim(float_matrix *m, void *vertices, vertex_array *array, render_state *state,
                        prim_record *record, app_record *app);
void sort_list_add_batch(prim_batch *batch, app_record *app);

// Driver slot 35 on Direct3D.
void d3d_draw_sort_entry(sort_entry *entry, app_record *app);

// 1 when the screen points run the way front faces do (no callers).
int sort_winding_test(const float_vector4 *a, const float_vector4 *b, const float_vector4 *c);
