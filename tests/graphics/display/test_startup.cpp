// Display start-up and shutdown: the driver table for each back-end word, the texts
// and objects of a full start-up, the first frame, and the release of everything.
#include "display_fixture.h"

#include "graphics/driver.h"
#include "graphics/dx_view.h"
#include "list/list.h"
#include "stack/stack.h"

using display_test::display_fixture;

namespace {

// A missing text records a failure but does not stop the test, and npos goes back to the caller.
// As npos is the largest size_t, it also breaks the caller's order check, unless the missing text
// is the last in the chain.
size_t position(const std::string &text, const char *what) {
    size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << "missing: " << what;
    return at;
}

class Startup : public display_fixture {};

TEST_F(Startup, FullScreenBringsUpTheDeviceAndTheFirstFrame) {
    // Starts at the opposite of the expected value, so a start() that never writes the result
    // fails the test. The failure tests below start from 1 for the same reason.
    int result = 0;
    std::string text = start(&result);
    ASSERT_EQ(result, 1) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    // The texts come in the start-up's order.
    size_t a = position(text, "INITIALIZE DD/D3D START \n");
    size_t b = position(text, "DIRECT DRAW 2 \n");
    // 1280 is the row size in bytes: 640 pixels of 2 bytes each at 16 bits.
    size_t c = position(text, "DD MODE: W 640 H 480 P 1280 RGB 1 BPP 16 \n");
    size_t d = position(text, "DISPLAY MODE MATCH \n");
    size_t e = position(text, "EXCLUSIVE MODE \n");
    size_t f = position(text, "16-BIT Z BUFFER CREATED IN HW \n");
    size_t g = position(text, "TEXTURE FORMATS: \n");
    size_t h = position(text, "INITIALIZE D3D 2 \n");
    size_t i = position(text, "VIEWPORT INITIALIZE \n");
    size_t j = position(text, "VIEWPORT 2 INITIALIZE \n");
    size_t k = position(text, "LOCK UNLOCK TEST \n");
    size_t l = position(text, "MATRIX INITIALIZE \n");
    size_t m = position(text, "INITIALIZE DD/D3D END \n");
    // Each position is that of the text's first occurrence, and the strict comparisons demand that
    // every step is reported after the one before it.
    EXPECT_TRUE(a < b && b < c && c < d && d < e && e < f && f < g && g < h && h < i && i < j &&
                j < k && k < l && l < m);

    EXPECT_EQ(app->dx_ready, 1);
    // ASSERT rather than EXPECT, because the next lines read through the pointer and must not run
    // on null.
    ASSERT_NE(app->driver_table, nullptr);
    EXPECT_EQ(app->driver_table->flip, dx_flip);
    EXPECT_EQ(app->driver_table->set_viewport, d3d_set_viewport);
    ASSERT_NE(app->surfaces[0], nullptr);
    ASSERT_NE(app->surfaces[1], nullptr);
    // This start makes two buffers, so the third slot stays null. The clamping test below covers
    // the case where it is filled.
    EXPECT_EQ(app->surfaces[2], nullptr);
    EXPECT_NE(app->zbuffer, nullptr);
    EXPECT_NE(app->d3d_device, nullptr);
    EXPECT_NE(app->d3d_device2, nullptr);
    EXPECT_NE(app->d3d_viewport, nullptr);
    EXPECT_NE(app->d3d_viewport2, nullptr);
    EXPECT_NE(app->background, nullptr);
    ASSERT_NE(app->d3d_device_record, nullptr);
    EXPECT_STREQ(app->d3d_device_record->name, "Host hardware device");
    // No secondary driver: the primary display is used.
    EXPECT_EQ(app->primary_device, 1);
    EXPECT_EQ(list_count(app->dd_devices), 0);

    // The whole-window viewport and a black, opaque clear colour.
    EXPECT_EQ(app->viewport.x, 0);
    EXPECT_EQ(app->viewport.width, 640);
    // The right and bottom edges are inclusive: 0 + 640 - 1 = 639 and 0 + 480 - 1 = 479.
    EXPECT_EQ(app->viewport.right, 639);
    EXPECT_EQ(app->viewport.bottom, 479);
    // Read back from the viewport object itself, which shows that the size reached it and not just
    // the app record.
    host_d3d_viewport2_desc vp;
    ASSERT_EQ(host_viewport_get2(app->d3d_viewport2, &vp), HOST_DD_OK);
    EXPECT_EQ(vp.width, 640u);
    EXPECT_EQ(vp.height, 480u);
    EXPECT_FLOAT_EQ(app->driver_table->clear_color[0], 0.0f);
    EXPECT_FLOAT_EQ(app->driver_table->clear_color[3], 1.0f);

    // The lock test filled the display format from the back surface: 565.
    EXPECT_EQ(app->display_format.bits_per_pixel, 16);
    // Red holds the top five bits of a 565 pixel, bits 11 to 15, which gives 0xF800.
    EXPECT_EQ(app->display_format.red_mask, 0xF800u);
    EXPECT_EQ(app->display_format.width, 640);
    EXPECT_EQ(app->display_format.pitch, 1280);
    // The zero pointer sits two entries into the table, so indexes -2 and -1 still fall inside it.
    EXPECT_EQ(app->red_table_zero, app->red_table + 2);
    // Full red of 255 keeps its top five bits, 255 >> 3 = 31, and 31 << 11 = 0xF800.
    EXPECT_EQ(app->red_table_zero[255], 0xF800);

    // Presented and cleared: both buffers are black.
    EXPECT_EQ(pixel(0, 10, 10), 0);
    // The last pixel of the 640 by 480 area, so a clear that stops short of the far corner is
    // caught.
    EXPECT_EQ(pixel(1, 639, 479), 0);

    EXPECT_NE(app->stats, nullptr);
    EXPECT_NE(app->group_list, nullptr);
    ASSERT_NE(app->matrix_stacks[0], nullptr);
    // A fresh stack already holds one entry rather than being empty.
    EXPECT_EQ(app->matrix_stacks[0]->count, 1);

    // Shutdown must reset each pointer to null as well as release the object, since the checks
    // below read the record afterwards.
    dx_uninitialize(app);
    EXPECT_EQ(app->driver_table, nullptr);
    EXPECT_EQ(app->dx_ready, 0);
    for (host_surface *s : app->surfaces)
        EXPECT_EQ(s, nullptr);
    EXPECT_EQ(app->zbuffer, nullptr);
    EXPECT_EQ(app->d3d_device, nullptr);
    EXPECT_EQ(app->d3d_device2, nullptr);
    EXPECT_EQ(app->direct3d2, nullptr);
    EXPECT_EQ(app->d3d_viewport, nullptr);
    EXPECT_EQ(app->background, nullptr);
    EXPECT_EQ(app->ddraw, nullptr);
    EXPECT_EQ(app->ddraw2, nullptr);
    EXPECT_EQ(app->tex_formats, nullptr);
    EXPECT_EQ(app->d3d_devices, nullptr);
    EXPECT_EQ(app->stats, nullptr);
}

TEST_F(Startup, WindowedUsesAClipperAndAnOffscreenBack) {
    // Has to be set before start_ok(), which builds the surfaces according to it.
    app->full_screen = 0;
    start_ok();
    EXPECT_NE(app->clipper, nullptr);
    host_ddscaps caps;
    ASSERT_EQ(host_surface_get_caps(app->surfaces[1], &caps), HOST_DD_OK);
    // In a window the back buffer is a separate offscreen surface that can still be a 3D target.
    // The primary surface is not part of a flip chain, hence no FLIP flag on it below.
    EXPECT_TRUE(caps.caps & HOST_DDSCAPS_OFFSCREENPLAIN);
    EXPECT_TRUE(caps.caps & HOST_DDSCAPS_3DDEVICE);
    ASSERT_EQ(host_surface_get_caps(app->surfaces[0], &caps), HOST_DD_OK);
    EXPECT_TRUE(caps.caps & HOST_DDSCAPS_PRIMARYSURFACE);
    EXPECT_FALSE(caps.caps & HOST_DDSCAPS_FLIP);
}

TEST_F(Startup, BackEndWordTwoFailsWithNothingCreated) {
    app->driver_kind = 2;
    int result = 1;
    start(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(app->driver_table, nullptr);
    EXPECT_EQ(app->ddraw, nullptr);
    EXPECT_EQ(app->surfaces[0], nullptr);
    EXPECT_EQ(app->surface_descs[0], nullptr);
    // Not even the renderer's pools exist after this failure, unlike the single-buffer failure
    // below, which leaves them made.
    EXPECT_EQ(app->stats, nullptr);
    EXPECT_EQ(app->dx_ready, 0);
}

TEST_F(Startup, SoftwareBackEndGetsItsTableAndNoDevice) {
    app->driver_kind = 1;
    start_ok();
    EXPECT_EQ(app->use_d3d, 0);
    ASSERT_NE(app->driver_table, nullptr);
    // Only the shared surface routines are the Direct3D table's.
    EXPECT_EQ(app->driver_table->lock_surface, dx_lock_surface);
    EXPECT_EQ(app->driver_table->unlock_surface, dx_unlock_surface);
    // Flip stands for the routines that differ between the two back ends, while lock and unlock
    // above are shared.
    EXPECT_NE(app->driver_table->flip, dx_flip);
    EXPECT_EQ(app->d3d_device, nullptr);
    EXPECT_EQ(app->zbuffer, nullptr);
    host_ddscaps caps;
    ASSERT_EQ(host_surface_get_caps(app->surfaces[0], &caps), HOST_DD_OK);
    EXPECT_FALSE(caps.caps & HOST_DDSCAPS_3DDEVICE);
}

TEST_F(Startup, OneBufferIsClampedAndLeavesTheDisplayNotReady) {
    // A count of 0 is raised to 1, but one buffer is not enough for a working display, so the
    // start still reports failure.
    app->buffers = 0;
    int result = 1;
    start(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(app->buffers, 1);
    EXPECT_EQ(app->dx_ready, 0);
    EXPECT_NE(app->surfaces[0], nullptr);
    // The renderer's pools are made all the same.
    EXPECT_NE(app->stats, nullptr);

    // The failed start left a surface and the pools behind. They must be released before the
    // record is overwritten, or the pointers to them would be lost.
    dx_uninitialize(app);
    app_record fresh = display_test::shared().pristine;
    *app = fresh;
    // The copy replaced every field, so the window and the device choices have to be set again
    // before the next start.
    app->window = display_test::shared().window;
    // The upper clamp: 7 becomes 3, which fills slots 0 to 2.
    app->buffers = 7;
    app->software_device = 0;
    app->d3d2 = 1;
    start_ok();
    EXPECT_EQ(app->buffers, 3);
    EXPECT_NE(app->surfaces[2], nullptr);
}

TEST_F(Startup, SoftwareDevicePicksTheEmulatedRgbDevice) {
    app->software_device = 1;
    int result = 0;
    std::string text = start(&result);
    ASSERT_EQ(result, 1) << text;
    ASSERT_NE(app->d3d_device_record, nullptr);
    EXPECT_STREQ(app->d3d_device_record->name, "Host RGB software device");
    EXPECT_NE(text.find("16-BIT Z BUFFER CREATED IN SW \n"), std::string::npos);
}

TEST_F(Startup, DepthBitsFollowTheRequestOrTheDevicesFirstChoice) {
    struct {
        // Requests for 24 and 32 are met as they stand. A request for 8 ends at 16, just as no
        // request (0) does.
        int requested, made;
    } cases[] = {{24, 24}, {32, 32}, {8, 16}, {0, 16}};
    for (auto c : cases) {
        // Each round begins from an untouched record, so nothing set by the previous depth carries
        // over. The shutdown at the end of the round releases its objects before this overwrite.
        app_record fresh = display_test::shared().pristine;
        *app = fresh;
        app->window = display_test::shared().window;
        app->software_device = 0;
        app->d3d2 = 1;
        app->zbuffer_depth = c.requested;
        start_ok();
        host_surface_desc desc;
        ASSERT_EQ(host_surface_get_desc(app->zbuffer, &desc), HOST_DD_OK);
        EXPECT_EQ(int(desc.zbuffer_bit_depth), c.made) << c.requested;
        dx_uninitialize(app);
    }
}

TEST_F(Startup, TextureFormatsAreOrderedByBitsThenAlpha) {
    start_ok();
    std::vector<std::pair<int, int>> seen;
    list_visit(
        [](void *item, void *user) {
            auto *f = static_cast<tex_format *>(item);
            static_cast<std::vector<std::pair<int, int>> *>(user)->push_back(
                {f->format.bits_per_pixel, f->format.alpha_bits});
            // A result of 1 lets the visit go on to the next item, which the five expected pairs
            // depend on.
            return 1;
        },
        &seen, app->tex_formats);
    // The three 16-bit formats share a depth, so their alpha bits 0, 1 and 4 decide the order
    // among them.
    std::vector<std::pair<int, int>> expected = {{8, 0}, {16, 0}, {16, 1}, {16, 4}, {32, 8}};
    EXPECT_EQ(seen, expected);
}

// Needs no fixture, as the result depends on the mask alone. Each line drops the previous winner
// from the mask to reveal the next choice, and an empty mask gives 0.
TEST(DepthBits, PickOrderIs16Then32Then8Then24) {
    EXPECT_EQ(dx_pick_depth_bits(HOST_DDBD_8 | HOST_DDBD_16 | HOST_DDBD_24 | HOST_DDBD_32), 16);
    EXPECT_EQ(dx_pick_depth_bits(HOST_DDBD_8 | HOST_DDBD_24 | HOST_DDBD_32), 32);
    EXPECT_EQ(dx_pick_depth_bits(HOST_DDBD_8 | HOST_DDBD_24), 8);
    EXPECT_EQ(dx_pick_depth_bits(HOST_DDBD_24), 24);
    EXPECT_EQ(dx_pick_depth_bits(0), 0);
}

TEST_F(Startup, RestoreAndLockRoutinesHandleMissingSurfaces) {
    // Before start-up nothing is there to lock or restore.
    EXPECT_EQ(dx_restore_lost_surfaces(app), 1);
    EXPECT_EQ(dx_lock_surface(1), nullptr);
    EXPECT_EQ(dx_unlock_surface(1), 0);
    EXPECT_EQ(dd_set_color_key(0, nullptr), 0);
    start_ok();
    EXPECT_EQ(dx_restore_lost_surfaces(app), 1);
    // After a start the same failure values must come back for indexes that name no surface, both
    // negative and too large.
    EXPECT_EQ(dx_lock_surface(3), nullptr);
    EXPECT_EQ(dx_lock_surface(-1), nullptr);
    EXPECT_EQ(dx_unlock_surface(7), 0);
}

} // namespace
