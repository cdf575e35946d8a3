// Depth-sorted polygon lists: entries from a block pool filed into a bucket sorter by
// screen depth, drawn far to near through driver slot 35.
#include "graphics/sort_list.h"

#include <cmath>
#include <cstring>

#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "mem/heap.h"
#include "mem/mem.h"
#include "polygon/polygon.h"
#include "sort/sort.h"

// Collects polygons while sorting is enabled and draws them later in depth order. The add
// functions take entries from the list's pool, fill them with finished screen vertices or with
// pointers to the caller's data, and file them through sort_list_insert. sort_list_draw then
// visits the sorter and hands each entry to the driver's hook, which on Direct3D prepares the
// render state and issues the primitives. Borrowed pointers, such as states, arrays, batches and
// second matrices, must stay valid until the list has been drawn. Clearing resets pool and sorter
// together.
static const char SRC[] = "lib/src/graphics/sort_list";

static const float THIRD = 0.33333334f;
static const uint32_t SPECULAR_NONE = 0xFF000000u;

// ---- the list

sort_list *sort_list_create(int32_t capacity, int32_t key_scale, int32_t buckets) {
    auto *list = static_cast<sort_list *>(mem_calloc(1, sizeof(sort_list), SRC, __LINE__));
    if (!list) return nullptr;
    list->key_scale = key_scale;
    // The float copies serve the depth arithmetic in sort_list_insert; each must change together
    // with its integer.
    list->key_scale_f = float(key_scale);
    list->bucket_count = buckets;
    list->bucket_count_f = float(buckets);
    list->z_test = 1;
    // Pool and sorter share one capacity, since the add functions file an entry at most once.
    list->pool = heap_create_blocks(capacity, int32_t(sizeof(sort_entry)), 0);
    list->sorter = sort_create(buckets, capacity);
    // The free function also takes a half-built list, so whichever of the two was created is
    // released along with the list.
    if (!list->pool || !list->sorter) {
        sort_list_free(list);
        return nullptr;
    }
    return list;
}

int sort_list_free(sort_list *list) {
    if (!list) return 0;
    heap_destroy(list->pool);
    sort_destroy(list->sorter);
    mem_free(list, SRC, __LINE__);
    return 1;
}

// The sorter holds pointers to blocks of the pool, which can be handed out again after the reset.
// Resetting only one of the two would leave the sorter naming reused entries.
void sort_list_clear(app_record *app) {
    if (!app || !app->sort_list) return;
    sort_list *list = app->sort_list;
    list->count = 0;
    heap_reset(list->pool);
    sort_reset(list->sorter);
}

// Nearer depths get higher buckets: with 100 buckets, z 0.25 scales to 75 and goes to bucket 74,
// while z 0.9 scales to 10 and goes to bucket 9. The finer key, made with key_scale, is passed to
// the sorter along with the bucket.
int sort_list_insert(float z, sort_entry *entry, sort_list *list) {
    if (!entry || !list) return 0;
    float scaled = (1.0f - z) * list->bucket_count_f;
    // Checked before rounding: a depth far outside (or not a number) has no bucket.
    if (!(scaled >= 0.0f && scaled < list->bucket_count_f + 1.0f)) return 0;
    // Rounding to nearest makes both ends matter. With 100 buckets, z 0 gives 100 and the last
    // bucket, 99; z 1 gives 0 and bucket -1, which is refused, as is any scaled value that rounds
    // to 0.
    int32_t bucket = int32_t(lrintf(scaled)) - 1;
    if (bucket < 0 || bucket >= list->bucket_count) return 0;
    float key = (1.0f - z) * list->key_scale_f;
    entry->depth = key;
    // A key too large for 32 bits is pinned to the limit of its sign, because lrintf has no
    // defined result once the value is out of range.
    int32_t ikey =
        std::fabs(key) < 2.0e9f ? int32_t(lrintf(key)) : (key < 0 ? INT32_MIN : INT32_MAX);
    // The return value says that the depth had a bucket; the result of sort_insert decides only
    // whether count rises.
    if (sort_insert(list->sorter, ikey, bucket, entry) == 0) list->count++;
    return 1;
}

// ---- projection

static float_matrix identity_matrix() {
    float_matrix m;
    mat_identity(&m);
    return m;
}

