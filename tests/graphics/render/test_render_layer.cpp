// Render layers: the state machine of an array of layers, grabs of the back buffer on
// the headless device rounded to powers of two, a layer without a model grabbing what
// the rectangle holds, and the pass each layer is drawn in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/render_layer.h"

using display_test::display_fixture;
using display_test::rgb565;

namespace {

TEST(RenderLayers, AllocUpdateAndFree) {
    app_record app{};
    app_set(&app);
    render_layer layers[4];
    // Filled with a non-zero pattern so that the zero width and null batch checked below can only
    // come from the clearing done by the allocation.
    memset(layers, 0x33, sizeof layers);
    for (auto &l : layers)
        l.state = RENDER_LAYER_FREE;
    for (int i = 0; i < 4; i++) {
        render_layer *l = render_layer_alloc(4, layers);
        // The lowest free slot is handed out first, and its index is its place in the array.
        ASSERT_EQ(l, &layers[i]);
        EXPECT_EQ(l->state, RENDER_LAYER_CREATE);
        EXPECT_EQ(l->index, i);
        EXPECT_EQ(l->batch, nullptr);
        EXPECT_EQ(l->desc.width, 0); // cleared whole
        render_layer_desc_init(&l->desc);
        EXPECT_EQ(l->desc.grab_source, GRAB_BACK);
    }
    // All four slots are now waiting to be created, so none is free.
    EXPECT_EQ(render_layer_alloc(4, layers), nullptr);

    // Without a batch pool the grab fails and the layer is free again.
    layers[1].desc.width = 16;
    layers[1].desc.height = 16;
    layers[2].state = RENDER_LAYER_RELEASE;
    layers[3].state = RENDER_LAYER_ACTIVE;
    // One update moves each state on: layers 0 and 1 fail to be created and fall back to free,
    // layer 2 is released, and the active layer 3 is left as it was.
    render_layer_update_all(4, layers);
    EXPECT_EQ(layers[0].state, RENDER_LAYER_FREE);
    EXPECT_EQ(layers[1].state, RENDER_LAYER_FREE);
    EXPECT_EQ(layers[1].batch, nullptr);
    EXPECT_EQ(layers[2].state, RENDER_LAYER_FREE);
    EXPECT_EQ(layers[3].state, RENDER_LAYER_ACTIVE);
    // Slots 0, 1 and 2 are free at this point, and the search starts from the front again.
    EXPECT_EQ(render_layer_alloc(4, layers), &layers[0]);
    render_layer_free_all(4, layers);
    for (auto &l : layers)
        EXPECT_EQ(l.state, RENDER_LAYER_FREE);
    EXPECT_EQ(render_layer_create(nullptr, &app), nullptr);
    // The record is a local of this test, so the global pointer must not outlive it.
    app_set(nullptr);
}

std::vector<render_group *> flushed;
// Has the signature of a batch setup slot, so it can stand in for a batch's setup and note which
// group was flushed, in order.
void record_flush(render_group *group, prim_chunk *, app_record *) {
    flushed.push_back(group);
}

// Runs layers against a started display with real batch procedures, so the tests can read back the
// pixels that a grab copied. Layers, pool, instance list and display are taken down in that order.
class RenderLayerDraw : public display_fixture {
  protected:
    prim_batch_pool *pool = nullptr;
    instance_list *list = nullptr;
    render_layer layers[4];

    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
        driver_table *t = app->driver_table;
        ASSERT_NE(t, nullptr);
        // Both batch types used here get their slots: the square is created without a render
        // state, while a layer's batch carries the grabbed texture.
        t->batch_setup_flat = d3d_batch_setup_plain;
        t->batch_setup_tex = d3d_batch_setup_tex;
        t->batch_draw_flat = d3d_batch_draw_2d;
        t->batch_draw_tex = d3d_batch_draw_2d;
        list = instance_list_create(64);
        pool = prim_batch_pool_create(50, 256, 50, 256, app);
        ASSERT_NE(pool, nullptr);
        // request() depends on zeroed layers counting as free.
        memset(layers, 0, sizeof layers);
        flushed.clear();
    }

    void TearDown() override {
        // The layers go first because their batches were made from the pool freed next.
        render_layer_free_all(4, layers);
        prim_batch_pool_free(pool);
        instance_list_free(list);
        display_fixture::TearDown();
    }

    // A red square on the back buffer, drawn as a flat batch.
    void paint_square(float x, float y, float size) {
        render_setup setup;
        render_setup_init(&setup);
        prim_batch *b = prim_batch_create(1, 8, &setup, nullptr, pool);
        ASSERT_NE(b, nullptr);
        // A layer leaves its rectangle as the viewport.
        gfx_set_viewport(0, 0, app->width, app->height, app);
        // The whole back buffer is cleared, so pixels outside the square read 0 in a later grab.
        gfx_clear_viewport_all(app);
        ASSERT_NE(gfx_begin_scene(0, app), 0);
        ASSERT_EQ(prim_batch_begin(1, b), 1);
        auto *out = static_cast<uint8_t *>(b->vertex_cursor);
        // The corners run top left, bottom left, top right, bottom right. With x = y = 20 and size
        // 60 that is (20,20), (20,80), (80,20), (80,80).
        const float px[4] = {x, x, x + size, x + size}, py[4] = {y, y + size, y, y + size};
        for (int i = 0; i < 4; i++) {
            // A pre-transformed vertex in screen pixels: depth 0.5, reciprocal w 1 and opaque red.
            // It takes 32 bytes, which is the stride of the copy below.
            const host_d3d_tlvertex v = {px[i], py[i], 0.5f, 1.0f, 0xFFFF0000u, 0xFF000000u, 0, 0};
            memcpy(out + 32 * i, &v, 32);
        }
        // The flush has to happen between begin and end of the scene; the batch is destroyed only
        // after the scene is closed.
        prim_batch_flush(b, app);
        gfx_end_scene(app);
        prim_batch_destroy(b);
    }

