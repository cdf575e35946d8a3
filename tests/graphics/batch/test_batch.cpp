// Primitive batches without a display: templates and index lists, creation by kind and
// the slots each kind binds, reservations in chunks and their flush, palette page runs,
// the instance way, sprite sheets and grabs from an image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/instance.h"
#include "mem/heap.h"
#include "mem/mem.h"
#include "host/host_file.h"
#include "polygon/polygon.h"
#include "tex_writer.h"
#include "support/test_folder.h"

namespace {

// Runs primitive batches against a driver table whose set-up and draw slots only note that they
// were called. A test makes a batch from the fixture's pool, reserves primitives or adds records,
// flushes, and compares the noted slots and chunks. The lists of calls and uploaded pages are
// shared by the recorders and the tests, and the fixture empties them before each test. Vertex
// memory, index lists, instances and statistics are real, so their contents can be checked
// directly.
struct slot_call {
    int slot;
    prim_chunk *chunk;
};
std::vector<slot_call> calls;
std::vector<int> uploaded_pages;

// The number becomes part of the function's type, so each slot gets a routine of its own that can
// later be recognised by its address.
template <int N> void record_slot(render_group *, prim_chunk *chunk, app_record *) {
    calls.push_back({N, chunk});
}

// A device texture stand-in: a palette of the data's page count when it has one.
texture *fake_tex_load(texture *, tex_data *data, tex_format *) {
    // The texture only points to the data; the fixture or the batch still has to free it.
    texture *tex = tex_alloc();
    tex->data = data;
    if (data->format.palettised && data->palette_count > 0)
        tex->palette = tex_palette_create(0, 8, 16, 16 * data->palette_count, nullptr);
    return tex;
}

int record_upload(int first, int, int, tex_palette *palette, texture *) {
    // The upload gets the number of the first entry, and dividing by the page size gives the page:
    // with 16 entries to a page, entry 48 is page 3.
    uploaded_pages.push_back(first / palette->entries_per_page);
    return 1;
}

float as_float(uint32_t bits) {
    float f;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules, as a pointer
    // cast would.
    memcpy(&f, &bits, 4);
    return f;
}

// The calls that add rectangles and sprites take depth and rhw as bit patterns, so the tests pass
// floats through here.
uint32_t bits_of(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

class Batch : public ::testing::Test {
  protected:
    app_record *app = nullptr;
    driver_table *table = nullptr;
    prim_batch_pool *pool = nullptr;
    // Texture data that TearDown frees. A batch that was handed its data does not own it, so
    // destroying the batch leaves the data alive.
    std::vector<tex_data *> textures;

    void SetUp() override {
        calls.clear();
        uploaded_pages.clear();
        app = new app_record();
        app->d3d2 = 1;
        app->driver_kind = 1; // palettes without a DirectDraw object
        table = driver_table_alloc();
        // The array routines are the real ones, since some tests read the vertices that are
        // written through them.
        table->group_buffers_alloc = d3d2_group_arrays_alloc;
        table->group_build = d3d2_group_array_build;
        table->tex_load = fake_tex_load;
        table->palette_upload = record_upload;
        // The numbers 36 to 52 follow the order used by slot_of further down; a routine moved here
        // must be moved there too.
        table->batch_setup_flat = record_slot<36>;
        table->batch_setup_gouraud = record_slot<37>;
        table->batch_setup_tex = record_slot<38>;
        table->batch_setup_page = record_slot<39>;
        table->batch_setup_pal = record_slot<40>;
        table->batch_draw_flat = record_slot<41>;
        table->batch_draw_gouraud = record_slot<42>;
        table->batch_draw_tex = record_slot<43>;
        table->batch_draw_pages = record_slot<44>;
        table->batch_setup_3d_flat = record_slot<45>;
        table->batch_setup_3d_gouraud = record_slot<46>;
        table->batch_draw_3d_flat = record_slot<47>;
        table->batch_draw_3d_gouraud = record_slot<48>;
        table->batch_setup_lines = record_slot<49>;
        table->batch_setup_lines3 = record_slot<50>;
        table->batch_draw_lines = record_slot<51>;
        table->batch_draw_lines3 = record_slot<52>;
        app->driver_table = table;
        app->instances = instance_list_create(64);
        app->stats = stats_create();
        app_set(app);
        pool = prim_batch_pool_create(8, 8, 4, 8, app);
        ASSERT_NE(pool, nullptr);
    }

    void TearDown() override {
        // The pool goes first, while the application record and the data its batches refer to
        // still exist. The record is deleted last, after it has stopped being the current one.
        prim_batch_pool_free(pool);
        for (tex_data *d : textures)
            tex_data_free(d);
        instance_list_free(app->instances);
        stats_free(app->stats);
        driver_table_free(table);
        app_set(nullptr);
        delete app;
    }

    // Texture data of the given size; palettised with `pages` pages when above 0.
    tex_data *image(int w, int h, int pages) {
        tex_data *d = tex_data_create();
        d->format.width = w;
        d->format.height = h;
        d->format.bytes_per_pixel = pages ? 1 : 2;
        d->format.bits_per_pixel = pages ? 8 : 16;
        d->format.palettised = pages ? 1 : 0;
        d->palette_count = pages;
        // From here on the fixture frees the data, so a test must not do so itself.
        textures.push_back(d);
        return d;
    }

    // Returns null when the creation is refused. The default of one matrix lets the batch take
    // instances of its own; 0 turns that off.
    prim_batch *make(int kind, int matrix_count = 1, tex_data *tex = nullptr,
                     uint32_t batch_flags = 0, uint32_t flags = 0) {
        render_setup setup;
        render_setup_init(&setup);
        setup.matrix_count = matrix_count;
        setup.source_flags = 1;
        setup.texture_data = tex;
        setup.batch_flags = batch_flags;
        setup.flags = flags;
        return prim_batch_create(1, kind, &setup, nullptr, pool);
    }
};

TEST(BatchTemplate, OnePrimitivePerKind) {
    for (int kind = 0; kind < 16; kind++) {
        SCOPED_TRACE(kind);
        polygon_data *p = prim_template_build(kind);
        ASSERT_NE(p, nullptr);
        // The kind is a set of bits: 1 selects vertex mode 1, 2 gouraud, 4 textured and 8 a quad.
        // Kind 14 is 8 + 4 + 2, a textured gouraud quad in vertex mode 2.
        const bool quad = kind >= 8, textured = (kind & 4) != 0, gouraud = (kind & 2) != 0;
        EXPECT_EQ(p->vertex_mode, kind & 1 ? 1 : 2);
        EXPECT_EQ(p->vertex_count, quad ? 4 : 3);
        EXPECT_EQ(p->polygon_count, quad ? 2 : 1);
        EXPECT_EQ(p->uv_count, textured ? p->vertex_count : 0);
        ASSERT_EQ(p->group_count, 1);
        EXPECT_EQ(p->groups[0].kind, textured ? (gouraud ? 4 : 2) : (gouraud ? 1 : 0));
        EXPECT_EQ(p->groups[0].vertex_count, p->vertex_count);
        EXPECT_EQ(p->groups[0].textured, textured ? 1 : 0);
        // The first triangle runs 2, 1, 0, the reversed winding that the shared lists use as well.
        EXPECT_EQ(p->polygons[0].vertex[0], 2);
        EXPECT_EQ(p->polygons[0].vertex[2], 0);
        if (quad) {
            // The merged diagonal: top-right and bottom-left are shared.
            const uint16_t second[3] = {3, 1, 2};
            EXPECT_EQ(memcmp(p->polygons[1].vertex, second, sizeof second), 0);
            EXPECT_EQ(p->vertices[3].x, 50.0f);
            EXPECT_EQ(p->vertices[3].y, 50.0f);
        }
        if (textured) {
            EXPECT_EQ(p->uvs[1].v, 1.0f);
            EXPECT_EQ(p->uvs[2].u, 1.0f);
        }
        // The arrays are separate allocations, so they are freed before the block that holds their
        // pointers.
        mem_free(p->vertices, "test", __LINE__);
        mem_free(p->uvs, "test", __LINE__);
        mem_free(p->polygons, "test", __LINE__);
        mem_free(p->groups, "test", __LINE__);
        mem_free(p, "test", __LINE__);
    }
    EXPECT_EQ(prim_template_build(16), nullptr);
    EXPECT_EQ(prim_template_build(-1), nullptr);
}

TEST_F(Batch, SharedIndexListsFollowTheWindings) {
    struct row {
        int list;
        std::vector<uint16_t> first; // primitives 0 and 1
        int per_prim;
    };
    const row rows[] = {
        {PRIM_INDEX_TRI, {0, 1, 2, 3, 4, 5}, 3},
        {PRIM_INDEX_TRI_REVERSED, {2, 1, 0, 5, 4, 3}, 3},
        {PRIM_INDEX_QUAD, {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}, 6},
        {PRIM_INDEX_QUAD_REVERSED, {2, 1, 0, 3, 1, 2, 6, 5, 4, 7, 5, 6}, 6},
        {PRIM_INDEX_LINE, {0, 1, 2, 3}, 2},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.list);
        const uint16_t *list = pool->index_lists[r.list];
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::vector<uint16_t>(list, list + r.first.size()), r.first);
        // The last of the 512 primitives.
        const int vpp = r.per_prim == 6 ? 4 : r.per_prim;
        // The expected tail is the first primitive moved up by 511 times its vertices. For the
        // reversed quad list that adds 2044, so 2, 1, 0, 3, 1, 2 becomes 2046, 2045, 2044, 2047,
        // 2045, 2046.
        std::vector<uint16_t> last(r.first.begin(), r.first.begin() + r.per_prim);
        for (uint16_t &i : last)
            i = uint16_t(i + 511 * vpp);
        EXPECT_EQ(std::vector<uint16_t>(list + 511 * r.per_prim, list + 512 * r.per_prim), last);
    }
    // A count of zero is refused.
    EXPECT_EQ(prim_batch_pool_build_indices(0, pool), 0);
}