// The matrix times the screen matrix (view x projection x viewport).
static void screen_of(const float_matrix *m, app_record *app, float_matrix *out) {
    // A null matrix stands for identity, so the points then go through the screen matrix alone.
    float_matrix world = m ? *m : identity_matrix();
    mat_mul(&world, &app->screen_matrix, out);
}

// The result carries w, and callers test it before using the rest: with w at zero or below the
// point is not in front of the camera, and its divided coordinates mean nothing.
static screen_vertex project(const float_matrix *screen, float x, float y, float z) {
    float_vector3 p = {x, y, z};
    float_vector4 v;
    mat_transform4(screen, &p, &v);
    screen_vertex s = {};
    vec_project_rhw(&v, &s);
    return s;
}

// Compares the two halves of a cross product. With y pointing down, the clockwise points (0,0),
// (10,0), (10,10) give 0 >= -100, so 1; the opposite order gives 0. Points in a line also give 1.
int sort_winding_test(const float_vector4 *a, const float_vector4 *b, const float_vector4 *c) {
    return (a->y - b->y) * (c->x - b->x) >= (a->x - b->x) * (c->y - b->y) ? 1 : 0;
}

static bool front(const screen_vertex &a, const screen_vertex &b, const screen_vertex &c) {
    return (a.y - b.y) * (c.x - b.x) >= (a.x - b.x) * (c.y - b.y);
}

// Accepts the opposite winding to front and is used for projected instance primitives. A triangle
// without area passes both tests.
static bool front_reversed(const screen_vertex &a, const screen_vertex &b, const screen_vertex &c) {
    return (a.y - b.y) * (c.x - b.x) <= (a.x - b.x) * (c.y - b.y);
}

// Gate for the add functions: a null result means that nothing is collected, either because
// sorting is off or because there is no list.
static sort_list *collecting(app_record *app) {
    return app && app->sort_enabled ? app->sort_list : nullptr;
}

// ---- vertex groups

// Colour, specular, u and v of a vertex array's 32-byte vertex.
static void copy_vertex_tail(const vertex_array *a, int32_t index, host_d3d_tlvertex *out) {
    // Bytes 0 to 15 are left out because the caller sets the position from the projected vertex.
    const uint8_t *v = static_cast<const uint8_t *>(a->vertices) + size_t(index) * 32;
    memcpy(&out->color, v + 16, 4);
    memcpy(&out->specular, v + 20, 4);
    memcpy(&out->tu, v + 24, 4);
    memcpy(&out->tv, v + 28, 4);
}

// One entry per front-facing model triangle in front of the camera.
static void add_triangles(const float_matrix *matrix, vertex_array *array, render_group *group,
                          render_state *state, polygon_group *record, sort_list *list,
                          app_record *app) {
    // A record narrows the work to one polygon group's range of vertices; without one the whole
    // model is taken from vertex 0.
    polygon_data *model = group->model;
    int32_t polygons = record ? record->polygon_count : model->polygon_count;
    int32_t vertices = record ? record->vertex_count : model->vertex_count;
    int32_t first = record ? record->first_vertex : 0;
    // The projected records cover the model's vertices: a group outside them, or an
    // index list naming a vertex past the group, has nothing safe to read.
    if (polygons <= 0 || vertices <= 0 || first < 0 || !model->vertices ||
        int64_t(first) + vertices > model->vertex_count || !array->vertices || !array->indices)
        return;
    // Reserves one entry for each polygon before culling. With 100 polygons of which 40 are kept,
    // the other 60 entries stay unused until the pool is reset.
    auto *entry = static_cast<sort_entry *>(heap_alloc_run(polygons, list->pool));
    if (!entry) return;
    sort_entry *run_end = entry + polygons;

    float_matrix screen;
    screen_of(matrix, app, &screen);
    // Both pointers are moved to first because the index list counts from the start of the group:
    // with first at 40, index 2 means model vertex 42.
    auto *projected = reinterpret_cast<screen_vertex *>(group->projected) + first;
    const polygon_vector *source = model->vertices + first;
    for (int32_t j = 0; j < vertices; j++)
        projected[j] = project(&screen, source[j].x, source[j].y, source[j].z);

    // An index is used both in the projected range and in the vertex array, so the smaller of the
    // two counts is the limit.
    int32_t limit = array->vertex_count < vertices ? array->vertex_count : vertices;
    int32_t triangles = array->index_count / 3;
    // The index list may hold more triangles than polygon_count reserved entries for; the second
    // condition keeps the writes inside the run.
    for (int32_t t = 0; t < triangles && entry < run_end; t++) {
        const uint16_t *idx = array->indices + 3 * t;
        if (idx[0] >= limit || idx[1] >= limit || idx[2] >= limit) continue;
        const screen_vertex &a = projected[idx[0]], &b = projected[idx[1]], &c = projected[idx[2]];
        // One corner behind the camera drops the whole triangle, as nothing is clipped here. The
        // negated form also drops a w that is not a number.
        if (!(a.w > 0.0f && b.w > 0.0f && c.w > 0.0f) || !front(a, b, c)) continue;
        entry->type = SORT_TRIANGLE;
        entry->array = array;
        entry->page = 0;
        entry->state = state;
        for (int k = 0; k < 3; k++) {
            const screen_vertex &p = projected[idx[k]];
            host_d3d_tlvertex &v = entry->vertices[k];
            v.sx = p.x;
            v.sy = p.y;
            v.sz = p.z;
            v.rhw = p.rhw;
            copy_vertex_tail(array, idx[k], &v);
        }
        // The mean depth of the corners places the triangle. An entry refused for its depth is not
        // used up: the next triangle overwrites it.
        if (sort_list_insert((a.z + b.z + c.z) * THIRD, entry, list)) entry++;
    }
}

