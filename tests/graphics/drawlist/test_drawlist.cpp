// The deferred draw list: its pool and order, the wrappers that clear and flush it
// through slot 30, and a blended group deferred in the opaque pass landing over the
// opaque geometry once the semi-transparent mode is set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/draw_list.h"
#include "graphics/group_build.h"
#include "polygon/polygon.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_sfx.h"
#include "graphics/g_drv.h"
#include "graphics/vertex_op.h"
#include "mem/heap.h"

using display_test::display_fixture;

namespace {

constexpr uint32_t bit(int id) {
    return 1u << id;
}

int chunk_count(const draw_list *list) {
    int n = 0;
    for (const heap_pool *c = list->pool; c; c = c->next)
        n++;
    return n;
}

std::vector<draw_entry *> entries_of(const draw_list *list) {
    std::vector<draw_entry *> out;
    for (draw_entry *e = list->head; e; e = e->next)
        out.push_back(e);
    return out;
}

TEST(DrawList, ChainsChunksAndReusesThemAfterAReset) {
    EXPECT_EQ(draw_list_create(0), nullptr);
    draw_list *list = draw_list_create(100);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->tail, nullptr);

    std::vector<draw_entry *> first;
    for (int i = 0; i < 150; i++) {
        draw_entry *e = draw_list_add(list);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->next, nullptr);
        e->group_index = i;
        e->own_matrix = 1; // left behind for the next frame's block
        first.push_back(e);
    }
    EXPECT_EQ(chunk_count(list), 2);
    EXPECT_EQ(entries_of(list), first); // in the order added
    EXPECT_EQ(list->tail, first.back());

    draw_list_reset(list);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->tail, nullptr);
    std::vector<draw_entry *> second;
    for (int i = 0; i < 150; i++)
        second.push_back(draw_list_add(list));
    EXPECT_EQ(chunk_count(list), 2); // the same chunks serve the next frame
    EXPECT_EQ(second, first);
    EXPECT_EQ(second[0]->own_matrix, 0);
    EXPECT_EQ(second[0]->group_index, 0);
    draw_list_free(list);

    // A null list is ignored everywhere.
    EXPECT_EQ(draw_list_add(nullptr), nullptr);
    draw_list_reset(nullptr);
    draw_list_free(nullptr);
}

// Slot 30 of a table that records the entries it is given.
std::vector<draw_entry *> drawn;
void record_entry(draw_entry *entry, app_record *app) {
    drawn.push_back(entry);
}

TEST(DrawList, WrappersDrawEntriesInOrderThroughSlot30) {
    driver_table *table = driver_table_alloc();
    ASSERT_NE(table, nullptr);
    table->draw_entry = record_entry;
    auto *app = new app_record();
    app->driver_table = table;
    drawn.clear();

    // Without a list or a slot nothing happens.
    draw_list_clear(app);
    draw_list_flush(app);
    draw_list_draw(nullptr, app);
    draw_list_clear(nullptr);
    draw_list_flush(nullptr);
    EXPECT_TRUE(drawn.empty());

    app->draw_list = draw_list_create(2);
    ASSERT_NE(app->draw_list, nullptr);
    draw_list_flush(app);
    EXPECT_TRUE(drawn.empty()); // an empty list draws nothing
    std::vector<draw_entry *> added;
    for (int i = 0; i < 5; i++)
        added.push_back(draw_list_add(app->draw_list));
    draw_list_flush(app);
    EXPECT_EQ(drawn, added);

    table->draw_entry = nullptr;
    drawn.clear();
    draw_list_flush(app);
    EXPECT_TRUE(drawn.empty());

    table->draw_entry = record_entry;
    draw_list_clear(app);
    draw_list_flush(app);
    EXPECT_TRUE(drawn.empty());

    draw_list_free(app->draw_list);
    driver_table_free(table);
    delete app;
}

