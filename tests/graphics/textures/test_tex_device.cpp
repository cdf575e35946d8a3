// Textures on the headless device: a palettised texture made through slot 19, its
// pages switched with gfx_palette_select and drawn; a direct-colour texture drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/driver.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "mem/mem.h"

using display_test::display_fixture;
using display_test::rgb565;

namespace {

// Textures take the whole path through the headless device here: a source record is filled by
// hand, tex_get makes a texture of it, draw() puts that on the back buffer as a square and pixel()
// reads the result back. The current page sits in the texture and the colours in the palette
// record behind it, so the tests check fields as well as drawn pixels. Each test calls start_ok()
// first, since app and its device are used from there on. A texture is released before its source
// record, to which it keeps a pointer.
class TexDevice : public display_fixture {
  protected:
    // A textured square over (20, 20)-(60, 60) of the back buffer.
    void draw(texture *tex) {
        render_state *s = render_state_create();
        s->tex = tex;
        s->value = 1u << RS_TEXTURE | 1u << RS_NO_CULL;
        s->mask = s->value;
        gfx_clear_viewport_all(app);
        ASSERT_NE(gfx_begin_scene(0, app), 0);
        gfx_apply_render_state(s, app);
        // The strip makes triangles of vertices 0-1-2 and 1-2-3, hence the order left, right,
        // left, right. Positions are already in pixels, so (40, 40) is the middle of the square
        // and (10, 10) lies outside it.
        host_d3d_tlvertex v[4] = {
            {20, 20, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
            {60, 20, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 0},
            {20, 60, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 1},
            {60, 60, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 1},
        };
        EXPECT_EQ(host_device_draw_primitive(app->d3d_device2, HOST_D3DPT_TRIANGLESTRIP,
                                             HOST_D3DVT_TLVERTEX, v, 4, 0),
                  0u);
        gfx_end_scene(app);
        render_state_free(s);
    }
    uint32_t device_state(uint32_t state) {
        uint32_t v = 0;
        EXPECT_EQ(host_device_get_render_state(app->d3d_device2, state, &v), 0u);
        return v;
    }
};

// All texels get the same index, so the drawn colour depends on one palette entry per page: page x
// per_page + index. The palette size should be a multiple of per_page, because the page count is
// an integer division: 32 entries at 16 a page give 2.
tex_data *indexed(int w, int h, uint8_t index, const std::vector<uint32_t> &palette, int per_page) {
    tex_data *d = tex_data_create();
    d->format.width = w;
    d->format.height = h;
    d->format.palettised = 1;
    d->format.palette_bits = 8;
    d->format.bits_per_pixel = 8;
    d->format.bytes_per_pixel = 1;
    d->format.palette_entries = int32_t(palette.size());
    d->format.entries_per_palette = per_page;
    d->palette_count = int32_t(palette.size()) / per_page;
    d->palette_entries = per_page;
    d->source_bpp = 8;
    d->bpp_min = 8;
    d->bpp_max = 32;
    d->green_min = 4;
    d->green_max = 8;
    d->alpha_max = 8;
    d->format.palette =
        static_cast<uint32_t *>(mem_malloc(int32_t(palette.size() * 4), "test", __LINE__));
    memcpy(d->format.palette, palette.data(), palette.size() * 4);
    d->pixels = static_cast<uint8_t *>(mem_malloc(w * h, "test", __LINE__));
    memset(d->pixels, index, size_t(w * h));
    return d;
}

TEST_F(TexDevice, PalettePagesSwitchWhatIsDrawn) {
    start_ok();
    ASSERT_NE(app->tex_registry, nullptr);
    // Two pages of 16 opaque black entries. The texels hold index 1, which reads entry 1 on page 0
    // (red) and entry 16 + 1 = 17 on page 1 (blue), so the colour on screen tells which page is in
    // use.
    std::vector<uint32_t> palette(32, 0xFF000000u);
    palette[1] = 0xFFFF0000u;  // page 0
    palette[17] = 0xFF0000FFu; // page 1
    tex_data *d = indexed(8, 8, 1, palette, 16);
    render_setup setup{};
    render_setup_init(&setup);
    setup.flags = 1;
    texture *tex = tex_get(&setup, d, app);
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->format, nullptr);
    EXPECT_EQ(tex->format->format.palettised, 1);
    ASSERT_NE(tex->palette, nullptr);
    EXPECT_EQ(tex->palette->pages, 2);
    EXPECT_EQ(tex->palette->entries, 32);
    EXPECT_NE(tex->handle2, 0u);
    // The texture points at the caller's record rather than at a copy, so d has to stay alive as
    // long as tex does.
    EXPECT_EQ(tex->data, d);

