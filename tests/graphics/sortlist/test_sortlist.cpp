// Depth-sorted lists: buckets and keys, the four adders (model triangles, whole vertex
// groups, instance primitives, bulk batches), the drawing order through slot 35, and
// slot 35 itself on the device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "graphics/sort_list.h"
#include "mem/heap.h"
#include "polygon/polygon.h"
#include "sort/sort.h"

namespace {

// Entries in drawing order.
std::vector<sort_entry *> visited;
// sort_visit is given a plain function with no context argument, so the result travels through the
// file-wide vector. The key is ignored.
void note(void *data, int32_t) {
    visited.push_back(static_cast<sort_entry *>(data));
}
// Returns a copy, which stays valid when a later call clears and refills visited.
std::vector<sort_entry *> order_of(sort_list *list) {
    visited.clear();
    sort_visit(list->sorter, note);
    return visited;
}

// The bucket an entry went into.
int bucket_of(sort_entry *e, sort_list *list) {
    // Searches the chains by address, so it finds the very entry that was inserted and not one
    // with equal contents.
    for (int b = 0; b < list->sorter->bucket_count; b++)
        for (sort_item *i = list->sorter->heads[b]; i; i = i->next)
            if (i->data == e) return b;
    // Means that the entry is in no bucket, as after a refused insert.
    return -1;
}

TEST(SortList, CreateAndFree) {
    sort_list *list = sort_list_create(16, 65536, 512);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->key_scale, 65536);
    EXPECT_EQ(list->key_scale_f, 65536.0f);
    EXPECT_EQ(list->bucket_count, 512);
    EXPECT_EQ(list->bucket_count_f, 512.0f);
    EXPECT_EQ(list->z_test, 1);
    EXPECT_EQ(list->pass, 0);
    // The first argument sizes both the sorter and the pool the adders take entries from.
    EXPECT_EQ(list->sorter->capacity, 16);
    EXPECT_EQ(list->pool->blocks_per_chunk, 16);
    EXPECT_EQ(sort_list_free(list), 1);
    EXPECT_EQ(sort_list_free(nullptr), 0);
    // Nothing half-made survives a failure.
    EXPECT_EQ(sort_list_create(0, 65536, 512), nullptr);
    EXPECT_EQ(sort_list_create(16, 65536, 0), nullptr);
}

TEST(SortList, InsertFilesByDepthFarFirst) {
    sort_list *list = sort_list_create(8, 65536, 512);
    ASSERT_NE(list, nullptr);
    // The bucket is round((1 - z) * 512) - 1, and only 0 to 511 are accepted. For z = 0.5 that is
    // 256 - 1 = 255; for z = 1 it is -1, so the entry is refused. Anything behind the far or near
    // limit, and NAN, is refused as well.
    struct row {
        float z;
        int inserted;
        int bucket;
    };
    const row rows[] = {
        {1.0f, 0, -1},   // bucket -1
        {0.0f, 1, 511},  // nearest
        {0.5f, 1, 255},  //
        {0.999f, 1, 0},  // round(0.512) - 1 = 0
        {-0.01f, 0, -1}, // round(517.12) - 1 = 516
        {1.5f, 0, -1},   //
        {NAN, 0, -1},    //
        {-1e30f, 0, -1}, //
    };
    std::vector<sort_entry> entries(std::size(rows));
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sort_list_insert(rows[i].z, &entries[i], list), rows[i].inserted);
        EXPECT_EQ(bucket_of(&entries[i], list), rows[i].bucket);
        if (rows[i].inserted) {
            // The stored depth grows towards the viewer: 0.5 gives 32768 and 0 gives 65536.
            EXPECT_EQ(entries[i].depth, (1.0f - rows[i].z) * 65536.0f);
        }
    }
    EXPECT_EQ(list->count, 3);
    // Buckets are visited from 0 upwards, so z = 0.999 comes first and z = 0 last.
    EXPECT_EQ(order_of(list), (std::vector<sort_entry *>{&entries[3], &entries[2], &entries[1]}));

    // Inside a bucket the smaller key comes first.
    sort_entry near_a, near_b;
    sort_list_insert(0.5005f, &near_a, list); // bucket 255, key 32735
    EXPECT_EQ(bucket_of(&near_a, list), 255);
    sort_list_insert(0.5f, &near_b, list);
    // near_a went in after entries[2] but precedes it, because its key 32735 is below the 32768
    // that z = 0.5 gives. It follows only entries[3] in bucket 0.
    EXPECT_EQ(order_of(list)[1], &near_a);

    sort_list_free(list);
    // The list pointer is checked, so a null list gives 0 and does not crash.
    EXPECT_EQ(sort_list_insert(0.5f, &near_a, nullptr), 0);
}

