// Primitive batches on the headless device: a flat box, a textured quad and a line
// drawn through the batch slots, an immediate sprite-sheet cell, and grabs of the back
// surface that reach past its edge.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/display/display_fixture.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "mem/mem.h"

using display_test::display_fixture;
using display_test::rgb565;

namespace {

// Packs one 32-byte vertex that is already in screen space: depth is fixed at 0.5 and the
// reciprocal w at 1, so x and y are plain pixel positions. Going through memcpy means out needs no
// particular alignment, only 32 writable bytes.
void put(uint8_t *out, float x, float y, uint32_t color, float u, float v) {
    const host_d3d_tlvertex t = {x, y, 0.5f, 1.0f, color, 0xFF000000u, u, v};
    memcpy(out, &t, 32);
}

// A square in quad order: top-left, bottom-left, top-right, bottom-right.
void put_square(uint8_t *out, float x, float y, float size, uint32_t color) {
    put(out, x, y, color, 0, 0);
    put(out + 32, x, y + size, color, 0, 1);
    put(out + 64, x + size, y, color, 1, 0);
    put(out + 96, x + size, y + size, color, 1, 1);
}

// Each test gets a freshly started device and its own pool. Batches come from that pool, so a test
// destroys its batches before TearDown frees it.
class BatchDraw : public display_fixture {
  protected:
    prim_batch_pool *pool = nullptr;

    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
        // Start-up gave the table its batch slots and the record its instance list.
        ASSERT_NE(app->driver_table->batch_draw_flat, nullptr);
        ASSERT_NE(app->instances, nullptr);
        // Made last, because it takes the app record that the two calls above allocate and start
        // up.
        pool = prim_batch_pool_create(50, 256, 50, 256, app);
        ASSERT_NE(pool, nullptr);
    }

    void TearDown() override {
        // The pool has to go first: the base TearDown shuts the device down and deletes the app
        // record the pool was created with.
        prim_batch_pool_free(pool);
        display_fixture::TearDown();
    }

    // Builds a batch from default render settings plus the two given here. The texture stays with
    // the caller, which frees it after destroying the batch.
    prim_batch *make(int kind, tex_data *tex = nullptr, uint32_t batch_flags = 0) {
        render_setup setup;
        render_setup_init(&setup);
        setup.texture_data = tex;
        setup.batch_flags = batch_flags;
        return prim_batch_create(1, kind, &setup, nullptr, pool);
    }

    void begin_frame() {
        // Clearing before the scene opens is what lets the tests expect 0 at pixels nothing was
        // drawn on.
        gfx_clear_viewport_all(app);
        ASSERT_NE(gfx_begin_scene(0, app), 0);
    }

    // A 4 x 4 texture of one 32-bit colour.
    tex_data *solid(uint32_t color) {
        tex_data *d = tex_data_create();
        pixfmt_set(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, &d->format);
        d->format.width = 4;
        d->format.height = 4;
        d->bpp_min = 16;
        d->bpp_max = 16;
        d->green_min = 6;
        d->green_max = 6;
        d->alpha_max = 8;
        d->source_bpp = 32;
        // 64 bytes are 4 x 4 pixels of 4 bytes each, matching the 32-bit format set above.
        d->pixels = static_cast<uint8_t *>(mem_malloc(64, "test", __LINE__));
        for (int i = 0; i < 16; i++)
            memcpy(d->pixels + 4 * i, &color, 4);
        return d;
    }
};

// The device culls counter-clockwise triangles: the reversed winding suits the quad
// order above, the forward winding the order top-left, top-right, bottom-left,
// bottom-right.
TEST_F(BatchDraw, FlatBoxInEitherWinding) {
    for (uint32_t flags : {0u, uint32_t(PRIM_FLAG_FORWARD)}) {
        SCOPED_TRACE(flags);
        prim_batch *b = make(8, nullptr, flags);
        ASSERT_NE(b, nullptr);
        begin_frame();
        ASSERT_EQ(prim_batch_begin(1, b), 1);
        auto *out = static_cast<uint8_t *>(b->vertex_cursor);
        put_square(out, 20, 20, 60, 0xFFFF0000u);
        // Swapping the second and third vertices turns top-left, bottom-left, top-right into
        // top-left, top-right, bottom-left, the order the forward winding needs. Without the swap
        // that pass would be culled and (50, 50) would stay 0.
        if (flags) {
            uint8_t second[32];
            memcpy(second, out + 32, 32);
            memcpy(out + 32, out + 64, 32);
            memcpy(out + 64, second, 32);
        }
        prim_batch_flush(b, app);
        gfx_end_scene(app);
        EXPECT_EQ(pixel(1, 50, 50), rgb565(255, 0, 0));
        EXPECT_EQ(pixel(1, 100, 100), 0);
        prim_batch_destroy(b);
    }
}

