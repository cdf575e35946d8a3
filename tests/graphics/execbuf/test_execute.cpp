// Compiled execute buffers on the headless device: a registered group draws its triangle
// through the interpreter, the opaque pass runs before the semi-transparent one, the
// device refuses locked, out-of-scene and malformed buffers, and freeing a render group
// frees its buffers.
#include <gtest/gtest.h>

#include "graphics/display/display_fixture.h"
#include "graphics/execbuf/execbuf_fixture.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rendx.h"
#include "graphics/g_drv.h"
#include "host/host_exec.h"

using namespace execbuf_test;
using display_test::distance565;
using display_test::rgb565;

namespace {
// Compiles one-triangle groups into first-device execute buffers and checks what running them does
// to pixels and device states. The fixture switches d3d2 off before a test calls start_ok(), and
// compiled_group() then leaves a host_exec_buffer in the group's d3d1_buffers. From there a test
// either registers the group and calls draw_registered_groups(), or passes the buffer to
// host_device_execute() inside a scene it opens itself. Each test frees its own groups, because
// the teardown expects no buffer to be left alive.
class Exec : public display_test::display_fixture {
  protected:
    void SetUp() override {
        display_fixture::SetUp();
        app->d3d2 = 0;
    }
    void TearDown() override {
        // The display goes first because its start-up groups hold buffers until then; a count
        // taken earlier would include them.
        display_fixture::TearDown();
        host_exec_collect();
        EXPECT_EQ(host_exec_live_count(), 0);
    }

    // A render group of the model's single vertex group, compiled.
    render_group *compiled_group(tri_model &m, render_state *s) {
        // The group keeps pointers to the caller's model and state, so both must outlive it. The
        // caller frees the group with render_group_free().
        render_group *g = render_group_alloc();
        EXPECT_NE(g, nullptr);
        // The expectation above records a failure but does not stop, so the null has to be handled
        // before g is used.
        if (!g) return nullptr;
        g->group_count = 1;
        g->model = &m.data;
        g->states = s;
        // The buffer slots are sized from group_count, so that is set first, and the compile then
        // fills slot 0.
        EXPECT_EQ(d3d1_group_buffers_alloc(g), 1);
        EXPECT_EQ(d3d1_group_compile(0, nullptr, s, &m.group, &m.data, g, app), 1);
        return g;
    }

    uint32_t device_state(uint32_t id) {
        // The query's result is not checked, so v starts from a defined value.
        uint32_t v = 0;
        host_device_get_render_state(app->d3d_device, id, &v);
        return v;
    }
};

// A state with this mask writes all six settings, so nothing leaks in from a group drawn earlier.
// With only RS_NO_CULL and RS_SHADING in its value, for instance, the fill mode is set back to
// solid.
const uint32_t SOLID_NO_CULL =
    ids({RS_WIREFRAME, RS_CULL_ORDER, RS_NO_CULL, RS_Z_TEST, RS_SHADING, RS_BLEND});
} // namespace

TEST_F(Exec, RegisteredGroupDrawsItsTriangle) {
    start_ok();
    ASSERT_NE(app->d3d_device, nullptr);
    ASSERT_EQ(app->d3d_device2, nullptr);
    // The start-up's state groups and camera groups hold buffers of their own.
    const int start_up = host_exec_live_count();
    EXPECT_EQ(start_up, 2 * 16 + 2);
    tri_model m(2);
    render_state s = plain_state(SOLID_NO_CULL, ids({RS_NO_CULL, RS_SHADING}));
    render_group *g = compiled_group(m, &s);
    ASSERT_NE(g, nullptr);
    // One vertex group compiles into exactly one buffer, counted on top of those the start-up
    // made.
    EXPECT_EQ(host_exec_live_count(), start_up + 1);
    render_group_register(g, app);

    // The argument 5 runs both passes, while 0 runs the opaque pass alone and 1 the
    // semi-transparent one.
    draw_registered_groups(5, app);
    EXPECT_LE(distance565(pixel(1, 150, 150), rgb565(255, 0, 0)), 1);
    EXPECT_EQ(pixel(1, 400, 400), 0);
    // The registered semi-transparent camera group runs last in pass 1: look at the
    // states after the opaque pass alone, where this group runs after the camera's.
    draw_registered_groups(0, app);
    EXPECT_EQ(device_state(HOST_D3DRS_FILLMODE), uint32_t(HOST_D3DFILL_SOLID));
    EXPECT_EQ(device_state(HOST_D3DRS_CULLMODE), uint32_t(HOST_D3DCULL_NONE));
    EXPECT_EQ(device_state(HOST_D3DRS_SHADEMODE), uint32_t(HOST_D3DSHADE_GOURAUD));

    // A disabled group is not drawn.
    gfx_clear_viewport_all(app);
    g->enabled = 0;
    draw_registered_groups(5, app);
    EXPECT_EQ(pixel(1, 150, 150), 0);

    // Unregistered before it is freed, so that no later pass can reach a freed group.
    render_group_unregister(g, app);
    render_group_free(g);
    host_exec_collect();
    EXPECT_EQ(host_exec_live_count(), start_up);
}

