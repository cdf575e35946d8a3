// The host display's own edges: blits between memory and drawn surfaces, flip order,
// the first viewport form's clip band, matrices and transforms, and refusals of bad
// calls (locks, rectangles, indices, palettes, formats).
#include "display_fixture.h"

#include <vector>

#include "graphics/g_drv.h"

using display_test::rgb565;

namespace {

// Starts the display before a test body runs, so tests can use app->ddraw, app->surfaces and the
// devices at once. Entry 0 of app->surfaces is the front and entry 1 the back that draws go to. A
// surface made by plain belongs to the test, which gives it up with host_release.
class HostDisplay : public display_test::display_fixture {
  protected:
    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
    }

    // Names no pixel format, so the host chooses one; put and get count on 2 bytes a pixel. EXPECT
    // is used because gtest's ASSERT cannot leave a function that returns a value, so a failed
    // creation comes back as null and the callers check for it.
    host_surface *plain(int width, int height) {
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT;
        desc.width = uint32_t(width);
        desc.height = uint32_t(height);
        desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
        host_surface *s = nullptr;
        EXPECT_EQ(host_dd_create_surface(app->ddraw, &desc, &s), HOST_DD_OK);
        return s;
    }

    // Lays the pixels out row after row, starting a new row after every width of them. The vector
    // must fit the surface. A failed ASSERT leaves this helper but not the test that called it.
    static void put(host_surface *s, const std::vector<uint16_t> &pixels, int width) {
        host_surface_desc d{};
        ASSERT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DD_OK);
        // Rows are found through the pitch, which counts bytes and may exceed the pixels' own
        // width: with width 2, pixel 3 is row 1, column 1, at pitch + 2 bytes.
        for (size_t i = 0; i < pixels.size(); i++)
            memcpy(static_cast<uint8_t *>(d.surface) + int(i) / width * d.pitch +
                       int(i) % width * 2,
                   &pixels[i], 2);
        ASSERT_EQ(host_surface_unlock(s, d.surface), HOST_DD_OK);
    }

    // Takes a lock of its own for one pixel, so the caller must not hold a lock on the same
    // surface: a second one is refused as busy.
    static uint16_t get(host_surface *s, int x, int y) {
        host_surface_desc d{};
        EXPECT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DD_OK);
        uint16_t v = 0;
        memcpy(&v, static_cast<uint8_t *>(d.surface) + y * d.pitch + x * 2, 2);
        host_surface_unlock(s, d.surface);
        return v;
    }
};