    // Only fills in a slot that is waiting to be created. The grab itself happens in the next
    // render_layer_update_all, so whatever should be grabbed must be painted before that.
    render_layer *request(int kind, int blend, int x, int y, int w, int h) {
        render_layer *l = render_layer_alloc(4, layers);
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        render_layer_desc_init(&l->desc);
        l->desc.model_kind = kind;
        l->desc.batch_kind = 12;
        l->desc.blend_mode = blend;
        l->desc.instances = list;
        l->desc.pool = pool;
        l->desc.x = x;
        l->desc.y = y;
        l->desc.width = w;
        l->desc.height = h;
        return l;
    }

    // Valid only for an active layer, and only until it is freed. Rows are as long as the rounded
    // texture width, not the requested width.
    static const uint16_t *grabbed(render_layer *l) {
        return reinterpret_cast<const uint16_t *>(l->batch->state->tex->data->pixels);
    }
};

TEST_F(RenderLayerDraw, WithoutAModelTheRectangleIsGrabbedAsItIs) {
    paint_square(20, 20, 60);
    render_layer *l = request(RENDER_LAYER_NOTHING, 4, 20, 20, 100, 64);
    render_layer_update_all(4, layers);
    ASSERT_EQ(l->state, RENDER_LAYER_ACTIVE);
    ASSERT_NE(l->batch, nullptr);
    const tex_data *d = l->batch->state->tex->data;
    // The width of 100 is rounded up to 128; 64 is already a power of two and stays.
    EXPECT_EQ(d->format.width, 128);
    EXPECT_EQ(d->format.height, 64);
    const uint16_t *p = grabbed(l);
    EXPECT_EQ(p[0], rgb565(255, 0, 0));
    // The square covers screen pixels 20 to 79 and the grab starts at 20, so texels 0 to 59 are
    // red. Texel (59,59), the last red one, is at 59 * 128 + 59 = 7611, and column 60 is black.
    EXPECT_EQ(p[59 * 128 + 59], rgb565(255, 0, 0));
    EXPECT_EQ(p[60], 0);
    EXPECT_EQ(l->batch->instances, list);
}

TEST_F(RenderLayerDraw, AModelLayerClearsBeforeItsGrabAndReachingPastTheEdgeIsClipped) {
    paint_square(600, 440, 40);
    // No model to draw: only the clear shows.
    render_layer *cleared = request(RENDER_LAYER_RSD, 4, 600, 440, 32, 32);
    render_layer_update_all(4, layers);
    ASSERT_EQ(cleared->state, RENDER_LAYER_ACTIVE);
    // This texel is screen pixel (600,440), inside the square just painted, so a 0 proves that the
    // clear came before the grab.
    EXPECT_EQ(grabbed(cleared)[0], 0);
    EXPECT_EQ(app->viewport.x, 600);
    EXPECT_EQ(app->viewport.width, 32);

    // Painted again because the layer above wiped the corner.
    paint_square(600, 440, 40);
    render_layer *edge = request(RENDER_LAYER_NOTHING, 4, 608, 448, 64, 64);
    render_layer_update_all(4, layers);
    ASSERT_EQ(edge->state, RENDER_LAYER_ACTIVE);
    const uint16_t *p = grabbed(edge);
    // The rectangle starts at (608,448) and only 32 x 32 of it lies on the screen. Texel (31,31),
    // index 31 * 64 + 31 = 2015, is the last screen pixel (639,479); column 32 is already past the
    // edge and reads 0. The texture keeps its full 64 x 64 size.
    EXPECT_EQ(p[31 * 64 + 31], rgb565(255, 0, 0));
    EXPECT_EQ(p[32], 0);
    EXPECT_EQ(p[63 * 64 + 63], 0);
}

TEST_F(RenderLayerDraw, OpaqueLayersInPassZeroOthersInPassOne) {
    render_layer *opaque = request(RENDER_LAYER_NOTHING, 4, 0, 0, 16, 16);
    render_layer *blended = request(RENDER_LAYER_NOTHING, 1, 0, 0, 16, 16);
    render_layer_update_all(4, layers);
    ASSERT_EQ(opaque->state, RENDER_LAYER_ACTIVE);
    ASSERT_EQ(blended->state, RENDER_LAYER_ACTIVE);
    // Each batch gets the recording setup and one begun quad, so that drawing the layer has
    // something to flush.
    for (render_layer *l : {opaque, blended}) {
        l->batch->setup = record_flush;
        ASSERT_EQ(prim_batch_begin(1, l->batch), 1);
    }
    render_layer_draw(0, 4, layers);
    EXPECT_EQ(flushed, std::vector<render_group *>{opaque->batch->group});
    flushed.clear();
    // A layer to be freed is still drawn until the update.
    blended->state = RENDER_LAYER_RELEASE;
    render_layer_draw(1, 4, layers);
    EXPECT_EQ(flushed, std::vector<render_group *>{blended->batch->group});
    flushed.clear();
    // Both batches still exist, so an empty log shows that passes other than 0 and 1 draw no
    // layer.
    render_layer_draw(2, 4, layers);
    EXPECT_TRUE(flushed.empty());
    render_layer_update_all(4, layers);
    EXPECT_EQ(blended->state, RENDER_LAYER_FREE);
    EXPECT_EQ(blended->batch, nullptr);
    render_layer_draw(1, 4, layers);
    EXPECT_TRUE(flushed.empty());
}

} // namespace