void sort_list_add_group(float_matrix *m, float_matrix *second, vertex_array *array,
                         render_group *group, render_state *state, polygon_group *record,
                         app_record *app) {
    sort_list *list = collecting(app);
    if (!list || !group || !array) return;
    // The second matrix, when given, replaces m both for the depth here and for the world
    // transform at drawing.
    const float_matrix *matrix = second ? second : m;
    // Splitting needs the group's projection buffer and its model. Without them, or without the
    // state's request, the group becomes a single entry sorted by its origin.
    if (state && state->sort_triangles && group->projected && group->model) {
        add_triangles(matrix, array, group, state, record, list, app);
        return;
    }
    auto *entry = static_cast<sort_entry *>(heap_alloc(list->pool));
    if (!entry) return;
    memset(entry, 0, sizeof *entry);
    float_matrix screen;
    screen_of(matrix, app, &screen);
    screen_vertex origin = project(&screen, 0.0f, 0.0f, 0.0f);
    // An origin behind the camera has no projected depth; such a group is nearest.
    float z = origin.w > 0.0f ? origin.z : 0.0f;
    entry->type = SORT_GROUP;
    entry->group = group;
    entry->array = array;
    entry->page = 0;
    entry->state = state;
    entry->record = record;
    entry->second = second;
    // The first matrix is copied, so the caller may change it afterwards, while second is kept
    // only as a pointer.
    entry->matrix = m ? *m : identity_matrix();
    entry->matrices = group->matrices;
    sort_list_insert(z, entry, list);
}

// ---- instance primitives

void sort_list_add_prim(float_matrix *m, void *vertices, vertex_array *array, render_state *state,
                        prim_record *record, app_record *app) {
    sort_list *list = collecting(app);
    if (!list || !record) return;
    int kind = record->kind;
    int count;
    bool projected;
    // Here projected = true marks kinds whose points still have to be projected below; the others
    // already hold screen vertices. Kinds 0 to 5 are triangles, 8 to 13 and 17 are quads, and the
    // rest are ignored.
    switch (kind) {
    case 0:
    case 2:
    case 4:
        count = 3, projected = false;
        break;
    case 8:
    case 10:
    case 12:
    case 17:
        count = 4, projected = false;
        break;
    case 1:
    case 3:
    case 5:
        count = 3, projected = true;
        break;
    case 9:
    case 11:
    case 13:
        count = 4, projected = true;
        break;
    default:
        return;
    }
    host_d3d_tlvertex out[4] = {};
    float z;
    if (kind == 17) {
        // A sprite-sheet cell keeps its own quad; the record holds only its address.
        const void *quad = vertices ? vertices : record->quad;
        if (!quad) return;
        memcpy(out, quad, sizeof out);
        z = out[0].sz;
    } else if (!projected) {
        for (int k = 0; k < count; k++)
            out[k] = {record->x[k],     record->y[k],  record->z[k], record->rhw[k],
                      record->color[k], SPECULAR_NONE, record->u[k], record->v[k]};
        // Filed by the depth of the first corner alone, unlike projected primitives, which use the
        // mean of their corners.
        z = record->z[0];
    } else {
        float_matrix screen;
        screen_of(m, app, &screen);
        screen_vertex p[4];
        for (int k = 0; k < count; k++) {
            p[k] = project(&screen, record->x[k], record->y[k], record->z[k]);
            if (!(p[k].w > 0.0f)) return;
        }
        // The first three corners decide the facing of a quad too.
        if (!front_reversed(p[0], p[1], p[2])) return;
        for (int k = 0; k < count; k++)
            out[k] = {p[k].x,           p[k].y,        p[k].z,       p[k].rhw,
                      record->color[k], SPECULAR_NONE, record->u[k], record->v[k]};
        z = count == 3 ? (p[0].z + p[1].z + p[2].z) * THIRD
                       : (p[0].z + p[1].z + p[2].z + p[3].z) * 0.25f;
    }
    // Taken only after the tests above, so a culled primitive costs no pool block.
    auto *entry = static_cast<sort_entry *>(heap_alloc(list->pool));
    if (!entry) return;
    memset(entry, 0, sizeof *entry);
    entry->type = count == 3 ? SORT_PRIM_TRI : SORT_PRIM_QUAD;
    // The vertices are copied, but the array is borrowed: it supplies the indices, counts and
    // flags at drawing.
    entry->array = array;
    entry->page = record->page;
    entry->state = state;
    memcpy(entry->vertices, out, sizeof out);
    sort_list_insert(z, entry, list);
}