// The two source texels, black and red, are stretched over 4 x 2 pixels: columns 0 and 1 show the
// first, columns 2 and 3 the second, on both rows.
TEST_F(HostDisplay, BlitsStretchFillAndKeyInMemoryAndOnTargets) {
    host_surface *src = plain(2, 1);
    host_surface *mem = plain(4, 2);
    ASSERT_TRUE(src && mem);
    put(src, {0x0000, 0xF800}, 2);
    // Both values of the key are 0, so the black texel matches it and 0xF800 does not.
    host_color_key key = {0, 0};
    ASSERT_EQ(host_surface_set_color_key(src, HOST_DDCKEY_SRCBLT, &key), HOST_DD_OK);
    host_blt_fx fx{};
    fx.size = 100;
    fx.fill_color = 0x001F;
    // The same steps run on a memory surface and on the back surface, which must give the same
    // pixels.
    for (host_surface *dest : {mem, app->surfaces[1]}) {
        SCOPED_TRACE(dest == mem ? "memory" : "target");
        // Right and bottom are exclusive: this covers columns 0 to 3 and rows 0 and 1, and (3, 1)
        // is its last pixel.
        host_rect all = {0, 0, 4, 2};
        ASSERT_EQ(host_surface_blt(dest, &all, nullptr, nullptr, HOST_DDBLT_COLORFILL, &fx),
                  HOST_DD_OK);
        // The blue fill gives the destination a colour found in neither texel, so a keyed-out
        // pixel can be told from a copied black one.
        EXPECT_EQ(get(dest, 3, 1), 0x001F);
        // Stretched two-fold, with the black texel keyed out.
        ASSERT_EQ(host_surface_blt(dest, &all, src, nullptr, HOST_DDBLT_KEYSRC | HOST_DDBLT_WAIT,
                                   nullptr),
                  HOST_DD_OK);
        EXPECT_EQ(get(dest, 0, 0), 0x001F);
        EXPECT_EQ(get(dest, 1, 1), 0x001F);
        EXPECT_EQ(get(dest, 2, 0), 0xF800);
        EXPECT_EQ(get(dest, 3, 1), 0xF800);
        // Without the key every texel is copied.
        ASSERT_EQ(host_surface_blt(dest, &all, src, nullptr, HOST_DDBLT_WAIT, nullptr), HOST_DD_OK);
        EXPECT_EQ(get(dest, 1, 0), 0x0000);
    }
    // A drawn surface copied into memory and back onto a target.
    host_rect part = {0, 0, 4, 2};
    ASSERT_EQ(host_surface_blt(mem, &part, app->surfaces[1], &part, 0, nullptr), HOST_DD_OK);
    EXPECT_EQ(get(mem, 3, 0), 0xF800);
    // The same 4 x 2 size as the source, so nothing is stretched: pixel 103 gets column 3, which
    // is red, and pixel 104 lies just past the exclusive right edge and stays black.
    host_rect there = {100, 100, 104, 102};
    ASSERT_EQ(host_surface_blt(app->surfaces[1], &there, mem, nullptr, 0, nullptr), HOST_DD_OK);
    EXPECT_EQ(pixel(1, 103, 101), 0xF800);
    EXPECT_EQ(pixel(1, 104, 101), 0x0000);

    // The left edge, 3, lies beyond the right edge, 1, so the source rectangle is inverted.
    host_rect bad = {3, 0, 1, 2};
    EXPECT_EQ(host_surface_blt(mem, nullptr, src, &bad, 0, nullptr), HOST_DDERR_INVALIDRECT);
    // A fill takes its colour from the effects structure, so without one there is nothing to fill
    // with.
    EXPECT_EQ(host_surface_blt(mem, nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, nullptr),
              HOST_DDERR_INVALIDPARAMS);
    host_release(src);
    host_release(mem);
}

TEST_F(HostDisplay, FlipMovesTheBackToTheFront) {
    host_blt_fx fx{};
    fx.size = 100;
    fx.fill_color = 0xF800;
    ASSERT_EQ(
        host_surface_blt(app->surfaces[1], nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, &fx),
        HOST_DD_OK);
    // The front gets a colour of its own, so that an exchange of the two surfaces can be told from
    // a copy of the back to the front.
    fx.fill_color = 0x07E0;
    ASSERT_EQ(
        host_surface_blt(app->surfaces[0], nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, &fx),
        HOST_DD_OK);
    ASSERT_EQ(host_surface_flip(app->surfaces[0], nullptr, HOST_DDFLIP_WAIT), HOST_DD_OK);
    // The indices stay put while the contents change places: surface 0 now reads the back's red
    // and surface 1 the front's green.
    EXPECT_EQ(pixel(0, 9, 9), 0xF800);
    EXPECT_EQ(pixel(1, 9, 9), 0x07E0);
    // Only the front of a chain flips.
    EXPECT_EQ(host_surface_flip(app->surfaces[1], nullptr, HOST_DDFLIP_WAIT),
              HOST_DDERR_NOTFLIPPABLE);
}