// A record with a sort list and, optionally, the switch on. The screen matrix maps
// (x, y, z) to (x, y, 0.5 z, z): screen (x/z, y/z), depth 0.5, w = z.
struct sort_app {
    app_record app = {};
    // on sets the switch that the adders look at; the list itself exists either way.
    sort_app(bool on) {
        app.sort_list = sort_list_create(64, 65536, 512);
        app.sort_enabled = on ? 1 : 0;
        mat_identity(&app.screen_matrix);
        app.screen_matrix.m[2][2] = 0.5f;
        app.screen_matrix.m[2][3] = 1.0f;
        // With this at 0 and m[2][3] at 1, w is exactly z, so a point with negative z is behind
        // the eye.
        app.screen_matrix.m[3][3] = 0.0f;
    }
    ~sort_app() { sort_list_free(app.sort_list); }
    std::vector<sort_entry *> entries() { return order_of(app.sort_list); }
    // Counts entries taken from the pool. This can exceed the number in the order, since an adder
    // may take an entry and then not insert it.
    int32_t taken() { return app.sort_list->pool->used; }
};

// Four model vertices, two triangles; the second has vertex 3 behind the eye.
struct model_fixture {
    polygon_vector vertices[4] = {{0, 0, 2}, {4, 0, 2}, {0, 4, 2}, {4, 4, -1}};
    polygon_record polygons[2] = {};
    polygon_data model = {};
    // Room for one 20-byte record of five floats per model vertex, filled by the adder.
    uint8_t projected[4 * 20] = {};
    vertex_array array = {};
    // Vertices of 32 bytes with the colour at 16, the specular at 20 and the texture coordinates
    // at 24. The first 16 bytes stay 0, as the expected positions come from the model.
    uint8_t array_vertices[4 * 32] = {};
    uint16_t indices[6] = {0, 1, 2, 1, 2, 3};
    render_group group = {};
    render_state state = {};
    // The structures point into this object's own arrays, so a copy would still refer to the
    // original.
    model_fixture() {
        model.vertex_count = 4;
        model.polygon_count = 2;
        model.vertices = vertices;
        model.polygons = polygons;
        array.vertex_size = 32;
        array.vertices = array_vertices;
        array.vertex_count = 4;
        array.indices = indices;
        array.index_count = 6;
        for (int j = 0; j < 4; j++) {
            // The low byte of the colour differs per vertex, 0x10 to 0x13, which lets a test see
            // which corner an entry's vertex came from.
            uint32_t color = 0xFF000010u + j, specular = 0xFF000000u;
            float uv[2] = {0.25f * j, 0.5f};
            memcpy(array_vertices + 32 * j + 16, &color, 4);
            memcpy(array_vertices + 32 * j + 20, &specular, 4);
            memcpy(array_vertices + 32 * j + 24, uv, 8);
        }
        group.model = &model;
        group.projected = projected;
        state.sort = 1;
    }
};

TEST(SortList, AddersTakeNothingWithTheSwitchOff) {
    sort_app s(false);
    model_fixture f;
    // The adder is tried in both modes, first one entry per triangle and then one for the whole
    // group.
    f.state.sort_triangles = 1;
    float_matrix m;
    mat_identity(&m);
    sort_list_add_group(&m, nullptr, &f.array, &f.group, &f.state, nullptr, &s.app);
    f.state.sort_triangles = 0;
    sort_list_add_group(&m, nullptr, &f.array, &f.group, &f.state, nullptr, &s.app);
    prim_record r = {};
    sort_list_add_prim(&m, nullptr, &f.array, &f.state, &r, &s.app);
    prim_batch b = {};
    prim_chunk c = {};
    b.chunks = &c;
    sort_list_add_batch(&b, &s.app);
    // Checked next to the order because a taken but uninserted entry would leave the order empty
    // too.
    EXPECT_EQ(s.taken(), 0);
    EXPECT_TRUE(s.entries().empty());
    // And nothing at all without a record.
    sort_list_add_group(&m, nullptr, &f.array, &f.group, &f.state, nullptr, nullptr);
    sort_list_clear(nullptr);
    sort_list_draw(nullptr);
}