TEST_F(Exec, OpaquePassRunsBeforeTheSemiTransparentPass) {
    start_ok();
    tri_model red(2), green(2);
    for (uint32_t &c : green.colors)
        c = 0xFF00FF00u;
    render_state opaque = plain_state(SOLID_NO_CULL, ids({RS_NO_CULL}));
    // RS_BLEND in the value is what moves a group to the semi-transparent pass.
    render_state added = plain_state(SOLID_NO_CULL, ids({RS_NO_CULL, RS_BLEND}));
    // One plus one adds the colours, which makes the order visible: green added over red gives
    // yellow, while red drawn last would cover the green and leave plain red.
    added.src_blend = HOST_D3DBLEND_ONE;
    added.dest_blend = HOST_D3DBLEND_ONE;
    render_group *semi = compiled_group(green, &added);
    render_group *solid = compiled_group(red, &opaque);
    ASSERT_TRUE(semi && solid);
    // The semi-transparent group is registered first; the passes still draw it last.
    render_group_register(semi, app);
    render_group_register(solid, app);
    draw_registered_groups(5, app);
    EXPECT_LE(distance565(pixel(1, 150, 150), rgb565(255, 255, 0)), 1);

    // Each pass alone draws only its own group.
    gfx_clear_viewport_all(app);
    draw_registered_groups(0, app);
    EXPECT_LE(distance565(pixel(1, 150, 150), rgb565(255, 0, 0)), 1);
    gfx_clear_viewport_all(app);
    draw_registered_groups(1, app);
    EXPECT_LE(distance565(pixel(1, 150, 150), rgb565(0, 255, 0)), 1);

    render_group_unregister(semi, app);
    render_group_unregister(solid, app);
    render_group_free(semi);
    render_group_free(solid);
}

TEST_F(Exec, TextureHandleSlotPointsIntoTheBuffer) {
    start_ok();
    tri_model m(2);
    // With RS_TEXTURE alone in the mask the buffer's state list has a single entry, which keeps
    // the offset checked below simple.
    render_state s = plain_state(ids({RS_TEXTURE}), 0);
    render_group *g = compiled_group(m, &s);
    ASSERT_NE(g, nullptr);
    host_d3d_execute_buffer_desc desc = {HOST_EXEC_DESC_SIZE, 0, 0, 0, nullptr};
    auto *buffer = static_cast<host_exec_buffer *>(g->d3d1_buffers[0]);
    ASSERT_EQ(host_exec_buffer_lock(buffer, &desc), HOST_DD_OK);
    auto *bytes = static_cast<uint8_t *>(desc.data);
    // Vertices, the state header, the state's id word: then its value.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(s.handle_slot), bytes + 96 + 4 + 4);
    // Read before the unlock, because the slot lies inside the locked bytes.
    EXPECT_EQ(*s.handle_slot, 0u);
    EXPECT_EQ(host_exec_buffer_unlock(buffer), HOST_DD_OK);
    render_group_free(g);
}

