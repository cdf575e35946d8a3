// Bulk filling of primitive batches, the Direct3D batch routines and sprite sheets.
#include "graphics/dx_spr.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_rendx.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/sort_list.h"
#include "host/host_display.h"
#include "mem/heap.h"
#include "mem/mem.h"

// Turns 2D and 3D primitives into indexed Direct3D draw calls. A caller reserves room with
// prim_batch_begin or prim_batch_begin_lines, writes vertices through the batch's cursors and
// calls prim_batch_flush, which runs the routines prim_batch_bind_slots took from the driver table
// or hands the batch to the sort list. Reservations live in chunks from a shared pool and count
// only while the batch's generation equals that of its instance list. Sprite sheets take another
// path: a cell is either drawn at once or stored as an instance with a quad from the sheet's own
// pool.
static const char SRC[] = "lib/src/graphics/dx_spr";

static const uint32_t WHITE = 0xFFFFFFFFu;
// Black with full alpha, so no highlight is added; Direct3D reads the specular alpha as the fog
// factor, where 255 means unfogged.
static const uint32_t SPECULAR = 0xFF000000u;

// ---- index lists

void index_list_build(int forward, int32_t vertices_per_prim, int32_t indices_per_prim, int32_t n,
                      int32_t first_vertex, uint16_t *out) {
    // Nothing is written for a null out or a count below 1. Otherwise out must have room for n *
    // indices_per_prim values, and the highest vertex number must fit 16 bits, since the cast
    // would wrap it silently.
    if (!out || n <= 0) return;
    int32_t v = first_vertex;
    for (int32_t i = 0; i < n; i++, v += vertices_per_prim) {
        if (indices_per_prim == 6) {
            // Two triangles share the edge between vertices 1 and 2. With v = 4 the forward order
            // gives 4 5 6 7 6 5 and the reversed one 6 5 4 7 5 6, which flips the winding of both
            // halves.
            const int32_t f[6] = {0, 1, 2, 3, 2, 1}, r[6] = {2, 1, 0, 3, 1, 2};
            for (int k = 0; k < 6; k++)
                *out++ = uint16_t(v + (forward ? f[k] : r[k]));
        } else if (indices_per_prim == 3) {
            for (int k = 0; k < 3; k++)
                *out++ = uint16_t(v + (forward ? k : 2 - k));
        } else {
            // Lines end up here; they have no winding, so forward is ignored.
            for (int k = 0; k < indices_per_prim; k++)
                *out++ = uint16_t(v + k);
        }
    }
}

void prim_batch_build_indices(int32_t n, uint16_t *out, prim_batch *batch) {
    if (!batch) return;
    const int32_t first = batch->chunks ? batch->chunks->index_count : 0;
    index_list_build((batch->batch_flags & PRIM_FLAG_FORWARD) != 0, batch->vertices_per_prim,
                     batch->indices_per_prim, n, first, out);
}

void line_index_build(int32_t n, uint16_t *out) {
    index_list_build(1, 2, 2, n, 0, out);
}

int prim_batch_pool_build_indices(int32_t n, prim_batch_pool *pool) {
    // 16384 quads use 65536 vertices, the highest being 65535, the last number a 16-bit index can
    // hold.
    if (!pool || n <= 0 || n > 65536 / 4) return 0;
    // The sizes are indices per primitive and must stay in the order of the PRIM_INDEX_ constants
    // that the fills below use.
    const int32_t sizes[PRIM_INDEX_LISTS] = {3, 6, 3, 6, 2};
    for (int i = 0; i < PRIM_INDEX_LISTS; i++) {
        // The old lists are freed first, and prim_batch_bind_slots copies these pointers into
        // batches, so a batch bound before a rebuild has to be bound again.
        mem_free(pool->index_lists[i], SRC, __LINE__);
        pool->index_lists[i] = static_cast<uint16_t *>(
            mem_malloc(size_t(n) * size_t(sizes[i]) * sizeof(uint16_t), SRC, __LINE__));
        // Returning here leaves the lists already allocated unfilled, so none of them may be used
        // after a 0 result.
        if (!pool->index_lists[i]) return 0;
    }
    index_list_build(1, 3, 3, n, 0, pool->index_lists[PRIM_INDEX_TRI]);
    index_list_build(1, 4, 6, n, 0, pool->index_lists[PRIM_INDEX_QUAD]);
    index_list_build(0, 3, 3, n, 0, pool->index_lists[PRIM_INDEX_TRI_REVERSED]);
    index_list_build(0, 4, 6, n, 0, pool->index_lists[PRIM_INDEX_QUAD_REVERSED]);
    line_index_build(n, pool->index_lists[PRIM_INDEX_LINE]);
    return 1;
}

// ---- slot binding