TEST(SortList, ModelTrianglesInFrontOfTheEye) {
    sort_app s(true);
    model_fixture f;
    f.state.sort_triangles = 1;
    float_matrix m;
    mat_identity(&m);
    sort_list_add_group(&m, nullptr, &f.array, &f.group, &f.state, nullptr, &s.app);
    // The run covers every polygon; only the first triangle is inserted.
    EXPECT_EQ(s.taken(), 2);
    std::vector<sort_entry *> e = s.entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->type, SORT_TRIANGLE);
    EXPECT_EQ(e[0]->array, &f.array);
    EXPECT_EQ(e[0]->state, &f.state);
    EXPECT_EQ(e[0]->page, 0);
    // The model lies at z = 2, which projects to 0.5 * 2 / 2 = 0.5.
    EXPECT_FLOAT_EQ(e[0]->depth, 0.5f * 65536.0f);
    const int corner[3] = {0, 1, 2};
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        const host_d3d_tlvertex &v = e[0]->vertices[k];
        const polygon_vector &p = f.vertices[corner[k]];
        // Division by w = 2 halves the coordinates, and rhw is 1 / 2.
        EXPECT_FLOAT_EQ(v.sx, p.x / 2);
        EXPECT_FLOAT_EQ(v.sy, p.y / 2);
        EXPECT_FLOAT_EQ(v.sz, 0.5f);
        EXPECT_FLOAT_EQ(v.rhw, 0.5f);
        EXPECT_EQ(v.color, 0xFF000010u + corner[k]);
        EXPECT_EQ(v.specular, 0xFF000000u);
        EXPECT_FLOAT_EQ(v.tu, 0.25f * corner[k]);
    }
    // The projected records are kept per model vertex: x/w, y/w, z/w, 1/w, w; only w
    // behind the eye.
    screen_vertex pv[4];
    // Copied out of the byte buffer so that its records can be read as screen_vertex.
    memcpy(pv, f.projected, sizeof pv);
    EXPECT_FLOAT_EQ(pv[1].x, 2.0f);
    EXPECT_FLOAT_EQ(pv[1].w, 2.0f);
    // Vertex 3 has z = -1. It belongs to the second triangle, which is why that one was not
    // inserted.
    EXPECT_FLOAT_EQ(pv[3].w, -1.0f);

    // Turned the other way round the first triangle faces away too.
    sort_list_clear(&s.app);
    EXPECT_EQ(s.app.sort_list->count, 0);
    EXPECT_EQ(s.taken(), 0);
    // Swapping two corners reverses the winding of the first triangle. The second still has a
    // corner behind the eye, so the list stays empty.
    f.indices[1] = 2, f.indices[2] = 1;
    sort_list_add_group(&m, nullptr, &f.array, &f.group, &f.state, nullptr, &s.app);
    EXPECT_TRUE(s.entries().empty());

    // Indices past the group's vertices are skipped, not read.
    sort_list_clear(&s.app);
    f.indices[1] = 1, f.indices[2] = 2;
    // Both triangles use index 2, which is now out of range, so neither may be added.
    f.array.vertex_count = 2;
    sort_list_add_group(&m, nullptr, &f.array, &f.group, &f.state, nullptr, &s.app);
    EXPECT_TRUE(s.entries().empty());
}

