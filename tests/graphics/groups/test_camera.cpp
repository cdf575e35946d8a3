// The camera groups, state groups and blend states made at start-up, the projection and
// view reaching the device and the screen matrix, and a model group drawn into the back
// buffer through the camera.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/group_build.h"
#include "polygon/polygon.h"
#include "graphics/blend.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "list/list.h"

using display_test::display_fixture;

namespace {

// Turns a render-state id into its place in the value and mask words, so bit(10) is 0x400. The
// unsigned 1u keeps id 31 defined; ids must stay within 0 to 31.
constexpr uint32_t bit(int id) {
    return 1u << id;
}

class Camera : public display_fixture {
  protected:
    // Reads one state back from the second device, so the tests check what arrived there and not
    // what the app remembers. EXPECT is used because ASSERT can't stand in a function that returns
    // a value; a failed read is reported and the comparison still runs.
    uint32_t device_state(uint32_t state) {
        uint32_t v = 0;
        EXPECT_EQ(host_device_get_render_state(app->d3d_device2, state, &v), 0u);
        return v;
    }
    float_matrix device_transform(uint32_t kind) {
        float_matrix m;
        EXPECT_EQ(host_device_get_transform(app->d3d_device2, kind, &m), 0u);
        return m;
    }
};

// Compares element by element with EXPECT_FLOAT_EQ, which allows a few units in the last place,
// and prints the row and column of each mismatch.
void expect_matrix_eq(const float_matrix &a, const float_matrix &b) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_FLOAT_EQ(a.m[r][c], b.m[r][c]) << r << "," << c;
}

// Runs the same checks on two start-ups, first with the software flag untouched and then with it
// set, and finally tears down and expects the pointers to be null again.
TEST_F(Camera, StartUpMakesTheCameraGroupsWithTheirBaseStates) {
    for (int software : {0, 1}) {
        SCOPED_TRACE(software);
        // The second round must shut down the first start-up before starting again, and the flag
        // has to be set before start_ok because the base states are chosen during start-up.
        if (software) {
            dx_uninitialize(app);
            app->software_device = 1;
        }
        start_ok();
        render_group *opaque = app->render_camera[0];
        render_group *semi = app->render_camera[1];
        ASSERT_NE(opaque, nullptr);
        ASSERT_NE(semi, nullptr);
        // Two groups in both rounds: a restart must not leave the earlier camera groups counted
        // beside the new ones.
        EXPECT_EQ(list_count(app->group_list), 2);
        EXPECT_EQ(opaque->model, nullptr);
        EXPECT_EQ(opaque->group_count, 1);
        // The matrix set hangs on the opaque group alone, and the semi-transparent group has a
        // null pointer there. Code that wants the camera's view or projection has to go through
        // render_camera[0].
        ASSERT_NE(opaque->matrices, nullptr);
        EXPECT_NE(opaque->matrices->world, nullptr);
        EXPECT_NE(opaque->matrices->view, nullptr);
        EXPECT_NE(opaque->matrices->projection, nullptr);
        EXPECT_EQ(semi->matrices, nullptr);
        // Id 2 is texture filtering, which a software device does without. The opaque value is
        // therefore 0x3830C in the first round and 0x38308 in the second.
        uint32_t filter = software ? 0 : bit(2);
        const render_state *o = opaque->states;
        const render_state *s = semi->states;
        EXPECT_EQ(o->value, filter | bit(3) | bit(8) | bit(9) | bit(15) | bit(16) | bit(17));
        // Compared with the opaque value, ids 9 and 16 are gone and id 10 is added: depth testing
        // (15) stays, depth writing (16) stops and blending (10) starts. With filtering this gives
        // 0x2850C.
        EXPECT_EQ(s->value, filter | bit(3) | bit(8) | bit(10) | bit(15) | bit(17));
        for (const render_state *st : {o, s}) {
            // A full mask means that applying a camera group's state settles every id, so nothing
            // carries over from the previous pass.
            EXPECT_EQ(st->mask, 0xFFFFFFFFu);
            EXPECT_EQ(st->shade_mode, 2u);
            EXPECT_EQ(st->ambient, 0xFFFFFFFFu);
        }
        // Factors 2 and 1 are ONE and ZERO, so the source replaces the target. The
        // semi-transparent pair, 5 and 2, is SRCALPHA and ONE: the source scaled by its alpha is
        // added to what is already there.
        EXPECT_EQ(o->src_blend, 2u);
        EXPECT_EQ(o->dest_blend, 1u);
        EXPECT_EQ(s->src_blend, 5u);
        EXPECT_EQ(s->dest_blend, 2u);
    }
    dx_uninitialize(app);
    EXPECT_EQ(app->render_camera[0], nullptr);
    EXPECT_EQ(app->render_camera[1], nullptr);
    EXPECT_EQ(app->state_groups, nullptr);
    for (render_state *b : app->blend_states)
        EXPECT_EQ(b, nullptr);
}