TEST_F(Exec, DeviceRefusesLockedOutOfSceneAndMalformedBuffers) {
    start_ok();
    tri_model m(2);
    render_state s = plain_state(SOLID_NO_CULL, ids({RS_NO_CULL}));
    render_group *g = compiled_group(m, &s);
    ASSERT_NE(g, nullptr);
    auto *buffer = static_cast<host_exec_buffer *>(g->d3d1_buffers[0]);
    host_d3d_device *dev = app->d3d_device;
    host_d3d_viewport *vp = app->d3d_viewport;

    // No scene is open yet. The scene begun next makes sure that the later refusals come from the
    // lock and from the contents.
    EXPECT_EQ(host_device_execute(dev, buffer, vp, HOST_D3DEXECUTE_CLIPPED),
              HOST_D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(host_device_begin_scene(dev), HOST_DD_OK);
    host_d3d_execute_buffer_desc desc = {HOST_EXEC_DESC_SIZE, 0, 0, 0, nullptr};
    ASSERT_EQ(host_exec_buffer_lock(buffer, &desc), HOST_DD_OK);
    EXPECT_EQ(host_exec_buffer_lock(buffer, &desc), HOST_D3DERR_EXECUTE_LOCKED);
    EXPECT_EQ(host_device_execute(dev, buffer, vp, HOST_D3DEXECUTE_CLIPPED),
              HOST_D3DERR_EXECUTE_LOCKED);
    ASSERT_EQ(host_exec_buffer_unlock(buffer), HOST_DD_OK);
    EXPECT_EQ(host_exec_buffer_unlock(buffer), HOST_D3DERR_EXECUTE_NOT_LOCKED);

    // Cut before the exit: refused whole, so not even the leading states reach the device.
    host_d3d_execute_data data;
    ASSERT_EQ(host_exec_buffer_get_data(buffer, &data), HOST_DD_OK);
    // The cut is made on a copy, so that the full data can be put back afterwards.
    host_d3d_execute_data cut = data;
    // Four bytes are the size of one instruction header, here that of the closing exit.
    cut.instruction_length -= 4;
    ASSERT_EQ(host_exec_buffer_set_data(buffer, &cut), HOST_DD_OK);
    // Wireframe serves as a marker: the buffer's own state would set solid fill, so finding
    // wireframe afterwards shows that no instruction ran. The restored buffer then does set solid.
    ASSERT_EQ(host_device_set_render_state(dev, HOST_D3DRS_FILLMODE, HOST_D3DFILL_WIREFRAME),
              HOST_DD_OK);
    EXPECT_EQ(host_device_execute(dev, buffer, vp, HOST_D3DEXECUTE_CLIPPED),
              HOST_D3DERR_EXECUTE_FAILED);
    EXPECT_EQ(device_state(HOST_D3DRS_FILLMODE), uint32_t(HOST_D3DFILL_WIREFRAME));

    ASSERT_EQ(host_exec_buffer_set_data(buffer, &data), HOST_DD_OK);
    EXPECT_EQ(host_device_execute(dev, buffer, vp, HOST_D3DEXECUTE_UNCLIPPED), HOST_DD_OK);
    EXPECT_EQ(device_state(HOST_D3DRS_FILLMODE), uint32_t(HOST_D3DFILL_SOLID));
    // The buffer is whole and unlocked again, so the missing viewport is the only reason left for
    // a refusal.
    EXPECT_EQ(host_device_execute(dev, buffer, nullptr, HOST_D3DEXECUTE_CLIPPED),
              HOST_DDERR_INVALIDPARAMS);
    ASSERT_EQ(host_device_end_scene(dev), HOST_DD_OK);

    // A size of 64 is filled in, but the flags word is 0 and so does not mark it as given. The
    // creation fails and leaves the output pointer null.
    host_d3d_execute_buffer_desc no_size = {HOST_EXEC_DESC_SIZE, 0, 0, 64, nullptr};
    host_exec_buffer *other = nullptr;
    EXPECT_EQ(host_device_create_execute_buffer(dev, &no_size, &other),
              HOST_D3DERR_EXECUTE_CREATE_FAILED);
    EXPECT_EQ(other, nullptr);
    render_group_free(g);
}

// start_ok() is deliberately absent, so the app has no device to create a buffer on.
TEST_F(Exec, CompileWithoutADeviceFailsAndLeavesTheOutputs) {
    tri_model m(2);
    render_state s = plain_state(0, 0);
    render_group *g = render_group_alloc();
    ASSERT_NE(g, nullptr);
    g->group_count = 1;
    ASSERT_EQ(d3d1_group_buffers_alloc(g), 1);
    // Both outputs are switched on to show that the failing compile reports to stderr and still
    // leaves the two settings at 1.
    app->log_output = 1;
    app->debug_output = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(d3d1_group_compile(0, nullptr, &s, &m.group, &m.data, g, app), 0);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("ERROR"), std::string::npos) << text;
    EXPECT_EQ(app->log_output, 1);
    EXPECT_EQ(app->debug_output, 1);
    EXPECT_EQ(d3d1_group_compile(1, nullptr, &s, &m.group, &m.data, g, app), 0);
    app->log_output = 0;
    app->debug_output = 0;
    render_group_free(g);
    EXPECT_EQ(d3d1_group_buffers_alloc(nullptr), 0);
}