static driver_table *table_of(const prim_batch *batch) {
    app_record *app = batch->pool ? batch->pool->app : nullptr;
    return app ? app->driver_table : nullptr;
}

// Derives the primitive layout and the setup and draw routines from the batch's kind, flags and
// texture. It has to run again when one of these changes, as the results are stored in the batch.
// Without a driver table the layout is still set, but both routines stay null.
void prim_batch_bind_slots(uint32_t batch_flags, prim_batch *batch) {
    if (!batch) return;
    batch->batch_flags = batch_flags;
    batch->setup = nullptr;
    batch->draw = nullptr;
    // A sheet is laid out and drawn as a textured quad, kind 12.
    const int kind = batch->kind == PRIM_SHEET ? 12 : batch->kind;
    const bool forward = (batch_flags & PRIM_FLAG_FORWARD) != 0;
    uint16_t *const *lists = batch->pool ? batch->pool->index_lists : nullptr;
    // The line layout is filled in for each kind of batch, because prim_batch_begin_lines reads
    // these fields and not the general ones.
    batch->line_vertices = 2;
    batch->line_indices = 2;
    batch->line_vertex_bytes = 64;
    batch->line_index_bytes = 4;
    batch->line_index_list = lists ? lists[PRIM_INDEX_LINE] : nullptr;
    if (kind == PRIM_LINE_FLAT || kind == PRIM_LINE_GOURAUD) {
        batch->vertices_per_prim = 2;
        batch->indices_per_prim = 2;
        batch->shared_indices = batch->line_index_list;
    } else {
        // Past the line kinds, 8 and above are quads and lower ones triangles: kind 2 is a Gouraud
        // triangle, kind 10 the same shading on a quad.
        const bool quad = kind >= 8;
        batch->vertices_per_prim = quad ? 4 : 3;
        batch->indices_per_prim = quad ? 6 : 3;
        int list = quad ? (forward ? PRIM_INDEX_QUAD : PRIM_INDEX_QUAD_REVERSED)
                        : (forward ? PRIM_INDEX_TRI : PRIM_INDEX_TRI_REVERSED);
        batch->shared_indices = lists ? lists[list] : nullptr;
    }
    // 32 is the size of one vertex, so a quad takes 128 bytes, and its six 16-bit indices take 12.
    batch->vertex_bytes = batch->vertices_per_prim * 32;
    batch->index_bytes = batch->indices_per_prim * 2;
    batch->palette_mode = 0;

    driver_table *t = table_of(batch);
    if (!t) return;
    switch (kind) {
    case 0:
    case 8:
        batch->setup = t->batch_setup_flat;
        batch->draw = t->batch_draw_flat;
        break;
    case 2:
    case 10:
        batch->setup = t->batch_setup_gouraud;
        batch->draw = t->batch_draw_gouraud;
        break;
    case 4:
    case 6:
    case 12:
    case 14: {
        texture *tex = batch->state ? batch->state->tex : nullptr;
        // A textured kind without a texture keeps null routines, so prim_batch_flush draws nothing
        // for it.
        if (!tex) break;
        if (!tex->palette) {
            batch->setup = t->batch_setup_tex;
            batch->draw = t->batch_draw_tex;
            break;
        }
        // PRIM_FLAG_PAGE_PER_PRIM wins over PRIM_FLAG_ONE_PAGE. A palette of 3 pages gives mode 2
        // with neither flag set, mode 1 with ONE_PAGE alone, and mode 2 again with both.
        const bool per_prim = (tex->palette->pages > 1 && !(batch_flags & PRIM_FLAG_ONE_PAGE)) ||
                              (batch_flags & PRIM_FLAG_PAGE_PER_PRIM);
        batch->palette_mode = per_prim ? 2 : 1;
        batch->setup = per_prim ? t->batch_setup_pal : t->batch_setup_page;
        batch->draw = t->batch_draw_pages;
        break;
    }
    case 1:
    case 9:
        batch->setup = t->batch_setup_3d_flat;
        batch->draw = t->batch_draw_3d_flat;
        break;
    case 3:
    case 11:
        batch->setup = t->batch_setup_3d_gouraud;
        batch->draw = t->batch_draw_3d_gouraud;
        break;
    case PRIM_LINE_FLAT:
        batch->setup = t->batch_setup_lines;
        batch->draw = t->batch_draw_lines;
        break;
    case PRIM_LINE_GOURAUD:
        batch->setup = t->batch_setup_lines3;
        batch->draw = t->batch_draw_lines3;
        break;
    default:
        break;
    }
}

// ---- reservations

namespace {
// The sizes of one primitive, letting reserve serve the general and the line layout with the same
// code.
struct layout {
    int32_t vertices, indices, vertex_bytes, index_bytes;
    uint16_t *shared;
};
} // namespace