TEST_F(BatchDraw, ManyBoxesAcrossChunks) {
    prim_batch *b = make(8);
    ASSERT_NE(b, nullptr);
    begin_frame();
    // 40 boxes in one row of chunks of 32 and 8, then one more of its own.
    ASSERT_EQ(prim_batch_begin(40, b), 1);
    auto *out = static_cast<uint8_t *>(b->vertex_cursor);
    // The boxes are written back to back, 4 vertices of 32 bytes or 128 bytes apart, through the
    // single cursor that the first begin set.
    for (int i = 0; i < 40; i++)
        put_square(out + 128 * i, float(10 * i), 0, 8, 0xFF00FF00u);
    ASSERT_EQ(prim_batch_begin(1, b), 1);
    // The cursor is read again, since the second begin reserves new space.
    put_square(static_cast<uint8_t *>(b->vertex_cursor), 300, 300, 20, 0xFF0000FFu);
    prim_batch_flush(b, app);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 4, 4), rgb565(0, 255, 0));
    // Box 39 spans x from 390 to 398, so this pixel shows that the second chunk, boxes 32 to 39,
    // was drawn too.
    EXPECT_EQ(pixel(1, 394, 4), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(1, 310, 310), rgb565(0, 0, 255));
    prim_batch_destroy(b);
}

TEST_F(BatchDraw, RectangleInstancesDrawWithTheirGroup) {
    render_setup setup;
    render_setup_init(&setup);
    setup.matrix_count = 1;
    setup.source_flags = 1;
    prim_batch *b = prim_batch_create(1, 8, &setup, nullptr, pool);
    ASSERT_NE(b, nullptr);
    const float z = 1e-6f;
    uint32_t zbits;
    // The depth argument is a uint32_t carrying the bits of a float, so the value is copied
    // bitwise; a plain conversion would turn 1e-6 into 0.
    memcpy(&zbits, &z, 4);
    ASSERT_NE(prim_batch_add_rect(10, 10, 30, 20, 0xFF00FF00u, 0, zbits, b), nullptr);
    ASSERT_NE(prim_batch_add_rect(100, 50, 10, 10, 0xFF0000FFu, 0, zbits, b), nullptr);
    begin_frame();
    // Nothing is begun or flushed here: the rectangles were added before the frame, and drawing
    // the batch's group is what puts them on the surface.
    gfx_draw_group(b->group, app);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 20, 20), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(1, 105, 55), rgb565(0, 0, 255));
    // The first rectangle is 20 high from y = 10, so it ends at 30 and row 40 stays clear.
    EXPECT_EQ(pixel(1, 20, 40), 0);
    prim_batch_destroy(b);
}

TEST_F(BatchDraw, TexturedQuadAndLine) {
    tex_data *d = solid(0xFF00FF00u);
    prim_batch *b = make(12, d);
    ASSERT_NE(b, nullptr);
    prim_batch *line = make(18);
    ASSERT_NE(line, nullptr);
    begin_frame();
    ASSERT_EQ(prim_batch_begin(1, b), 1);
    // White vertices leave the texture colour unchanged, so the green read back can only come from
    // the texture.
    put_square(static_cast<uint8_t *>(b->vertex_cursor), 20, 20, 40, 0xFFFFFFFFu);
    prim_batch_flush(b, app);
    ASSERT_EQ(prim_batch_begin_lines(1, line), 1);
    // A line takes two vertices, 64 bytes in all.
    auto *v = static_cast<uint8_t *>(line->vertex_cursor);
    put(v, 10, 200.5f, 0xFFFFFFFFu, 0, 0);
    put(v + 32, 300, 200.5f, 0xFFFFFFFFu, 0, 0);
    prim_batch_flush(line, app);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 40, 40), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(1, 150, 200), rgb565(255, 255, 255));
    EXPECT_EQ(pixel(1, 150, 210), 0);
    prim_batch_destroy(line);
    prim_batch_destroy(b);
    tex_data_free(d);
}