    // The palette is made from all entries; page 0 is what the device shows first.
    draw(tex);
    EXPECT_EQ(device_state(HOST_D3DRS_TEXTUREHANDLE), tex->handle2);
    EXPECT_EQ(pixel(1, 40, 40), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(1, 10, 10), 0);

    ASSERT_EQ(gfx_palette_select(1, tex), 1);
    draw(tex);
    EXPECT_EQ(pixel(1, 40, 40), rgb565(0, 0, 255));

    // A write changes nothing on screen until the next page upload.
    uint32_t green = 0xFF00FF00u;
    ASSERT_EQ(tex_write_palette(0, 1, &green, 17, tex), 1);
    // The write drops the current page to -1, no page at all, although page 1 was selected before.
    // Selecting page 1 again then brings the new colour to the device.
    EXPECT_EQ(tex->current_page, -1);
    draw(tex);
    EXPECT_EQ(pixel(1, 40, 40), rgb565(0, 0, 255));
    ASSERT_EQ(gfx_palette_select(1, tex), 1);
    draw(tex);
    EXPECT_EQ(pixel(1, 40, 40), rgb565(0, 255, 0));

    // Without a palette nothing is selected.
    texture bare{};
    EXPECT_EQ(gfx_palette_select(0, &bare), 0);
    EXPECT_EQ(tex_write_palette(0, 1, &green, 0, &bare), 0);

    // A restore makes the texture again in the same record, page 0.
    ASSERT_EQ(tex_restore(tex), tex);
    // Page 1 was current before the restore, so the red square drawn below shows that the
    // selection does not survive it.
    EXPECT_EQ(tex->current_page, 0);
    ASSERT_NE(tex->palette, nullptr);
    draw(tex);
    EXPECT_EQ(pixel(1, 40, 40), rgb565(255, 0, 0));

    tex_release(tex);
    tex_data_release(d);
}

// The key comes from the current page's flag while flags are present and the page exists;
// otherwise the source record's color_key decides.
TEST_F(TexDevice, ColourKeyFollowsTheCurrentPagesFlag) {
    start_ok();
    std::vector<uint32_t> palette(32, 0xFF808080u);
    tex_data *d = indexed(4, 4, 1, palette, 16);
    d->page_flags_present = 1;
    // One flag byte a page: 32 entries at 16 a page need 2.
    d->page_flags = static_cast<uint8_t *>(mem_malloc(2, "test", __LINE__));
    d->page_flags[0] = 0;
    d->page_flags[1] = 1;
    texture *tex = tex_get(nullptr, d, app);
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->palette, nullptr);
    // In the first two rows the page's flag wins over an opposite color_key. Pages 2 and -1 have
    // no flag byte, so color_key is taken, as it is in the last two rows, where no flags are
    // present.
    struct row {
        int32_t page_flags_present, page, color_key;
        uint32_t expect;
    } rows[] = {
        {1, 0, 1, 0}, {1, 1, 0, 1}, {1, 2, 0, 0}, {1, -1, 1, 1}, {0, 1, 0, 0}, {0, 0, 1, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.page * 10 + r.page_flags_present);
        // The fields are set directly and not through gfx_palette_select, which lets the rows use
        // page numbers the palette does not have.
        tex->palette->page_flags_present = r.page_flags_present;
        tex->current_page = r.page;
        d->color_key = r.color_key;
        render_state *s = render_state_create();
        s->tex = tex;
        s->value = s->mask = 1u << RS_TEXTURE | 1u << RS_NO_CULL;
        gfx_apply_render_state(s, app);
        EXPECT_EQ(device_state(HOST_D3DRS_COLORKEYENABLE), r.expect);
        EXPECT_EQ(device_state(HOST_D3DRS_TEXTUREHANDLE), tex->handle2);
        render_state_free(s);
    }
    tex_release(tex);
    tex_data_free(d);
}