// Makes room for n primitives in the newest chunk, or in a new one if they don't fit, and points
// the cursors at it. A count below 1 is taken as 1. On 0 the cursors may still point into an
// earlier reservation, so callers must test the result before writing.
static int reserve(int32_t n, const layout &l, bool lines, prim_batch *batch) {
    if (!batch || !batch->pool || !batch->instances) return 0;
    if (n < 1) n = 1;
    const uint32_t generation = batch->instances->generation;
    // A different generation means the chunks belong to an earlier round. They are only forgotten
    // here, not freed; clearing free_slots forces a new chunk below.
    if (batch->generation != generation) {
        batch->reserved = 0;
        batch->free_slots = 0;
        batch->chunks = nullptr;
        if (!lines) batch->single_page = -1;
        batch->generation = generation;
    }
    // A reservation is never split over two chunks. After 10 primitives a 32-slot chunk has 22
    // left; asking for 25 then opens another chunk and leaves those 22 unused.
    if (batch->free_slots < n) {
        // 16-bit indices reach 65536 vertices at most.
        if (int64_t(n) * l.vertices > 65536) {
            debug_printf("ERROR: TOO MANY PRIMITIVES IN ONE RESERVATION %d\n", n);
            return 0;
        }
        prim_batch_pool *pool = batch->pool;
        auto *chunk = static_cast<prim_chunk *>(heap_alloc(pool->chunks));
        if (!chunk) return 0;
        // Small requests share a chunk of 32 slots, while a larger one gets a chunk of exactly its
        // own size, which is then full.
        const int32_t c = n <= 32 ? 32 : n;
        auto *blocks = static_cast<uint8_t *>(heap_alloc_run(c, pool->vertex_blocks));
        if (!blocks) {
            // The chunk record goes back to its pool, otherwise each failed run of blocks would
            // lose one.
            heap_free(chunk, pool->chunks);
            return 0;
        }
        memset(chunk, 0, sizeof *chunk);
        chunk->batch = batch;
        chunk->vertex_start = chunk->vertices = blocks;
        // The run of c blocks is used as three arrays in a row: all the vertices, then all the
        // indices, then one page byte per primitive. The areas are sized by c, not n, so that
        // later reservations can continue each array.
        chunk->index_start = reinterpret_cast<uint16_t *>(blocks + size_t(PRIM_VERTEX_AREA) * c);
        chunk->page_start = chunk->pages = blocks + size_t(PRIM_VERTEX_AREA + PRIM_INDEX_AREA) * c;
        // New chunks go to the head of the list, so prim_batch_flush draws the newest chunk first.
        chunk->next = batch->chunks;
        batch->chunks = chunk;
        // Index values count from the chunk's own first vertex, so one shared list fits any chunk
        // whatever its place in the pool. Longer requests, or a pool without lists, get a list
        // written into the chunk's own index area.
        if (n <= PRIM_SHARED_INDEX_PRIMS && l.shared) {
            chunk->indices = l.shared;
        } else {
            chunk->indices = chunk->index_start;
            if (lines)
                line_index_build(n, chunk->index_start);
            else
                index_list_build((batch->batch_flags & PRIM_FLAG_FORWARD) != 0, l.vertices,
                                 l.indices, n, 0, chunk->index_start);
        }
        batch->next_vertex = chunk->vertex_start;
        batch->next_index = chunk->index_start;
        batch->next_page = chunk->page_start;
        batch->free_slots = c;
    }
    prim_chunk *chunk = batch->chunks;
    chunk->prim_count += n;
    batch->reserved += n;
    batch->free_slots -= n;
    // The cursors stay at the start of this reservation for the caller to write through, while the
    // next_ pointers move past it to where the following one begins.
    batch->vertex_cursor = batch->next_vertex;
    batch->index_cursor = batch->next_index;
    batch->page_cursor = batch->next_page;
    batch->next_vertex += size_t(n) * size_t(l.vertex_bytes);
    // next_index points at 16-bit values, so the byte size is halved: 12 bytes for a quad move it
    // by 6.
    batch->next_index += size_t(n) * size_t(l.index_bytes / 2);
    batch->next_page += n;
    chunk->vertex_count += n * l.vertices;
    chunk->index_count += n * l.indices;
    if (!lines) {
        app_record *app = batch->pool->app;
        // Counted when reserved, so primitives that are never flushed are included.
        if (app && app->stats) app->stats->prims_2d += n;
    }
    return 1;
}

int prim_batch_begin(int32_t n, prim_batch *batch) {
    if (!batch) return 0;
    const layout l = {batch->vertices_per_prim, batch->indices_per_prim, batch->vertex_bytes,
                      batch->index_bytes, batch->shared_indices};
    return reserve(n, l, false, batch);
}