TEST_F(HostDisplay, LocksRefuseTwiceAndUnlockNeedsALock) {
    host_surface *s = plain(8, 8);
    ASSERT_NE(s, nullptr);
    host_surface_desc d{};
    ASSERT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DD_OK);
    // Eight pixels of 2 bytes make 16 bytes a row, with no padding.
    EXPECT_EQ(d.pitch, 16);
    EXPECT_EQ(d.pixel_format.r_mask, 0xF800u);
    host_surface_desc again{};
    EXPECT_EQ(host_surface_lock(s, nullptr, &again, HOST_DDLOCK_WAIT), HOST_DDERR_SURFACEBUSY);
    // The missing effects would also be refused, but as bad parameters; the busy answer shows that
    // the lock is checked first.
    EXPECT_EQ(host_surface_blt(s, nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, nullptr),
              HOST_DDERR_SURFACEBUSY);
    EXPECT_EQ(host_surface_unlock(s, d.surface), HOST_DD_OK);
    EXPECT_EQ(host_surface_unlock(s, d.surface), HOST_DDERR_NOTLOCKED);
    // One column too wide: the right edge may reach 8, the surface's width, but not 9.
    host_rect outside = {0, 0, 9, 8};
    EXPECT_EQ(host_surface_lock(s, &outside, &d, HOST_DDLOCK_WAIT), HOST_DDERR_INVALIDRECT);
    host_rect inside = {2, 1, 4, 3};
    ASSERT_EQ(host_surface_lock(s, &inside, &d, HOST_DDLOCK_WAIT), HOST_DD_OK);
    host_surface_desc whole{};
    host_surface_get_desc(s, &whole);
    // A lock of a rectangle points at its first pixel: one row down is 16 bytes and two pixels
    // across are 4, so 20 bytes past the surface's start. The whole surface's description is taken
    // while the lock is still held.
    EXPECT_EQ(static_cast<uint8_t *>(d.surface) - static_cast<uint8_t *>(whole.surface), 16 + 4);
    host_surface_unlock(s, d.surface);
    host_release(s);
}

TEST_F(HostDisplay, BadDrawsAreRefusedNotDrawn) {
    host_d3d_device *dev = app->d3d_device2;
    host_d3d_tlvertex v[3] = {};
    // Three vertices allow the indices 0 to 2, so the last one here points past them.
    uint16_t indices[3] = {0, 1, 3};
    // The arguments are good, so what is refused is drawing before a scene has begun.
    EXPECT_EQ(
        host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, v, 3, 0),
        HOST_D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(host_device_begin_scene(dev), HOST_DD_OK);
    EXPECT_EQ(host_device_begin_scene(dev), HOST_D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(host_device_draw_indexed_primitive(dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX,
                                                 v, 3, indices, 3, 0),
              HOST_DDERR_INVALIDPARAMS);
    EXPECT_EQ(host_device_draw_primitive(dev, 9, HOST_D3DVT_TLVERTEX, v, 3, 0),
              HOST_D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLELIST, 4, v, 3, 0),
              HOST_D3DERR_INVALIDVERTEXTYPE);
    EXPECT_EQ(host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, nullptr,
                                         3, 0),
              HOST_DDERR_INVALIDPARAMS);
    // State 0 and HOST_D3DRS_COUNT are the first numbers outside the accepted range at either end.
    EXPECT_EQ(host_device_set_render_state(dev, 0, 1), HOST_DDERR_INVALIDPARAMS);
    EXPECT_EQ(host_device_set_render_state(dev, HOST_D3DRS_COUNT, 1), HOST_DDERR_INVALIDPARAMS);
    // The refused calls have left the scene open, so it ends once; a second end finds none.
    EXPECT_EQ(host_device_end_scene(dev), HOST_DD_OK);
    EXPECT_EQ(host_device_end_scene(dev), HOST_D3DERR_SCENE_NOT_IN_SCENE);
}

