// Primitive batches: one primitive kind with one render_state and a render group
// built from a one-primitive template, filled each frame either in bulk (chunks,
// see dx_spr.h) or one primitive per instance; the pool that owns the batches, their
// per-frame memory, the templates and the shared index lists; screen grabs.
#pragma once

#include <cstdint>

#include "graphics/driver.h"
#include "graphics/matrix.h"
#include "graphics/pixfmt.h"
#include "host/host_display.h"

struct app_record;
struct draw_instance;
struct heap_pool;
struct instance_list;
struct matrix_set;
struct polygon_data;
struct render_group;
struct render_setup;
struct render_state;
struct sprite_sheet;
struct tex_data;
struct prim_batch;
struct prim_batch_pool;

// Even kinds 0-14, 17 and the lines are pre-transformed 2-D; odd kinds 1-15 lit 3-D.
enum prim_batch_kind : int32_t {
    PRIM_TF2D = 0,
    PRIM_TF3D = 1,
    PRIM_TG2D = 2,
    PRIM_TG3D = 3,
    PRIM_T2D = 4,
    PRIM_T3D = 5,
    PRIM_TGT2D = 6,
    PRIM_TGT3D = 7,
    PRIM_SF2D = 8,
    PRIM_SF3D = 9,
    PRIM_SG2D = 10,
    PRIM_SG3D = 11,
    PRIM_S2D = 12,
    PRIM_S3D = 13,
    PRIM_SGT2D = 14,
    PRIM_SGT3D = 15,
    PRIM_NONE = 16,
    PRIM_SHEET = 17,
    PRIM_LINE_FLAT = 18,
    PRIM_LINE_GOURAUD = 19,
};

// Batch flags (the render setup's batch flags word).
enum : uint32_t {
    PRIM_FLAG_FORWARD = 1u << 1,       // forward index winding
    PRIM_FLAG_ONE_PAGE = 1u << 15,     // one palette page per flush
    PRIM_FLAG_PAGE_PER_PRIM = 1u << 16 // a palette page per primitive
};

// Primitives covered by the pool's shared index lists.
const int32_t PRIM_SHARED_INDEX_PRIMS = 512;

// One reservation block of a batch, newest first.
struct prim_chunk {
    prim_chunk *next; // older
    int32_t unused0;
    int32_t prim_count;
    int32_t vertex_count;
    uint8_t *vertex_start; // the chunk's own vertex area
    uint8_t *vertices;     // drawn from
    int32_t index_count;
    uint16_t *index_start; // the chunk's own index area
    uint16_t *indices;     // the shared list, or index_start for long chunks
    uint8_t *page_start;
    uint8_t *pages;
    int32_t unused1;
    prim_batch *batch;
};

struct prim_batch {
    int32_t kind; // as asked for; 17 stays 17
    int32_t own_matrices;
    int32_t immediate;
    render_state *state;
    matrix_set *matrices;
    render_group *group;
    int32_t owns_tex_data;
    sprite_sheet *sheet;
    host_d3d_tlvertex *quad; // four vertices of an immediate sprite sheet
    float u_scale;
    float v_scale;
    prim_batch_pool *pool;
    instance_list *instances;
    uint32_t batch_flags;
    int32_t vertices_per_prim;
    int32_t indices_per_prim;
    int32_t vertex_bytes; // per primitive
    int32_t index_bytes;  // per primitive
    int32_t palette_mode; // 0 none, 1 one page per flush, 2 one page per primitive
    int32_t reserved;     // primitives reserved in this generation
    int32_t free_slots;   // left in the newest chunk
    uint32_t generation;  // 0: empty
    uint16_t *shared_indices;
    int32_t line_vertices;
    int32_t line_indices;
    int32_t line_vertex_bytes;
    int32_t line_index_bytes;
    uint16_t *line_index_list;
    void *vertex_cursor;
    uint16_t *index_cursor;
    uint8_t *page_cursor;
    int32_t single_page; // -1: none
    uint8_t *next_vertex;
    uint16_t *next_index;
    uint8_t *next_page;
    prim_chunk *chunks;
    drv_batch_proc setup;
    drv_batch_proc draw;
    int32_t world_by_address;
    float_matrix *world_address;
    float_matrix world;
};

// One primitive of the instance way.
struct prim_record {
    prim_batch *batch;
    int32_t kind;
    int32_t zero;
    float x[4], y[4], z[4];
    float u[4], v[4];
    uint32_t color[4];
    float rhw[4];
    host_d3d_tlvertex *quad; // a sprite-sheet cell's vertices
    int32_t page;
};

// Shared index lists of the pool.
enum : int32_t {
    PRIM_INDEX_TRI = 0,
    PRIM_INDEX_QUAD = 1,
    PRIM_INDEX_TRI_REVERSED = 2,
    PRIM_INDEX_QUAD_REVERSED = 3,
    PRIM_INDEX_LINE = 4,
    PRIM_INDEX_LISTS = 5,
};