TEST_F(Batch, KindsBindTheirSlotsAndLayouts) {
    struct row {
        int kind;
        int pages; // -1 no texture data, 0 direct colour
        uint32_t flags;
        int setup, draw, palette_mode, vertices, indices;
    };
    // Without flags, one palette page gives mode 1 and slot 39, and two pages give mode 2 and slot
    // 40. The flag 0x8000 forces mode 1 on two pages, and 0x10000 forces mode 2 on a single one.
    // The last two rows are lit textured kinds, which find no routine, so both slots are 0.
    const row rows[] = {
        {0, -1, 0, 36, 41, 0, 3, 3},      {8, -1, 0, 36, 41, 0, 4, 6},
        {2, -1, 0, 37, 42, 0, 3, 3},      {10, -1, 0, 37, 42, 0, 4, 6},
        {1, -1, 0, 45, 47, 0, 3, 3},      {9, -1, 0, 45, 47, 0, 4, 6},
        {3, -1, 0, 46, 48, 0, 3, 3},      {11, -1, 0, 46, 48, 0, 4, 6},
        {18, -1, 0, 49, 51, 0, 2, 2},     {19, -1, 0, 50, 52, 0, 2, 2},
        {12, 0, 0, 38, 43, 0, 4, 6},      {17, 0, 0, 38, 43, 0, 4, 6},
        {4, 1, 0, 39, 44, 1, 3, 3},       {6, 2, 0, 40, 44, 2, 3, 3},
        {14, 2, 0x8000, 39, 44, 1, 4, 6}, {12, 1, 0x10000, 40, 44, 2, 4, 6},
        {5, 0, 0, 0, 0, 0, 3, 3},         {15, 1, 0, 0, 0, 0, 4, 6},
    };
    // Turns a bound routine back into its slot number: position 0 is slot 36 and position 16 is
    // slot 52. A null or unknown routine gives 0, which the table above uses for "none".
    auto slot_of = [&](drv_batch_proc p) {
        const drv_batch_proc slots[17] = {
            table->batch_setup_flat,      table->batch_setup_gouraud,    table->batch_setup_tex,
            table->batch_setup_page,      table->batch_setup_pal,        table->batch_draw_flat,
            table->batch_draw_gouraud,    table->batch_draw_tex,         table->batch_draw_pages,
            table->batch_setup_3d_flat,   table->batch_setup_3d_gouraud, table->batch_draw_3d_flat,
            table->batch_draw_3d_gouraud, table->batch_setup_lines,      table->batch_setup_lines3,
            table->batch_draw_lines,      table->batch_draw_lines3};
        for (int i = 0; i < 17; i++)
            if (p && slots[i] == p) return 36 + i;
        return 0;
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.kind);
        SCOPED_TRACE(r.pages);
        tex_data *d = r.pages >= 0 ? image(64, 32, r.pages) : nullptr;
        prim_batch *b = make(r.kind, 1, d, r.flags);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind, r.kind);
        EXPECT_EQ(slot_of(b->setup), r.setup);
        EXPECT_EQ(slot_of(b->draw), r.draw);
        EXPECT_EQ(b->palette_mode, r.palette_mode);
        EXPECT_EQ(b->vertices_per_prim, r.vertices);
        EXPECT_EQ(b->indices_per_prim, r.indices);
        EXPECT_EQ(b->vertex_bytes, r.vertices * 32);
        // Ownership stays with the caller when data was passed in; a batch without data keeps the
        // default of 1.
        EXPECT_EQ(b->owns_tex_data, d ? 0 : 1);
        EXPECT_EQ(b->single_page, -1);
        if (d) {
            // The scales turn pixels into texture coordinates: on a width of 64, pixel 16 becomes
            // 0.25.
            EXPECT_FLOAT_EQ(b->u_scale, 1.0f / 64);
            EXPECT_FLOAT_EQ(b->v_scale, 1.0f / 32);
        }
        ASSERT_NE(b->group, nullptr);
        // Kinds 18 and 19 are lines, which have neither a model nor matrices.
        if (r.kind < 18) {
            EXPECT_NE(b->group->model, nullptr);
            // The odd bit means 3D only up to kind 15; kind 17 is odd too, but keeps matrix mode
            // 0.
            EXPECT_EQ(b->group->instances.matrix_mode, (r.kind <= 15 && (r.kind & 1)) ? 1 : 0);
            EXPECT_EQ(b->group->instances.active, 1);
            ASSERT_NE(b->matrices, nullptr);
            EXPECT_NE(b->matrices, nullptr);
        } else {
            EXPECT_EQ(b->group->model, nullptr);
            EXPECT_EQ(b->matrices, nullptr);
        }
        // A release takes the address of the pointer so that it can set the caller's copy to null.
        prim_batch_release(&b);
        EXPECT_EQ(b, nullptr);
    }
    // Kind 17 draws as a quad: the forward winding picks the forward quad list.
    prim_batch *sheet = make(17, 1, image(8, 8, 0), PRIM_FLAG_FORWARD);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->shared_indices, pool->index_lists[PRIM_INDEX_QUAD]);
    prim_batch_destroy(sheet);
}