int prim_batch_begin_lines(int32_t n, prim_batch *batch) {
    if (!batch) return 0;
    const layout l = {batch->line_vertices, batch->line_indices, batch->line_vertex_bytes,
                      batch->line_index_bytes, batch->line_index_list};
    return reserve(n, l, true, batch);
}

// Moves the vertex cursor on by one primitive. Nothing checks it against the reservation, so the
// caller must not write more primitives than it asked for.
void prim_batch_advance(prim_batch *batch) {
    if (batch && batch->vertex_cursor)
        batch->vertex_cursor = static_cast<uint8_t *>(batch->vertex_cursor) + batch->vertex_bytes;
}

// For batches with a page per primitive: both cursors have to move together, or a primitive would
// be drawn with its neighbour's page.
void prim_batch_advance_page(prim_batch *batch) {
    if (!batch) return;
    prim_batch_advance(batch);
    if (batch->page_cursor) batch->page_cursor++;
}

void prim_batch_advance_line(prim_batch *batch) {
    if (batch && batch->vertex_cursor)
        batch->vertex_cursor =
            static_cast<uint8_t *>(batch->vertex_cursor) + batch->line_vertex_bytes;
}

prim_batch *prim_batch_reset(prim_batch *batch) {
    // With generation 0 a flush returns at once, and the next reservation sees a mismatch with any
    // nonzero generation and starts afresh. The chunks themselves are not handed back here.
    if (batch) batch->generation = 0;
    return batch;
}

// Draws what was reserved in the current generation, or queues it. The reservations are left in
// place, so a second flush without prim_batch_reset between them submits the same primitives
// again.
void prim_batch_flush(prim_batch *batch, app_record *app) {
    if (!batch || !batch->instances || batch->generation == 0 ||
        batch->generation != batch->instances->generation)
        return;
    render_group *group = batch->group;
    if (app && app->sort_enabled && group && group->states && group->states->sort) {
        // The sort list receives the batch itself, and neither setup nor draw runs in this call.
        sort_list_add_batch(batch, app);
        return;
    }
    if (batch->chunks && batch->setup) {
        // Setup runs once, with the newest chunk standing for the whole batch; it must therefore
        // depend only on what all the chunks share.
        batch->setup(group, batch->chunks, app);
        for (prim_chunk *c = batch->chunks; c; c = c->next)
            if (batch->draw) batch->draw(group, c, app);
    }
}

// ---- Direct3D set-up routines

static render_state *group_state(render_group *group) {
    return group && group->use_states ? group->states : nullptr;
}

void d3d_batch_setup_plain(render_group *group, prim_chunk *, app_record *app) {
    if (render_state *s = group_state(group)) gfx_apply_render_state(s, app);
}

void d3d_batch_setup_lines(render_group *group, prim_chunk *chunk, app_record *app) {
    d3d_batch_setup_plain(group, chunk, app);
}

void d3d_batch_setup_tex(render_group *group, prim_chunk *, app_record *app) {
    if (render_state *s = group_state(group)) gfx_apply_render_state_restored(s, app);
}

// Sets no palette page, since the pages can differ between primitives; d3d_batch_draw_pages
// selects one for each run.
void d3d_batch_setup_pal(render_group *group, prim_chunk *chunk, app_record *app) {
    d3d_batch_setup_tex(group, chunk, app);
}

void d3d_batch_setup_page(render_group *group, prim_chunk *chunk, app_record *app) {
    render_state *s = group_state(group);
    if (!s) return;
    gfx_apply_render_state_restored(s, app);
    prim_batch *batch = chunk ? chunk->batch : nullptr;
    // -1 means no page was chosen. reserve puts it back to -1 at the first non-line reservation of
    // a generation, so single_page has to be set after that reservation.
    if (batch && batch->single_page != -1) render_state_set_page(batch->single_page, s);
}

void d3d_batch_setup_3d(render_group *group, prim_chunk *chunk, app_record *app) {
    render_state *s = group_state(group);
    if (!s) return;
    gfx_apply_render_state(s, app);
    prim_batch *batch = chunk ? chunk->batch : nullptr;
    if (!batch || !app || !app->d3d_device2) return;
    // The world matrix is read when the batch is drawn, either through the caller's pointer, which
    // must still be valid then, or from the copy in the batch. A null pointer keeps the device's
    // current matrix.
    const float_matrix *m = batch->world_by_address ? batch->world_address : &batch->world;
    if (m)
        dx_check(host_device_set_transform(app->d3d_device2, HOST_D3DTRANSFORMSTATE_WORLD, m), SRC,
                 __LINE__);
}

// ---- Direct3D draw routines