TEST_F(BatchDraw, ImmediateSheetCellDrawsAtOnce) {
    tex_data *d = solid(0xFF0000FFu);
    render_setup setup;
    render_setup_init(&setup);
    setup.texture_data = d;
    setup.flags = RSD_FLAG_SPRITE_IMMEDIATE;
    prim_batch *b = prim_batch_create_sheet(32, 32, 2, 2, 4, 0.5f, 1, &setup, nullptr, pool);
    ASSERT_NE(b, nullptr);
    begin_frame();
    // The batch's state must be set by hand before the cell is added, because adding it draws
    // straight away and no flush or group draw follows.
    gfx_apply_render_state(b->state, app);
    prim_batch_add_cell(100, 100, 0, 0, b);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 116, 116), rgb565(0, 0, 255));
    // The 32-pixel cell starts at x = 100 and ends at 132, so 140 lies beyond it.
    EXPECT_EQ(pixel(1, 140, 116), 0);
    prim_batch_destroy(b);
    tex_data_free(d);
}

TEST_F(BatchDraw, GrabOfTheBackSurfaceStopsAtItsEdge) {
    prim_batch *b = make(8);
    begin_frame();
    ASSERT_EQ(prim_batch_begin(1, b), 1);
    // The square fills the bottom right corner of the 640 x 480 surface, up to both edges, so
    // every on-surface pixel grabbed below is red.
    put_square(static_cast<uint8_t *>(b->vertex_cursor), 600, 440, 40, 0xFFFF0000u);
    prim_batch_flush(b, app);
    gfx_end_scene(app);
    prim_batch_destroy(b);

    // 64 x 64 from (608, 448): only 32 x 32 lie on the surface.
    grab_desc d;
    grab_desc_clear(&d);
    d.source = GRAB_BACK;
    d.x = 608;
    d.y = 448;
    d.width = 64;
    d.height = 64;
    prim_batch *g = prim_batch_create_grab(12, 4, 1, &d, nullptr, pool);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->owns_tex_data, 1);
    // The descriptor was cleared, so these sizes were filled in by the call; they are those of the
    // whole surface, not of the grabbed area.
    EXPECT_EQ(d.src_width, 640);
    EXPECT_EQ(d.src_height, 480);
    const auto *p = reinterpret_cast<const uint16_t *>(d.dest_pixels);
    EXPECT_EQ(p[0], rgb565(255, 0, 0));
    // Rows are 64 pixels apart. Index 31 * 64 + 31 is surface pixel (639, 479), the last one
    // inside; p[32] would be x = 640 and p[40 * 64] would be y = 488, both outside.
    EXPECT_EQ(p[31 * 64 + 31], rgb565(255, 0, 0));
    EXPECT_EQ(p[32], 0);
    EXPECT_EQ(p[40 * 64], 0);
    prim_batch_destroy(g);

    // Stepped: every second pixel, the columns past the edge are 0.
    d.x = 600;
    d.y = 440;
    d.width = 32;
    d.height = 16;
    d.x_step = 2;
    d.y_step = 2;
    // The descriptor is reused, so the source is still the back surface. This call returns bare
    // texture data with no batch around it, which the test frees itself.
    tex_data *t = grab_make_tex_data(&d, app);
    ASSERT_NE(t, nullptr);
    p = reinterpret_cast<const uint16_t *>(t->pixels);
    EXPECT_EQ(p[0], rgb565(255, 0, 0));
    // Column 19 reads x = 600 + 19 * 2 = 638, still inside, while column 20 reads 640. The last
    // row reads y = 440 + 15 * 2 = 470, so only columns run off the surface.
    EXPECT_EQ(p[19], rgb565(255, 0, 0));
    EXPECT_EQ(p[20], 0);
    tex_data_free(t);
}

} // namespace