TEST_F(Batch, CreationFailsCleanly) {
    // 16 lies between the shape kinds and the sheet kind 17, and 20 lies past the line kinds.
    EXPECT_EQ(make(16), nullptr);
    EXPECT_EQ(make(20), nullptr);
    EXPECT_EQ(make(-1), nullptr);
    EXPECT_EQ(make(12), nullptr); // textured without texture data or path
    EXPECT_EQ(prim_batch_create(1, 0, nullptr, nullptr, pool), nullptr);
    render_setup setup;
    render_setup_init(&setup);
    EXPECT_EQ(prim_batch_create(1, 0, &setup, nullptr, nullptr), nullptr);
    // The batch blocks come back: eight batches fit again and the ninth chains a chunk.
    std::vector<prim_batch *> made;
    for (int i = 0; i < 9; i++) {
        made.push_back(make(0));
        ASSERT_NE(made.back(), nullptr);
    }
    for (prim_batch *b : made)
        prim_batch_destroy(b);
    prim_batch *none = nullptr;
    // A release returns the address it was given, even when the pointer behind it is already null.
    EXPECT_EQ(prim_batch_release(&none), &none);
    EXPECT_EQ(none, nullptr);
    prim_batch_destroy(nullptr);
    EXPECT_EQ(prim_batch_release(nullptr), nullptr);
}

TEST_F(Batch, TextureFromAFileInTheSetupsFolder) {
    const std::string root = test_folder();
    std::filesystem::create_directory(root + "/SPRITES");
    tex_file f = tex_file_direct(8, 4, 16, 0xF800, 0x7E0, 0x1F, 0);
    ASSERT_EQ(tex_file_write(f, root + "/SPRITES/CELLS.TEX"), 1);
    // The root has to be set before the batch is created, as the folder in the set-up is looked up
    // beneath it.
    host_set_data_root(root.c_str());

    render_setup setup;
    render_setup_init(&setup);
    setup.convert_mode = 0;
    setup.matrix_count = 1;
    setup.folder = "SPRITES";
    // No texture data is given here, so the batch loads the file itself and becomes the owner of
    // what it loaded.
    prim_batch *b = prim_batch_create(1, 14, &setup, "CELLS.TEX", pool);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->owns_tex_data, 1);
    EXPECT_FLOAT_EQ(b->u_scale, 1.0f / 8);
    EXPECT_FLOAT_EQ(b->v_scale, 1.0f / 4);
    // Kind 14 carries the gouraud bit, and that bit decides the shade mode.
    EXPECT_EQ(b->state->shade_mode, uint32_t(HOST_D3DSHADE_GOURAUD));
    prim_batch_destroy(b); // gives the loaded data back

    // Debug output is switched on for this part only, because the name of the file that failed is
    // looked for on stderr.
    app->debug_output = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(prim_batch_create(1, 14, &setup, "NONE.TEX", pool), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("NONE.TEX"), std::string::npos);
    app->debug_output = 0;
    // The data root outlives the fixture, so it is cleared lest later tests read from this folder.
    host_set_data_root(nullptr);
}