// The device entries are as many as the larger of two counts, the index range of the bit depth and
// the entries given: 4 bits with 40 entries reach index 39, 8 bits with 16 entries reach index
// 255.
TEST_F(TexDevice, PaletteArraysCoverTheDeviceAndTheEntries) {
    start_ok();
    std::vector<uint32_t> src(40);
    for (int i = 0; i < 40; i++)
        src[size_t(i)] = 0xFF000000u | uint32_t(i);
    tex_palette *p = tex_palette_create(3, 4, 16, 40, src.data());
    ASSERT_NE(p, nullptr);
    // 40 entries at 16 a page are two full pages and one of 8, and the partial page counts.
    EXPECT_EQ(p->pages, 3);
    EXPECT_EQ(p->device_entries[39].blue, 39);
    EXPECT_EQ(p->argb[39], src[39]);
    // Four floats an entry, blue first and alpha last, on a scale of 0 to 255 rather than 0 to 1.
    EXPECT_FLOAT_EQ(p->floats[39 * 4], 39.0f);
    EXPECT_FLOAT_EQ(p->floats[39 * 4 + 3], 255.0f);
    // A source passed in stays the caller's; src is used again for the next palette after this one
    // is freed.
    EXPECT_EQ(p->owns_source, 0);
    tex_palette_free(p);

    p = tex_palette_create(0, 8, 16, 16, src.data());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pages, 1);
    EXPECT_EQ(p->device_entries[15].blue, 15);
    EXPECT_EQ(p->device_entries[255].blue, 0);
    EXPECT_EQ(p->floats, nullptr);
    // Slot 21 writes the device entries only, within the arrays.
    uint32_t c[2] = {0xFF102030u, 0xFF405060u};
    // Entries 200 and 201 are written although the palette was given 16, because the limit is the
    // 256 device entries. Two entries from 255 on would need index 256, and that write is refused.
    EXPECT_EQ(d3d_palette_write(0, 2, c, 200, p), 1);
    EXPECT_EQ(p->device_entries[201].red, 0x40);
    EXPECT_EQ(d3d_palette_write(0, 2, c, 255, p), 0);
    EXPECT_EQ(d3d_palette_write(0, 2, c, 0, nullptr), 0);
    tex_palette_free(p);

    p = tex_palette_create(2, 8, 16, 16, nullptr);
    ASSERT_NE(p, nullptr);
    // Without a source the palette makes its own, and its colours start at zero.
    EXPECT_EQ(p->owns_source, 1);
    EXPECT_EQ(p->argb[0], 0u);
    tex_palette_free(p);
}

TEST_F(TexDevice, DirectColourTextureDrawsItsConvertedPixels) {
    start_ok();
    tex_data *d = tex_data_create();
    pixfmt_set(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, &d->format);
    d->format.width = 4;
    d->format.height = 4;
    // Equal lower and upper bounds leave a 16-bit format with six green bits as the one choice, so
    // the 32-bit pixels have to be converted.
    d->bpp_min = 16;
    d->bpp_max = 16;
    d->green_min = 6;
    d->green_max = 6;
    d->alpha_max = 8;
    d->pixels = static_cast<uint8_t *>(mem_malloc(64, "test", __LINE__));
    for (int i = 0; i < 16; i++) {
        uint32_t c = 0xFF050505u; // near black: drawn as 0x111111
        memcpy(d->pixels + 4 * i, &c, 4);
    }
    render_setup setup{};
    render_setup_init(&setup);
    setup.flags = 2;
    texture *tex = tex_get(&setup, d, app);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->format->format.green_bits, 6);
    EXPECT_EQ(tex->palette, nullptr);
    draw(tex);
    // In six bits of green 0x11 is 4 while 0x05 would be 1, so a tolerance of 1 still tells the
    // lifted colour from the source colour.
    EXPECT_LE(display_test::distance565(pixel(1, 40, 40), rgb565(0x11, 0x11, 0x11)), 1);
    tex_release(tex);
    tex_data_free(d);
}

} // namespace
