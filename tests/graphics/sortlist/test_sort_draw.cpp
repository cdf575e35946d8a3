// Slot 35 on the DrawPrimitive device: each entry type drawn, a run of entries with one
// render_state applying it once, and sorted vertex groups of slot 29 reaching the list.
#include <gtest/gtest.h>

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
#include "graphics/group_build.h"
#include "graphics/sort_list.h"
#include "polygon/polygon.h"
#include "support/triangle_model.h"

using display_test::display_fixture;
using display_test::rgb565;

namespace {

// Draws depth-sorted entries on the device and reads pixels back to see what was drawn. The
// SortDraw fixture starts the display, puts d3d_draw_sort_entry into the driver table and routes
// the render-state entry through counting_apply, which logs each state before passing it on. A
// test clears the viewport, inserts entries or lets a group add its own, calls draw_list_now and
// then checks pixels, the applied states or the statistics. Entries and states are linked by
// pointer, so they have to stay alive until the drawing is done.
constexpr uint32_t bit(int id) {
    return 1u << id;
}

// Slot 25 counting its calls on the way to the device.
std::vector<render_state *> applied;
// The table's own function, saved by SetUp; counting_apply calls it without a null check.
drv_apply_state_proc device_apply = nullptr;
void counting_apply(render_state *state, app_record *app) {
    applied.push_back(state);
    device_apply(state, app);
}

// Screen-space vertex with a fixed depth of 0.5. Drawing order therefore comes from the depth
// given to sort_list_insert, not from these vertices.
host_d3d_tlvertex tl(float x, float y, uint32_t color) {
    return {x, y, 0.5f, 1.0f, color, 0xFF000000u, 0, 0};
}

class SortDraw : public display_fixture {
  protected:
    render_state *state = nullptr;
    render_state *other = nullptr;
    // True only when SetUp made the list itself, so that TearDown frees just that one.
    bool own_sort = false;

    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
        if (!app->sort_list) {
            app->sort_list = sort_list_create(64, 65536, 512);
            own_sort = true;
        }
        app->driver_table->draw_sort_entry = d3d_draw_sort_entry;
        // Has to be read before the next line replaces it, or counting_apply would call itself
        // without end.
        device_apply = app->driver_table->apply_render_state;
        app->driver_table->apply_render_state = counting_apply;
        ASSERT_NE(app->stats, nullptr); // made by the start-up
        state = render_state_create();
        // With culling off, the winding of the test triangles does not matter.
        state->value = bit(RS_NO_CULL);
        other = render_state_create();
        other->value = bit(RS_NO_CULL);
        // The log is file-wide and may hold states from the start-up or an earlier test.
        applied.clear();
    }

    void TearDown() override {
        render_state_free(state);
        render_state_free(other);
        if (own_sort) {
            sort_list_free(app->sort_list);
            // Cleared so that the base class does not meet a freed list in its own TearDown, which
            // runs last because app is still needed here.
            app->sort_list = nullptr;
        }
        display_fixture::TearDown();
    }

    void draw_list_now() {
        ASSERT_NE(gfx_begin_scene(1, app), 0);
        applied.clear(); // the camera group applies its own on the way in
        sort_list_draw(app);
        gfx_end_scene(app);
    }

    // A right triangle with legs of 40 and its square corner at (x, 10). The tests probe (x + 5,
    // 15), well inside it.
    sort_entry triangle(float x, render_state *s, uint32_t color) {
        sort_entry e = {};
        e.type = SORT_TRIANGLE;
        e.state = s;
        e.vertices[0] = tl(x, 10, color);
        e.vertices[1] = tl(x + 40, 10, color);
        e.vertices[2] = tl(x, 50, color);
        return e;
    }
};

TEST_F(SortDraw, RunsOfOneStateApplyItOnce) {
    gfx_clear_viewport_all(app);
    sort_entry a = triangle(10, state, 0xFFFF0000u), b = triangle(100, state, 0xFF00FF00u);
    sort_entry c = triangle(200, other, 0xFF0000FFu);
    sort_list_insert(0.9f, &a, app->sort_list);
    sort_list_insert(0.5f, &b, app->sort_list);
    sort_list_insert(0.1f, &c, app->sort_list);
    draw_list_now();
    // Red and green are neighbours in the order and share a state, so three entries lead to two
    // applications.
    EXPECT_EQ(applied, (std::vector<render_state *>{state, other}));
    EXPECT_EQ(pixel(1, 15, 15), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 105, 15), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(1, 205, 15), rgb565(0, 0, 255));

    // The next drawing forgets the last state.
    sort_list_clear(app);
    sort_list_insert(0.5f, &a, app->sort_list);
    draw_list_now();
    EXPECT_EQ(applied, (std::vector<render_state *>{state}));
}

