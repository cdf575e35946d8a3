// The layer sets: which entries exist and how their batches are made, the flush order
// of each pass with its render states, freeing, and the enable flag.
#include "graphics/psxgraph/psxgraph_fixture.h"

using namespace psxgraph_test;

namespace {

// Checks the containers that packets are sorted into and the order in which they reach the driver.
// Each layer set owns six untextured batches and borrows the textured ones bound to it. A flush
// walks a pass's sets and leaves a trail in the fixture's calls vector, which is compared with a
// list built from the set itself. The tests fill batches through the emitters, bypassing packets,
// so set selection plays no part here.
class PsxLayers : public psxgraph_fixture {
  protected:
    // This order is shared with the kinds table and the slot table below, so the three must change
    // together.
    static std::vector<prim_batch *> own(const psx_batch_set *s) {
        return {s->line_flat, s->line_gouraud, s->tri_flat,
                s->quad_flat, s->tri_gouraud,  s->quad_gouraud};
    }

    // One primitive in each of the set's own batches.
    static void fill(psx_batch_set *s) {
        // The four corners of a unit square; lines use the first two and triangles the first
        // three.
        const float x[4] = {0, 1, 0, 1}, y[4] = {0, 0, 1, 1};
        const uint32_t c[4] = {0, 0, 0, 0};
        psx_emit_line_2d(0, x, y, 0, 1, s->line_flat);
        psx_emit_gline_2d(c, x, y, 0, 1, s->line_gouraud);
        psx_emit_tri_2d(0, x, y, 0, 1, s->tri_flat);
        psx_emit_quad_2d(0, x, y, 0, 1, s->quad_flat);
        psx_emit_gtri_2d(c, x, y, 0, 1, s->tri_gouraud);
        psx_emit_gquad_2d(c, x, y, 0, 1, s->quad_gouraud);
    }

