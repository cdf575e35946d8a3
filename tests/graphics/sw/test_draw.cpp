// Render groups through the software table: the pass rule that defers blended groups to
// the draw list in render mode 0, draw entries, instances of an older generation, and the
// vertex_op path with a constant depth or a depth mode that draws nothing.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/dx_mat.h"
#include "graphics/group_build.h"
#include "graphics/dx_sfx.h"
#include "graphics/instance.h"
#include "graphics/vertex_op.h"
#include "polygon/polygon.h"
#include "sw_fixture.h"

namespace {

// A lit triangle over (10, 10), (40, 10), (10, 40) at depth 0.5, in model space; with an
// identity world and screen matrix its model coordinates are its screen coordinates.
struct lit_triangle {
    polygon_vector vertices[3] = {{10, 10, 0.5f}, {40, 10, 0.5f}, {10, 40, 0.5f}};
    uint32_t colors[3] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    polygon_record polygon = {};
    polygon_data model = {};
    lit_triangle() {
        polygon.vertex[0] = 0, polygon.vertex[1] = 1, polygon.vertex[2] = 2;
        model.vertex_mode = 1;
        model.vertex_count = 3;
        model.vertex_color_count = 3;
        model.polygon_count = 1;
        model.vertices = vertices;
        model.vertex_colors = colors;
        model.polygons = &polygon;
    }
};

class Draw : public sw_test::sw_fixture {
  protected:
    lit_triangle tri;
    render_state *state = nullptr;
    matrix_set *set = nullptr;
    render_group *group = nullptr;
    float_matrix identity{};

    void SetUp() override {
        sw_fixture::SetUp();
        for (int i = 0; i < 4; i++)
            identity.m[i][i] = 1;
        app->screen_matrix = identity;
        app->draw_list = draw_list_create(8);
        app->instances = instance_list_create(8);
        render_setup setup;
        render_setup_init(&setup);
        state = render_state_create_plain(0, &setup, app);
        set = matrix_set_create(1);
        float_matrix *world = mat_create();
        mat_identity(world);
        gfx_set_matrix(0, world, set, app);
        group = gfx_create_render_group(set, state, &tri.model, &setup, app);
        ASSERT_NE(group, nullptr);
    }

    void TearDown() override {
        render_group_free(group);
        matrix_set_free(set);
        render_state_free(state);
        instance_list_free(app->instances);
        draw_list_free(app->draw_list);
        sw_fixture::TearDown();
    }

    uint16_t green() const { return rgb(0xFF00FF00u); }
};

TEST_F(Draw, BlendedGroupsWaitForTheDrawListInRenderModeZero) {
    state->value |= 1u << RS_BLEND;
    state->blend_mode = 4;
    app->render_pass = 0;
    sw_draw_group(group, app);
    EXPECT_EQ(changed(0), 0);
    ASSERT_NE(app->draw_list->head, nullptr);
    draw_entry *e = app->draw_list->head;
    EXPECT_EQ(e->group, group);
    EXPECT_EQ(e->own_matrix, 1);
    sw_draw_entry(e, app);
    EXPECT_EQ(pixel(15, 15), green());
    // Render mode 1 draws at once; mode 2 draws nothing.
    fill_frame(0);
    fill_depth(0xFFFF);
    app->render_pass = 1;
    sw_draw_group(group, app);
    EXPECT_EQ(pixel(15, 15), green());
    fill_frame(0);
    app->render_pass = 2;
    sw_draw_group(group, app);
    EXPECT_EQ(changed(0), 0);
    // An opaque group draws in mode 0.
    state->value &= ~(1u << RS_BLEND);
    app->render_pass = 0;
    fill_depth(0xFFFF);
    sw_draw_group(group, app);
    EXPECT_EQ(pixel(15, 15), green());
    // An inactive group draws nothing.
    fill_frame(0);
    fill_depth(0xFFFF);
    group->enabled = 0;
    sw_draw_group(group, app);
    EXPECT_EQ(changed(0), 0);
}

// Deferring a whole group carries a copy of its last op, as on the other back end,
// even once the caller's op record is gone.
TEST_F(Draw, DeferredGroupCarriesItsLastOp) {
    state->value |= 1u << RS_BLEND;
    app->render_pass = 0;
    {
        vertex_op op{};
        vertex_op_init(5, &op);
        op.color[3] = 0x40;
        vertex_op_apply(&op, group);
        vertex_op_init(1, &op);
    }
    sw_draw_group(group, app);
    ASSERT_NE(app->draw_list->head, nullptr);
    const draw_entry *e = app->draw_list->head;
    EXPECT_EQ(e->has_op, 1);
    EXPECT_EQ(e->op.op, 5);
    EXPECT_EQ(e->op.color[3], 0x40);
}

TEST_F(Draw, InstancesOfAnOlderGenerationAreNotDrawn) {
    app->render_pass = 1;
    group->instances.list = app->instances;
    group->instances.matrix_mode = 1;
    draw_instance *inst = instance_alloc(&group->instances, app->instances);
    ASSERT_NE(inst, nullptr);
    inst->type = INSTANCE_MATRIX;
    inst->matrix = identity;
    inst->matrix.m[3][0] = 20; // moved 20 pixels right
    sw_draw_group(group, app);
    EXPECT_EQ(pixel(35, 15), green());
    EXPECT_EQ(pixel(12, 15), 0);
    fill_frame(0);
    fill_depth(0xFFFF);
    instance_list_reset(app->instances);
    sw_draw_group(group, app);
    EXPECT_EQ(changed(0), 0);
}

TEST_F(Draw, VertexOpDepthModes) {
    app->render_pass = 1;
    group->instances.list = app->instances;
    group->instances.matrix_mode = 1;
    draw_instance *inst = instance_alloc(&group->instances, app->instances);
    ASSERT_NE(inst, nullptr);
    inst->type = INSTANCE_VERTEX_OP;
    inst->matrix = identity;
    vertex_op_init(0, &inst->op);
    inst->op.mesh[0] = 1; // moved by the offset
    inst->op.mesh_offset[1] = 10;
    inst->op.mesh[1] = 2; // at the op's depth
    inst->op.mesh_depth = 0.25f;
    sw_draw_group(group, app);
    EXPECT_EQ(pixel(15, 25), green());
    EXPECT_EQ(pixel(15, 15), 0);
    EXPECT_EQ(depth(15, 25), 4096);
    EXPECT_EQ(s->raster.triangle, sw_draw_triangle); // restored after the group
    fill_frame(0);
    fill_depth(0xFFFF);
    inst->op.mesh[1] = 3;
    sw_draw_group(group, app);
    EXPECT_EQ(changed(0), 0);
}

} // namespace