TEST_F(HostDisplay, PalettesAndFormatsAreChecked) {
    host_palette_entry entries[256] = {};
    host_palette *p = nullptr;
    EXPECT_EQ(host_dd_create_palette(app->ddraw, 0, entries, &p), HOST_DDERR_INVALIDPARAMS);
    ASSERT_EQ(host_dd_create_palette(app->ddraw, HOST_DDPCAPS_4BIT, entries, &p), HOST_DD_OK);
    // A 4-bit palette holds 16 entries, 0 to 15. Start 15 with count 1 ends exactly at 16, count 2
    // would reach 17, and a start of 16 is refused even with a count of 0.
    EXPECT_EQ(host_palette_set_entries(p, 0, 15, 1, entries), HOST_DD_OK);
    EXPECT_EQ(host_palette_set_entries(p, 0, 15, 2, entries), HOST_DDERR_INVALIDPARAMS);
    EXPECT_EQ(host_palette_set_entries(p, 0, 16, 0, entries), HOST_DDERR_INVALIDPARAMS);
    // A palette needs a palettised surface.
    host_surface *s = plain(4, 4);
    EXPECT_EQ(host_surface_set_palette(s, p), HOST_DDERR_NOTPALETTIZED);
    host_release(s);
    host_release(p);

    host_surface_desc desc{};
    desc.size = 108;
    desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
    desc.width = desc.height = 8;
    desc.caps.caps = HOST_DDSCAPS_TEXTURE;
    // A 24-bit RGB texture is not accepted, and the refusal must leave the output pointer null.
    desc.pixel_format = {32, HOST_DDPF_RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
    host_surface *t = nullptr;
    EXPECT_EQ(host_dd_create_surface(app->ddraw, &desc, &t), HOST_DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(t, nullptr);
    // The format is now a good one, so the width alone causes the refusal.
    desc.pixel_format = {32, HOST_DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    desc.width = 100000;
    EXPECT_EQ(host_dd_create_surface(app->ddraw, &desc, &t), HOST_DDERR_INVALIDPARAMS);
    EXPECT_EQ(host_release(nullptr), 0u);
}

TEST_F(HostDisplay, FirstViewportFormClipsToItsBand) {
    // The override band: 640 x 480 with a 240-row projection height maps clip y -1..1 to
    // rows 120..360.
    host_d3d_device *dev = app->d3d_device2;
    host_d3d_viewport *vp = nullptr;
    ASSERT_EQ(host_d3d_create_viewport(app->direct3d2, &vp), HOST_DD_OK);
    ASSERT_EQ(host_device_add_viewport(dev, vp), HOST_DD_OK);
    host_d3d_viewport_desc desc = {44, 0, 0, 640, 480, 320.0f, 120.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(host_viewport_set(vp, &desc), HOST_DD_OK);
    ASSERT_EQ(host_device_set_current_viewport(dev, vp), HOST_DD_OK);
    gfx_clear_viewport_all(app);
    ASSERT_EQ(host_device_begin_scene(dev), HOST_DD_OK);
    // The corners reach clip -2..2, which without clipping would be rows 240 - 240 to 240 + 240,
    // the full screen. Black at rows 119 and 360 therefore shows the clip at y -1..1.
    host_d3d_lvertex quad[4] = {
        {-2, 2, 0.5f, 0, 0xFFFF0000u, 0xFF000000u, 0, 0},
        {2, 2, 0.5f, 0, 0xFFFF0000u, 0xFF000000u, 0, 0},
        {2, -2, 0.5f, 0, 0xFFFF0000u, 0xFF000000u, 0, 0},
        {-2, -2, 0.5f, 0, 0xFFFF0000u, 0xFF000000u, 0, 0},
    };
    ASSERT_EQ(
        host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLEFAN, HOST_D3DVT_LVERTEX, quad, 4, 0),
        HOST_DD_OK);
    host_device_end_scene(dev);
    EXPECT_EQ(pixel(1, 320, 119), 0);
    EXPECT_EQ(pixel(1, 320, 120), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 320, 359), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 320, 360), 0);
    EXPECT_EQ(host_device_delete_viewport(dev, vp), HOST_DD_OK);
    host_release(vp);
}

TEST_F(HostDisplay, MatricesAndTransformsMoveLitVertices) {
    host_d3d_device *dev = app->d3d_device;
    uint32_t h = 0;
    ASSERT_EQ(host_device_create_matrix(dev, &h), HOST_DD_OK);
    // The scales and offsets all differ, so a matrix stored transposed or with rows exchanged
    // would fail the byte comparison.
    float_matrix m = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}}};
    ASSERT_EQ(host_device_set_matrix(dev, h, &m), HOST_DD_OK);
    float_matrix back;
    ASSERT_EQ(host_device_get_matrix(dev, h, &back), HOST_DD_OK);
    EXPECT_EQ(memcmp(&m, &back, sizeof m), 0);
    // Once deleted, the handle must no longer answer; 99 below is a handle this test never got.
    ASSERT_EQ(host_device_delete_matrix(dev, h), HOST_DD_OK);
    EXPECT_NE(host_device_get_matrix(dev, h, &back), HOST_DD_OK);
    EXPECT_NE(host_device_set_matrix(dev, 99, &m), HOST_DD_OK);

    // A world translation of half the clip width moves a small quad right by 160 pixels.
    host_d3d_device *dev2 = app->d3d_device2;
    // The translation sits in the last row, as for row vectors. Clip x spans 2 over 640 pixels, so
    // 0.5 is 160 pixels.
    float_matrix world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0, 0, 1}}};
    ASSERT_EQ(host_device_set_transform(dev2, HOST_D3DTRANSFORMSTATE_WORLD, &world), HOST_DD_OK);
    EXPECT_EQ(host_device_set_transform(dev2, 9, &world), HOST_DDERR_INVALIDPARAMS);
    gfx_clear_viewport_all(app);
    ASSERT_EQ(host_device_begin_scene(dev2), HOST_DD_OK);
    // A half width of 0.1 is 32 pixels: unmoved the quad would cover x 288 to 352 and hide (320,
    // 240); moved it covers 448 to 512, around 480.
    host_d3d_lvertex quad[4] = {
        {-0.1f, 0.1f, 0.5f, 0, 0xFF00FF00u, 0xFF000000u, 0, 0},
        {0.1f, 0.1f, 0.5f, 0, 0xFF00FF00u, 0xFF000000u, 0, 0},
        {0.1f, -0.1f, 0.5f, 0, 0xFF00FF00u, 0xFF000000u, 0, 0},
        {-0.1f, -0.1f, 0.5f, 0, 0xFF00FF00u, 0xFF000000u, 0, 0},
    };
    ASSERT_EQ(
        host_device_draw_primitive(dev2, HOST_D3DPT_TRIANGLEFAN, HOST_D3DVT_LVERTEX, quad, 4, 0),
        HOST_DD_OK);
    host_device_end_scene(dev2);
    EXPECT_EQ(pixel(1, 320, 240), 0);
    EXPECT_EQ(pixel(1, 480, 240), rgb565(0, 255, 0));
}