// A pre-transformed triangle over (10, 10), (60, 10), (10, 60) in one colour.
struct flat_triangle {
    polygon_vector vertices[3] = {{10, 10, 0.5f}, {60, 10, 0.5f}, {10, 60, 0.5f}};
    uint32_t colors[3];
    polygon_record polygon = {};
    polygon_data model = {};
    explicit flat_triangle(uint32_t color) {
        for (uint32_t &c : colors)
            c = color;
        polygon.vertex[0] = 0, polygon.vertex[1] = 1, polygon.vertex[2] = 2;
        model.vertex_mode = 2;
        model.vertex_count = 3;
        model.vertex_color_count = 3;
        model.polygon_count = 1;
        model.vertices = vertices;
        model.vertex_colors = colors;
        model.polygons = &polygon;
    }
};

class DeferredDraw : public display_fixture {
  protected:
    flat_triangle green{0xFF00FF00u};
    flat_triangle red{0x80FF0000u}; // alpha 128
    render_state *opaque_state = nullptr;
    render_state *blend_state = nullptr;
    render_group *opaque = nullptr;
    render_group *blended = nullptr;

    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
        opaque_state = render_state_create();
        opaque_state->value = bit(RS_NO_CULL);
        blend_state = render_state_create();
        blend_state->value = bit(RS_NO_CULL) | bit(RS_BLEND);
        blend_state->src_blend = HOST_D3DBLEND_SRCALPHA;
        blend_state->dest_blend = HOST_D3DBLEND_INVSRCALPHA;
        opaque = gfx_create_render_group(nullptr, opaque_state, &green.model, nullptr, app);
        blended = gfx_create_render_group(nullptr, blend_state, &red.model, nullptr, app);
        ASSERT_NE(opaque, nullptr);
        ASSERT_NE(blended, nullptr);
    }

    void TearDown() override {
        render_group_free(opaque);
        render_group_free(blended);
        render_state_free(opaque_state);
        render_state_free(blend_state);
        display_fixture::TearDown();
    }

    // One frame: the blended group first, then the opaque one, both in the opaque pass.
    void frame(bool flush) {
        gfx_clear_viewport_all(app);
        draw_list_clear(app);
        ASSERT_NE(gfx_begin_scene(0, app), 0);
        gfx_draw_group(blended, app);
        gfx_draw_group(opaque, app);
        gfx_set_render_mode(1, app);
        if (flush) draw_list_flush(app);
        gfx_end_scene(app);
    }
};

TEST_F(DeferredDraw, BlendedGroupLandsOverTheOpaquePass) {
    ASSERT_NE(app->draw_list, nullptr);
    ASSERT_NE(app->driver_table->draw_entry, nullptr);
    frame(true);
    uint16_t mixed = pixel(1, 20, 20);
    EXPECT_LE(display_test::distance565(mixed, display_test::rgb565(128, 127, 0)), 1) << mixed;
    EXPECT_EQ(pixel(1, 70, 70), 0);

    // The entry kept from the opaque pass.
    std::vector<draw_entry *> kept = entries_of(app->draw_list);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->group, blended);
    EXPECT_EQ(kept[0]->group_index, 0);
    EXPECT_EQ(kept[0]->state, blend_state);
    EXPECT_EQ(kept[0]->own_matrix, 0); // the group has no matrix set
    EXPECT_EQ(kept[0]->has_second, 0);

    // Not flushed, the deferred group never reaches the device; the next frame's clear
    // forgets it, so a flush draws only what that frame deferred.
    frame(false);
    EXPECT_EQ(pixel(1, 20, 20), display_test::rgb565(0, 255, 0));
    gfx_clear_viewport_all(app);
    draw_list_clear(app);
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    gfx_draw_group(opaque, app);
    gfx_set_render_mode(1, app);
    draw_list_flush(app);
    gfx_end_scene(app);
    EXPECT_EQ(app->draw_list->head, nullptr);
    EXPECT_EQ(pixel(1, 20, 20), display_test::rgb565(0, 255, 0));

    // In the semi-transparent pass the blended group is drawn at once.
    gfx_clear_viewport_all(app);
    draw_list_clear(app);
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    gfx_draw_group(opaque, app);
    gfx_set_render_mode(1, app);
    gfx_draw_group(blended, app);
    gfx_end_scene(app);
    EXPECT_EQ(app->draw_list->head, nullptr);
    EXPECT_EQ(pixel(1, 20, 20), mixed);
}

