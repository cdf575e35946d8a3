// Primitive batches, their pool, the instance way of filling them and screen grabs.
#include "graphics/dx_graph.h"

#include <cstring>
#include <utility>

#include "file/direct.h"
#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "graphics/instance.h"
#include "mem/heap.h"
#include "mem/mem.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"
#include "polygon/tim.h"

// Turns rectangles, triangles, sprites and copied screen areas into per-instance records that are
// later written into vertex buffers. A pool is built first, with block heaps, sixteen
// one-primitive templates and shared index lists; a batch then takes a template, a render state
// and a render group from it. The add functions all reach prim_batch_new_instance, which pairs a
// draw instance with a zeroed record, and prim_batch_write_prim later copies one record into the
// group's locked vertices. Resetting the pool recycles records, chunks and vertex blocks while
// batches live on until destroyed. A grab copies pixels into new texture data and wraps that in a
// textured batch.
static const char SRC[] = "lib/src/graphics/dx_graph";

// ---- kinds

static bool kind_textured(int kind) {
    // Within 0-15 this amounts to testing bit 2, which splits both the triangles (0-7) and the
    // quads (8-15). Kind 17 is listed apart because it lies outside that pattern.
    return (kind >= 4 && kind <= 7) || (kind >= 12 && kind <= 15) || kind == PRIM_SHEET;
}

// For kinds 0-15 the listed values are those with bit 1 set; 19 is the line counterpart. Kind 6,
// binary 0110, is thus a textured gouraud triangle in 2-D.
static bool kind_gouraud(int kind) {
    switch (kind) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 10:
    case 11:
    case 14:
    case 15:
    case 19:
        return true;
    default:
        return false;
    }
}

// The range test has to come with the parity test: 17 and 19 are odd too, yet they are 2-D kinds.
static bool kind_3d(int kind) {
    return kind >= 0 && kind <= 15 && (kind & 1);
}

// Joins the two 32-bit halves of the difference into one count. The high half passes through
// uint32_t so that the shift works on an unsigned value: high 1 and low 5 give 4294967301.
static int64_t cycles_since(const cycle_count &start) {
    cycle_count now, delta;
    cycle_count_read(&now);
    cycle_count_sub(&now, &start, &delta);
    return int64_t((uint64_t(uint32_t(delta.high)) << 32) | delta.low);
}

