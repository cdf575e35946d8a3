// Viewports, clears and the background: what is cleared, the viewport descriptions with
// the projection-height override, the clear colour's way into the background material,
// and the replacement of the first-interface viewport.
#include "display_fixture.h"

#include "graphics/dx_stat.h"
#include "graphics/dx_view.h"
#include "graphics/g_drv.h"

using display_test::rgb565;

namespace {

// Runs clears, viewport changes and material calls against the fixture's app record and judges
// them by pixels read back, descriptor fields and return values. The display tests call start_ok()
// first, because it creates the surfaces, viewports, background and statistics they go on to use,
// and settings such as zbuffer_wanted and d3d2 must be in place before it. The description and
// material-slot tests work on plain records and need no start. Colour arguments run blue, green,
// red, alpha throughout, so a clear colour of (0, 0, 1, 1) reads back as red.
class View : public display_test::display_fixture {};

TEST_F(View, DepthOnlyClearWithoutDepthBufferSendsNothing) {
    app->zbuffer_wanted = 0;
    start_ok();
    EXPECT_EQ(app->zbuffer, nullptr);
    ASSERT_NE(app->stats, nullptr);
    // The -1 is a marker. It survives while d3d_clear leaves without timing a clear, and the last
    // call, with its first flag set, must replace it by a count of zero or more.
    app->stats->clear_cycles = -1;
    d3d_clear(0, 1, 1, app);
    EXPECT_EQ(app->stats->clear_cycles, -1);
    d3d_clear(0, 0, 1, app);
    EXPECT_EQ(app->stats->clear_cycles, -1);
    d3d_clear(1, 0, 0, app);
    EXPECT_GE(app->stats->clear_cycles, 0);
}

TEST_F(View, ClearCoversTheWholeWindowWhateverTheViewport) {
    start_ok();
    gfx_set_viewport(100, 50, 200, 100, app);
    // The right edge is inclusive: 100 + 200 - 1 = 299.
    EXPECT_EQ(app->viewport.right, 299);
    gfx_set_clear_color(0.0f, 0.0f, 1.0f, 1.0f, app);
    gfx_clear_viewport_all(app);
    EXPECT_EQ(pixel(1, 0, 0), rgb565(255, 0, 0));
    // This corner and (0, 0) lie outside the viewport, which spans x 100 to 299 and y 50 to 149,
    // while (150, 100) lies inside it. All three must turn red.
    EXPECT_EQ(pixel(1, 639, 479), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 150, 100), rgb565(255, 0, 0));
}

TEST_F(View, DescriptionsFollowTheProjectionHeightOverride) {
    struct {
        int width, height, override_height;
        // scale_y is half the override height, or half the real height when the override is 0: 480
        // / 2 = 240 and 240 / 2 = 120. max_y depends on the real size alone, as height / width /
        // 0.75, so 640 by 400 gives about 0.833 with the override still set.
        float scale_y, max_y, clip_height, clip_y;
    } cases[] = {
        {640, 480, 0, 240.0f, 1.0f, 2.0f, 1.0f},
        {640, 480, 240, 120.0f, 1.0f, 2.0f, 1.0f},
        {640, 400, 240, 120.0f, 400.0f / 640.0f / 0.75f, 400.0f / 640.0f / 0.75f * 2.0f,
         400.0f / 640.0f / 0.75f},
    };
    for (auto &c : cases) {
        app->projection_height = c.override_height;
        host_d3d_viewport_desc d1;
        viewport_desc(10, 20, c.width, c.height, &d1);
        EXPECT_EQ(d1.size, 44u);
        EXPECT_EQ(d1.x, 10u);
        EXPECT_EQ(d1.y, 20u);
        EXPECT_FLOAT_EQ(d1.scale_x, float(c.width) / 2.0f);
        EXPECT_FLOAT_EQ(d1.scale_y, c.scale_y);
        EXPECT_FLOAT_EQ(d1.max_x, 1.0f);
        EXPECT_FLOAT_EQ(d1.max_y, c.max_y);
        EXPECT_FLOAT_EQ(d1.min_z, 0.0f);
        EXPECT_FLOAT_EQ(d1.max_z, 1.0f);
        host_d3d_viewport2_desc d2;
        viewport2_desc(10, 20, c.width, c.height, &d2);
        EXPECT_EQ(d2.size, 44u);
        EXPECT_FLOAT_EQ(d2.clip_x, -1.0f);
        EXPECT_FLOAT_EQ(d2.clip_width, 2.0f);
        EXPECT_FLOAT_EQ(d2.clip_height, c.clip_height);
        // The clip volume is centred on zero: clip_y is its top edge and half of clip_height, so
        // about 0.833 down to -0.833 for the 400-line case.
        EXPECT_FLOAT_EQ(d2.clip_y, c.clip_y);
    }
}