TEST(SortList, WholeGroupTakesTheTranslationDepth) {
    sort_app s(true);
    model_fixture f;
    matrix_set set = {};
    f.group.matrices = &set;
    float_matrix first, second;
    mat_identity(&first);
    first.m[3][2] = 4.0f; // depth 0.5 z / z = 0.5, whatever z
    // A sideways shift, which must not affect the depth.
    first.m[3][0] = 9.0f;
    mat_identity(&second);
    second.m[3][2] = -2.0f; // behind the eye: nearest
    polygon_group record = {};

    sort_list_add_group(&first, nullptr, &f.array, &f.group, &f.state, &record, &s.app);
    // Although first alone gives 0.5, the entry with a second matrix is expected among the
    // nearest.
    sort_list_add_group(&first, &second, &f.array, &f.group, &f.state, nullptr, &s.app);
    // A null matrix is accepted, and the entry then holds the identity.
    sort_list_add_group(nullptr, nullptr, &f.array, &f.group, &f.state, nullptr, &s.app);
    std::vector<sort_entry *> e = s.entries();
    ASSERT_EQ(e.size(), 3u);
    // The identity projects its origin at w = 0 too, so both end up nearest, newest first.
    EXPECT_EQ(bucket_of(e[0], s.app.sort_list), 255);
    EXPECT_EQ(e[0]->type, SORT_GROUP);
    EXPECT_EQ(e[0]->group, &f.group);
    EXPECT_EQ(e[0]->record, &record);
    EXPECT_EQ(e[0]->second, nullptr);
    EXPECT_EQ(e[0]->matrices, &set);
    // The first matrix is compared by content because the entry holds its own copy.
    EXPECT_EQ(memcmp(&e[0]->matrix, &first, sizeof first), 0);
    EXPECT_EQ(e[1]->second, nullptr);
    float_matrix identity;
    mat_identity(&identity);
    EXPECT_EQ(memcmp(&e[1]->matrix, &identity, sizeof identity), 0);
    // The second matrix is kept as a pointer, so it must outlive the entry.
    EXPECT_EQ(e[2]->second, &second);
    EXPECT_EQ(memcmp(&e[2]->matrix, &first, sizeof first), 0);
}

