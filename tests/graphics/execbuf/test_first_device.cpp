// Render groups on the first device (d3d2 = 0): the flavour's driver table, slot 29 by
// pass and by instances, slot 30 restoring an entry's matrix, slot 24's state groups
// taking effect at once, vertex locks on the execute buffers, and the transform
// description of lit models that ask for transformable copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/display/display_fixture.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_rendx.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_stat.h"
#include "graphics/draw_list.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "graphics/instance.h"
#include "graphics/light.h"
#include "graphics/vertex_op.h"
#include "host/host_exec.h"
#include "support/triangle_model.h"

using display_test::display_fixture;
using display_test::rgb565;

namespace {

// Takes render groups on the first device through creation, drawing, locking and lighting, and
// reads the outcome from pixels, device states, statistics and draw-list entries. The fixture sets
// the flavour and projection before start_ok(), then makes one render state and one matrix set.
// Groups built by make() use that state, so a test can change it, or the set's matrix, between
// draws and watch the effect. begin() opens each drawing step with a cleared viewport, an empty
// draw list and reset statistics, and the test closes the scene itself.
constexpr uint32_t bit(int id) {
    return 1u << id;
}

float_matrix translation(float x, float y, float z) {
    float_matrix m;
    float_vector3 v = {x, y, z};
    mat_translation(&v, &m);
    return m;
}

// The comparison is by bytes, so 0.0 and -0.0 would differ. That suits matrices that are passed
// through unchanged rather than recomputed.
bool same(const float_matrix &a, const float_matrix &b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

class FirstDevice : public display_fixture {
  protected:
    triangle_model flat;   // pre-transformed, green, over (10..60, 10..60)
    triangle_model placed; // lit, at the middle of the screen once placed at depth 700
    render_state *state = nullptr;
    matrix_set *set = nullptr;

    void SetUp() override {
        display_fixture::SetUp();
        // Has to come before start_ok(), which creates the device of the chosen flavour; the check
        // on d3d_device2 confirms the choice.
        app->d3d2 = 0;
        app->projection_params.fov = 90.0f;
        app->projection_params.near_plane = 125.0f;
        app->projection_params.far_plane = 50000.0f;
        start_ok();
        ASSERT_EQ(app->d3d_device2, nullptr);
        // Mode 1 vertices still go through the matrices, so the corners are in model units around
        // the origin and need the world matrix below, which moves them to depth 700, between the
        // near and far planes.
        placed.model.vertex_mode = 1;
        const polygon_vector corners[3] = {{-90, -90, 0}, {90, -90, 0}, {-90, 90, 0}};
        for (int i = 0; i < 3; i++)
            placed.vertices[i] = corners[i];
        state = render_state_create();
        // RS_BLEND is in the mask but not in the value: groups start out opaque, and a test turns
        // blending on by setting the value bit alone.
        state->mask = bit(RS_TEXTURE) | bit(RS_SHADING) | bit(RS_BLEND);
        state->value = bit(RS_SHADING);
        set = matrix_set_create_empty();
        float_matrix *world = mat_create();
        *world = translation(0, 0, 700);
        gfx_set_matrix(0, world, set, app);
    }

    void TearDown() override {
        matrix_set_free(set);
        render_state_free(state);
        display_fixture::TearDown();
        // Collected and counted after the display is gone, since the start-up's groups hold
        // buffers too. A group that a test forgot to free would show up in this count.
        host_exec_collect();
        EXPECT_EQ(host_exec_live_count(), 0);
    }

    // The state reaches the group through the model's state table, which is why the state argument
    // below is null. Passing 1 for locks asks for lockable vertices. The result may be null after
    // a failed expectation, so callers assert on it, and they free the group themselves.
    render_group *make(triangle_model &t, matrix_set *m, int locks = 0) {
        render_setup setup;
        render_setup_init(&setup);
        setup.source_flags = locks;
        t.model.render_states = state;
        t.model.render_state_count = 1;
        render_group *g = gfx_create_render_group(m, nullptr, &t.model, &setup, app);
        EXPECT_NE(g, nullptr);
        return g;
    }

    void begin(int pass) {
        gfx_clear_viewport_all(app);
        draw_list_clear(app);
        stats_reset(app->stats);
        // An assertion in a helper leaves only the helper, so the calling test would carry on
        // after a failure here.
        ASSERT_NE(gfx_begin_scene(pass, app), 0);
    }

    // Counts what was deferred since the last draw_list_clear(), flushed or not, because a flush
    // leaves the entries in the list.
    int deferred() {
        int n = 0;
        for (draw_entry *e = app->draw_list->head; e; e = e->next)
            n++;
        return n;
    }

    float_matrix device_world() {
        float_matrix m = {};
        EXPECT_EQ(host_device_get_transform(app->d3d_device, HOST_D3DTRANSFORMSTATE_WORLD, &m),
                  HOST_DD_OK);
        return m;
    }

    uint32_t device_state(uint32_t id) {
        uint32_t v = 0;
        host_device_get_render_state(app->d3d_device, id, &v);
        return v;
    }

    // The placed triangle covers the screen's middle; far to the side it covers nothing.
    bool middle_drawn() { return pixel(1, 300, 220) != 0; }
};

} // namespace

TEST_F(FirstDevice, TableDiffersFromTheSecondFlavourInSlots16To17And30Only) {
    EXPECT_EQ(app->driver_table->draw_entry, &d3d1_draw_entry);
    // The two records are blank except for d3d2, so any difference between the tables comes from
    // the flavour.
    app_record one = {}, two = {};
    two.d3d2 = 1;
    driver_table *a = driver_table_build_d3d(&one), *b = driver_table_build_d3d(&two);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->draw_entry, &d3d1_draw_entry);
    EXPECT_EQ(b->draw_entry, &d3d2_draw_entry);
    EXPECT_EQ(a->group_build, &d3d1_group_compile);
    // The slots that may differ are nulled in both tables; the byte comparison then covers all the
    // others at once.
    for (driver_table *t : {a, b}) {
        t->group_buffers_alloc = nullptr;
        t->group_build = nullptr;
        t->draw_entry = nullptr;
    }
    EXPECT_EQ(memcmp(a, b, sizeof *a), 0);
    driver_table_free(a);
    driver_table_free(b);
}