TEST_F(DeferredDraw, EntryCarriesACopyOfTheWorldMatrix) {
    matrix_set *set = matrix_set_create_empty();
    ASSERT_NE(set, nullptr);
    set->world = mat_create();
    float_vector3 step = {3, 4, 5};
    mat_translation(&step, set->world);
    float_matrix expected = *set->world;
    blended->matrices = set;

    draw_list_clear(app);
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    gfx_draw_group(blended, app);
    ASSERT_NE(app->draw_list->head, nullptr);
    draw_entry *e = app->draw_list->head;
    EXPECT_EQ(e->own_matrix, 1);
    mat_identity(set->world); // the entry keeps its own copy
    EXPECT_EQ(memcmp(&e->matrix, &expected, sizeof expected), 0);

    gfx_set_render_mode(1, app);
    draw_list_flush(app);
    gfx_end_scene(app);
    float_matrix world;
    ASSERT_EQ(host_device_get_transform(app->d3d_device2, HOST_D3DTRANSFORMSTATE_WORLD, &world),
              0u);
    EXPECT_EQ(memcmp(&world, &expected, sizeof expected), 0);

    // The second matrix, when an entry has one, is set after the own matrix.
    float_matrix second;
    mat_identity(&second);
    second.m[3][0] = 7;
    e->has_second = 1;
    e->second_matrix = &second;
    ASSERT_NE(gfx_begin_scene(1, app), 0);
    draw_list_flush(app);
    gfx_end_scene(app);
    ASSERT_EQ(host_device_get_transform(app->d3d_device2, HOST_D3DTRANSFORMSTATE_WORLD, &world),
              0u);
    EXPECT_EQ(memcmp(&world, &second, sizeof second), 0);

    blended->matrices = nullptr;
    matrix_set_free(set);
}

// The op is applied from a frame that ends (or is reused) before the group is deferred:
// the entry must carry the op as it was applied.
TEST_F(DeferredDraw, EntryCarriesTheGroupsLastOpAfterTheCallersOpIsGone) {
    {
        vertex_op op{};
        vertex_op_init(5, &op);
        op.color[3] = 0x40;
        vertex_op_apply(&op, blended);
        vertex_op_init(1, &op); // the caller reuses its record
    }
    draw_list_clear(app);
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    gfx_draw_group(blended, app);
    gfx_end_scene(app);
    ASSERT_NE(app->draw_list->head, nullptr);
    const draw_entry *e = app->draw_list->head;
    EXPECT_EQ(e->has_op, 1);
    EXPECT_EQ(e->op.op, 5);
    EXPECT_EQ(e->op.color[3], 0x40);

    // A group that never had an op defers none.
    draw_list_clear(app);
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    blended->vertex_op_flag = 0;
    gfx_draw_group(blended, app);
    gfx_end_scene(app);
    ASSERT_NE(app->draw_list->head, nullptr);
    EXPECT_EQ(app->draw_list->head->has_op, 0);
}

TEST_F(DeferredDraw, EntryOutsideItsGroupDrawsNothing) {
    gfx_clear_viewport_all(app);
    draw_list_clear(app);
    draw_entry *e = draw_list_add(app->draw_list);
    ASSERT_NE(e, nullptr);
    e->group = blended;
    e->state = blend_state;
    ASSERT_NE(gfx_begin_scene(1, app), 0);
    for (int index : {1, -1}) {
        e->group_index = index;
        draw_list_flush(app);
    }
    e->group = nullptr;
    draw_list_flush(app);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 20, 20), 0);
}

} // namespace