    // The calls one set's flush makes: culling off, set-up and draw per batch, culling on.
    static std::vector<std::pair<int, prim_batch *>> set_flush(const psx_batch_set *s) {
        // Set-up and draw slot for each batch in own() order. Flat triangles and quads share one
        // pair, as do the gouraud ones. With the two culling calls a set makes 2 + 6 * 2 = 14
        // calls.
        const int slots[6][2] = {{49, 51}, {50, 52}, {36, 41}, {36, 41}, {37, 42}, {37, 42}};
        std::vector<std::pair<int, prim_batch *>> out = {{24, nullptr}};
        std::vector<prim_batch *> b = own(s);
        for (int i = 0; i < 6; i++) {
            out.push_back({slots[i][0], b[i]});
            out.push_back({slots[i][1], b[i]});
        }
        out.push_back({24, nullptr});
        return out;
    }
};

TEST_F(PsxLayers, CreateFillsFiveEntriesWithTheirBlendModes) {
    psx_layer_set *layers = psx_get_layers();
    ASSERT_NE(layers, nullptr);
    // Blend mode by entry; -1 marks an entry that stays empty.
    const int modes[PSX_LAYER_COUNT] = {0, 1, -1, -1, 4, 0, 4};
    const int kinds[6] = {PRIM_LINE_FLAT, PRIM_LINE_GOURAUD, PRIM_TF2D,
                          PRIM_SF2D,      PRIM_TG2D,         PRIM_SG2D};
    for (int i = 0; i < PSX_LAYER_COUNT; i++) {
        SCOPED_TRACE(i);
        psx_batch_set *s = layers->sets[i];
        if (modes[i] < 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        std::vector<prim_batch *> b = own(s);
        for (int k = 0; k < 6; k++) {
            ASSERT_NE(b[k], nullptr);
            EXPECT_EQ(b[k]->kind, kinds[k]);
            EXPECT_EQ(b[k]->instances, app->instances);
            EXPECT_EQ(b[k]->batch_flags, uint32_t(PRIM_FLAG_FORWARD));
            EXPECT_EQ(b[k]->pool, pool);
            EXPECT_EQ(b[k]->state->blend_mode, modes[i]);
        }
        // Textured batches are absent until psx_bind_texture supplies them.
        EXPECT_EQ(s->tex_tri, nullptr);
        EXPECT_EQ(s->tex_quad, nullptr);
    }
    // Entries with equal blend modes still have sets of their own, so they can be flushed in
    // different passes.
    EXPECT_NE(layers->sets[0], layers->sets[5]);
    EXPECT_NE(layers->sets[4], layers->sets[6]);

    // Creating again replaces the sets; the pool gets the old batches back.
    ASSERT_EQ(psx_layers_create(app->instances, pool), 1);
    EXPECT_NE(psx_get_layers(), nullptr);
    EXPECT_NE(psx_get_layers()->sets[6], nullptr);
}

TEST_F(PsxLayers, EachPassFlushesItsSets) {
    // Fills every existing set, so a pass that flushes a wrong one shows up as extra calls.
    for (int s : {0, 1, 4, 5, 6})
        fill(set(s));
    struct row {
        int which;
        std::vector<int> sets;
        bool depth_off;
    };
    // Pass number, the sets it flushes in order, and whether depth testing and writing are off
    // meanwhile. Passes 4 and -1 flush nothing.
    const row rows[] = {{0, {4}, false}, {1, {0, 1}, false}, {2, {5}, false},
                        {3, {6}, true},  {4, {}, false},     {-1, {}, false}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.which);
        calls.clear();
        psx_layers_flush(r.which);
        std::vector<std::pair<int, prim_batch *>> expected;
        for (int s : r.sets) {
            auto one = set_flush(set(s));
            expected.insert(expected.end(), one.begin(), one.end());
        }
        // With depth off, two state calls come before the set's own and two after it.
        size_t first = r.depth_off ? 2 : 0;
        // Must stop the test on a mismatch, because the code below indexes calls by these sizes.
        ASSERT_EQ(calls.size(), expected.size() + (r.depth_off ? 4 : 0));
        for (size_t i = 0; i < expected.size(); i++) {
            SCOPED_TRACE(i);
            const call &c = calls[first + i];
            EXPECT_EQ(c.slot, expected[i].first);
            if (c.slot == 24) {
                EXPECT_EQ(c.id, RS_NO_CULL);
                // Each set spans 14 calls, so in pass 1 the second set switches culling off again
                // at index 14. The other state call of a set is its last, with value 0.
                EXPECT_EQ(c.value, i % 14 == 0 ? 1 : 0); // on first, off last
            } else {
                EXPECT_EQ(c.batch, expected[i].second);
            }
        }
        if (r.depth_off) {
            const int ids[4] = {RS_Z_TEST, RS_Z_WRITE, RS_Z_TEST, RS_Z_WRITE};
            const int values[4] = {0, 0, 1, 1};
            // The first two and the last two calls enclose the whole set.
            const size_t at[4] = {0, 1, calls.size() - 2, calls.size() - 1};
            for (int k = 0; k < 4; k++) {
                EXPECT_EQ(calls[at[k]].slot, 24);
                EXPECT_EQ(calls[at[k]].id, ids[k]);
                EXPECT_EQ(calls[at[k]].value, values[k]);
            }
        }
    }

    // A new frame leaves nothing to draw, but the culling state is still set around it.
    instance_list_reset(app->instances);
    calls.clear();
    psx_layers_flush(0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].value, 1);
    EXPECT_EQ(calls[1].value, 0);
    psx_batch_set_flush(nullptr);
}

TEST_F(PsxLayers, FreeingLeavesBoundBatchesAlone) {
    prim_batch *bound = tex_batch(PRIM_S2D);
    ASSERT_NE(bound, nullptr);
    psx_bind_texture(11, 4, bound);
    psx_layers_free();
    EXPECT_EQ(psx_get_layers(), nullptr);
    // The bound batch still works; the fixture destroys it.
    EXPECT_EQ(prim_batch_begin(1, bound), 1);
    EXPECT_EQ(bound->kind, PRIM_S2D);
    calls.clear();
    // With the layer sets gone, flushing, binding and freeing once more must all be harmless
    // no-ops.
    for (int which = 0; which < 4; which++)
        psx_layers_flush(which);
    psx_bind_texture(11, 4, bound);
    psx_layers_free();
    EXPECT_TRUE(calls.empty());
    psx_batch_set_free(nullptr);

    // A set of its own, without a layer set.
    psx_batch_set *s = psx_batch_set_create(1, app->instances, pool);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->tri_flat->state->blend_mode, 1);
    fill(s);
    calls.clear();
    psx_batch_set_flush(s);
    EXPECT_EQ(calls.size(), 14u);
    psx_batch_set_free(s);
}

TEST_F(PsxLayers, TheEnableFlagLasts) {
    EXPECT_EQ(psx_layers_enabled(), 1);
    psx_set_layers_enabled(0);
    // Drawing clears the one-shot settings, but the enable flag is not one of them.
    psx_draw_prim(nullptr);
    EXPECT_EQ(psx_layers_enabled(), 0);
    psx_set_layers_enabled(1);
    EXPECT_EQ(psx_layers_enabled(), 1);
}

} // namespace