TEST_F(View, ClearColourBecomesTheBackgroundsDiffuse) {
    start_ok();
    gfx_set_clear_color(1.0f, 0.0f, 0.0f, 1.0f, app);
    host_d3d_material_desc desc;
    ASSERT_EQ(host_material_get(app->background, &desc), HOST_DD_OK);
    EXPECT_FLOAT_EQ(desc.diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(desc.diffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(desc.diffuse.b, 1.0f);
    EXPECT_FLOAT_EQ(desc.diffuse.a, 1.0f);
    EXPECT_EQ(desc.size, 80u);
    EXPECT_EQ(desc.ramp_size, 1u);
    gfx_clear_viewport_all(app);
    EXPECT_EQ(pixel(1, 320, 240), rgb565(0, 0, 255));
}

TEST_F(View, MaterialColoursGoToTheirSlots) {
    host_d3d_material_desc *desc = d3d_material_desc_create();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->size, 80u);
    EXPECT_EQ(desc->ramp_size, 1u);
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The order of this array is the meaning of the index: 0 ambient, 1 diffuse, 2 specular, 3
    // emissive.
    host_d3d_color_value *slots[4] = {&desc->ambient, &desc->diffuse, &desc->specular,
                                      &desc->emissive};
    for (int which = 0; which < 4; which++) {
        d3d_material_set_color(which, color, desc);
        // The components are swapped on the way in: color[2], 0.3, becomes r and color[0], 0.1,
        // becomes b.
        EXPECT_FLOAT_EQ(slots[which]->r, 0.3f);
        EXPECT_FLOAT_EQ(slots[which]->g, 0.2f);
        EXPECT_FLOAT_EQ(slots[which]->b, 0.1f);
        EXPECT_FLOAT_EQ(slots[which]->a, 0.4f);
    }
    // The whole record is kept for a byte comparison, so an index just outside 0 to 3 may not
    // touch a neighbouring field either.
    host_d3d_material_desc before = *desc;
    d3d_material_set_color(4, color, desc);
    d3d_material_set_color(-1, color, desc);
    EXPECT_EQ(memcmp(&before, desc, sizeof before), 0);
    d3d_material_set_color(1, color, nullptr);
    d3d_material_desc_free(desc);
    d3d_material_desc_free(nullptr);
}

TEST_F(View, FirstFlavourReplacesTheViewportWithoutBackground) {
    app->d3d2 = 0;
    start_ok();
    EXPECT_EQ(app->d3d_device2, nullptr);
    host_d3d_viewport *old = app->d3d_viewport;
    ASSERT_NE(old, nullptr);
    // The extra reference keeps the old viewport alive past its replacement. Without it the memory
    // could be handed out again and the address comparison below would prove nothing.
    host_add_ref(old);
    gfx_set_clear_color(0.0f, 1.0f, 0.0f, 1.0f, app);
    gfx_clear_viewport_all(app);
    EXPECT_EQ(pixel(1, 5, 5), rgb565(0, 255, 0));

    d3d_set_viewport(0, 0, 640, 480, app);
    EXPECT_NE(app->d3d_viewport, old);
    gfx_clear_viewport_all(app);
    EXPECT_EQ(pixel(1, 5, 5), 0); // the new viewport clears without a background
    // Setting the same colour again is what gives the new viewport its background, so this call
    // has to follow every replacement.
    gfx_set_clear_color(0.0f, 1.0f, 0.0f, 1.0f, app);
    gfx_clear_viewport_all(app);
    EXPECT_EQ(pixel(1, 5, 5), rgb565(0, 255, 0));
    host_release(old);
}

TEST_F(View, ReleaseRefClearsThePointer) {
    start_ok();
    host_d3d_material *m = d3d_background_create(app);
    ASSERT_NE(m, nullptr);
    // The return value is the count of references left. The created one was the only one, so it is
    // 0, and the nulled pointer makes the second call harmless.
    EXPECT_EQ(d3d_release_ref(&m), 0u);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(d3d_release_ref(&m), 0u);
    host_d3d_material **none = nullptr;
    EXPECT_EQ(d3d_release_ref(none), 0u);
}

TEST_F(View, SecondInterfaceTargetNeedsEverything) {
    start_ok();
    EXPECT_EQ(d3d2_set_target(1, 1, nullptr, app->d3d_viewport2, app), 0);
    EXPECT_EQ(d3d2_set_target(1, 1, app->surfaces[1], nullptr, app), 0);
    EXPECT_EQ(d3d2_set_target(0, 0, app->surfaces[1], app->d3d_viewport2, app), 1);
    EXPECT_EQ(d3d2_set_target(1, 1, app->surfaces[1], app->d3d_viewport2, app), 1);
    // A viewport of the other device cannot become this one's.
    EXPECT_EQ(d3d2_set_target(0, 1, app->surfaces[1], app->d3d_viewport, app), 0);
}

} // namespace