TEST_F(Batch, ReservationsShareChunksAndFlushNewestFirst) {
    prim_batch *b = make(8);
    ASSERT_NE(b, nullptr);
    // Room for 32 primitives is taken although 10 were asked for, so the next small reservation
    // needs no new chunk.
    ASSERT_EQ(prim_batch_begin(10, b), 1);
    prim_chunk *first = b->chunks;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b->vertex_cursor, first->vertex_start);
    EXPECT_EQ(b->page_cursor, first->page_start);
    EXPECT_EQ(first->indices, pool->index_lists[PRIM_INDEX_QUAD_REVERSED]);
    ASSERT_EQ(prim_batch_begin(10, b), 1);
    EXPECT_EQ(b->chunks, first);
    // The cursor points at the start of the newest reservation: it follows 10 quads of 128 bytes,
    // and the page cursor moves one byte for each quad.
    EXPECT_EQ(b->vertex_cursor, first->vertex_start + 10 * 128);
    EXPECT_EQ(b->page_cursor, first->page_start + 10);
    EXPECT_EQ(first->prim_count, 20);
    EXPECT_EQ(first->vertex_count, 80);
    EXPECT_EQ(first->index_count, 120);
    // The page bytes follow 32 primitives of vertices and indices.
    EXPECT_EQ(first->page_start, first->vertex_start + 32 * 144);
    // 12 slots are left: 20 more need a chunk of their own.
    ASSERT_EQ(prim_batch_begin(20, b), 1);
    prim_chunk *second = b->chunks;
    EXPECT_NE(second, first);
    // New chunks go to the head of the list, and that is why a flush meets the newest one first.
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(b->reserved, 40);
    // The new chunk holds 32 as well, and 32 - 20 leaves 12. The 12 places left in the older chunk
    // stay unused.
    EXPECT_EQ(b->free_slots, 12);
    EXPECT_EQ(app->stats->prims_2d, 40);

    prim_batch_flush(b, app);
    // Two chunks give three calls: one set-up, made with the newest chunk, and then a draw for
    // each chunk.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].slot, 36);
    EXPECT_EQ(calls[0].chunk, second);
    EXPECT_EQ(calls[1].slot, 41);
    EXPECT_EQ(calls[1].chunk, second);
    EXPECT_EQ(calls[2].chunk, first);

    // After a reset nothing is drawn, and the next reservation starts afresh.
    calls.clear();
    prim_batch_reset(b);
    prim_batch_flush(b, app);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(prim_batch_begin(1, b), 1);
    EXPECT_EQ(b->chunks->next, nullptr);
    EXPECT_EQ(b->reserved, 1);
    prim_batch_destroy(b);
    EXPECT_EQ(prim_batch_begin(1, nullptr), 0);
    prim_batch_flush(nullptr, app);
}