// ---- bulk-filled batches

void sort_list_add_batch(prim_batch *batch, app_record *app) {
    sort_list *list = collecting(app);
    if (!list || !batch || !batch->chunks || !batch->setup) return;
    for (prim_chunk *chunk = batch->chunks; chunk; chunk = chunk->next) {
        if (chunk->prim_count <= 0 || !chunk->vertices) continue;
        // If the pool cannot supply the run, only this chunk is left out; the loop goes on with
        // the next one.
        auto *entry = static_cast<sort_entry *>(heap_alloc_run(chunk->prim_count, list->pool));
        if (!entry) continue;
        for (int32_t p = 0; p < chunk->prim_count; p++, entry++) {
            uint8_t *first = chunk->vertices + size_t(p) * size_t(batch->vertex_bytes);
            float z;
            // The z of the first vertex lies 8 bytes in, after x and y, and stands for the whole
            // primitive.
            memcpy(&z, first + 8, 4);
            memset(entry, 0, sizeof *entry);
            entry->type = batch->kind <= 5 ? SORT_BATCH_TRI : SORT_BATCH_QUAD;
            entry->page = batch->palette_mode == 2 && chunk->pages ? chunk->pages[p] : 0;
            entry->batch = batch;
            // These point into the chunk, which must not be refilled or freed before the draw. One
            // index list serves all the chunk's primitives because each is drawn from its own
            // first vertex.
            entry->prim_vertices = first;
            entry->prim_indices = chunk->indices;
            sort_list_insert(z, entry, list);
        }
    }
}

// ---- drawing

// The state applied last while the list is drawn.
static render_state *last_state = nullptr;
// The visit callback receives only the entry and a number, so sort_list_draw passes the app
// through this variable.
static app_record *drawing_app = nullptr;

static void draw_visited(void *data, int32_t) {
    app_record *app = drawing_app;
    driver_table *t = app ? app->driver_table : nullptr;
    if (t && t->draw_sort_entry) t->draw_sort_entry(static_cast<sort_entry *>(data), app);
}

void sort_list_draw(app_record *app) {
    if (!app || !app->sort_list) return;
    sort_list *list = app->sort_list;
    if (list->pass) gfx_set_render_mode(1, app);
    if (list->z_test) gfx_set_render_state(RS_Z_TEST, 1, app);
    last_state = nullptr;
    // Saved and put back, so a draw started within another one returns the outer app to its place.
    app_record *outer = drawing_app;
    drawing_app = app;
    sort_visit(list->sorter, draw_visited);
    drawing_app = outer;
}

// Joins the two halves into one number: high 1 and low 5 give 4294967301.
static int64_t cycles_since(const cycle_count &start) {
    cycle_count now, delta;
    cycle_count_read(&now);
    cycle_count_sub(&now, &start, &delta);
    return int64_t((uint64_t(uint32_t(delta.high)) << 32) | delta.low);
}