TEST_F(FirstDevice, GroupsDrawByPassAndBlendedOnesWaitForTheDrawList) {
    render_group *g = make(flat, nullptr);
    ASSERT_NE(g, nullptr);
    begin(0);
    gfx_draw_group(g, app);
    // Read while the scene is still open: an opaque group is executed during the call and does not
    // wait for the scene's end. The point is inside the triangle, as 20 + 20 is below 70.
    EXPECT_EQ(pixel(1, 20, 20), rgb565(0, 255, 0));
    EXPECT_EQ(app->stats->groups, 1);
    EXPECT_EQ(app->stats->prims, 1);
    EXPECT_EQ(app->stats->vertices, 3);
    EXPECT_GT(app->stats->draw_cycles, 0);
    gfx_end_scene(app);

    // Blended: kept for the draw list in the opaque pass, drawn at once in pass 1 and
    // not at all in pass 2.
    state->value |= bit(RS_BLEND);
    // The group is not compiled again after the state change, so the choice between drawing and
    // deferring is made from the state record at draw time.
    for (int pass : {0, 1, 2}) {
        SCOPED_TRACE(pass);
        begin(0);
        // Each round opens in pass 0 for a clean start and moves to the pass under test here,
        // inside the same scene.
        gfx_set_render_mode(pass, app);
        gfx_draw_group(g, app);
        EXPECT_EQ(pixel(1, 20, 20) != 0, pass == 1);
        EXPECT_EQ(deferred(), pass == 0 ? 1 : 0);
        gfx_end_scene(app);
    }
    // Outside a scene slot 29 draws nothing.
    gfx_clear_viewport_all(app);
    gfx_draw_group(g, app);
    EXPECT_EQ(pixel(1, 20, 20), 0);
    render_group_free(g);
}