TEST(SortList, InstancePrimitivesByKind) {
    sort_app s(true);
    model_fixture f;
    prim_record r = {};
    for (int k = 0; k < 4; k++) {
        // Corners 0 to 3 lie at (0,0), (8,0), (0,8) and (8,8). Their z runs from 0.25 to 3.25, so
        // only a depth taken from corner 0 gives the expected value.
        r.x[k] = float(k % 2 ? 8 : 0), r.y[k] = float(k / 2 ? 8 : 0), r.z[k] = 0.25f + k;
        r.u[k] = 0.1f * k, r.v[k] = 0.2f * k, r.color[k] = 0xFF0000A0u + k, r.rhw[k] = 1.0f;
    }
    r.page = 3;
    struct row {
        int kind;
        int type; // -1: nothing
        float depth_z;
    };
    // Kinds 0 and 4 become triangles and 10 a quad, while 6, 16 and 18 add nothing here.
    const row rows[] = {{0, SORT_PRIM_TRI, 0.25f},
                        {4, SORT_PRIM_TRI, 0.25f},
                        {10, SORT_PRIM_QUAD, 0.25f},
                        {6, -1, 0},
                        {16, -1, 0},
                        {18, -1, 0}};
    for (const row &w : rows) {
        SCOPED_TRACE(w.kind);
        sort_list_clear(&s.app);
        r.kind = w.kind;
        // These kinds are already in screen space: they need no matrix, and their coordinates
        // arrive unchanged.
        sort_list_add_prim(nullptr, nullptr, &f.array, &f.state, &r, &s.app);
        std::vector<sort_entry *> e = s.entries();
        if (w.type < 0) {
            EXPECT_TRUE(e.empty());
            continue;
        }
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->type, w.type);
        EXPECT_EQ(e[0]->page, 3);
        EXPECT_EQ(e[0]->array, &f.array);
        EXPECT_EQ(e[0]->state, &f.state);
        // For z = 0.25 this is 0.75 * 65536 = 49152.
        EXPECT_FLOAT_EQ(e[0]->depth, (1 - w.depth_z) * 65536);
        int n = w.type == SORT_PRIM_TRI ? 3 : 4;
        for (int k = 0; k < n; k++) {
            const host_d3d_tlvertex &v = e[0]->vertices[k];
            EXPECT_EQ(v.sx, r.x[k]);
            EXPECT_EQ(v.sz, r.z[k]);
            EXPECT_EQ(v.color, r.color[k]);
            EXPECT_EQ(v.specular, 0xFF000000u);
            EXPECT_EQ(v.tv, r.v[k]);
        }
    }

    // A sprite-sheet cell brings its own quad.
    host_d3d_tlvertex quad[4] = {};
    for (int k = 0; k < 4; k++)
        quad[k] = {float(k), 1, 0.75f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0};
    sort_list_clear(&s.app);
    r.kind = 17;
    r.quad = quad;
    sort_list_add_prim(nullptr, nullptr, &f.array, &f.state, &r, &s.app);
    std::vector<sort_entry *> e = s.entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->type, SORT_PRIM_QUAD);
    // All four vertices were copied into the entry as they are, and not built from the x, y and z
    // arrays of r.
    EXPECT_EQ(memcmp(e[0]->vertices, quad, sizeof quad), 0);
    EXPECT_FLOAT_EQ(e[0]->depth, 0.25f * 65536);

    // 3-D kinds are projected and need the opposite turn of the model triangles.
    for (int k = 0; k < 4; k++)
        r.x[k] = float(k / 2 ? 8 : 0), r.y[k] = float(k % 2 ? 8 : 0), r.z[k] = 2.0f;
    for (int kind : {1, 9}) {
        SCOPED_TRACE(kind);
        sort_list_clear(&s.app);
        r.kind = kind;
        sort_list_add_prim(nullptr, nullptr, &f.array, &f.state, &r, &s.app);
        e = s.entries();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->type, kind == 1 ? SORT_PRIM_TRI : SORT_PRIM_QUAD);
        EXPECT_FLOAT_EQ(e[0]->vertices[2].sx, 4.0f);
        EXPECT_FLOAT_EQ(e[0]->vertices[1].sy, 4.0f);
        EXPECT_FLOAT_EQ(e[0]->vertices[1].rhw, 0.5f);
        EXPECT_FLOAT_EQ(e[0]->depth, 0.5f * 65536);
        // Behind the eye, or turned away: nothing.
        sort_list_clear(&s.app);
        r.z[3] = -1.0f;
        // A triangle uses only corners 0 to 2, so it needs corner 2 behind the eye. The quad keeps
        // corner 2 in front, which shows that its fourth corner alone is enough to refuse it.
        r.z[2] = kind == 1 ? -1.0f : 2.0f;
        sort_list_add_prim(nullptr, nullptr, &f.array, &f.state, &r, &s.app);
        EXPECT_TRUE(s.entries().empty());
        r.z[2] = r.z[3] = 2.0f;
        // With z back in front of the eye, exchanging corners 1 and 2 leaves the winding as the
        // only reason to refuse.
        std::swap(r.x[1], r.x[2]);
        std::swap(r.y[1], r.y[2]);
        sort_list_add_prim(nullptr, nullptr, &f.array, &f.state, &r, &s.app);
        EXPECT_TRUE(s.entries().empty());
        // Restores the corners for the next kind in the loop.
        std::swap(r.x[1], r.x[2]);
        std::swap(r.y[1], r.y[2]);
    }
}

// Two chunks of a quad batch: three primitives and one.
struct batch_fixture {
    // One row per primitive: rows 0 to 2 belong to the newer chunk and row 3 to the older one.
    host_d3d_tlvertex vertices[4][4] = {};
    uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    uint8_t pages[4] = {5, 6, 7, 8};
    prim_chunk older = {}, newer = {};
    prim_batch batch = {};
    // Does nothing; the adder only needs the pointer to be set.
    static void setup(render_group *, prim_chunk *, app_record *) {}
    batch_fixture() {
        for (int p = 0; p < 4; p++)
            for (int k = 0; k < 4; k++)
                vertices[p][k].sz = 0.1f * (p + 1);
        // Filled by position, so the values must follow the field order of prim_chunk. The counts
        // belong together: 3 primitives, 3 * 4 = 12 vertices and 3 * 6 = 18 indices. Its first
        // field links to the older chunk.
        newer = {&older,
                 0,
                 3,
                 12,
                 reinterpret_cast<uint8_t *>(vertices[0]),
                 reinterpret_cast<uint8_t *>(vertices[0]),
                 18,
                 indices,
                 indices,
                 pages,
                 pages,
                 0,
                 nullptr};
        // The end of the chain, with 1 primitive, 4 vertices and 6 indices; its page is the fourth
        // in the array.
        older = {nullptr,
                 0,
                 1,
                 4,
                 reinterpret_cast<uint8_t *>(vertices[3]),
                 reinterpret_cast<uint8_t *>(vertices[3]),
                 6,
                 indices,
                 indices,
                 pages + 3,
                 pages + 3,
                 0,
                 nullptr};
        batch.kind = PRIM_SF2D;
        batch.chunks = &newer;
        batch.setup = setup;
        batch.vertices_per_prim = 4;
        batch.indices_per_prim = 6;
        // The step from one primitive's vertices to the next: four vertices of 32 bytes.
        batch.vertex_bytes = 4 * 32;
        batch.palette_mode = 2;
    }
};