static void draw_indexed(uint32_t type, uint32_t vertex_type, const void *vertices,
                         int32_t vertex_count, const uint16_t *indices, int32_t index_count,
                         const render_group *group, app_record *app) {
    if (!app || !vertices || !indices || index_count <= 0) return;
    // The execute-buffer flavour has no second device: its pre-transformed triangles
    // run through an execute buffer of their own, with the batch's states in it.
    if (!app->d3d2 && !app->d3d_device2) {
        // Other types, such as lines or untransformed vertices, draw nothing in this flavour.
        if (type == HOST_D3DPT_TRIANGLELIST && vertex_type == HOST_D3DVT_TLVERTEX)
            d3d1_draw_tl_triangles(group_state(const_cast<render_group *>(group)), vertices,
                                   vertex_count, indices, index_count, group ? group->clip : 1,
                                   app);
        return;
    }
    if (!app->d3d_device2) return;
    const uint32_t flags = group && group->clip
                               ? HOST_D3DDP_DONOTUPDATEEXTENTS
                               : HOST_D3DDP_DONOTUPDATEEXTENTS | HOST_D3DDP_DONOTCLIP;
    uint32_t r;
    // The driver can report that it is still busy with an earlier draw; the call is repeated until
    // it gives another result, and only that one is checked.
    do {
        r = host_device_draw_indexed_primitive(app->d3d_device2, type, vertex_type, vertices,
                                               uint32_t(vertex_count), indices,
                                               uint32_t(index_count), flags);
    } while (r == HOST_DDERR_WASSTILLDRAWING);
    dx_check(r, SRC, __LINE__);
}

static void draw_chunk(uint32_t type, uint32_t vertex_type, render_group *group, prim_chunk *c,
                       app_record *app) {
    if (!c) return;
    draw_indexed(type, vertex_type, c->vertices, c->vertex_count, c->indices, c->index_count, group,
                 app);
}

void d3d_batch_draw_2d(render_group *group, prim_chunk *chunk, app_record *app) {
    draw_chunk(HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, group, chunk, app);
}

// These vertices are lit but not transformed, so the world matrix from d3d_batch_setup_3d applies
// to them, unlike the screen coordinates of the 2D and line routines.
void d3d_batch_draw_3d(render_group *group, prim_chunk *chunk, app_record *app) {
    draw_chunk(HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_LVERTEX, group, chunk, app);
}

void d3d_batch_draw_lines(render_group *group, prim_chunk *chunk, app_record *app) {
    draw_chunk(HOST_D3DPT_LINELIST, HOST_D3DVT_TLVERTEX, group, chunk, app);
}

// Splits the chunk into runs of neighbouring primitives with the same page and draws each run with
// its page selected. Pages 2 2 5 take two draws, while 2 5 2 takes three, because primitives are
// not reordered.
void d3d_batch_draw_pages(render_group *group, prim_chunk *chunk, app_record *app) {
    render_state *s = group_state(group);
    if (!s || !chunk || !chunk->batch || !chunk->pages) return;
    const prim_batch *batch = chunk->batch;
    int32_t start = 0;
    while (start < chunk->prim_count) {
        const uint8_t page = chunk->pages[start];
        int32_t end = start + 1;
        while (end < chunk->prim_count && chunk->pages[end] == page)
            end++;
        const int32_t run = end - start;
        render_state_set_page(page, s);
        // Each run passes its own first vertex and starts again at the front of the index list, as
        // the indices count from the vertex pointer given. For quads with pages 2 2 5 the second
        // run begins at byte 256 and draws 4 vertices with 6 indices.
        draw_indexed(HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX,
                     chunk->vertices + size_t(start) * size_t(batch->vertex_bytes),
                     run * batch->vertices_per_prim, chunk->indices, run * batch->indices_per_prim,
                     group, app);
        start = end;
    }
}

// ---- sprite sheets

// Every chunk of a cell pool starts with drawable vertices, not only the first.
static void cells_init(void *owner, heap_pool *chunk) {
    const auto *sheet = static_cast<const sprite_sheet *>(owner);
    const float z = sheet ? sheet->z : 0.0f;
    const host_d3d_tlvertex v = {0.0f, 0.0f, z, 1.0f, WHITE, SPECULAR, 0.0f, 0.0f};
    auto *out = reinterpret_cast<host_d3d_tlvertex *>(chunk->memory);
    // A block of 128 bytes holds four 32-byte vertices. add_cell later writes only positions and
    // texture coordinates, so the colour, specular and rhw set here are what the cells are drawn
    // with.
    const int32_t count = chunk->blocks_per_chunk * 4;
    for (int32_t i = 0; i < count; i++)
        out[i] = v;
}

void sprite_sheet_free(sprite_sheet *sheet) {
    if (!sheet) return;
    heap_destroy(sheet->cells);
    mem_free(sheet, SRC, __LINE__);
}