TEST_F(Batch, AFrameOldBatchDrawsNothing) {
    prim_batch *b = make(0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(prim_batch_begin(5, b), 1);
    instance_list_reset(app->instances);
    // The reset takes back the chunks the batch still points to. The flush has to notice that the
    // batch belongs to an earlier frame and must not follow its old list.
    prim_batch_pool_reset(pool);
    prim_batch_flush(b, app);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(prim_batch_begin(3, b), 1);
    // The count restarts at 3 and does not add to the 5 of the earlier frame.
    EXPECT_EQ(b->reserved, 3);
    EXPECT_EQ(b->chunks->next, nullptr);
    EXPECT_EQ(b->chunks->prim_count, 3);
    prim_batch_flush(b, app);
    EXPECT_EQ(calls.size(), 2u);
    prim_batch_destroy(b);
}

TEST_F(Batch, LongReservationsGetTheirOwnIndexList) {
    for (bool forward : {false, true}) {
        SCOPED_TRACE(forward);
        prim_batch *b = make(10, 1, nullptr, forward ? PRIM_FLAG_FORWARD : 0);
        ASSERT_NE(b, nullptr);
        // The shared lists end at 512 primitives, so 600 need a list written into the chunk
        // itself.
        ASSERT_EQ(prim_batch_begin(600, b), 1);
        prim_chunk *c = b->chunks;
        EXPECT_EQ(c->indices, c->index_start);
        // A long reservation is sized exactly, which leaves no place for a later one to share.
        EXPECT_EQ(b->free_slots, 0);
        EXPECT_EQ(c->index_count, 3600);
        // The last of 600 quads starts at vertex 599 * 4 = 2396, so the reversed list ends with
        // 2398, 2397, 2396, 2399, 2397, 2398.
        const uint16_t base = 599 * 4;
        std::vector<uint16_t> last(c->indices + 599 * 6, c->indices + 600 * 6);
        std::vector<uint16_t> expected = forward ? std::vector<uint16_t>{0, 1, 2, 3, 2, 1}
                                                 : std::vector<uint16_t>{2, 1, 0, 3, 1, 2};
        for (uint16_t &i : expected)
            i = uint16_t(i + base);
        EXPECT_EQ(last, expected);
        // The next reservation needs a new chunk with the shared list.
        ASSERT_EQ(prim_batch_begin(1, b), 1);
        EXPECT_EQ(b->chunks->next, c);
        EXPECT_EQ(b->chunks->indices, b->shared_indices);
        prim_batch_destroy(b);
    }
    // Past what 16-bit indices reach, nothing is reserved.
    prim_batch *b = make(8);
    // 16385 quads need 65540 vertices, while a 16-bit index reaches 65536. The refusal comes
    // before a chunk is taken.
    EXPECT_EQ(prim_batch_begin(16385, b), 0);
    EXPECT_EQ(b->chunks, nullptr);
    prim_batch_destroy(b);
}

TEST_F(Batch, LinesAndCursorSteps) {
    prim_batch *b = make(18, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(prim_batch_begin_lines(3, b), 1);
    prim_chunk *c = b->chunks;
    EXPECT_EQ(c->vertex_count, 6);
    EXPECT_EQ(c->index_count, 6);
    EXPECT_EQ(c->indices, pool->index_lists[PRIM_INDEX_LINE]);
    // Lines are left out of the count of 2D primitives.
    EXPECT_EQ(app->stats->prims_2d, 0);
    ASSERT_EQ(prim_batch_begin_lines(1, b), 1);
    // A line is two vertices of 32 bytes, so the second reservation starts 3 * 64 bytes into the
    // chunk.
    EXPECT_EQ(b->vertex_cursor, c->vertex_start + 3 * 64);
    prim_batch_advance_line(b);
    EXPECT_EQ(b->vertex_cursor, c->vertex_start + 4 * 64);
    prim_batch_destroy(b);

    prim_batch *q = make(8);
    ASSERT_EQ(prim_batch_begin(2, q), 1);
    uint8_t *v = static_cast<uint8_t *>(q->vertex_cursor);
    uint8_t *p = q->page_cursor;
    // The plain advance moves the vertices alone; the page variant below moves both cursors, and
    // palettised primitives need that to keep vertices and page bytes in step.
    prim_batch_advance(q);
    EXPECT_EQ(q->vertex_cursor, v + 128);
    prim_batch_advance_page(q);
    EXPECT_EQ(q->vertex_cursor, v + 256);
    EXPECT_EQ(q->page_cursor, p + 1);
    prim_batch_destroy(q);
}

TEST_F(Batch, PagePerPrimitiveDrawsOneRunPerPage) {
    // The real routines replace the recorders, and this must happen before the batch is made,
    // because a batch picks up its routines when it is created.
    table->batch_draw_pages = d3d_batch_draw_pages;
    table->batch_setup_pal = d3d_batch_setup_pal;
    table->batch_setup_page = d3d_batch_setup_page;
    prim_batch *b = make(12, 1, image(16, 16, 8));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->palette_mode, 2);
    ASSERT_EQ(prim_batch_begin(4, b), 1);
    const uint8_t pages[4] = {3, 3, 5, 3};
    memcpy(b->page_cursor, pages, 4);
    prim_batch_flush(b, app);
    // Neighbours with the same page form one run: 3, 3 is one upload, then 5, then 3 again. The
    // runs are not sorted, since that would change the drawing order, so page 3 is uploaded twice.
    EXPECT_EQ(uploaded_pages, (std::vector<int>{3, 5, 3}));
    EXPECT_EQ(app->stats->palette_matches, 0);
    prim_batch_destroy(b);

    // One page for the flush: the set-up selects the single page.
    uploaded_pages.clear();
    prim_batch *one = make(12, 1, image(16, 16, 4), PRIM_FLAG_ONE_PAGE);
    // Four pages would normally give mode 2; the flag brings it down to mode 1, which uses the
    // set-up for a single page.
    ASSERT_EQ(one->palette_mode, 1);
    ASSERT_EQ(prim_batch_begin(2, one), 1);
    memset(one->page_cursor, 0, 2);
    one->single_page = 3;
    prim_batch_flush(one, app);
    // The set-up uploads page 3 from single_page, and the draw then follows the page bytes, which
    // are 0 for both quads.
    EXPECT_EQ(uploaded_pages, (std::vector<int>{3, 0}));
    prim_batch_destroy(one);
}

TEST_F(Batch, FlushesThatDrawNothingHere) {
    // A lit textured kind has no routines on this back end.
    prim_batch *lit = make(5, 1, image(8, 8, 0));
    ASSERT_NE(lit, nullptr);
    ASSERT_EQ(prim_batch_begin(2, lit), 1);
    prim_batch_flush(lit, app);
    EXPECT_TRUE(calls.empty());
    prim_batch_destroy(lit);

    // A sorted state hands the chunks to the sorted list instead of the slots.
    prim_batch *b = make(0);
    ASSERT_EQ(prim_batch_begin(2, b), 1);
    // Sorting needs both the switch in the batch's state and the one in the application record.
    b->state->sort = 1;
    app->sort_enabled = 1;
    prim_batch_flush(b, app);
    EXPECT_TRUE(calls.empty());
    app->sort_enabled = 0;
    // The sorted flush left the chunks with the batch, so switching sorting off draws them without
    // a new reservation.
    prim_batch_flush(b, app);
    EXPECT_EQ(calls.size(), 2u);
    prim_batch_destroy(b);
}

TEST_F(Batch, TestRoutinesFlushAndReset) {
    prim_batch *lines = make(18, 0);
    prim_batch *quads = make(8);
    prim_batch *tri = make(4, 1, image(8, 8, 0));
    prim_batch *grid = make(12, 1, image(8, 8, 0));
    prim_batch_test_lines(lines, app);
    prim_batch_test_quads(quads, app);
    prim_batch_test_tri(tri, app);
    prim_batch_test_grid(grid, app);
    std::vector<int> slots;
    for (const slot_call &c : calls)
        slots.push_back(c.slot);
    // Each routine accounts for one set-up and one draw: lines, flat quads, then the textured
    // triangle and the textured grid.
    EXPECT_EQ(slots, (std::vector<int>{49, 51, 36, 41, 38, 43, 38, 43}));
    // The chunk can still be read after the routine's reset, which marks the batch as unused by a
    // generation of 0 but does not wipe the chunk.
    EXPECT_EQ(grid->chunks->prim_count, 280);
    for (prim_batch *b : {lines, quads, tri, grid}) {
        EXPECT_EQ(b->generation, 0u);
        prim_batch_destroy(b);
    }
}

TEST_F(Batch, RectanglesNeedOwnMatrices) {
    prim_batch *none = make(8, 0);
    ASSERT_NE(none, nullptr);
    // Without matrices of its own the batch has nowhere to put an instance. The call returns null
    // and leaves both the instance list and the statistics alone.
    EXPECT_EQ(prim_batch_add_rect(0, 0, 10, 10, 0xFF00FF00u, 0, bits_of(1e-6f), none), nullptr);
    EXPECT_EQ(none->group->instances.count, 0);
    EXPECT_EQ(app->stats->sprite_instances, 0);
    prim_batch_destroy(none);

    prim_batch *b = make(8);
    prim_record *r = prim_batch_add_rect(10, 20, 30, 40, 0xFF00FF00u, 0, bits_of(1e-6f), b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->batch, b);
    EXPECT_EQ(r->kind, 8);
    EXPECT_EQ(r->zero, 0);
    // The corners run top left, bottom left, top right, bottom right. x is 10 and 10 + 30 = 40, y
    // is 20 and 20 + 40 = 60.
    const float xs[4] = {10, 10, 40, 40}, ys[4] = {20, 60, 20, 60};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(r->x[i], xs[i]);
        EXPECT_EQ(r->y[i], ys[i]);
        EXPECT_EQ(r->z[i], 1e-6f);
        // No rhw is passed for a rectangle, so the record gets 1.
        EXPECT_EQ(r->rhw[i], 1.0f);
        EXPECT_EQ(r->color[i], 0xFF00FF00u);
    }
    ASSERT_EQ(b->group->instances.count, 1);
    draw_instance *inst = b->group->instances.first;
    EXPECT_EQ(inst->type, INSTANCE_PRIM);
    // The instance points at the record itself, so a later change to the record shows in what is
    // drawn.
    EXPECT_EQ(inst->data, r);
    EXPECT_EQ(app->stats->sprite_instances, 1);

    prim_record *g = prim_batch_add_rect_gouraud(0, 0, 1, 1, 1, 2, 3, 4, 0, 0, b);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->color[3], 4u);
    prim_instance_pair pair{};
    EXPECT_EQ(prim_batch_new_instance_pair(&pair, b), &pair);
    // The pair points into the newest instance, which stands at the head of the list, so the
    // caller can fill in matrix and record in place.
    EXPECT_EQ(pair.matrix, &b->group->instances.first->matrix);
    EXPECT_EQ(static_cast<void *>(pair.record), b->group->instances.first->data);

    prim_batch_clear_instances(b);
    EXPECT_EQ(b->group->instances.count, 0);
    EXPECT_EQ(b->group->instances.first, nullptr);
    // Clearing the instances also drops the reservations, because a generation of 0 belongs to no
    // frame.
    EXPECT_EQ(b->generation, 0u);
    prim_batch_set_clip(0, b);
    prim_batch_set_enabled(0, b);
    EXPECT_EQ(b->group->clip, 0);
    EXPECT_EQ(b->group->enabled, 0);
    prim_batch_destroy(b);
}