TEST_F(HostDisplay, ModesAndDeviceEnumeration) {
    struct found {
        bool mode_640_16 = false;
        int devices = 0;
        bool hardware_blends = false;
    } f;
    // Neither callback captures anything; they reach f through the user pointer. Returning 1 asks
    // for the next entry, so the list is walked to its end.
    host_dd_enum_display_modes(
        app->ddraw, 0, nullptr, &f, [](const host_surface_desc *d, void *user) {
            if (d->width == 640 && d->height == 480 && d->pixel_format.rgb_bit_count == 16 &&
                d->pixel_format.r_mask == 0xF800)
                static_cast<found *>(user)->mode_640_16 = true;
            return 1;
        });
    EXPECT_TRUE(f.mode_640_16);
    EXPECT_EQ(host_dd_set_display_mode(app->ddraw, 641, 480, 16), HOST_DDERR_INVALIDMODE);
    host_d3d_enum_devices(
        app->d3d,
        [](const host_guid *, const char *, const char *, const host_d3d_device_desc *hw,
           const host_d3d_device_desc *, void *user) {
            // The flag is set but never cleared, so one device with all these capabilities is
            // enough, while the count takes in every device offered.
            auto *out = static_cast<found *>(user);
            out->devices++;
            // The blend factors the engine's blend modes need.
            if (hw->flags && (hw->tri_caps.src_blend_caps & HOST_D3DPBLENDCAPS_SRCALPHA) &&
                (hw->tri_caps.dest_blend_caps & HOST_D3DPBLENDCAPS_INVSRCALPHA) &&
                (hw->tri_caps.src_blend_caps & HOST_D3DPBLENDCAPS_INVSRCCOLOR) &&
                (hw->tri_caps.shade_caps & HOST_D3DPSHADECAPS_ALPHAFLATBLEND))
                out->hardware_blends = true;
            return 1;
        },
        &f);
    EXPECT_EQ(f.devices, 3);
    EXPECT_TRUE(f.hardware_blends);
}

} // namespace