prim_batch *prim_batch_create_sheet(int32_t cell_width, int32_t cell_height,
                                    int32_t cell_texel_width, int32_t cell_texel_height,
                                    int32_t capacity, float z, int clip, render_setup *setup,
                                    const char *path, prim_batch_pool *pool) {
    // The setup is dereferenced further down, so null is refused before anything is allocated.
    if (capacity < 1 || !setup) return nullptr;
    prim_batch *batch = prim_batch_create(clip, PRIM_SHEET, setup, path, pool);
    if (!batch) return nullptr;
    auto *sheet = static_cast<sprite_sheet *>(mem_calloc(1, sizeof(sprite_sheet), SRC, __LINE__));
    bool ok = sheet != nullptr;
    if (ok) {
        // Attached before the remaining steps, so that on a later failure prim_batch_destroy is
        // given a batch that already refers to its sheet.
        batch->sheet = sheet;
        const tex_data *data =
            batch->state && batch->state->tex ? batch->state->tex->data : nullptr;
        sheet->cell_width = cell_width;
        sheet->cell_height = cell_height;
        sheet->cell_width_f = float(cell_width);
        sheet->cell_height_f = float(cell_height);
        sheet->tex_width = data ? data->format.width : 0;
        sheet->tex_height = data ? data->format.height : 0;
        // Without texture data the size is 0 and so is its inverse, which avoids a division by
        // zero and puts all the coordinates derived from texels at 0.
        sheet->inv_width = sheet->tex_width > 0 ? 1.0f / float(sheet->tex_width) : 0.0f;
        sheet->inv_height = sheet->tex_height > 0 ? 1.0f / float(sheet->tex_height) : 0.0f;
        sheet->cell_texel_width = cell_texel_width;
        sheet->cell_texel_height = cell_texel_height;
        // The cell's extent in texture coordinates: 32 texels of a texture 256 wide give 0.125.
        sheet->cell_u = float(cell_texel_width) * sheet->inv_width;
        sheet->cell_v = float(cell_texel_height) * sheet->inv_height;
        // Must be set before the pool is created, because cells_init reads it from the sheet.
        sheet->z = z;
        sheet->capacity = capacity;
        const int64_t bytes = int64_t(capacity) * 128;
        // Beyond 16777215 cells the byte count no longer fits 32 bits; the pool is then not
        // created and the call fails.
        if (bytes <= INT32_MAX)
            sheet->cells = heap_create_ex(128, int32_t(bytes), 0, sheet, cells_init);
        ok = sheet->cells != nullptr;
    }
    // An immediate sheet needs just one quad, rewritten for every cell. Its depth, colours and rhw
    // are set once here.
    if (ok && (setup->flags & RSD_FLAG_SPRITE_IMMEDIATE)) {
        batch->immediate = 1;
        batch->quad = static_cast<host_d3d_tlvertex *>(
            mem_malloc(4 * sizeof(host_d3d_tlvertex), SRC, __LINE__));
        ok = batch->quad != nullptr;
        if (ok)
            for (int i = 0; i < 4; i++)
                batch->quad[i] = {0.0f, 0.0f, z, 1.0f, WHITE, SPECULAR, 0.0f, 0.0f};
    }
    if (!ok) {
        prim_batch_destroy(batch);
        return nullptr;
    }
    return batch;
}

// Draws the render group's first vertex array with its substitute vertices.
static void draw_group_vertices(render_group *group, app_record *app) {
    if (!group || !app || !app->d3d_device2 || !group->arrays || !group->arrays[0]) return;
    render_state *s = group->states;
    texture *tex = s ? s->tex : nullptr;
    // Done before the handle is read below, so that a handle changed by the restore is the one
    // used.
    if (tex && tex->video_surface &&
        host_surface_is_lost(tex->video_surface) == HOST_DDERR_SURFACELOST)
        tex_restore(tex);
    host_d3d_device *dev = app->d3d_device2;
    // The second handle has priority; 0 selects no texture.
    const uint32_t handle = tex ? (tex->handle2 ? tex->handle2 : tex->handle) : 0;
    dx_check(host_device_set_render_state(dev, HOST_D3DRS_TEXTUREHANDLE, handle), SRC, __LINE__);
    if (s)
        dx_check(host_device_set_render_state(dev, HOST_D3DRS_SHADEMODE, s->shade_mode), SRC,
                 __LINE__);
    vertex_array *a = group->arrays[0];
    // The clip flag is written into the array itself and stays there after the draw, so both cases
    // have to set it explicitly.
    if (group->clip)
        a->flags &= ~uint32_t(HOST_D3DDP_DONOTCLIP);
    else
        a->flags |= HOST_D3DDP_DONOTCLIP;
    if (!a->indices || a->index_count <= 0) return;
    uint32_t r;
    do {
        // The vertices come from the group's immediate quad and their number is fixed at 4; only
        // the indices, types and flags are the array's.
        r = host_device_draw_indexed_primitive(dev, a->primitive_type, a->vertex_type,
                                               group->immediate, 4, a->indices,
                                               uint32_t(a->index_count), a->flags);
    } while (r == HOST_DDERR_WASSTILLDRAWING);
    dx_check(r, SRC, __LINE__);
}