TEST_F(Batch, SpritesMirrorAndCarryTheirPage) {
    prim_batch *b = make(12, 1, image(64, 32, 0));
    ASSERT_NE(b, nullptr);
    struct row {
        uint32_t flags;
        bool mirror_u, mirror_v;
        int page;
    };
    // 0x10000 mirrors across and 0x20000 mirrors up and down, while the page is the low 8 bits:
    // 0x1FF is cut to 0xFF.
    const row rows[] = {{0, false, false, 0},
                        {0x30000, true, true, 0},
                        {0x10005, true, false, 5},
                        {0x20000 | 0x1FF, false, true, 0xFF}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.flags);
        prim_record *s = prim_batch_add_sprite(0, 0, 16, 16, 16, 8, 16, 8, r.flags, bits_of(0.5f),
                                               bits_of(0.25f), b);
        ASSERT_NE(s, nullptr);
        // The source cell starts at 16, 8 and measures 16 by 8 in a 64 x 32 texture: u runs from
        // 16/64 = 0.25 to 32/64 = 0.5, and v from 8/32 = 0.25 to 16/32 = 0.5.
        const float left = 0.25f, right = 0.5f, top = 0.25f, bottom = 0.5f;
        // Mirroring swaps the texture edges and leaves the screen corners where they are, so the
        // winding does not change.
        const float l = r.mirror_u ? right : left, rr = r.mirror_u ? left : right;
        const float t = r.mirror_v ? bottom : top, bb = r.mirror_v ? top : bottom;
        EXPECT_EQ(s->u[0], l);
        EXPECT_EQ(s->v[0], t);
        EXPECT_EQ(s->u[1], l);
        EXPECT_EQ(s->v[1], bb);
        EXPECT_EQ(s->u[2], rr);
        EXPECT_EQ(s->v[2], t);
        EXPECT_EQ(s->u[3], rr);
        EXPECT_EQ(s->v[3], bb);
        EXPECT_EQ(s->color[2], 0xFFFFFFFFu);
        EXPECT_EQ(s->rhw[1], 0.25f);
        EXPECT_EQ(s->page, r.page);
    }
    prim_record *c =
        prim_batch_add_sprite_color(0, 0, 1, 1, 0, 0, 1, 1, 0x11223344u, 0, 0, bits_of(1.0f), b);
    EXPECT_EQ(c->color[0], 0x11223344u);
    // A textured triangle takes ready texture coordinates and a page of its own, so no pixel scale
    // is applied.
    prim_record *t = prim_batch_add_tri_tex(1, 2, 3, 4, 5, 6, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 7,
                                            bits_of(0.5f), bits_of(0.5f), b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x[2], 5.0f);
    EXPECT_EQ(t->y[2], 6.0f);
    EXPECT_EQ(t->v[2], 0.6f);
    EXPECT_EQ(t->page, 7);
    prim_batch_destroy(b);

    prim_batch *tri = make(2);
    prim_record *g = prim_batch_add_tri_gouraud(0, 0, 10, 0, 0, 10, 1, 2, 3, 0, 0, tri);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->color[1], 2u);
    EXPECT_EQ(g->rhw[2], 1.0f);
    EXPECT_EQ(prim_batch_add_tri(0, 0, 1, 1, 2, 2, 9, 0, 0, tri)->color[2], 9u);
    prim_batch_destroy(tri);
}