// Reinterprets the bits instead of converting the number, so 0x3F800000 becomes 1.0f. Copying with
// memcpy avoids the aliasing problem of a pointer cast.
static float word_float(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// Any missing link in the chain from batch to statistics gives null, including a null batch, which
// add_timer can hold because it is constructed before the batch is checked.
static frame_stats *stats_of(const prim_batch *batch) {
    return batch && batch->pool && batch->pool->app ? batch->pool->app->stats : nullptr;
}

// ---- templates

static void template_free(polygon_data *p) {
    // prim_template_build also hands over half-built templates; their missing arrays are null
    // because the structure was allocated zeroed.
    if (!p) return;
    mem_free(p->vertices, SRC, __LINE__);
    mem_free(p->uvs, SRC, __LINE__);
    mem_free(p->polygons, SRC, __LINE__);
    mem_free(p->groups, SRC, __LINE__);
    mem_free(p, SRC, __LINE__);
}

// One primitive around the origin; a quad shares the two vertices on its diagonal, as
// a polygon file with merged vertices would.
polygon_data *prim_template_build(int kind) {
    // Kinds from 16 up have no template, in step with the pool's table of sixteen.
    if (kind < 0 || kind > 15) return nullptr;
    // Corner order is left -y, left +y, right -y, right +y. set_quad fills records in the same
    // order, so the indices built for a template also fit the vertices written later.
    static const polygon_vector positions[4] = {
        {-50.0f, -50.0f, 0.0f}, {-50.0f, 50.0f, 0.0f}, {50.0f, -50.0f, 0.0f}, {50.0f, 50.0f, 0.0f}};
    static const polygon_uv uvs[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    // Bit 3 separates quads from triangles. A triangle simply uses the first three corners of the
    // tables.
    const bool quad = kind >= 8;
    const bool textured = kind_textured(kind);
    const int32_t vertices = quad ? 4 : 3;
    const int32_t polygons = quad ? 2 : 1;

    auto *p = static_cast<polygon_data *>(mem_calloc(1, sizeof(polygon_data), SRC, __LINE__));
    if (!p) return nullptr;
    p->version = 1;
    p->created = 1;
    p->vertex_mode = (kind & 1) ? 1 : 2;
    p->vertex_count = vertices;
    p->polygon_count = polygons;
    p->group_count = 1;
    p->vertices = static_cast<polygon_vector *>(
        mem_calloc(size_t(vertices), sizeof(polygon_vector), SRC, __LINE__));
    p->polygons = static_cast<polygon_record *>(
        mem_calloc(size_t(polygons), sizeof(polygon_record), SRC, __LINE__));
    p->groups = static_cast<polygon_group *>(mem_calloc(1, sizeof(polygon_group), SRC, __LINE__));
    if (textured) {
        p->uv_count = vertices;
        p->uvs = static_cast<polygon_uv *>(
            mem_calloc(size_t(vertices), sizeof(polygon_uv), SRC, __LINE__));
    }
    // One check covers all the allocations above. The uv array counts as a failure just for
    // textured kinds, since the others leave it null on purpose.
    if (!p->vertices || !p->polygons || !p->groups || (textured && !p->uvs)) {
        template_free(p);
        return nullptr;
    }
    for (int32_t i = 0; i < vertices; i++) {
        p->vertices[i] = positions[i];
        if (textured) p->uvs[i] = uvs[i];
    }
    // Both triangles run in the same rotational direction and share corners 1 and 2, the diagonal.
    // Changing the order in one of them would turn it to face the other way.
    const uint16_t first[3] = {2, 1, 0}, second[3] = {3, 1, 2};
    memcpy(p->polygons[0].vertex, first, sizeof first);
    if (quad) memcpy(p->polygons[1].vertex, second, sizeof second);
    polygon_group &g = p->groups[0];
    // Picks the group kind from two properties: 0 plain flat, 1 plain gouraud, 2 textured flat, 4
    // textured gouraud. Kind 14, for example, gets 4 and kind 8 gets 0.
    g.kind = textured ? (kind_gouraud(kind) ? 4 : 2) : (kind_gouraud(kind) ? 1 : 0);
    g.polygon_count = polygons;
    g.vertex_count = vertices;
    g.textured = textured ? 1 : 0;
    return p;
}

// ---- the pool

void prim_batch_pool_free(prim_batch_pool *pool) {
    // Also serves as the cleanup for a pool whose creation failed halfway. It does not run
    // prim_batch_destroy on the batches in the heap, so their groups, states and matrices have to
    // be released beforehand, while batch->pool is still valid.
    if (!pool) return;
    for (uint16_t *&list : pool->index_lists) {
        mem_free(list, SRC, __LINE__);
        list = nullptr;
    }
    for (polygon_data *&t : pool->templates) {
        template_free(t);
        t = nullptr;
    }
    heap_destroy(pool->batches);
    heap_destroy(pool->records);
    heap_destroy(pool->chunks);
    heap_destroy(pool->vertex_blocks);
    mem_free(pool, SRC, __LINE__);
}

// Capacities count blocks, not bytes. The result is either a complete pool or null; a partial one
// is torn down before returning.
prim_batch_pool *prim_batch_pool_create(int32_t batch_capacity, int32_t record_capacity,
                                        int32_t chunk_capacity, int32_t vertex_block_capacity,
                                        app_record *app) {
    auto *pool =
        static_cast<prim_batch_pool *>(mem_calloc(1, sizeof(prim_batch_pool), SRC, __LINE__));
    if (!pool) return nullptr;
    pool->batches = heap_create_blocks(batch_capacity, int32_t(sizeof(prim_batch)), 0);
    pool->app = app;
    pool->records = heap_create_blocks(record_capacity, int32_t(sizeof(prim_record)), 0);
    pool->chunks = heap_create_blocks(chunk_capacity, int32_t(sizeof(prim_chunk)), 0);
    pool->vertex_blocks = heap_create_blocks(vertex_block_capacity, PRIM_VERTEX_BLOCK, 0);
    bool ok = pool->batches && pool->records && pool->chunks && pool->vertex_blocks;
    // Stops at the first template that fails; the remaining entries stay null from the zeroed
    // allocation, which lets prim_batch_pool_free walk the whole table.
    for (int kind = 0; kind < 16 && ok; kind++) {
        pool->templates[kind] = prim_template_build(kind);
        ok = pool->templates[kind] != nullptr;
    }
    if (ok) ok = prim_batch_pool_build_indices(PRIM_SHARED_INDEX_PRIMS, pool) != 0;
    if (!ok) {
        debug_print("ERROR: COULD NOT CREATE PRIMITIVE BATCH POOL\n");
        prim_batch_pool_free(pool);
        return nullptr;
    }
    return pool;
}

// Recycles the per-frame heaps in one go but leaves the batches heap alone. Batches stay valid,
// while record, chunk and vertex pointers obtained earlier must not be followed any more.
prim_batch_pool *prim_batch_pool_reset(prim_batch_pool *pool) {
    if (!pool) return nullptr;
    heap_reset(pool->records);
    heap_reset(pool->chunks);
    heap_reset(pool->vertex_blocks);
    pool->words[0] = pool->words[1] = 0;
    return pool;
}

// Follows the same steps as prim_batch_pool_reset, with heap_reset_trim in place of heap_reset, so
// the same pointers become stale.
prim_batch_pool *prim_batch_pool_trim(prim_batch_pool *pool) {
    if (!pool) return nullptr;
    heap_reset_trim(pool->records);
    heap_reset_trim(pool->chunks);
    heap_reset_trim(pool->vertex_blocks);
    pool->words[0] = pool->words[1] = 0;
    return pool;
}

prim_batch_pool *app_prim_batch_pool_reset(app_record *app) {
    return app ? prim_batch_pool_reset(app->prim_batch_pool) : nullptr;
}

// ---- render states

static render_state *state_for_kind(int kind, render_setup *setup, const char *path,
                                    app_record *app) {
    // Lines and plain shapes need no image, so they return before path or folder is looked at.
    int shading = kind_gouraud(kind) ? 1 : 0;
    if (!kind_textured(kind)) return render_state_create_plain(shading, setup, app);
    char saved[256] = "";
    // Loading happens inside the setup's folder. The buffer filled here is passed back after the
    // load, whether or not a state was created, so a failed load does not leave the folder
    // changed.
    if (setup->folder) dir_change_mode(&setup->mode, setup->folder, saved);
    render_state *s = render_state_create_tex(1, shading, path, setup, app);
    if (setup->folder) dir_change_mode(&setup->mode, saved, nullptr);
    return s;
}

// ---- batches

void prim_batch_destroy(prim_batch *batch) {
    if (!batch || !batch->pool) return;
    app_record *app = batch->pool->app;
    if (batch->group) {
        // Unregistering comes before freeing so that the application does not keep a pointer to a
        // dead group. The model test goes with prim_batch_create, which registers the groups it
        // builds from a template and not those of lines.
        if (batch->group->model) render_group_unregister(batch->group, app);
        render_group_free(batch->group);
    }
    // The ownership flag decides whether the texture data goes with the state; data handed in
    // through the setup stays with whoever supplied it.
    render_state_destroy(batch->owns_tex_data, batch->state);
    matrix_set_free(batch->matrices);
    sprite_sheet_free(batch->sheet);
    mem_free(batch->quad, SRC, __LINE__);
    // The heap pointer is saved first because the memset wipes batch->pool, which is needed to
    // give the block back.
    heap_pool *blocks = batch->pool->batches;
    memset(batch, 0, sizeof *batch);
    heap_free(batch, blocks);
}

// Takes the address of the caller's pointer so that it can be nulled along with the destruction. A
// pointer that is already null is accepted, because prim_batch_destroy returns early on it.
prim_batch **prim_batch_release(prim_batch **batch) {
    if (!batch) return nullptr;
    prim_batch_destroy(*batch);
    *batch = nullptr;
    return batch;
}

prim_batch *prim_batch_create(int clip, int kind, render_setup *setup, const char *path,
                              prim_batch_pool *pool) {
    // A sheet borrows the state, template and matrices of kind 12, but batch->kind keeps the 17.
    // Records copy that 17, so prim_batch_write_prim writes no vertices for them.
    const int draws_as = kind == PRIM_SHEET ? 12 : kind;
    if (!setup || !pool) return nullptr;
    // With 17 already mapped to 12, what passes here is 0-15 and the two line kinds 18 and 19.
    if (draws_as < 0 || draws_as > 19 || draws_as == PRIM_NONE) {
        debug_printf("ERROR: NO PRIMITIVE BATCH OF KIND %d\n", kind);
        return nullptr;
    }
    app_record *app = pool->app;
    render_state *state = state_for_kind(draws_as, setup, path, app);
    if (!state) return nullptr;
    auto *batch = static_cast<prim_batch *>(heap_alloc(pool->batches));
    if (!batch) {
        // The batch does not exist yet, so the state is released directly, with the same ownership
        // rule that owns_tex_data records below.
        render_state_destroy(setup->texture_data ? 0 : 1, state);
        return nullptr;
    }
    memset(batch, 0, sizeof *batch);
    batch->kind = kind;
    batch->state = state;
    batch->own_matrices = setup->matrix_count > 0 ? 1 : 0;
    batch->owns_tex_data = setup->texture_data ? 0 : 1;
    batch->pool = pool;
    // The setup's own instance list takes precedence; otherwise the batch shares the application's
    // list, if there is one.
    batch->instances = setup->instances ? setup->instances : (app ? app->instances : nullptr);
    batch->single_page = -1;

    // Shapes get a matrix set and a group built from their template. Lines get a group with
    // neither, and that group is not registered here.
    if (draws_as <= 15) {
        batch->matrices = matrix_set_create(setup->matrix_count);
        if (batch->matrices) {
            float_matrix *world = mat_identity(mat_create());
            gfx_set_matrix(0, world, batch->matrices, app);
            // After gfx_set_matrix the set may hold this very pointer or not. The temporary is
            // freed only in the second case; freeing it in the first would leave the set with a
            // dangling world matrix.
            if (batch->matrices->world != world) mat_free(world);
            batch->group = gfx_create_render_group(batch->matrices, state,
                                                   pool->templates[draws_as], setup, app);
        }
        if (batch->group) {
            batch->group->instances.matrix_mode = kind_3d(draws_as) ? 1 : 0;
            // Without matrices of its own a batch is inactive for instances, and
            // prim_batch_new_instance refuses it by the same flag.
            batch->group->instances.active = batch->own_matrices;
            batch->group->clip = clip;
            render_group_register(batch->group, app);
        }
    } else {
        batch->group = gfx_create_render_group(nullptr, state, nullptr, setup, app);
    }
    // Stores factors that turn texel positions into 0-1 coordinates. A width of 256 gives 1/256,
    // so texel 64 maps to 0.25. Without a known size the factors stay 0 and all scaled coordinates
    // become 0.
    if (kind_textured(draws_as) && state->tex && state->tex->data) {
        const pixel_format &f = state->tex->data->format;
        if (f.width > 0) batch->u_scale = 1.0f / float(f.width);
        if (f.height > 0) batch->v_scale = 1.0f / float(f.height);
    }
    prim_batch_bind_slots(setup->batch_flags, batch);
    // From here on a failure goes through prim_batch_destroy, which also releases the state and
    // the matrices. Texture data from the setup is not owned and remains the caller's to free, as
    // prim_batch_create_grab does.
    if (!batch->group) {
        prim_batch_destroy(batch);
        return nullptr;
    }
    return batch;
}

void prim_batch_set_clip(int32_t value, prim_batch *batch) {
    if (batch && batch->group) batch->group->clip = value;
}

void prim_batch_set_enabled(int32_t value, prim_batch *batch) {
    if (batch && batch->group) batch->group->enabled = value;
}

// ---- the instance way

draw_instance *prim_batch_new_instance(prim_batch *batch) {
    // Requires a setup with matrix_count above 0, since own_matrices comes from it. Callers must
    // expect null both for unsuitable batches and when a heap or the instance list is exhausted.
    if (!batch || !batch->pool || !batch->own_matrices || !batch->group) return nullptr;
    auto *record = static_cast<prim_record *>(heap_alloc(batch->pool->records));
    if (!record) return nullptr;
    draw_instance *inst = instance_alloc(&batch->group->instances, batch->instances);
    // The record was taken first, so it goes back to its heap when no instance is available;
    // otherwise it would stay occupied until the next pool reset.
    if (!inst) {
        heap_free(record, batch->pool->records);
        return nullptr;
    }
    // Blocks are recycled by the pool reset and may hold an old primitive. Clearing lets the add
    // functions set just the fields they need, for example leaving page 0 for rectangles.
    memset(record, 0, sizeof *record);
    record->batch = batch;
    record->kind = batch->kind;
    inst->type = INSTANCE_PRIM;
    inst->data = record;
    return inst;
}

prim_batch *prim_batch_clear_instances(prim_batch *batch) {
    if (!batch) return nullptr;
    if (batch->group) {
        // Just the list head is emptied; the instances and records themselves are not returned to
        // their heaps here.
        instance_head &h = batch->group->instances;
        h.first = nullptr;
        h.count = 0;
        h.generation = 0;
    }
    batch->generation = 0;
    if (batch->sheet) heap_reset(batch->sheet->cells);
    return batch;
}

// The pair points into the live instance, so the caller fills matrix and record in place. On
// failure the result is null and the pair is left as it was.
prim_instance_pair *prim_batch_new_instance_pair(prim_instance_pair *pair, prim_batch *batch) {
    draw_instance *inst = prim_batch_new_instance(batch);
    if (!inst || !pair) return nullptr;
    pair->matrix = &inst->matrix;
    pair->record = static_cast<prim_record *>(inst->data);
    return pair;
}

namespace {
// Times one add operation into the sprite statistics.
struct add_timer {
    prim_batch *batch;
    cycle_count start;
    explicit add_timer(prim_batch *b) : batch(b) { cycle_count_read(&start); }
    // Books time and count for successful adds alone, since failing paths return without calling
    // it. Passing the record through lets callers finish with a single return.
    prim_record *done(prim_record *r) {
        if (frame_stats *s = stats_of(batch)) {
            s->sprite_cycles += cycles_since(start);
            s->sprite_instances++;
        }
        return r;
    }
};
} // namespace

static prim_record *new_record(prim_batch *batch) {
    draw_instance *inst = prim_batch_new_instance(batch);
    return inst ? static_cast<prim_record *>(inst->data) : nullptr;
}

static void set_quad(prim_record *r, int32_t x, int32_t y, int32_t w, int32_t h, float z,
                     float rhw) {
    // The far edges are added as integers and then converted. For x 10, y 20, w 30, h 40 the
    // corners become (10,20), (10,60), (40,20), (40,60), in the templates' order. Depth and rhw
    // are the same at all four.
    const float left = float(x), right = float(x + w), top = float(y), bottom = float(y + h);
    const float xs[4] = {left, left, right, right}, ys[4] = {top, bottom, top, bottom};
    for (int i = 0; i < 4; i++) {
        r->x[i] = xs[i];
        r->y[i] = ys[i];
        r->z[i] = z;
        r->rhw[i] = rhw;
    }
}

prim_record *prim_batch_add_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color,
                                 int32_t, uint32_t z, prim_batch *batch) {
    return prim_batch_add_rect_gouraud(x, y, w, h, color, color, color, color, 0, z, batch);
}

// Colors follow the corner order: c0 top left, c1 bottom left, c2 top right, c3 bottom right. The
// unnamed parameter is ignored, and rhw is fixed at 1.
prim_record *prim_batch_add_rect_gouraud(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c0,
                                         uint32_t c1, uint32_t c2, uint32_t c3, int32_t, uint32_t z,
                                         prim_batch *batch) {
    add_timer t(batch);
    prim_record *r = new_record(batch);
    if (!r) return nullptr;
    set_quad(r, x, y, w, h, word_float(z), 1.0f);
    const uint32_t colors[4] = {c0, c1, c2, c3};
    memcpy(r->color, colors, sizeof colors);
    return t.done(r);
}

// Screen position and size are in pixels, u, v, uw and vh in texels. The flags word combines
// mirroring in its upper half with a palette page in its low byte.
prim_record *prim_batch_add_sprite_gouraud(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                                           int32_t v, int32_t uw, int32_t vh, uint32_t c0,
                                           uint32_t c1, uint32_t c2, uint32_t c3, uint32_t flags,
                                           uint32_t z, uint32_t rhw, prim_batch *batch) {
    add_timer t(batch);
    prim_record *r = new_record(batch);
    if (!r) return nullptr;
    set_quad(r, x, y, w, h, word_float(z), word_float(rhw));
    // new_record has already rejected a null batch, so the scales can be read here. On a texture
    // 256 wide, u 64 and uw 32 give 0.25 and 0.375.
    float left = float(u) * batch->u_scale, right = float(u + uw) * batch->u_scale;
    float top = float(v) * batch->v_scale, bottom = float(v + vh) * batch->v_scale;
    // Mirroring swaps the texture edges and leaves the screen corners alone, so the winding does
    // not change. Flags of 0x10003 mean mirrored left to right with page 3.
    if (flags & 0x10000u) std::swap(left, right);
    if (flags & 0x20000u) std::swap(top, bottom);
    const float us[4] = {left, left, right, right}, vs[4] = {top, bottom, top, bottom};
    memcpy(r->u, us, sizeof us);
    memcpy(r->v, vs, sizeof vs);
    const uint32_t colors[4] = {c0, c1, c2, c3};
    memcpy(r->color, colors, sizeof colors);
    r->page = int32_t(flags & 0xFFu);
    return t.done(r);
}

prim_record *prim_batch_add_sprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                                   int32_t uw, int32_t vh, uint32_t flags, uint32_t z, uint32_t rhw,
                                   prim_batch *batch) {
    const uint32_t white = 0xFFFFFFFFu;
    return prim_batch_add_sprite_gouraud(x, y, w, h, u, v, uw, vh, white, white, white, white,
                                         flags, z, rhw, batch);
}

