// Vertex group operations: one change to the vertices of a render group's vertex
// groups, made in place from the source data each group keeps (colours, texture
// coordinates, palette pages, a render_state to apply), and walkers that hand every
// locked vertex to a caller's routine.
#pragma once

#include <cstdint>

#include "host/host_display.h"

struct float_matrix;
struct polygon_vector;
struct render_group;
struct render_state;

// The callback word holds one of three kinds of routine; callers store theirs with
// reinterpret_cast to vertex_op_callback and the operation casts it back.
using vertex_op_callback = void (*)(void);
// Op 15: (vertex, its colour word).
using vertex_color_proc = void (*)(host_d3d_lvertex *vertex, uint32_t *color);
// Op 16: (the source colour word of the vertex's light record, vertex, its colour word).
using vertex_saved_proc = void (*)(uint32_t *source_color, host_d3d_lvertex *vertex,
                                   uint32_t *color);
// Kind 1 in the draw list: (the entry's world matrix or null, its second matrix or null).
using vertex_matrix_proc = void (*)(float_matrix *world, float_matrix *second);

// 84 bytes on the original 32-bit layout; the field order is kept.
struct vertex_op {
    uint8_t op;         // colour operation code
    uint8_t kind;       // 1: the draw list hands the callback the entry's matrices
    uint8_t uv_mode;    // 0 none, 1 restore u and v, 2 scroll
    uint8_t v_mode;     // 0 none, 1 restore v, 2 mirror
    uint8_t page_mode;  // 1: select palette_page on state
    uint8_t state_mode; // 1: apply state after restoring a lost texture
    uint8_t mesh[2];    // offset flag, depth mode; either set: drawn by the mesh drawer
    uint8_t color[4];   // blue, green, red, alpha (alpha is the amount of ops 8-12)
    int32_t unused1;
    vertex_op_callback callback;
    float mesh_offset[3]; // added to every position when mesh[0] is set
    float mesh_depth;     // depth of modes 1 and 2 (mesh[1])
    float u_offset;
    float v_value;
    int32_t palette_page;
    render_state *state;
    int32_t *page_table; // one palette page per vertex group (ops 11 and 12)
    uint8_t unused2[28];
};

// Sets the op code and clears the seven bytes after it and the render_state.
void vertex_op_init(int op_code, vertex_op *op);
// Remembers the op in the group (deferred entries copy it) and applies it to every
// vertex group in order.
void vertex_op_apply(vertex_op *op, render_group *group);
// Colour operation, state, texture coordinates, V mode, page: each step locks vertex
// group `index` on its own.
void vertex_op_apply_group(int index, render_group *group, vertex_op *op);

// Walkers over the locked vertices of every vertex group.
using vertex_walk_proc = void (*)(int32_t index, host_d3d_lvertex *vertex);
using vertex_pair_proc = void (*)(int32_t index, host_d3d_lvertex *vertex_a,
                                  polygon_vector *positions_b, host_d3d_lvertex *vertices_b);
using vertex_src_proc = void (*)(int32_t source_index, polygon_vector *position,
                                 host_d3d_lvertex *vertex);

void render_group_for_each_vertex(vertex_walk_proc routine, render_group *group);
// Both groups need the same group count; the walk ends at the first vertex group whose
// vertex counts differ.
void render_group_for_each_vertex_pair(vertex_pair_proc routine, render_group *a, render_group *b);
// Only vertex groups whose lock has a source index table are walked.
void render_group_for_each_vertex_src(vertex_src_proc routine, render_group *group);
// The same for callbacks that index a table of `sources` entries by the source index: a
// vertex whose source index lies outside it is left as it is (the model is outside data).
void render_group_for_each_vertex_src_within(vertex_src_proc routine, int32_t sources,
                                             render_group *group);
