// Render groups drawn with instances on the DrawPrimitive device: stale heads, matrix
// instances by matrix mode, deferred instances, instances with vertex operations,
// primitive instances of a batch (drawn or sorted), and slot 31.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/draw_list.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "graphics/instance.h"
#include "graphics/sort_list.h"
#include "graphics/vertex_op.h"
#include "polygon/polygon.h"
#include "support/triangle_model.h"

using display_test::display_fixture;
using display_test::rgb565;

namespace {

constexpr uint32_t bit(int id) {
    return 1u << id;
}

float_matrix translation(float x, float y, float z) {
    float_matrix m;
    float_vector3 v = {x, y, z};
    mat_translation(&v, &m);
    return m;
}

bool same(const float_matrix &a, const float_matrix &b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

class InstanceDraw : public display_fixture {
  protected:
    triangle_model tri;
    render_state *state = nullptr;
    matrix_set *set = nullptr;
    render_group *group = nullptr;
    bool own_instances = false, own_sort = false;

    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
        if (!app->instances) {
            app->instances = instance_list_create(512);
            own_instances = true;
        }
        if (!app->sort_list) {
            app->sort_list = sort_list_create(2048, 65536, 512);
            own_sort = true;
        }
        app->driver_table->draw_object = d3d_draw_object;
        app->driver_table->draw_sort_entry = d3d_draw_sort_entry;
        ASSERT_NE(app->stats, nullptr); // made by the start-up
        state = render_state_create();
        state->value = bit(RS_NO_CULL);
        set = matrix_set_create_empty();
        set->world = mat_create();
        mat_identity(set->world);
        set->world_handle = 1;
        render_setup setup;
        render_setup_init(&setup);
        setup.source_flags = 1; // vertex locks for the operations
        group = gfx_create_render_group(set, state, &tri.model, &setup, app);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->instances.list, app->instances);
    }

    void TearDown() override {
        render_group_free(group);
        matrix_set_free(set);
        render_state_free(state);
        if (own_instances) {
            instance_list_free(app->instances);
            app->instances = nullptr;
        }
        if (own_sort) {
            sort_list_free(app->sort_list);
            app->sort_list = nullptr;
        }
        display_fixture::TearDown();
    }

    draw_instance *take(int type, const float_matrix &m) {
        draw_instance *inst = instance_alloc(&group->instances, app->instances);
        EXPECT_NE(inst, nullptr);
        inst->type = type;
        inst->matrix = m;
        vertex_op_init(0, &inst->op);
        return inst;
    }

    // One frame of the group in the given pass.
    void frame(int pass, render_group *g = nullptr) {
        gfx_clear_viewport_all(app);
        draw_list_clear(app);
        sort_list_clear(app);
        stats_reset(app->stats);
        ASSERT_NE(gfx_begin_scene(pass, app), 0);
        gfx_draw_group(g ? g : group, app);
        gfx_end_scene(app);
    }

    float_matrix world() {
        float_matrix m;
        EXPECT_EQ(host_device_get_transform(app->d3d_device2, HOST_D3DTRANSFORMSTATE_WORLD, &m),
                  0u);
        return m;
    }

    std::vector<draw_entry *> deferred() {
        std::vector<draw_entry *> out;
        for (draw_entry *e = app->draw_list->head; e; e = e->next)
            out.push_back(e);
        return out;
    }
};

TEST_F(InstanceDraw, StaleHeadDrawsNothingAndAPlainGroupDrawsOnce) {
    frame(0);
    EXPECT_EQ(pixel(1, 20, 20), rgb565(0, 255, 0));
    EXPECT_EQ(app->stats->groups, 1);
    EXPECT_EQ(app->stats->prims, 1);
    EXPECT_EQ(app->stats->vertices, 3);

    // Instances of frame k; none in frame k + 1: the head stays active and draws nothing.
    take(INSTANCE_MATRIX, translation(0, 0, 0));
    frame(0);
    EXPECT_EQ(pixel(1, 20, 20), rgb565(0, 255, 0));
    instance_list_reset(app->instances);
    frame(0);
    EXPECT_EQ(group->instances.active, 1);
    EXPECT_EQ(pixel(1, 20, 20), 0);
    EXPECT_EQ(app->stats->groups, 0);
}

TEST_F(InstanceDraw, MatrixInstancesDrawInListOrderByMatrixMode) {
    float_matrix older = translation(1, 2, 3), newer = translation(4, 5, 6);
    take(INSTANCE_MATRIX, older);
    take(INSTANCE_MATRIX, newer);

    group->instances.matrix_mode = 1;
    frame(0);
    EXPECT_EQ(pixel(1, 20, 20), rgb565(0, 255, 0));
    EXPECT_EQ(app->stats->groups, 2);
    EXPECT_EQ(app->stats->prims, 2);
    EXPECT_EQ(app->stats->vertices, 6);
    EXPECT_TRUE(same(world(), older)); // the first taken is drawn last

    // Mode 2: the instance's matrix times the record's world matrix.
    group->instances.matrix_mode = 2;
    app->scratch_matrix = translation(10, 0, 0);
    frame(0);
    EXPECT_TRUE(same(world(), translation(11, 2, 3)));

    // Mode 0: no world matrix reaches the device.
    host_device_set_transform(app->d3d_device2, HOST_D3DTRANSFORMSTATE_WORLD, &newer);
    group->instances.matrix_mode = 0;
    frame(0);
    EXPECT_TRUE(same(world(), newer));
    EXPECT_EQ(pixel(1, 20, 20), rgb565(0, 255, 0));
}