TEST(SortList, BatchPrimitivesOneEntryEach) {
    sort_app s(true);
    batch_fixture b;
    sort_list_add_batch(&b.batch, &s.app);
    std::vector<sort_entry *> e = s.entries();
    ASSERT_EQ(e.size(), 4u);
    // Far first: the older chunk's primitive (z 0.4) and then z 0.3, 0.2, 0.1.
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        // The first entry visited is the farthest, row 3, and the last is row 0.
        int p = 3 - i;
        EXPECT_EQ(e[i]->type, SORT_BATCH_QUAD);
        EXPECT_EQ(e[i]->batch, &b.batch);
        EXPECT_EQ(e[i]->prim_vertices, reinterpret_cast<uint8_t *>(b.vertices[p]));
        // All four entries share the chunk's first six indices, which count from the primitive's
        // own first vertex.
        EXPECT_EQ(e[i]->prim_indices, b.indices);
        EXPECT_EQ(e[i]->page, b.pages[p]);
    }

    // Kinds up to 5 are triangles; without palette mode 2 every page is 0; without a
    // set-up routine or chunks nothing is added.
    sort_list_clear(&s.app);
    b.batch.kind = PRIM_TG2D;
    b.batch.palette_mode = 1;
    sort_list_add_batch(&b.batch, &s.app);
    e = s.entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0]->type, SORT_BATCH_TRI);
    EXPECT_EQ(e[0]->page, 0);
    sort_list_clear(&s.app);
    b.batch.setup = nullptr;
    sort_list_add_batch(&b.batch, &s.app);
    // Put back so that the null chunk pointer is the only thing that stops the next call.
    b.batch.setup = batch_fixture::setup;
    b.batch.chunks = nullptr;
    sort_list_add_batch(&b.batch, &s.app);
    EXPECT_EQ(s.taken(), 0);
}

// Slots 24, 32 and 35 of a table that records what the drawing asks for.
std::vector<sort_entry *> drawn;
// States and modes go into one vector, so their order and number can be checked together. A state
// is logged as id * 10 + value, a mode as its negative.
std::vector<int> calls;
void record_entry(sort_entry *entry, app_record *) {
    drawn.push_back(entry);
}
void record_state(int id, int value, app_record *) {
    calls.push_back(id * 10 + value);
}
void record_mode(int mode, app_record *) {
    calls.push_back(-mode);
}

TEST(SortList, DrawVisitsFarToNearThroughSlot35) {
    sort_app s(true);
    driver_table *t = driver_table_alloc();
    ASSERT_NE(t, nullptr);
    t->draw_sort_entry = record_entry;
    t->set_render_state = record_state;
    t->set_render_mode = record_mode;
    s.app.driver_table = t;
    sort_entry a, b, c;
    sort_list_insert(0.2f, &a, s.app.sort_list);
    sort_list_insert(0.9f, &b, s.app.sort_list);
    sort_list_insert(0.5f, &c, s.app.sort_list);
    drawn.clear();
    calls.clear();
    sort_list_draw(&s.app);
    EXPECT_EQ(drawn, (std::vector<sort_entry *>{&b, &c, &a}));
    // State 15 with value 1 gives 151. With pass at 0 there is no mode call.
    EXPECT_EQ(calls, (std::vector<int>{151})); // z test on

    s.app.sort_list->pass = 1;
    s.app.sort_list->z_test = 0;
    calls.clear();
    sort_list_draw(&s.app);
    // Pass 1 asks for render mode 1, logged as -1, and with z_test at 0 no render state is set at
    // all.
    EXPECT_EQ(calls, (std::vector<int>{-1}));
    // Done before s goes out of scope; its destructor frees only the sort list and does not use
    // the table.
    driver_table_free(t);
}

} // namespace