prim_record *prim_batch_add_sprite_color(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                                         int32_t v, int32_t uw, int32_t vh, uint32_t color,
                                         uint32_t flags, uint32_t z, uint32_t rhw,
                                         prim_batch *batch) {
    return prim_batch_add_sprite_gouraud(x, y, w, h, u, v, uw, vh, color, color, color, color,
                                         flags, z, rhw, batch);
}

// Expects x and y interleaved, three pairs, and three colors. The fourth entry of each record
// array stays 0. The timer comes from the caller, so its setup work is part of the measured time.
static prim_record *add_triangle(const int32_t *xy, const uint32_t *colors, float z, float rhw,
                                 prim_batch *batch, add_timer &t) {
    prim_record *r = new_record(batch);
    if (!r) return nullptr;
    for (int i = 0; i < 3; i++) {
        r->x[i] = float(xy[2 * i]);
        r->y[i] = float(xy[2 * i + 1]);
        r->z[i] = z;
        r->rhw[i] = rhw;
        r->color[i] = colors[i];
    }
    return t.done(r);
}

prim_record *prim_batch_add_tri_gouraud(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                        int32_t y2, uint32_t c0, uint32_t c1, uint32_t c2, int32_t,
                                        uint32_t z, prim_batch *batch) {
    add_timer t(batch);
    const int32_t xy[6] = {x0, y0, x1, y1, x2, y2};
    const uint32_t colors[3] = {c0, c1, c2};
    return add_triangle(xy, colors, word_float(z), 1.0f, batch, t);
}