TEST_F(Batch, WritePrimFillsTheTemplateVertices) {
    struct row {
        int kind;
        tex_data *tex;
        int vertices;
        bool rhw_word, uv;
    };
    // Kinds without the 3D bit store rhw in the fourth word; kinds 1 and 5 store 0 there.
    const row rows[] = {{8, nullptr, 4, true, false},
                        {1, nullptr, 3, false, false},
                        {12, image(16, 16, 0), 4, true, true},
                        {5, image(16, 16, 0), 3, false, true}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.kind);
        prim_batch *b = make(r.kind, 1, r.tex);
        ASSERT_NE(b, nullptr);
        draw_instance *inst = prim_batch_new_instance(b);
        ASSERT_NE(inst, nullptr);
        auto *rec = static_cast<prim_record *>(inst->data);
        for (int i = 0; i < 4; i++) {
            rec->x[i] = float(10 + i);
            rec->y[i] = float(20 + i);
            rec->z[i] = 0.5f;
            rec->rhw[i] = 0.75f;
            rec->color[i] = 0xFF000000u | uint32_t(i);
            rec->u[i] = 0.125f * float(i);
            rec->v[i] = 0.25f;
        }
        vertex_array *a = b->group->arrays[0];
        ASSERT_EQ(a->vertex_count, r.vertices);
        auto *w = static_cast<uint32_t *>(a->vertices);
        w[5] = 0x12345678u; // specular is left as it is
        // The counters run on from row to row, so the checks compare differences.
        const int s2 = app->stats->prims_2d, s3 = app->stats->prims_3d;
        prim_batch_write_prim(1, b->state, rec);
        for (int i = 0; i < r.vertices; i++) {
            // A vertex is 8 words: x, y, z, rhw, colour, specular, u and v.
            const uint32_t *v = w + 8 * i;
            EXPECT_EQ(as_float(v[0]), float(10 + i));
            EXPECT_EQ(as_float(v[1]), float(20 + i));
            EXPECT_EQ(as_float(v[2]), 0.5f);
            EXPECT_EQ(v[3], r.rhw_word ? bits_of(0.75f) : 0u);
            EXPECT_EQ(v[4], 0xFF000000u | uint32_t(i));
            if (r.uv) EXPECT_EQ(as_float(v[6]), 0.125f * float(i));
        }
        EXPECT_EQ(w[5], 0x12345678u);
        // The 2D and 3D counters move only for textured kinds; the plain ones in the first two
        // rows change neither.
        EXPECT_EQ(app->stats->prims_2d - s2, r.uv && r.rhw_word ? 1 : 0);
        EXPECT_EQ(app->stats->prims_3d - s3, r.uv && !r.rhw_word ? 1 : 0);
        EXPECT_GE(app->stats->prims_written, 1);
        prim_batch_destroy(b);
    }
    prim_batch_write_prim(0, nullptr, nullptr);
}

TEST_F(Batch, SpriteSheetCells) {
    render_setup setup;
    render_setup_init(&setup);
    setup.matrix_count = 1;
    setup.texture_data = image(64, 32, 0);
    prim_batch *b = prim_batch_create_sheet(16, 16, 16, 8, 2, 0.5f, 1, &setup, nullptr, pool);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, PRIM_SHEET);
    ASSERT_NE(b->sheet, nullptr);
    EXPECT_EQ(b->immediate, 0);
    // The cell of 16 x 8 pixels in a 64 x 32 image gives 16/64 and 8/32, both 0.25.
    EXPECT_FLOAT_EQ(b->sheet->cell_u, 0.25f);
    EXPECT_FLOAT_EQ(b->sheet->cell_v, 0.25f);

    prim_batch_add_cell_page(10, 20, 16, 8, 3, b);
    ASSERT_EQ(b->group->instances.count, 1);
    auto *rec = static_cast<prim_record *>(b->group->instances.first->data);
    ASSERT_NE(rec->quad, nullptr);
    EXPECT_EQ(rec->page, 3);
    const host_d3d_tlvertex *q = rec->quad;
    EXPECT_EQ(q[0].sx, 10.0f);
    EXPECT_EQ(q[0].sy, 20.0f);
    // The cell starts at pixel 16, 8, which gives 0.25 for both u and v; adding the cell size
    // gives 0.5 for the far edges. On screen the quad is 16 x 16, so it ends at 26 and 36.
    EXPECT_EQ(q[0].tu, 0.25f);
    EXPECT_EQ(q[0].tv, 0.25f);
    EXPECT_EQ(q[1].sy, 36.0f);
    EXPECT_EQ(q[1].tv, 0.5f);
    EXPECT_EQ(q[2].sx, 26.0f);
    EXPECT_EQ(q[2].tu, 0.5f);
    EXPECT_EQ(q[3].sz, 0.5f);
    EXPECT_EQ(q[3].rhw, 1.0f);
    EXPECT_EQ(q[3].color, 0xFFFFFFFFu);

    // This is the second cell and uses up the capacity of 2 given at creation.
    prim_batch_add_cell_uv_z(0, 0, 0.5f, 0.5f, 0.9f, b);
    // Past the capacity the cells come from a further chunk, as drawable as the first.
    prim_batch_add_cell_z(0, 0, 0, 0, 0.1f, b);
    prim_batch_add_cell_uv(0, 0, 0.0f, 0.0f, b);
    ASSERT_EQ(b->group->instances.count, 4);
    // New instances go to the front, so first is the last cell added and the one with its own
    // depth comes right behind it.
    auto *newest = static_cast<prim_record *>(b->group->instances.first->data);
    EXPECT_EQ(newest->quad[0].rhw, 1.0f);
    EXPECT_EQ(newest->quad[0].color, 0xFFFFFFFFu);
    // A cell added without a depth takes the 0.5 given to the sheet.
    EXPECT_EQ(newest->quad[0].sz, 0.5f);
    EXPECT_EQ(newest->page, 0);
    auto *with_z = static_cast<prim_record *>(b->group->instances.first->next->data);
    EXPECT_EQ(with_z->quad[2].sz, 0.1f);

    prim_batch_reset_sheet(b);
    EXPECT_EQ(b->sheet->cells->used, 0);
    prim_batch_destroy(b);

    // Immediate sheets keep one quad of their own and take no instances.
    setup.flags = RSD_FLAG_SPRITE_IMMEDIATE;
    prim_batch *im = prim_batch_create_sheet(8, 8, 8, 8, 1, 0.0f, 1, &setup, nullptr, pool);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->immediate, 1);
    ASSERT_NE(im->quad, nullptr);
    prim_batch_add_cell(4, 4, 8, 8, im);
    EXPECT_EQ(im->group->instances.count, 0);
    EXPECT_EQ(im->quad[3].sx, 12.0f);
    // The group's immediate pointer shows the same corner: v is (8 + 8) / 32 = 0.5.
    EXPECT_EQ(im->group->immediate[3].tv, 0.5f);
    prim_batch_destroy(im);
    EXPECT_EQ(prim_batch_create_sheet(8, 8, 8, 8, 0, 0.0f, 1, &setup, nullptr, pool), nullptr);
}