struct prim_batch_pool {
    heap_pool *batches;       // prim_batch blocks
    heap_pool *records;       // prim_record blocks
    heap_pool *chunks;        // prim_chunk blocks
    heap_pool *vertex_blocks; // 160 bytes per primitive of a chunk
    polygon_data *templates[16];
    int32_t words[2]; // cleared on reset
    uint16_t *index_lists[PRIM_INDEX_LISTS];
    app_record *app;
};

// Bytes per primitive of a chunk's memory: four vertices, six indices (padded), a page.
const int32_t PRIM_VERTEX_AREA = 128;
const int32_t PRIM_INDEX_AREA = 16;
const int32_t PRIM_VERTEX_BLOCK = 160;

// Where a grab copies from.
enum : int32_t { GRAB_FRONT = 0, GRAB_BACK = 1, GRAB_IMAGE = 2 };

struct grab_desc {
    int32_t source;
    int32_t x, y;
    int32_t width, height;
    int32_t x_step, y_step; // 0 and 0: a plain rectangle
    int32_t color_key;
    int32_t src_width, src_height, src_pitch, src_bytes_per_pixel;
    uint8_t *src_pixels;
    pixel_format format; // of a GRAB_IMAGE source
    uint8_t *dest_pixels;
};

// The pool.
prim_batch_pool *prim_batch_pool_create(int32_t batch_capacity, int32_t record_capacity,
                                        int32_t chunk_capacity, int32_t vertex_block_capacity,
                                        app_record *app);
prim_batch_pool *prim_batch_pool_reset(prim_batch_pool *pool);
prim_batch_pool *prim_batch_pool_trim(prim_batch_pool *pool);
void prim_batch_pool_free(prim_batch_pool *pool);
// The app record's pool; null without one.
prim_batch_pool *app_prim_batch_pool_reset(app_record *app);

// Batches.
prim_batch *prim_batch_create(int clip, int kind, render_setup *setup, const char *path,
                              prim_batch_pool *pool);
void prim_batch_destroy(prim_batch *batch);
prim_batch **prim_batch_release(prim_batch **batch);
void prim_batch_set_clip(int32_t value, prim_batch *batch);
void prim_batch_set_enabled(int32_t value, prim_batch *batch);

// The instance way.
draw_instance *prim_batch_new_instance(prim_batch *batch);
prim_batch *prim_batch_clear_instances(prim_batch *batch);

// The matrix and prim_record of one new instance.
struct prim_instance_pair {
    float_matrix *matrix;
    prim_record *record;
};
prim_instance_pair *prim_batch_new_instance_pair(prim_instance_pair *pair, prim_batch *batch);

// z and rhw arrive as the raw bits of floats.
prim_record *prim_batch_add_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color,
                                 int32_t unused, uint32_t z, prim_batch *batch);
prim_record *prim_batch_add_rect_gouraud(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c0,
                                         uint32_t c1, uint32_t c2, uint32_t c3, int32_t unused,
                                         uint32_t z, prim_batch *batch);
prim_record *prim_batch_add_sprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                                   int32_t uw, int32_t vh, uint32_t flags, uint32_t z, uint32_t rhw,
                                   prim_batch *batch);
prim_record *prim_batch_add_sprite_color(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                                         int32_t v, int32_t uw, int32_t vh, uint32_t color,
                                         uint32_t flags, uint32_t z, uint32_t rhw,
                                         prim_batch *batch);
prim_record *prim_batch_add_sprite_gouraud(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                                           int32_t v, int32_t uw, int32_t vh, uint32_t c0,
                                           uint32_t c1, uint32_t c2, uint32_t c3, uint32_t flags,
                                           uint32_t z, uint32_t rhw, prim_batch *batch);
prim_record *prim_batch_add_tri(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2, uint32_t color, int32_t unused, uint32_t z,
                                prim_batch *batch);
prim_record *prim_batch_add_tri_gouraud(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                        int32_t y2, uint32_t c0, uint32_t c1, uint32_t c2,
                                        int32_t unused, uint32_t z, prim_batch *batch);
prim_record *prim_batch_add_tri_tex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2, float u0, float v0, float u1, float v1, float u2,
                                    float v2, uint32_t flags, uint32_t z, uint32_t rhw,
                                    prim_batch *batch);

// Writes one primitive into vertex group 0 of its batch's render group.
void prim_batch_write_prim(int skip_page, render_state *state, prim_record *record);

int prim_batch_set_palette(int first, int count, const uint32_t *entries, int dest_first,
                           prim_batch *batch);

// Grabs of a screen rectangle into a textured batch.
grab_desc *grab_desc_clear(grab_desc *desc);
tex_data *grab_make_tex_data(grab_desc *desc, app_record *app);
prim_batch *prim_batch_create_grab(int kind, int blend_mode, int winding, grab_desc *desc,
                                   instance_list *list, prim_batch_pool *pool);

// The in-memory template of kinds 0-15; null for other kinds.
polygon_data *prim_template_build(int kind);