TEST_F(FirstDevice, DeferredEntryPutsBackItsOwnMatrix) {
    state->value |= bit(RS_BLEND);
    render_group *g = make(placed, set);
    ASSERT_NE(g, nullptr);
    begin(0);
    gfx_draw_group(g, app);
    ASSERT_EQ(deferred(), 1);
    EXPECT_FALSE(middle_drawn());
    // The set is moved after the group was deferred. At depth 700 a shift of 5000 is far outside a
    // 90-degree view, so the triangle can appear only if the flush uses the matrix stored in the
    // entry.
    float_matrix aside = translation(5000, 0, 700);
    gfx_set_matrix(0, &aside, set, app);
    gfx_set_render_mode(1, app);
    draw_list_flush(app);
    gfx_end_scene(app);
    // Drawing the entry writes its matrix back into the shared set as well as to the device, so
    // the move to 5000 is lost.
    EXPECT_TRUE(same(*set->world, translation(0, 0, 700)));
    EXPECT_TRUE(same(device_world(), translation(0, 0, 700)));
    EXPECT_TRUE(middle_drawn());

    // An entry naming a vertex group the render group lacks draws nothing.
    draw_entry bad = {};
    // The group has one vertex group, so index 0 is the only valid one and 1 is the first beyond
    // it.
    bad.group = g;
    bad.group_index = 1;
    begin(1);
    d3d1_draw_entry(&bad, app);
    d3d1_draw_entry(nullptr, app);
    gfx_end_scene(app);
    EXPECT_FALSE(middle_drawn());
    render_group_free(g);
}

TEST_F(FirstDevice, MatrixInstancesExecuteOncePerInstanceOfTheFrame) {
    render_group *g = make(placed, set);
    ASSERT_NE(g, nullptr);
    // Instancing is switched on by hand, and take() then draws records from the app's shared pool
    // into this group's list.
    g->instances.active = 1;
    g->instances.matrix_mode = 1;
    auto take = [&](int type, float x) {
        draw_instance *inst = instance_alloc(&g->instances, app->instances);
        ASSERT_NE(inst, nullptr);
        inst->type = type;
        inst->matrix = translation(x, 0, 700);
        vertex_op_init(0, &inst->op);
    };
    // The off-screen instance is taken first and the visible one second, so the matrix left at the
    // end tells the drawing order.
    take(INSTANCE_MATRIX, 5000);
    take(INSTANCE_MATRIX, 0);
    begin(0);
    gfx_draw_group(g, app);
    gfx_end_scene(app);
    EXPECT_TRUE(middle_drawn());
    // Each instance counts as a full draw: two groups, and 2 * 3 = 6 vertices.
    EXPECT_EQ(app->stats->groups, 2);
    EXPECT_EQ(app->stats->vertices, 6);
    // The first taken is drawn last: its matrix is the set's and the device's.
    EXPECT_TRUE(same(*set->world, translation(5000, 0, 700)));
    EXPECT_TRUE(same(device_world(), translation(5000, 0, 700)));

    // Instances of an older frame, and instances with vertex operations, draw nothing.
    instance_list_reset(app->instances);
    begin(0);
    gfx_draw_group(g, app);
    gfx_end_scene(app);
    EXPECT_FALSE(middle_drawn());
    // Placed at x = 0, where a matrix instance was visible, so only the type can be what keeps it
    // from being drawn.
    take(INSTANCE_VERTEX_OP, 0);
    begin(0);
    gfx_draw_group(g, app);
    gfx_end_scene(app);
    EXPECT_FALSE(middle_drawn());
    instance_list_reset(app->instances);
    render_group_free(g);
}