prim_record *prim_batch_add_tri(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2, uint32_t color, int32_t, uint32_t z,
                                prim_batch *batch) {
    return prim_batch_add_tri_gouraud(x0, y0, x1, y1, x2, y2, color, color, color, 0, z, batch);
}

// Unlike the sprite functions, this one takes finished texture coordinates and does not multiply
// them by the batch's scales. Of the flags, just the low byte is used, as the page.
prim_record *prim_batch_add_tri_tex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2, float u0, float v0, float u1, float v1, float u2,
                                    float v2, uint32_t flags, uint32_t z, uint32_t rhw,
                                    prim_batch *batch) {
    add_timer t(batch);
    const int32_t xy[6] = {x0, y0, x1, y1, x2, y2};
    const uint32_t white[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    prim_record *r = add_triangle(xy, white, word_float(z), word_float(rhw), batch, t);
    if (!r) return nullptr;
    const float us[3] = {u0, u1, u2}, vs[3] = {v0, v1, v2};
    for (int i = 0; i < 3; i++) {
        r->u[i] = us[i];
        r->v[i] = vs[i];
    }
    r->page = int32_t(flags & 0xFFu);
    return r;
}

// Writes from the start of the locked vertices, so a second record of the same batch replaces the
// first; a record has to be drawn before the next one is written. A nonzero skip_page leaves the
// state's current palette page as it is.
void prim_batch_write_prim(int skip_page, render_state *state, prim_record *record) {
    if (!record || !record->batch) return;
    prim_batch *batch = record->batch;
    if (!batch->pool || !batch->group) return;
    app_record *app = batch->pool->app;
    cycle_count start;
    cycle_count_read(&start);
    render_group *group = batch->group;
    vertex_lock *lock = render_group_lock_vertices(0, group, app);
    if (!lock || !lock->vertices) return;
    if (!skip_page) render_state_set_page(record->page, state);
    const int kind = record->kind;
    if (kind >= 0 && kind <= 15) {
        const int32_t n = kind <= 7 ? 3 : 4;
        const vertex_array *array = group->arrays ? group->arrays[0] : nullptr;
        // The template's array holds one primitive; never write past it.
        if (!array || array->vertex_count >= n) {
            const bool flat = !kind_3d(kind);
            const bool textured = kind_textured(kind);
            auto *out = static_cast<uint8_t *>(lock->vertices);
            // Each vertex takes 32 bytes: position at 0, rhw at 12, color at 16, texture
            // coordinates at 24 and 28. The four bytes at 20 are not touched. The 3-D kinds have
            // no rhw and get zero in its place.
            for (int32_t i = 0; i < n; i++, out += 32) {
                const float xyz[3] = {record->x[i], record->y[i], record->z[i]};
                memcpy(out, xyz, 12);
                if (flat)
                    memcpy(out + 12, &record->rhw[i], 4);
                else
                    memset(out + 12, 0, 4);
                memcpy(out + 16, &record->color[i], 4);
                if (textured) {
                    memcpy(out + 24, &record->u[i], 4);
                    memcpy(out + 28, &record->v[i], 4);
                }
            }
            frame_stats *s = app ? app->stats : nullptr;
            // The 2-D and 3-D counters cover textured primitives, whereas prims_written below also
            // counts plain ones.
            if (s && textured) {
                if (flat)
                    s->prims_2d++;
                else
                    s->prims_3d++;
            }
        }
    }
    render_group_unlock_vertices(0, group, app);
    if (frame_stats *s = app ? app->stats : nullptr) {
        s->prim_write_cycles += cycles_since(start);
        s->prims_written++;
    }
}

// Returns 0 when the batch has no texture, which is the case for plain kinds; otherwise the result
// is that of tex_write_palette.
int prim_batch_set_palette(int first, int count, const uint32_t *entries, int dest_first,
                           prim_batch *batch) {
    if (!batch || !batch->state || !batch->state->tex) return 0;
    return tex_write_palette(first, count, entries, dest_first, batch->state->tex);
}

// ---- grabs

grab_desc *grab_desc_clear(grab_desc *desc) {
    // The cleared state already has a meaning: source 0 is GRAB_FRONT and steps of 0 select a
    // plain rectangle. Width and height must still be set, as a size of 0 is rejected later.
    if (desc) memset(desc, 0, sizeof *desc);
    return desc;
}

// Copies the descriptor's rectangle from its source image into its destination; what
// lies outside the source (or the screen) becomes 0 rather than being read past the
// end of the source.
static int grab_copy(const grab_desc *d, int32_t limit_w, int32_t limit_h) {
    const int32_t bpp = d->src_bytes_per_pixel;
    const int32_t w = d->width, h = d->height;
    if (!d->src_pixels || d->src_pitch <= 0) return 0;
    // The readable area is the smaller of image and limit. A limit of 0 means no limit, which is
    // how image sources call this.
    int32_t max_w = d->src_width, max_h = d->src_height;
    if (limit_w > 0 && limit_w < max_w) max_w = limit_w;
    if (limit_h > 0 && limit_h < max_h) max_h = limit_h;
    uint8_t *out = d->dest_pixels;
    const int64_t row_bytes = int64_t(w) * bpp;
    if (d->x_step == 0 && d->y_step == 0) {
        for (int32_t j = 0; j < h; j++, out += row_bytes) {
            memset(out, 0, size_t(row_bytes));
            // Row and column positions are computed in 64 bits, so a large offset plus the size
            // cannot wrap around and pass the range tests.
            const int64_t sy = int64_t(d->y) + j;
            if (sy < 0 || sy >= max_h) continue;
            // Clips the row to the readable columns and shifts the output by what was cut off.
            // With x -10, width 100 and a source 640 wide, source pixels 0-89 land at output
            // pixels 10-99, and the first ten stay 0.
            int64_t x0 = d->x, x1 = int64_t(d->x) + w;
            if (x0 < 0) x0 = 0;
            if (x1 > max_w) x1 = max_w;
            if (x1 <= x0) continue;
            const uint8_t *src = d->src_pixels + sy * d->src_pitch + x0 * bpp;
            memcpy(out + (x0 - d->x) * bpp, src, size_t((x1 - x0) * bpp));
        }
        return 1;
    }
    if (bpp != 2) {
        debug_print("ERROR: STEPPED GRAB NEEDS 2 BYTES PER PIXEL\n");
        return 0;
    }
    // The whole output is cleared once, so samples skipped for lying outside the source need no
    // write of their own.
    memset(out, 0, size_t(row_bytes * h));
    const int64_t y_end = int64_t(d->y) + int64_t(h) * d->y_step;
    // Width and height count output pixels, and the steps are distances in the source. With x 100,
    // width 4 and x_step 2 the end is 108 and columns 100, 102, 104 and 106 are read.
    const int64_t x_end = int64_t(d->x) + int64_t(w) * d->x_step;
    int32_t j = 0;
    for (int64_t sy = d->y; d->y_step > 0 && sy < y_end && j < h; sy += d->y_step, j++) {
        auto *row = reinterpret_cast<uint8_t *>(out + j * row_bytes);
        int32_t i = 0;
        for (int64_t sx = d->x; d->x_step > 0 && sx < x_end && i < w; sx += d->x_step, i++) {
            if (sy < 0 || sy >= max_h || sx < 0 || sx >= max_w) continue;
            memcpy(row + i * 2, d->src_pixels + sy * d->src_pitch + sx * 2, 2);
        }
    }
    return 1;
}

tex_data *grab_make_tex_data(grab_desc *desc, app_record *app) {
    if (!desc || !app) return nullptr;
    // Screen sources are described by the display format, an image by the format in its own
    // descriptor. Any other source value ends in the error below.
    const pixel_format *source = desc->source == GRAB_FRONT || desc->source == GRAB_BACK
                                     ? &app->display_format
                                 : desc->source == GRAB_IMAGE ? &desc->format
                                                              : nullptr;
    if (!source) {
        debug_printf("ERROR: NO GRAB SOURCE %d\n", desc->source);
        return nullptr;
    }
    const int32_t bpp = source->bytes_per_pixel;
    // Besides empty sizes and odd pixel widths this refuses images whose byte count exceeds a
    // signed 32-bit value: 20000 x 30000 at 4 bytes would be 2400000000.
    if (desc->width <= 0 || desc->height <= 0 || bpp < 1 || bpp > 4 ||
        int64_t(desc->width) * desc->height * bpp > INT32_MAX) {
        debug_printf("ERROR: BAD GRAB SIZE %d x %d\n", desc->width, desc->height);
        return nullptr;
    }
    tex_data *d = tex_data_create();
    if (!d) return nullptr;
    if (desc->color_key) {
        d->color_key = 1;
        d->keep_near_black = 1;
    }
    d->green_min = 4;
    d->green_max = 8;
    d->alpha_min = 0;
    d->alpha_max = 0;
    d->bpp_min = 16;
    d->bpp_max = 32;
    d->pixels = static_cast<uint8_t *>(
        mem_calloc(size_t(desc->width) * size_t(desc->height), size_t(bpp), SRC, __LINE__));
    bool ok = d->pixels != nullptr;
    if (ok) {
        // The descriptor merely borrows this pointer; the texture data owns the pixels.
        desc->dest_pixels = d->pixels;
        d->format = *source;
        d->format.width = desc->width;
        d->format.height = desc->height;
        d->format.pitch = bpp;
        // The structure copy above also brought over the source's pointers. Clearing them keeps
        // the new data from sharing, and later freeing, memory that belongs to the source.
        d->format.pixels = nullptr;
        d->format.palette = nullptr;
        // The texture data owns its palette; the source keeps its own.
        if (source->palette && source->palette_entries > 0) {
            d->format.palette = static_cast<uint32_t *>(
                mem_malloc(size_t(source->palette_entries) * 4, SRC, __LINE__));
            ok = d->format.palette != nullptr;
            if (ok) memcpy(d->format.palette, source->palette, size_t(source->palette_entries) * 4);
        }
    }
    if (ok && desc->source != GRAB_IMAGE) {
        // These are defaults from the display format. If the lock reports a surface address, its
        // pointer, pitch and size replace them, as the pitch can differ from the visible width
        // times the pixel size.
        desc->src_width = source->width;
        desc->src_height = source->height;
        desc->src_pitch = source->pitch;
        desc->src_bytes_per_pixel = bpp;
        desc->src_pixels = static_cast<uint8_t *>(source->pixels);
        host_surface_desc *lock = gfx_lock_surface(desc->source);
        if (!lock) {
            debug_print("ERROR: GRAB COULD NOT LOCK SURFACE\n");
            ok = false;
        } else {
            if (lock->surface) {
                desc->src_pixels = static_cast<uint8_t *>(lock->surface);
                desc->src_pitch = int32_t(lock->pitch);
                desc->src_width = int32_t(lock->width);
                desc->src_height = int32_t(lock->height);
            }
            // The application's size limits the copy as well, so surface areas beyond it come out
            // as 0. The unlock follows whether or not the copy succeeded.
            ok = grab_copy(desc, app->width, app->height) != 0;
            gfx_unlock_surface(desc->source);
        }
    } else if (ok) {
        // For an image the caller has to supply src_pixels, src_pitch, src_width and src_height;
        // the pixel size is taken from the format.
        desc->src_bytes_per_pixel = bpp;
        ok = grab_copy(desc, 0, 0) != 0;
    }
    if (!ok) {
        // The pixels go away with the texture data, so the borrowed pointer in the descriptor is
        // cleared first.
        desc->dest_pixels = nullptr;
        tex_data_free(d);
        return nullptr;
    }
    return d;
}

prim_batch *prim_batch_create_grab(int kind, int blend_mode, int winding, grab_desc *desc,
                                   instance_list *list, prim_batch_pool *pool) {
    if (!desc || !pool) return nullptr;
    render_setup setup;
    render_setup_init_mode(blend_mode, &setup);
    setup.flags |= RSD_FLAG_TEX_SCREEN;
    if (winding) setup.batch_flags |= PRIM_FLAG_FORWARD;
    setup.instances = list;
    tex_data *data = grab_make_tex_data(desc, pool->app);
    if (!data) return nullptr;
    // Passing the data through the setup makes the new batch a non-owner. That is why a failed
    // creation is followed by an explicit tex_data_free, and why there is no path to load from.
    setup.texture_data = data;
    prim_batch *batch = prim_batch_create(1, kind, &setup, nullptr, pool);
    if (!batch) {
        tex_data_free(data);
        return nullptr;
    }
    // Ownership moves to the batch once creation has succeeded, so that prim_batch_destroy
    // releases the screen copy together with the state.
    if (desc->source == GRAB_FRONT || desc->source == GRAB_BACK) batch->owns_tex_data = 1;
    return batch;
}
