// Filling primitive batches in bulk: reservations in per-frame chunks whose vertices
// the caller writes directly, one flush per frame through a set-up and a draw routine
// chosen by the batch's kind (the Direct3D routines of driver slots 36-52), the index
// list builders, sprite sheets (cells of a texture atlas) and a few test routines.
#pragma once

#include <cstdint>

#include "graphics/dx_graph.h"

struct app_record;
struct heap_pool;
struct prim_chunk;
struct render_group;
struct render_setup;

// A kind-17 batch's atlas: every cell has the same size on screen and in texels.
struct sprite_sheet {
    int32_t cell_width, cell_height; // pixels
    float cell_width_f, cell_height_f;
    int32_t tex_width, tex_height;
    float inv_width, inv_height;
    int32_t cell_texel_width, cell_texel_height;
    float cell_u, cell_v; // texels x 1/size
    float z;
    int32_t capacity;
    heap_pool *cells; // four host_d3d_tlvertex per block
};

// Reservations. The caller writes from the vertex cursor (and, in palette mode 2, the
// page bytes from the page cursor).
int prim_batch_begin(int32_t n, prim_batch *batch);
int prim_batch_begin_lines(int32_t n, prim_batch *batch);
void prim_batch_advance(prim_batch *batch);
void prim_batch_advance_page(prim_batch *batch);
void prim_batch_advance_line(prim_batch *batch);
void prim_batch_flush(prim_batch *batch, app_record *app);
prim_batch *prim_batch_reset(prim_batch *batch);

// Layout, palette mode and the two routines of the batch's kind.
void prim_batch_bind_slots(uint32_t batch_flags, prim_batch *batch);

// Index lists.
void index_list_build(int forward, int32_t vertices_per_prim, int32_t indices_per_prim, int32_t n,
                      int32_t first_vertex, uint16_t *out);
void prim_batch_build_indices(int32_t n, uint16_t *out, prim_batch *batch);
void line_index_build(int32_t n, uint16_t *out);
int prim_batch_pool_build_indices(int32_t n, prim_batch_pool *pool);

// Direct3D set-up routines: slots 36, 37; 49, 50; 38; 39; 40; 45, 46.
void d3d_batch_setup_plain(render_group *group, prim_chunk *chunk, app_record *app);
void d3d_batch_setup_lines(render_group *group, prim_chunk *chunk, app_record *app);
void d3d_batch_setup_tex(render_group *group, prim_chunk *chunk, app_record *app);
void d3d_batch_setup_page(render_group *group, prim_chunk *chunk, app_record *app);
void d3d_batch_setup_pal(render_group *group, prim_chunk *chunk, app_record *app);
void d3d_batch_setup_3d(render_group *group, prim_chunk *chunk, app_record *app);
// Direct3D draw routines: slots 41-43; 47, 48; 51, 52; 44.
void d3d_batch_draw_2d(render_group *group, prim_chunk *chunk, app_record *app);
void d3d_batch_draw_3d(render_group *group, prim_chunk *chunk, app_record *app);
void d3d_batch_draw_lines(render_group *group, prim_chunk *chunk, app_record *app);
void d3d_batch_draw_pages(render_group *group, prim_chunk *chunk, app_record *app);

// Sprite sheets.
prim_batch *prim_batch_create_sheet(int32_t cell_width, int32_t cell_height,
                                    int32_t cell_texel_width, int32_t cell_texel_height,
                                    int32_t capacity, float z, int clip, render_setup *setup,
                                    const char *path, prim_batch_pool *pool);
void prim_batch_add_cell(int32_t x, int32_t y, int32_t texel_x, int32_t texel_y, prim_batch *batch);
void prim_batch_add_cell_page(int32_t x, int32_t y, int32_t texel_x, int32_t texel_y, int32_t page,
                              prim_batch *batch);
void prim_batch_add_cell_z(int32_t x, int32_t y, int32_t texel_x, int32_t texel_y, float z,
                           prim_batch *batch);
void prim_batch_add_cell_uv(int32_t x, int32_t y, float u, float v, prim_batch *batch);
void prim_batch_add_cell_uv_z(int32_t x, int32_t y, float u, float v, float z, prim_batch *batch);
prim_batch *prim_batch_reset_sheet(prim_batch *batch);
void sprite_sheet_free(sprite_sheet *sheet);

// Test routines: fixed primitives reserved, flushed, then the batch reset.
void prim_batch_test_lines(prim_batch *batch, app_record *app);
void prim_batch_test_quads(prim_batch *batch, app_record *app);
void prim_batch_test_tri(prim_batch *batch, app_record *app);
void prim_batch_test_grid(prim_batch *batch, app_record *app);