TEST_F(FirstDevice, StateGroupsSetTheirStateAtOnceInsideAScene) {
    begin(0);
    // Blending's state group is semi-transparent itself: it must not wait for the draw
    // list.
    gfx_set_render_state(RS_BLEND, 1, app);
    EXPECT_EQ(device_state(HOST_D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(deferred(), 0);
    // Pass 2 is the one in which a blended group is neither drawn nor deferred; state groups have
    // to take effect there all the same.
    gfx_set_render_mode(2, app);
    gfx_set_render_state(RS_BLEND, 0, app);
    EXPECT_EQ(device_state(HOST_D3DRS_ALPHABLENDENABLE), 0u);
    gfx_set_render_state(RS_WIREFRAME, 1, app);
    EXPECT_EQ(device_state(HOST_D3DRS_FILLMODE), uint32_t(HOST_D3DFILL_WIREFRAME));
    gfx_end_scene(app);

    // Outside a scene the device takes nothing, and says nothing either.
    app->debug_output = 1;
    // With debug output on, a refused call could report to stderr. The empty capture shows that
    // the call outside a scene stays silent.
    testing::internal::CaptureStderr();
    gfx_set_render_state(RS_WIREFRAME, 0, app);
    std::string text = testing::internal::GetCapturedStderr();
    app->debug_output = 0;
    EXPECT_EQ(text, "");
    // Still the wireframe set inside the scene above, as switching it off never reached the
    // device.
    EXPECT_EQ(device_state(HOST_D3DRS_FILLMODE), uint32_t(HOST_D3DFILL_WIREFRAME));
}

TEST_F(FirstDevice, VertexLocksHandOutTheExecuteBuffersVertices) {
    render_group *g = make(flat, nullptr, 1);
    ASSERT_NE(g, nullptr);
    auto *buffer = static_cast<host_exec_buffer *>(g->d3d1_buffers[0]);
    vertex_lock *lock = render_group_lock_vertices(0, g, app);
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(lock->vertices, nullptr);
    EXPECT_EQ(lock->vertex_count, 3);
    // Locked: the buffer neither locks again nor executes.
    host_d3d_execute_buffer_desc desc = {HOST_EXEC_DESC_SIZE, 0, 0, 0, nullptr};
    EXPECT_EQ(host_exec_buffer_lock(buffer, &desc), HOST_D3DERR_EXECUTE_LOCKED);
    app->debug_output = 1;
    testing::internal::CaptureStderr();
    // A second lock is refused with null and, with debug output on, leaves a message; the first
    // lock stays valid and is written through below.
    EXPECT_EQ(render_group_lock_vertices(0, g, app), nullptr);
    std::string text = testing::internal::GetCapturedStderr();
    app->debug_output = 0;
    EXPECT_NE(text, "");
    // The model is pre-transformed, so the buffer holds vertices of the screen-space layout, and
    // the cast depends on that.
    auto *v = static_cast<host_d3d_tlvertex *>(lock->vertices);
    for (int i = 0; i < 3; i++)
        v[i].color = 0xFFFF0000u;
    render_group_unlock_vertices(0, g, app);
    // The lock record can still be read after the unlock, but its pointer is cleared, so vertices
    // must be fetched anew with each lock.
    EXPECT_EQ(lock->vertices, nullptr);

    begin(0);
    gfx_draw_group(g, app);
    gfx_end_scene(app);
    // Red instead of the model's green shows that the writes went into the very buffer that is
    // executed.
    EXPECT_EQ(pixel(1, 20, 20), rgb565(255, 0, 0));

    // Only index 0 exists here, and the indices on both sides of it give null.
    EXPECT_EQ(render_group_lock_vertices(1, g, app), nullptr);
    EXPECT_EQ(render_group_lock_vertices(-1, g, app), nullptr);
    render_group_free(g);
    g = make(flat, nullptr, 0); // no locks asked for
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(render_group_lock_vertices(0, g, app), nullptr);
    render_group_free(g);
}

TEST_F(FirstDevice, LitModelsAskingForCopiesGetATransformDescription) {
    struct copy_case {
        int mode;
        uintptr_t flag;
        bool described;
    };
    // Both conditions are needed: mode 1 with the flag set is the one case that gets a
    // description, and each other row breaks one of the two.
    for (const copy_case &c : {copy_case{1, 1, true}, copy_case{1, 0, false},
                               copy_case{2, 1, false}, copy_case{0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flag " << c.flag);
        triangle_model t;
        t.model.vertex_mode = c.mode;
        // The request for copies travels in this field.
        t.model.zero_word = c.flag;
        render_group *g = make(t, set, 1);
        ASSERT_NE(g, nullptr);
        // A reference, so the checks after the second compile see the group's new values and not a
        // stale copy.
        const host_d3d_transform_data &d = g->transform;
        if (!c.described) {
            EXPECT_EQ(d.size, 0u);
            EXPECT_EQ(d.in, nullptr);
            render_group_free(g);
            continue;
        }
        EXPECT_EQ(d.size, 52u);
        EXPECT_EQ(d.in_size, 32u);
        EXPECT_EQ(d.out_size, 32u);
        // 63 is 0x3F, six bits, one for each side of the clip volume.
        EXPECT_EQ(d.clip, 63u);
        ASSERT_TRUE(d.in && d.out && d.hout);
        vertex_lock *lock = render_group_lock_vertices(0, g, app);
        ASSERT_NE(lock, nullptr);
        // The input array holds the same 3 * 32 = 96 bytes as the buffer's vertices.
        EXPECT_EQ(memcmp(d.in, lock->vertices, 3 * 32), 0);
        render_group_unlock_vertices(0, g, app);

        // Compiled again, the group keeps one description (the earlier arrays are freed).
        ASSERT_EQ(d3d1_group_compile(0, set, state, &t.record, &t.model, g, app), 1);
        EXPECT_EQ(d.size, 52u);
        ASSERT_NE(d.in, nullptr);
        // Twelve bytes are the three position floats of the first vertex, enough to show that the
        // new array was filled again.
        EXPECT_EQ(memcmp(d.in, t.vertices, 12), 0);
        render_group_free(g);
    }
}

// Unlit vertices keep their normals where lit ones keep their colours: the lights must
// not write into them, though the buffer has no vertex array saying which they are.
TEST_F(FirstDevice, LightsWriteColoursOfLitVerticesOnly) {
    light_record *light = light_create_default();
    ASSERT_NE(light, nullptr);
    float_matrix identity;
    mat_identity(&identity);
    light_transform(&identity, light);
    polygon_vector normals[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        triangle_model t;
        t.model.vertex_mode = mode;
        t.model.normals = normals;
        t.model.normal_count = 3;
        t.model.render_states = state;
        t.model.render_state_count = 1;
        // Built by hand instead of through make(), because the group needs the extra flag for
        // light records besides its lockable vertices.
        render_setup setup;
        render_setup_init(&setup);
        setup.source_flags = 1;
        setup.flags |= 0x2000000u; // light records per vertex
        render_group *g = gfx_create_render_group(set, nullptr, &t.model, &setup, app);
        ASSERT_NE(g, nullptr);
        uint8_t before[96];
        vertex_lock *lock = render_group_lock_vertices(0, g, app);
        ASSERT_NE(lock, nullptr);
        // Copied out while locked, since the unlock clears the pointer. The 96 bytes are all three
        // 32-byte vertices, so a change in any field would be noticed.
        memcpy(before, lock->vertices, sizeof before);
        render_group_unlock_vertices(0, g, app);
        gfx_light_group(g, light);
        lock = render_group_lock_vertices(0, g, app);
        ASSERT_NE(lock, nullptr);
        // The bytes must be unchanged in mode 0, where a colour write would damage a normal, and
        // must differ in mode 1, which shows that the light did act.
        EXPECT_EQ(memcmp(before, lock->vertices, sizeof before) == 0, mode == 0);
        render_group_unlock_vertices(0, g, app);
        render_group_free(g);
    }
    light_free(1, light);
}