// Builds the screen rectangle and texture rectangle of one cell and either draws it now or keeps
// it as an instance. A cell of 32 by 32 at 10, 20 covers 10 to 42 across and 20 to 52 down.
// Callers get no result when a pool runs out; the cell is just left out.
static void add_cell(int32_t x, int32_t y, float u0, float v0, int32_t page, const float *z,
                     prim_batch *batch) {
    if (!batch || !batch->sheet) return;
    const sprite_sheet *sheet = batch->sheet;
    const float left = float(x), top = float(y);
    const float right = left + sheet->cell_width_f, bottom = top + sheet->cell_height_f;
    // Corner order is top left, bottom left, top right, bottom right, which is what the shared
    // edge 1-2 in index_list_build expects.
    const float xs[4] = {left, left, right, right}, ys[4] = {top, bottom, top, bottom};
    const float us[4] = {u0, u0, u0 + sheet->cell_u, u0 + sheet->cell_u};
    const float vs[4] = {v0, v0 + sheet->cell_v, v0, v0 + sheet->cell_v};
    if (batch->immediate) {
        if (!batch->quad || !batch->group) return;
        for (int i = 0; i < 4; i++) {
            batch->quad[i].sx = xs[i];
            batch->quad[i].sy = ys[i];
            batch->quad[i].tu = us[i];
            batch->quad[i].tv = vs[i];
        }
        // draw_group_vertices reads the group's copy, not the batch's quad, so the copy must come
        // first.
        memcpy(batch->group->immediate, batch->quad, sizeof batch->group->immediate);
        draw_group_vertices(batch->group, batch->pool ? batch->pool->app : nullptr);
        return;
    }
    // The cell's vertices first: an instance without them would draw the template.
    auto *quad = static_cast<host_d3d_tlvertex *>(heap_alloc(sheet->cells));
    if (!quad) return;
    draw_instance *inst = prim_batch_new_instance(batch);
    if (!inst) {
        // The quad has no owner yet and would otherwise stay taken until the pool is reset.
        heap_free(quad, sheet->cells);
        return;
    }
    for (int i = 0; i < 4; i++) {
        quad[i].sx = xs[i];
        quad[i].sy = ys[i];
        quad[i].tu = us[i];
        quad[i].tv = vs[i];
        if (z) quad[i].sz = *z;
    }
    auto *record = static_cast<prim_record *>(inst->data);
    // The record only points at the quad, which therefore has to stay in the sheet's pool for as
    // long as the instance may be drawn.
    record->quad = quad;
    record->page = page;
}

// Converts a texel position to a texture coordinate: texel 64 of a texture 256 wide becomes 0.25.
// Without a sheet the result is 0, and add_cell then drops the cell anyway.
static float texel_u(int32_t texel_x, const prim_batch *batch) {
    return batch && batch->sheet ? float(texel_x) * batch->sheet->inv_width : 0.0f;
}

static float texel_v(int32_t texel_y, const prim_batch *batch) {
    return batch && batch->sheet ? float(texel_y) * batch->sheet->inv_height : 0.0f;
}

void prim_batch_add_cell(int32_t x, int32_t y, int32_t texel_x, int32_t texel_y,
                         prim_batch *batch) {
    add_cell(x, y, texel_u(texel_x, batch), texel_v(texel_y, batch), 0, nullptr, batch);
}

void prim_batch_add_cell_page(int32_t x, int32_t y, int32_t texel_x, int32_t texel_y, int32_t page,
                              prim_batch *batch) {
    add_cell(x, y, texel_u(texel_x, batch), texel_v(texel_y, batch), page, nullptr, batch);
}

void prim_batch_add_cell_z(int32_t x, int32_t y, int32_t texel_x, int32_t texel_y, float z,
                           prim_batch *batch) {
    add_cell(x, y, texel_u(texel_x, batch), texel_v(texel_y, batch), 0, &z, batch);
}

// Takes the top left corner as finished texture coordinates; the far corner still comes from the
// cell size fixed when the sheet was created.
void prim_batch_add_cell_uv(int32_t x, int32_t y, float u, float v, prim_batch *batch) {
    add_cell(x, y, u, v, 0, nullptr, batch);
}

void prim_batch_add_cell_uv_z(int32_t x, int32_t y, float u, float v, float z, prim_batch *batch) {
    add_cell(x, y, u, v, 0, &z, batch);
}