static void draw_indexed(const void *vertices, int32_t vertex_count, const uint16_t *indices,
                         int32_t index_count, uint32_t flags, app_record *app) {
    if (!vertices || !indices || vertex_count <= 0 || index_count <= 0) return;
    cycle_count start;
    cycle_count_read(&start);
    uint32_t r;
    // Repeats the call while the device reports that it is still drawing; the time spent waiting
    // is counted in draw_cycles too.
    do {
        r = host_device_draw_indexed_primitive(
            app->d3d_device2, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, vertices,
            uint32_t(vertex_count), indices, uint32_t(index_count), flags);
    } while (r == HOST_DDERR_WASSTILLDRAWING);
    dx_check(r, SRC, __LINE__);
    if (app->stats) app->stats->draw_cycles += cycles_since(start);
}

static void draw_triangle(const host_d3d_tlvertex *vertices, app_record *app) {
    cycle_count start;
    cycle_count_read(&start);
    uint32_t r;
    do {
        r = host_device_draw_primitive(app->d3d_device2, HOST_D3DPT_TRIANGLELIST,
                                       HOST_D3DVT_TLVERTEX, vertices, 3,
                                       HOST_D3DDP_DONOTUPDATEEXTENTS);
    } while (r == HOST_DDERR_WASSTILLDRAWING);
    dx_check(r, SRC, __LINE__);
    if (app->stats) app->stats->draw_cycles += cycles_since(start);
}

// Restores a lost texture, selects the page and applies the state unless it was the
// last one applied; 0 when the texture cannot be restored.
static int prepare_state(render_state *state, int page, app_record *app) {
    if (!state) return 1;
    texture *tex = state->tex;
    if (tex && tex->video_surface &&
        host_surface_is_lost(tex->video_surface) == HOST_DDERR_SURFACELOST) {
        state->tex = tex_restore(tex);
        if (!state->tex) return 0;
    }
    render_state_set_page(page, state);
    // States are compared by address, so entries in a row that share one apply it once, while
    // equal states at two addresses are both applied.
    if (state != last_state) {
        gfx_apply_render_state_masked(state, app);
        last_state = state;
    }
    return 1;
}

static void draw_group_entry(sort_entry *e, app_record *app) {
    render_group *g = e->group;
    if (!g) return;
    polygon_data *model = g->model;
    if (app->stats && model) {
        app->stats->groups += 1;
        // With a record only that polygon group is counted, so a model entered group by group is
        // not counted whole each time.
        app->stats->prims += e->record ? e->record->polygon_count : model->polygon_count;
        app->stats->vertices += e->record ? e->record->vertex_count : model->vertex_count;
    }
    // The matrix set only decides whether a transform is sent; the matrix itself comes from the
    // entry, as it was when the group was added.
    if (e->matrices && e->matrices->world) {
        const float_matrix *world = e->second ? e->second : &e->matrix;
        dx_check(host_device_set_transform(app->d3d_device2, HOST_D3DTRANSFORMSTATE_WORLD, world),
                 SRC, __LINE__);
    }
    d3d2_draw_array(e->array, g, app);
}

// The type decides which fields may be read, matching what the add function filled in; the others
// are zero or unset.
void d3d_draw_sort_entry(sort_entry *entry, app_record *app) {
    if (!entry || !app || !app->d3d_device2) return;
    sort_entry *e = entry;
    switch (e->type) {
    case SORT_PRIM_TRI:
    case SORT_PRIM_QUAD: {
        vertex_array *a = e->array;
        // The entry holds at most four vertices; a longer array would read past them.
        if (!a || a->vertex_count > 4) return;
        if (!prepare_state(e->state, e->page, app)) return;
        draw_indexed(e->vertices, a->vertex_count, a->indices, a->index_count, a->flags, app);
        break;
    }
    case SORT_BATCH_TRI:
    case SORT_BATCH_QUAD: {
        prim_batch *b = e->batch;
        if (!b) return;
        // Batch entries carry no state of their own, so it is read from the batch at drawing.
        if (!prepare_state(b->state, e->page, app)) return;
        draw_indexed(e->prim_vertices, b->vertices_per_prim, e->prim_indices, b->indices_per_prim,
                     HOST_D3DDP_DONOTUPDATEEXTENTS, app);
        break;
    }
    case SORT_GROUP:
        if (!e->array) return;
        if (!prepare_state(e->state, e->page, app)) return;
        draw_group_entry(e, app);
        break;
    case SORT_TRIANGLE:
        if (!prepare_state(e->state, e->page, app)) return;
        draw_triangle(e->vertices, app);
        break;
    default:
        break;
    }
}