TEST_F(Batch, GrabFromAnImageClipsToIt) {
    // A 4 x 3 image of 2-byte pixels, each its own index.
    uint16_t src[12];
    // Values start at 1, so a 0 in the result can only be a pixel the grab left unfilled.
    for (int i = 0; i < 12; i++)
        src[i] = uint16_t(i + 1);
    grab_desc d;
    grab_desc_clear(&d);
    d.source = GRAB_IMAGE;
    pixfmt_set(16, 0xF800, 0x7E0, 0x1F, 0, &d.format);
    d.src_pixels = reinterpret_cast<uint8_t *>(src);
    d.src_width = 4;
    d.src_height = 3;
    d.src_pitch = 8;
    d.x = 2;
    d.y = 1;
    d.width = 4;  // past the right edge
    d.height = 4; // past the bottom
    tex_data *t = grab_make_tex_data(&d, app);
    ASSERT_NE(t, nullptr);
    textures.push_back(t);
    EXPECT_EQ(t->format.width, 4);
    EXPECT_EQ(t->format.height, 4);
    EXPECT_EQ(t->format.pitch, 2);
    EXPECT_EQ(t->format.pixels, nullptr);
    EXPECT_EQ(t->bpp_min, 16);
    EXPECT_EQ(d.dest_pixels, t->pixels);
    auto *p = reinterpret_cast<uint16_t *>(t->pixels);
    // The grab starts at column 2 of row 1, which is index 6 and value 7. Two columns and two rows
    // lie inside the image; the rest of the 4 x 4 result stays 0, and the size asked for is kept.
    const uint16_t plain[16] = {7, 8, 0, 0, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(p, plain, sizeof plain), 0);

    // Every second pixel of every second row.
    d.x = 0;
    d.y = 0;
    d.width = 3;
    d.height = 2;
    d.x_step = 2;
    d.y_step = 2;
    d.color_key = 1;
    tex_data *s = grab_make_tex_data(&d, app);
    ASSERT_NE(s, nullptr);
    textures.push_back(s);
    EXPECT_EQ(s->color_key, 1);
    EXPECT_EQ(s->keep_near_black, 1);
    // Columns 0, 2 and 4 of rows 0 and 2 are asked for. Column 4 lies outside the 4-pixel width,
    // so each row ends in 0.
    const uint16_t stepped[6] = {1, 3, 0, 9, 11, 0};
    EXPECT_EQ(memcmp(s->pixels, stepped, sizeof stepped), 0);

    // Failures.
    d.source = 3;
    EXPECT_EQ(grab_make_tex_data(&d, app), nullptr);
    d.source = GRAB_IMAGE;
    d.format.bytes_per_pixel = 4;
    EXPECT_EQ(grab_make_tex_data(&d, app), nullptr); // steps need 2-byte pixels
    d.format.bytes_per_pixel = 2;
    d.width = 0;
    EXPECT_EQ(grab_make_tex_data(&d, app), nullptr);
    d.width = 2;
    d.src_pixels = nullptr;
    EXPECT_EQ(grab_make_tex_data(&d, app), nullptr);

    // A grab of an image makes a textured batch that does not own its data.
    d.src_pixels = reinterpret_cast<uint8_t *>(src);
    d.x_step = d.y_step = 0;
    prim_batch *b = prim_batch_create_grab(12, 4, 1, &d, app->instances, pool);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->owns_tex_data, 0);
    EXPECT_EQ(b->batch_flags & PRIM_FLAG_FORWARD, PRIM_FLAG_FORWARD);
    EXPECT_EQ(b->instances, app->instances);
    // The data has to be noted before the batch is destroyed, because it is reached through the
    // batch's state and the batch will not free it.
    textures.push_back(b->state->tex->data);
    prim_batch_destroy(b);
}

TEST_F(Batch, PoolResetKeepsBatchesAndEmptiesTheFrame) {
    prim_batch *b = make(8);
    ASSERT_NE(prim_batch_add_rect(0, 0, 1, 1, 0, 0, 0, b), nullptr);
    // 40 is more than the 32 of an ordinary chunk, so the reset has both a record and vertex
    // memory to take back.
    ASSERT_EQ(prim_batch_begin(40, b), 1);
    EXPECT_GT(pool->records->used, 0);
    pool->words[0] = 5;
    EXPECT_EQ(app_prim_batch_pool_reset(nullptr), nullptr);
    app->prim_batch_pool = pool;
    EXPECT_EQ(app_prim_batch_pool_reset(app), pool);
    EXPECT_EQ(pool->records->used, 0);
    EXPECT_EQ(pool->chunks->used, 0);
    EXPECT_EQ(pool->vertex_blocks->used, 0);
    EXPECT_EQ(pool->words[0], 0);
    // Batches outlive the frame: the reset empties records, chunks and vertex blocks but keeps the
    // batch.
    EXPECT_EQ(pool->batches->used, 1);
    EXPECT_EQ(prim_batch_pool_trim(pool), pool);
    // Trimming gives back the vertex blocks chained after the first one.
    EXPECT_EQ(pool->vertex_blocks->next, nullptr);
    EXPECT_EQ(prim_batch_pool_reset(nullptr), nullptr);
    // The pool is taken out of the application record again, since TearDown frees it through the
    // fixture's own pointer.
    app->prim_batch_pool = nullptr;
    prim_batch_destroy(b);
}

} // namespace