TEST_F(SortDraw, PrimitiveAndBatchEntriesUseTheirOwnVertices) {
    gfx_clear_viewport_all(app);
    // An instance quad: four vertices with the template's index list.
    uint16_t quad_indices[6] = {0, 1, 2, 1, 3, 2};
    vertex_array quad = {};
    quad.vertex_count = 4;
    quad.indices = quad_indices;
    quad.index_count = 6;
    sort_entry q = {};
    q.type = SORT_PRIM_QUAD;
    q.state = state;
    q.array = &quad;
    // The index list makes triangles 0-1-2 and 1-3-2. The probe at (45, 45) lies in the second
    // one, so it turns red only if all six indices are used.
    q.vertices[0] = tl(10, 10, 0xFFFF0000u);
    q.vertices[1] = tl(10, 50, 0xFFFF0000u);
    q.vertices[2] = tl(50, 10, 0xFFFF0000u);
    q.vertices[3] = tl(50, 50, 0xFFFF0000u);

    // A batch primitive: its vertices and the chunk's index list.
    host_d3d_tlvertex prim[4] = {tl(100, 10, 0xFF0000FFu), tl(100, 50, 0xFF0000FFu),
                                 tl(140, 10, 0xFF0000FFu), tl(140, 50, 0xFF0000FFu)};
    prim_batch batch = {};
    batch.state = other;
    batch.vertices_per_prim = 4;
    batch.indices_per_prim = 6;
    sort_entry p = {};
    // Unlike the quad above, this entry holds no vertices itself; it points at the batch's
    // vertices and indices.
    p.type = SORT_BATCH_QUAD;
    p.batch = &batch;
    p.prim_vertices = reinterpret_cast<uint8_t *>(prim);
    p.prim_indices = quad_indices;

    // An array longer than the entry's four vertices is not drawn.
    vertex_array long_array = quad;
    long_array.vertex_count = 5;
    sort_entry bad = q;
    bad.array = &long_array;
    for (host_d3d_tlvertex &v : bad.vertices)
        v.sx += 200;

    sort_list_insert(0.5f, &q, app->sort_list);
    sort_list_insert(0.4f, &p, app->sort_list);
    sort_list_insert(0.3f, &bad, app->sort_list);
    draw_list_now();
    EXPECT_EQ(pixel(1, 45, 45), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 135, 45), rgb565(0, 0, 255));
    EXPECT_EQ(pixel(1, 245, 45), 0);
}

TEST_F(SortDraw, SortedGroupGoesToTheListAndIsDrawnFromIt) {
    triangle_model tri;
    matrix_set *set = matrix_set_create_empty();
    set->world = mat_create();
    float_matrix world;
    float_vector3 step = {0, 0, 0.5f};
    mat_translation(&step, &world);
    *set->world = world;
    set->world_handle = 1;
    // The group's state asks for sorting and app->sort_enabled below allows it.
    state->sort = 1;
    render_group *g = gfx_create_render_group(set, state, &tri.model, nullptr, app);
    ASSERT_NE(g, nullptr);
    app->sort_enabled = 1;
    mat_identity(&app->screen_matrix); // the group's origin lands at depth 0.5

    gfx_clear_viewport_all(app);
    sort_list_clear(app);
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    gfx_draw_group(g, app);
    gfx_end_scene(app);
    // Still black after the scene, so the group was put into the list and not drawn at once.
    EXPECT_EQ(pixel(1, 20, 20), 0);
    ASSERT_EQ(app->sort_list->count, 1);

    float_matrix identity;
    mat_identity(&identity);
    // Overwrites the world transform, so finding the group's matrix on the device later proves
    // that drawing the entry set it.
    host_device_set_transform(app->d3d_device2, HOST_D3DTRANSFORMSTATE_WORLD, &identity);
    // Limits the counts below to what drawing the list adds.
    stats_reset(app->stats);
    draw_list_now();
    EXPECT_EQ(pixel(1, 20, 20), rgb565(0, 255, 0));
    EXPECT_EQ(app->stats->groups, 1);
    EXPECT_EQ(app->stats->prims, 1);
    EXPECT_EQ(app->stats->vertices, 3);
    float_matrix device;
    host_device_get_transform(app->d3d_device2, HOST_D3DTRANSFORMSTATE_WORLD, &device);
    EXPECT_EQ(memcmp(&device, &world, sizeof world), 0);

    app->sort_enabled = 0;
    // The group was built on the matrix set, so it is freed first.
    render_group_free(g);
    matrix_set_free(set);
}

} // namespace