TEST_F(InstanceDraw, DeferredInstancesCarryTheirMatrixByMode) {
    state->value |= bit(RS_BLEND);
    float_matrix older = translation(1, 2, 3), newer = translation(4, 5, 6);
    newer.m[0][3] = 7.0f; // the fourth column is cleared in mode 2
    draw_instance *a = take(INSTANCE_MATRIX, older);
    draw_instance *b = take(INSTANCE_MATRIX, newer);
    app->scratch_matrix = translation(10, 0, 0);

    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        group->instances.matrix_mode = mode;
        frame(0);
        EXPECT_EQ(pixel(1, 20, 20), 0); // nothing on the device in the opaque pass
        std::vector<draw_entry *> e = deferred();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0]->group, group);
        EXPECT_EQ(e[0]->state, state);
        EXPECT_EQ(e[0]->has_second, mode == 1 ? 1 : 0);
        EXPECT_EQ(e[0]->own_matrix, mode == 2 ? 1 : 0);
        if (mode == 1) {
            EXPECT_EQ(e[0]->second_matrix, &b->matrix);
            EXPECT_EQ(e[1]->second_matrix, &a->matrix);
        }
        if (mode == 2) {
            float_matrix expected = translation(14, 5, 6);
            expected.m[0][0] = 71.0f; // (1, 0, 0, 7) times the translation by 10
            EXPECT_TRUE(same(e[0]->matrix, expected));
            EXPECT_TRUE(same(e[1]->matrix, translation(11, 2, 3)));
        }
    }

    // In the semi-transparent pass they are drawn at once.
    frame(1);
    EXPECT_TRUE(deferred().empty());
    EXPECT_NE(pixel(1, 20, 20), 0);
}

TEST_F(InstanceDraw, OperationInstancesApplyTheirOperation) {
    group->instances.matrix_mode = 1;
    draw_instance *inst = take(INSTANCE_VERTEX_OP, translation(0, 0, 0));
    vertex_op_init(5, &inst->op);
    inst->op.color[0] = 0, inst->op.color[1] = 0, inst->op.color[2] = 255, inst->op.color[3] = 255;
    frame(1);
    EXPECT_EQ(pixel(1, 20, 20), rgb565(255, 0, 0));

    // With a mesh byte the group goes to the mesh drawer, which moves it by the offset.
    vertex_op_init(5, &inst->op);
    inst->op.color[1] = 255, inst->op.color[2] = 0;
    inst->op.mesh[0] = 1;
    inst->op.mesh_offset[0] = 100.0f;
    mat_identity(&app->screen_matrix);
    frame(1);
    EXPECT_EQ(pixel(1, 20, 20), 0);
    EXPECT_EQ(pixel(1, 120, 20), rgb565(0, 255, 0));

    // Deferred, the entry keeps the instance's operation.
    state->value |= bit(RS_BLEND);
    frame(0);
    std::vector<draw_entry *> e = deferred();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->op.op, 5);
    EXPECT_EQ(e[0]->op.mesh[0], 1);
}

TEST_F(InstanceDraw, SlotThirtyOneDrawsTheObjectsGroup) {
    // The object is a primitive batch: its group is found by the field, whatever the
    // width of a pointer.
    prim_batch object{};
    object.group = group;
    gfx_clear_viewport_all(app);
    ASSERT_NE(gfx_begin_scene(1, app), 0);
    gfx_draw_object(nullptr, app);
    gfx_draw_object(&object, app);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 20, 20), rgb565(0, 255, 0));
}

uint32_t float_bits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

TEST_F(InstanceDraw, PrimitiveInstancesOfABatch) {
    prim_batch_pool *pool = prim_batch_pool_create(8, 16, 8, 16, app);
    ASSERT_NE(pool, nullptr);
    render_setup setup;
    render_setup_init(&setup);
    setup.matrix_count = 1;
    setup.source_flags = 1; // the primitives are written through vertex locks
    prim_batch *batch = prim_batch_create(1, PRIM_SF2D, &setup, nullptr, pool);
    ASSERT_NE(batch, nullptr);
    ASSERT_NE(prim_batch_add_rect(100, 100, 40, 40, 0xFF0000FFu, 0, float_bits(0.5f), batch),
              nullptr);
    ASSERT_NE(prim_batch_add_rect(10, 10, 40, 40, 0xFFFF0000u, 0, float_bits(0.25f), batch),
              nullptr);
    batch->state->value |= bit(RS_NO_CULL);
    batch->state->mask |= bit(RS_NO_CULL);
    frame(1, batch->group);
    EXPECT_EQ(pixel(1, 20, 20), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 110, 110), rgb565(0, 0, 255));
    EXPECT_EQ(pixel(1, 70, 70), 0);

    // Sorted: nothing is drawn at once; the list draws both, the far one first.
    app->sort_enabled = 1;
    batch->state->sort = 1;
    frame(1, batch->group);
    EXPECT_EQ(pixel(1, 20, 20), 0);
    std::vector<sort_entry *> order;
    ASSERT_EQ(app->sort_list->count, 2);
    ASSERT_NE(gfx_begin_scene(1, app), 0);
    sort_list_draw(app);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 20, 20), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 110, 110), rgb565(0, 0, 255));
    app->sort_enabled = 0;

    prim_batch_destroy(batch);
    prim_batch_pool_free(pool);
}

} // namespace