// Releases all the cell quads at once but leaves the instances alone. Existing records would then
// point at blocks that can be handed out again, so the instances must be cleared too before more
// cells are added or drawn.
prim_batch *prim_batch_reset_sheet(prim_batch *batch) {
    if (batch && batch->kind == PRIM_SHEET && batch->sheet) heap_reset(batch->sheet->cells);
    return batch;
}

// ---- test routines

static void put_tl(uint8_t *out, float x, float y, uint32_t color, float u, float v) {
    const host_d3d_tlvertex t = {x, y, 0.5f, 1.0f, color, SPECULAR, u, v};
    memcpy(out, &t, 32);
}

// Shows the whole order of use: reserve, write at the cursor, flush, then reset so that the next
// call starts with a new reservation.
void prim_batch_test_lines(prim_batch *batch, app_record *app) {
    if (!prim_batch_begin_lines(2, batch)) return;
    auto *out = static_cast<uint8_t *>(batch->vertex_cursor);
    put_tl(out, 10.0f, 10.0f, 0xFFFF0000u, 0, 0);
    put_tl(out + 32, 300.0f, 10.0f, 0xFF00FF00u, 0, 0);
    put_tl(out + 64, 10.0f, 20.0f, 0xFF0000FFu, 0, 0);
    put_tl(out + 96, 300.0f, 200.0f, WHITE, 0, 0);
    prim_batch_flush(batch, app);
    prim_batch_reset(batch);
}

// Writes the corners in the same order as add_cell, 128 bytes in all.
static void put_quad(uint8_t *out, float x, float y, float size, uint32_t color, float u0, float v0,
                     float du, float dv) {
    put_tl(out, x, y, color, u0, v0);
    put_tl(out + 32, x, y + size, color, u0, v0 + dv);
    put_tl(out + 64, x + size, y, color, u0 + du, v0);
    put_tl(out + 96, x + size, y + size, color, u0 + du, v0 + dv);
}

void prim_batch_test_quads(prim_batch *batch, app_record *app) {
    // The vertex count is tested first, since a triangle batch would reserve only 96 bytes per
    // primitive, less than put_quad writes.
    if (!batch || batch->vertices_per_prim != 4 || !prim_batch_begin(4, batch)) return;
    auto *out = static_cast<uint8_t *>(batch->vertex_cursor);
    const uint32_t colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, WHITE};
    // Quads 100 wide every 110 units start at x = 20, 130, 240 and 350, leaving gaps of 10.
    for (int i = 0; i < 4; i++)
        put_quad(out + i * 128, 20.0f + 110.0f * float(i), 40.0f, 100.0f, colors[i], 0, 0, 1, 1);
    if (batch->page_cursor) memset(batch->page_cursor, 0, 4);
    prim_batch_flush(batch, app);
    prim_batch_reset(batch);
}

void prim_batch_test_tri(prim_batch *batch, app_record *app) {
    if (!batch || batch->vertices_per_prim != 3 || !prim_batch_begin(1, batch)) return;
    auto *out = static_cast<uint8_t *>(batch->vertex_cursor);
    put_tl(out, 100.0f, 100.0f, WHITE, 0, 0);
    put_tl(out + 32, 100.0f, 300.0f, WHITE, 0, 1);
    put_tl(out + 64, 300.0f, 100.0f, WHITE, 1, 0);
    if (batch->page_cursor) *batch->page_cursor = 0;
    prim_batch_flush(batch, app);
    prim_batch_reset(batch);
}

// Covers 640 by 448 with 280 tiles of 32, through either the sheet path or one large reservation.
void prim_batch_test_grid(prim_batch *batch, app_record *app) {
    if (!batch) return;
    const int columns = 20, rows = 14;
    if (batch->kind == PRIM_SHEET) {
        // Cells are added anew in both passes, with the quads and instances released only after
        // the second.
        for (int pass = 0; pass < 2; pass++) {
            for (int j = 0; j < rows; j++)
                for (int i = 0; i < columns; i++)
                    prim_batch_add_cell(32 * i, 32 * j, 0, 0, batch);
            gfx_draw_object(batch, app);
        }
        prim_batch_reset_sheet(batch);
        prim_batch_clear_instances(batch);
        return;
    }
    if (batch->vertices_per_prim != 4 || !prim_batch_begin(columns * rows, batch)) return;
    auto *out = static_cast<uint8_t *>(batch->vertex_cursor);
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < columns; i++, out += 128)
            put_quad(out, 32.0f * float(i), 32.0f * float(j), 32.0f, WHITE, 0, 0, 1, 1);
    // One byte per primitive, so 280 bytes select page 0 for the whole grid.
    if (batch->page_cursor) memset(batch->page_cursor, 0, size_t(columns * rows));
    prim_batch_flush(batch, app);
    prim_batch_reset(batch);
}