// Walks all ids against STATE_GROUP_IDS, then checks the two shading states and what applying them
// does to the device.
TEST_F(Camera, StateGroupsCoverTheirIds) {
    start_ok();
    state_groups *r = app->state_groups;
    ASSERT_NE(r, nullptr);
    for (int id = 0; id < RS_COUNT; id++) {
        SCOPED_TRACE(id);
        // Ids outside the set have null in both tables, so a caller indexing on or off by id has
        // to expect null.
        if (!(STATE_GROUP_IDS & bit(id))) {
            EXPECT_EQ(r->on[id], nullptr);
            EXPECT_EQ(r->off[id], nullptr);
            continue;
        }
        ASSERT_NE(r->on[id], nullptr);
        ASSERT_NE(r->off[id], nullptr);
        // The on and off groups share a one-bit mask and differ in the value alone. For id 15 both
        // masks are 0x8000, while the values are 0x8000 and 0, so applying either one leaves the
        // other ids as they were.
        EXPECT_EQ(r->on[id]->states->mask, bit(id));
        EXPECT_EQ(r->on[id]->states->value, bit(id));
        EXPECT_EQ(r->off[id]->states->mask, bit(id));
        EXPECT_EQ(r->off[id]->states->value, 0u);
        EXPECT_EQ(r->on[id]->model, nullptr);
    }
    ASSERT_NE(r->flat, nullptr);
    ASSERT_NE(r->gouraud_state, nullptr);
    // The value also carries ids 9 and 15, but the mask does not, so a masked apply skips them. Id
    // 1 is the reverse, in the mask with its value bit clear, which is why the texture handle
    // becomes 0 below.
    EXPECT_EQ(r->flat->mask, bit(1) | bit(17));
    EXPECT_EQ(r->flat->value, bit(17) | bit(9) | bit(15));
    EXPECT_EQ(r->flat->shade_mode, 1u);
    EXPECT_EQ(r->gouraud_state->shade_mode, 2u);

    // Group a and b set the shade mode of their state.
    gfx_apply_state_group_b(app);
    // Gouraud goes first so that flat afterwards has to be a real change on the device.
    EXPECT_EQ(device_state(HOST_D3DRS_SHADEMODE), HOST_D3DSHADE_GOURAUD);
    gfx_apply_state_group_a(app);
    EXPECT_EQ(device_state(HOST_D3DRS_SHADEMODE), HOST_D3DSHADE_FLAT);
    EXPECT_EQ(device_state(HOST_D3DRS_TEXTUREHANDLE), 0u);
}

// Modes 0 to 3 must match what d3d_get_blend_desc reports, while mode 4 is the fixed opaque entry;
// then two of them are sent to the device.
TEST_F(Camera, BlendStatesTakeTheDevicesDescriptions) {
    start_ok();
    for (int mode = 0; mode < 4; mode++) {
        SCOPED_TRACE(mode);
        const render_state *s = app->blend_states[mode];
        ASSERT_NE(s, nullptr);
        blend_desc *d = d3d_get_blend_desc(mode, app);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(s->blend_mode, mode);
        EXPECT_EQ(s->mask, bit(10));
        EXPECT_EQ(s->value, bit(10));
        EXPECT_EQ(s->alpha, d->alpha);
        EXPECT_EQ(s->src_blend, d->src_blend);
        EXPECT_EQ(s->dest_blend, d->dest_blend);
        EXPECT_EQ(s->sort, d->sort);
    }
    const render_state *opaque = app->blend_states[4];
    ASSERT_NE(opaque, nullptr);
    // Mode 4 keeps id 10 in the mask with its value bit clear. That switches blending off; with
    // the bit left out of the mask, a masked apply would leave blending as the last group set it.
    EXPECT_EQ(opaque->mask, bit(10));
    EXPECT_EQ(opaque->value, 0u);
    EXPECT_EQ(opaque->src_blend, 2u);
    EXPECT_EQ(opaque->dest_blend, 1u);
    EXPECT_EQ(opaque->alpha, 255);

    // Mode 1 then mode 4 through slot 28: blending on with the factors, then off.
    gfx_apply_blend_state(1, app);
    EXPECT_EQ(device_state(HOST_D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device_state(HOST_D3DRS_SRCBLEND), app->blend_states[1]->src_blend);
    EXPECT_EQ(device_state(HOST_D3DRS_DESTBLEND), app->blend_states[1]->dest_blend);
    gfx_apply_blend_state(4, app);
    EXPECT_EQ(device_state(HOST_D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device_state(HOST_D3DRS_SRCBLEND), uint32_t(HOST_D3DBLEND_ONE));
    EXPECT_EQ(device_state(HOST_D3DRS_DESTBLEND), uint32_t(HOST_D3DBLEND_ZERO));
    gfx_apply_blend_state(5, app); // out of range: nothing
    gfx_apply_blend_state(-1, app);
}

// Follows one projection and one view through the matrix set, the device's matrix handle, the
// screen matrix and the device transforms, then switches passes within a scene and after it.
TEST_F(Camera, ProjectionAndViewReachTheDeviceAndTheScreenMatrix) {
    start_ok();
    gfx_set_projection(90.0f, 125.0f, 50000.0f, 0, 0, 640, 480, app);
    EXPECT_EQ(app->projection_params.near_plane, 125.0f);
    // The view pushes everything 250 deeper, so the point at z 250 used below ends at view depth
    // 500.
    float_vector3 step = {0, 0, 250};
    float_matrix view;
    mat_translation(&step, &view);
    gfx_set_view(&view, app);
    matrix_set *set = app->render_camera[0]->matrices;
    expect_matrix_eq(*set->view, view);
    ASSERT_NE(set->view_handle, 0u);
    float_matrix held;
    // The matrix behind the handle is a second copy held by the device; it has to follow
    // gfx_set_view or drawing would use a stale camera.
    ASSERT_EQ(host_device_get_matrix(app->d3d_device, set->view_handle, &held), 0u);
    expect_matrix_eq(held, view);

    // Worked by hand: t = tan 45 x 125 = 125, so w = view depth; x = 240 x / z + 320,
    // y = 240 y / z + 240 for the 640 x 480 viewport, depth (z - 125) / z x f / (f - n).
    float_matrix identity;
    mat_identity(&identity);
    float_vector3 point = {100, 50, 250};
    float_vector4 out4, out;
    ASSERT_EQ(mat_project_point(&identity, &point, &out4, &out), 1);
    // With depth 500: x = 240 x 100 / 500 + 320 = 368 and y = 240 x 50 / 500 + 240 = 264. The
    // depth factor is (500 - 125) / 500 = 0.75.
    EXPECT_NEAR(out.x, 368.0f, 1e-3);
    EXPECT_NEAR(out.y, 264.0f, 1e-3);
    EXPECT_NEAR(out.z, 0.75 * 50000.0 / 49875.0, 1e-5);
    EXPECT_NEAR(out4.w, 500.0f, 1e-3);

    // The opaque pass sends the camera's matrices to the second device.
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    EXPECT_EQ(app->render_pass, 0);
    // The pass decides which camera group is enabled, and the two flags swap when the mode changes
    // to 1 below.
    EXPECT_EQ(app->render_camera[0]->enabled, 1);
    EXPECT_EQ(app->render_camera[1]->enabled, 0);
    expect_matrix_eq(device_transform(HOST_D3DTRANSFORMSTATE_VIEW), view);
    expect_matrix_eq(device_transform(HOST_D3DTRANSFORMSTATE_PROJECTION), *set->projection);
    EXPECT_EQ(device_state(HOST_D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(device_state(HOST_D3DRS_ALPHABLENDENABLE), 0u);

    // The semi-transparent pass: camera group 1 with blending and without depth write.
    gfx_set_render_mode(1, app);
    EXPECT_EQ(app->render_pass, 1);
    EXPECT_EQ(app->render_camera[0]->enabled, 0);
    EXPECT_EQ(app->render_camera[1]->enabled, 1);
    EXPECT_EQ(device_state(HOST_D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(device_state(HOST_D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device_state(HOST_D3DRS_SRCBLEND), uint32_t(HOST_D3DBLEND_SRCALPHA));
    EXPECT_EQ(device_state(HOST_D3DRS_DESTBLEND), uint32_t(HOST_D3DBLEND_ONE));
    gfx_end_scene(app);

    // Outside a scene the render mode changes nothing, not even the stored pass.
    gfx_set_render_mode(0, app);
    EXPECT_EQ(app->render_pass, 1);
    EXPECT_EQ(app->render_camera[1]->enabled, 1);
}

// A one-group model of three lit vertices around (100, 50, 250) in red.
struct lit_triangle {
    // Under the test's camera these corners land near (349, 245), (387, 245) and (368, 288), so
    // pixel (368, 264) lies inside and (300, 264) is left of the triangle.
    polygon_vector vertices[3] = {{60, 10, 250}, {140, 10, 250}, {100, 100, 250}};
    uint32_t colors[3] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    polygon_record polygon = {};
    polygon_data model = {};
    // The model points into this same object, so a copy would still refer to the first one's
    // arrays. Fields not set here stay zero, which leaves the model without vertex groups, uvs or
    // render states of its own.
    lit_triangle() {
        polygon.vertex[0] = 0;
        polygon.vertex[1] = 1;
        polygon.vertex[2] = 2;
        model.vertex_mode = 1;
        model.vertex_count = 3;
        model.vertex_color_count = 3;
        model.polygon_count = 1;
        model.vertices = vertices;
        model.vertex_colors = colors;
        model.polygons = &polygon;
    }
};

// Builds a group from the lit triangle and draws it three ways: opaque inside a scene, outside a
// scene, and blended across both passes.
TEST_F(Camera, ModelGroupDrawsThroughTheCameraIntoTheBackBuffer) {
    start_ok();
    gfx_set_projection(90.0f, 125.0f, 50000.0f, 0, 0, 640, 480, app);
    float_vector3 step = {0, 0, 250};
    float_matrix view;
    mat_translation(&step, &view);
    gfx_set_view(&view, app);

    lit_triangle tri;
    render_state *state = render_state_create();
    ASSERT_NE(state, nullptr);
    state->value = bit(14) | bit(17); // no culling, gouraud
    render_setup setup;
    render_setup_init(&setup);
    render_group *g = gfx_create_render_group(nullptr, state, &tri.model, &setup, app);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->arrays[0], nullptr);
    EXPECT_EQ(g->arrays[0]->vertex_type, uint32_t(HOST_D3DVT_LVERTEX));
    EXPECT_EQ(g->arrays[0]->index_count, 3);

    gfx_clear_viewport_all(app);
    // Resetting the counters after set-up makes the totals below belong to this one draw: one
    // group, one primitive, three vertices.
    stats_reset(app->stats);
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    gfx_draw_group(g, app);
    gfx_end_scene(app);
    EXPECT_EQ(app->stats->groups, 1);
    EXPECT_EQ(app->stats->prims, 1);
    EXPECT_EQ(app->stats->vertices, 3);
    EXPECT_EQ(pixel(1, 368, 264), display_test::rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 300, 264), 0);
    EXPECT_EQ(pixel(1, 10, 10), 0);

    // Outside a scene slot 29 draws nothing.
    gfx_clear_viewport_all(app);
    gfx_draw_group(g, app);
    EXPECT_EQ(pixel(1, 368, 264), 0);

    // A blended group is deferred in the opaque pass and drawn in the semi-transparent one.
    state->value |= bit(10);
    // ONE and ZERO make the blended result equal to the source, so the same exact red can be
    // expected as in the opaque draw.
    state->src_blend = HOST_D3DBLEND_ONE;
    state->dest_blend = HOST_D3DBLEND_ZERO;
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    gfx_draw_group(g, app);
    EXPECT_EQ(pixel(1, 368, 264), 0);
    gfx_set_render_mode(1, app);
    // Deferring means skipping: the group is not queued, and the caller has to submit it again
    // once the mode is 1.
    gfx_draw_group(g, app);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 368, 264), display_test::rgb565(255, 0, 0));

    render_group_free(g);
    // The state passed to gfx_create_render_group remains the caller's and is freed separately,
    // after the group that refers to it.
    render_state_free(state);
}

TEST_F(Camera, TransformedVerticesDrawWhereTheySay) {
    start_ok();
    // Vertex mode 2 takes screen coordinates, so no camera is set up here. The long edge runs
    // along x + y = 70: (20, 20) is inside, and (55, 55) is outside although it lies within the
    // bounding box.
    polygon_vector v[3] = {{10, 10, 0.5f}, {60, 10, 0.5f}, {10, 60, 0.5f}};
    uint32_t c[3] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    polygon_record p = {};
    p.vertex[0] = 0, p.vertex[1] = 1, p.vertex[2] = 2;
    polygon_data model = {};
    model.vertex_mode = 2;
    model.vertex_count = 3;
    model.vertex_color_count = 3;
    model.polygon_count = 1;
    model.vertices = v;
    model.vertex_colors = c;
    model.polygons = &p;
    render_state *state = render_state_create();
    state->value = bit(14);
    render_group *g = gfx_create_render_group(nullptr, state, &model, nullptr, app);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->arrays[0]->vertex_type, uint32_t(HOST_D3DVT_TLVERTEX));
    gfx_clear_viewport_all(app);
    ASSERT_NE(gfx_begin_scene(0, app), 0);
    gfx_draw_group(g, app);
    gfx_end_scene(app);
    EXPECT_EQ(pixel(1, 20, 20), display_test::rgb565(0, 255, 0));
    EXPECT_EQ(pixel(1, 55, 55), 0);

    // Which passes draw a group with a render state, and what keeps a group from drawing.
    struct row {
        const char *what;
        int pass;
        bool drawn;
    };
    // The text in what is more than a label: the loop compares it to pick the special set-up, so
    // renaming a row here without changing the loop turns its case into a plain draw.
    const row rows[] = {
        {"pass 0", 0, true},
        {"pass 2 draws nothing", 2, false},
        {"pass 3", 3, true},
        {"disabled", 0, false},
        {"instanced without instances", 0, false},
        {"per-group table", 0, true},
    };
    render_state wire = *state;
    wire.value = bit(14) | bit(0); // wireframe: the inside stays black
    // One entry is enough because the group has a single vertex array.
    render_state *entries[1] = {&wire};
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        std::string what = r.what;
        bool table = what == "per-group table";
        gfx_clear_viewport_all(app);
        ASSERT_NE(gfx_begin_scene(0, app), 0);
        // The refused second begin must leave the open scene usable: the draw below still works
        // and one gfx_end_scene closes it.
        EXPECT_EQ(gfx_begin_scene(0, app), 0); // a scene is open already
        gfx_set_render_mode(r.pass, app);
        if (what == "disabled") g->enabled = 0;
        if (what == "instanced without instances") g->instances.active = 1;
        // The group's own table is kept and put back after the draw, so the group does not go into
        // render_group_free pointing at the local array.
        render_state **own = g->state_table;
        if (table) {
            g->state_table = entries;
            g->use_state_table = 1;
        }
        gfx_draw_group(g, app);
        gfx_end_scene(app);
        g->state_table = own;
        g->use_state_table = 0;
        g->enabled = 1;
        g->instances.active = 0;
        gfx_set_render_state(0, 0, app); // solid fill again
        // Every row that draws fills (20, 20) except the wireframe one, whose proof is pixel (10,
        // 30) on the triangle's left edge.
        EXPECT_EQ(pixel(1, 20, 20), r.drawn && !table ? display_test::rgb565(0, 255, 0) : 0);
        if (table) {
            EXPECT_EQ(pixel(1, 10, 30), display_test::rgb565(0, 255, 0));
        }
    }
    render_group_free(g);
    render_state_free(state);
}

// Registering adds to the two camera groups' list and unregistering takes away, but the group
// itself stays alive and the caller still frees it at the end.
TEST_F(Camera, RegisteredGroupsAreNotOwnedByTheList) {
    start_ok();
    render_group *g = gfx_create_render_group(nullptr, nullptr, nullptr, nullptr, app);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->states, nullptr);
    render_group_register(g, app);
    EXPECT_EQ(list_count(app->group_list), 3);
    render_group_unregister(g, app);
    EXPECT_EQ(list_count(app->group_list), 2);
    render_group_register(nullptr, app);
    EXPECT_EQ(list_count(app->group_list), 2);
    render_group_free(g);
}

} // namespace
