// Pixels drawn by the host device and read back through the surface locks: clears,
// every vertex kind with flat and gouraud shading, textures with colour keys and
// palettes, blend factors, depth, culling, clipping, perspective, and the coherence of
// locks with drawing and presenting.
#include "display_fixture.h"

#include <cmath>
#include <thread>
#include <vector>

#include "graphics/g_drv.h"
#include "host/host_device.h"

using display_test::distance565;
using display_test::rgb565;

namespace {

// Colours are laid out as alpha, red, green, blue from the top byte down, and these are fully
// opaque, so an alpha test or a blend treats them as solid.
const uint32_t RED = 0xFFFF0000u, GREEN = 0xFF00FF00u, BLUE = 0xFF0000FFu, WHITE = 0xFFFFFFFFu;

// Builds a vertex already in screen coordinates; the argument order is not the structure's, as
// colour comes before depth. The defaults are neutral: rhw 1 means no perspective, and a specular
// of 0xFF000000 adds no colour and, with its alpha of 255, no fog.
host_d3d_tlvertex tl(float x, float y, uint32_t color, float z = 0.5f, float rhw = 1.0f,
                     float u = 0.0f, float v = 0.0f, uint32_t specular = 0xFF000000u) {
    return {x, y, z, rhw, color, specular, u, v};
}

// Drops the alpha and packs the rest, so tests can state the expected pixel with the same constant
// they draw with.
uint16_t pixel565(uint32_t argb) {
    return rgb565(int((argb >> 16) & 255), int((argb >> 8) & 255), int(argb & 255));
}

// Keeps a scene open from SetUp to TearDown, so a test body can draw at once. A test that flips
// has to end the scene first and begin another afterwards, which also gives TearDown a scene to
// end. Draws go to surface 1, the back, and the helpers read from there.
class Pixels : public display_test::display_fixture {
  protected:
    host_d3d_device *dev = nullptr;

    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
        dev = app->d3d_device2;
        // A fatal failure here makes gtest skip the test body, but TearDown still runs, which is
        // why that checks dev for null.
        ASSERT_NE(dev, nullptr);
        ASSERT_EQ(host_device_begin_scene(dev), HOST_DD_OK);
    }

    void TearDown() override {
        // The scene ends while the device still exists, so before the fixture's own teardown.
        if (dev) host_device_end_scene(dev);
        display_fixture::TearDown();
    }

    void clear(int r, int g, int b) {
        // The colour goes in with blue first and red third. Passing r first would exchange red and
        // blue in every test that clears to a colour where they differ. Components run from 0 to
        // 255 and are scaled to 0..1.
        gfx_set_clear_color(float(b) / 255.0f, float(g) / 255.0f, float(r) / 255.0f, 1.0f, app);
        gfx_clear_viewport_all(app);
    }

    void state(uint32_t which, uint32_t value) {
        // A failed ASSERT leaves only this helper: the test is marked as failed but goes on with
        // the old state. The same holds for draw and fill.
        ASSERT_EQ(host_device_set_render_state(dev, which, value), HOST_DD_OK);
    }

    // The vertex count comes from the vector, so a list may carry spare vertices that form no
    // whole triangle. With flags 0 the draw is clipped to the viewport.
    void draw(uint32_t primitive, const std::vector<host_d3d_tlvertex> &v, uint32_t flags = 0) {
        ASSERT_EQ(host_device_draw_primitive(dev, primitive, HOST_D3DVT_TLVERTEX, v.data(),
                                             uint32_t(v.size()), flags),
                  HOST_DD_OK);
    }

    // A screen-clockwise quad (two triangles as a fan) over [x0, x1) x [y0, y1).
    void quad(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f,
              float u0 = 0.0f, float u1 = 1.0f) {
        // The corners run top left, top right, bottom right, bottom left. By default u and v go
        // from 0 to 1, laying one whole texture over the quad: two texels over 200 pixels give 100
        // pixels to each. With flat shading the colour is the same throughout, as all corners
        // share it.
        draw(HOST_D3DPT_TRIANGLEFAN,
             {tl(x0, y0, color, z, 1.0f, u0, 0.0f), tl(x1, y0, color, z, 1.0f, u1, 0.0f),
              tl(x1, y1, color, z, 1.0f, u1, 1.0f), tl(x0, y1, color, z, 1.0f, u0, 1.0f)});
    }

    // Makes a system-memory texture, fills it and only then asks for the device's handle. Texels
    // are raw values in the given format, width * height of them. On failure it returns null and
    // leaves the handle alone; otherwise the caller releases the surface.
    host_surface *texture(const host_ddpixelformat &format, int width, int height,
                          const std::vector<uint32_t> &texels, uint32_t *handle) {
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
        desc.width = uint32_t(width);
        desc.height = uint32_t(height);
        desc.caps.caps = HOST_DDSCAPS_TEXTURE | HOST_DDSCAPS_SYSTEMMEMORY;
        desc.pixel_format = format;
        host_surface *s = nullptr;
        EXPECT_EQ(host_dd_create_surface(app->ddraw, &desc, &s), HOST_DD_OK);
        if (!s) return nullptr;
        fill(s, width, height, texels);
        EXPECT_EQ(host_texture_get_handle(s, dev, handle), HOST_DD_OK);
        return s;
    }

    // Gives a palettised texture a palette of these entries and index 0 as its colour key,
    // and draws with it, keyed.
    host_palette *keyed_palette(host_surface *tex, uint32_t handle,
                                const host_palette_entry *entries) {
        // Besides making the palette, this leaves the texture selected and colour keying switched
        // on in the device, so the caller can draw straight away. The caller also releases the
        // palette.
        host_palette *palette = nullptr;
        EXPECT_EQ(host_dd_create_palette(app->ddraw, HOST_DDPCAPS_8BIT | HOST_DDPCAPS_ALLOW256,
                                         entries, &palette),
                  HOST_DD_OK);
        if (!palette) return nullptr;
        EXPECT_EQ(host_surface_set_palette(tex, palette), HOST_DD_OK);
        // On a palettised surface the key is compared with the index and not with the colour it
        // stands for, so entry 0 may hold any colour and still be left undrawn.
        host_color_key key = {0, 0};
        EXPECT_EQ(host_surface_set_color_key(tex, HOST_DDCKEY_SRCBLT, &key), HOST_DD_OK);
        state(HOST_D3DRS_TEXTUREHANDLE, handle);
        state(HOST_D3DRS_COLORKEYENABLE, 1);
        return palette;
    }

    // Also used to rewrite the texels of a texture that has been drawn with already. The vector
    // must hold at least width * height values.
    static void fill(host_surface *s, int width, int height, const std::vector<uint32_t> &texels) {
        host_surface_desc locked{};
        ASSERT_EQ(host_surface_lock(s, nullptr, &locked, HOST_DDLOCK_WAIT), HOST_DD_OK);
        // One, two or four bytes a texel for the formats used here. The copy takes the low bytes
        // of each 32-bit value, which come first on a little-endian machine: 0xF800 in a 16-bit
        // texture is stored as 00 F8.
        int bytes = int(locked.pixel_format.rgb_bit_count / 8);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                uint32_t v = texels[size_t(y * width + x)];
                memcpy(static_cast<uint8_t *>(locked.surface) + y * locked.pitch + x * bytes, &v,
                       size_t(bytes));
            }
        ASSERT_EQ(host_surface_unlock(s, locked.surface), HOST_DD_OK);
    }

    // The back surface's pixels, row after row.
    std::vector<uint8_t> back_bytes(void) {
        // Returns an empty vector when the lock fails. Two such results would compare as equal, so
        // tests that compare frames also check that a frame is not empty.
        host_surface_desc *desc = dx_lock_surface(1);
        EXPECT_NE(desc, nullptr);
        std::vector<uint8_t> bytes;
        if (!desc) return bytes;
        for (uint32_t y = 0; y < desc->height; y++) {
            const uint8_t *row = static_cast<const uint8_t *>(desc->surface) + y * desc->pitch;
            // Copies the pixels of the row without any padding the pitch may add. The result is
            // tightly packed, 640 * 2 bytes a row on this screen, so a pixel can be found later
            // without knowing the pitch.
            bytes.insert(bytes.end(), row, row + desc->width * 2);
        }
        dx_unlock_surface(1);
        return bytes;
    }

    // Reads the back surface, so it has to come before a flip. The tolerance, as measured by
    // distance565, leaves room for rounding when a colour is brought down to 5 or 6 bits.
    void expect_pixel(int x, int y, uint16_t expected, int tolerance = 1) {
        uint16_t got = pixel(1, x, y);
        EXPECT_LE(distance565(got, expected), tolerance)
            << "at " << x << "," << y << " got " << std::hex << got << " expected " << expected;
    }
};

// Five bits of red, six of green and five of blue fill the 16 bits, so there is no alpha mask.
host_ddpixelformat format_565() {
    return {32, HOST_DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
}

// The masks are 0 because a texel is an index; its colour comes from the palette.
host_ddpixelformat format_pal8() {
    return {32, HOST_DDPF_RGB | HOST_DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0};
}

TEST_F(Pixels, ClearFillsTheTargetWithTheBackgroundColour) {
    // The three channels all differ, so a clear that exchanged any two of them would fail.
    clear(0, 128, 255);
    expect_pixel(0, 0, rgb565(0, 128, 255));
    expect_pixel(639, 479, rgb565(0, 128, 255));
    clear(255, 0, 0);
    expect_pixel(320, 240, rgb565(255, 0, 0));
}

// The same triangle as each vertex kind; flat takes the first vertex's colour.
TEST_F(Pixels, EveryVertexKindWithFlatAndGouraudShading) {
    // A right triangle with legs of 200 pixels, whose long side is the line x + y = 400.
    const float px[3][2] = {{100, 100}, {300, 100}, {100, 300}};
    const uint32_t colors[3] = {RED, GREEN, BLUE};
    // Pixel centres inside, with their weights for the three vertices.
    struct sample {
        // A weight is a distance over the 200-pixel leg: at (280, 110) the second vertex gets 180
        // / 200 = 0.9, the third 10 / 200 = 0.05 and the first the remaining 0.05.
        int x, y;
        float w[3];
    } samples[] = {{110, 110, {0.9f, 0.05f, 0.05f}},
                   {280, 110, {0.05f, 0.9f, 0.05f}},
                   {110, 280, {0.05f, 0.05f, 0.9f}}};
    host_d3d_material *material = nullptr;
    ASSERT_EQ(host_d3d_create_material(app->d3d, &material), HOST_DD_OK);
    host_d3d_material_desc md{};
    md.size = 80;
    // With white ambient light and no diffuse part, the lit colour is the ambient one whatever the
    // normal: 0.25, 0.5 and 1.0 of 255 round to 64, 128 and 255, the value expected below for
    // HOST_D3DVT_VERTEX.
    md.ambient = {0.25f, 0.5f, 1.0f, 1.0f};
    md.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(host_material_set(material, &md), HOST_DD_OK);
    // The light state names the material by a handle, which is obtained for this device.
    uint32_t material_handle = 0;
    ASSERT_EQ(host_material_get_handle(material, dev, &material_handle), HOST_DD_OK);
    ASSERT_EQ(host_device_set_light_state(dev, HOST_D3DLIGHTSTATE_MATERIAL, material_handle),
              HOST_DD_OK);
    ASSERT_EQ(host_device_set_light_state(dev, HOST_D3DLIGHTSTATE_AMBIENT, WHITE), HOST_DD_OK);

    for (uint32_t kind : {HOST_D3DVT_TLVERTEX, HOST_D3DVT_LVERTEX, HOST_D3DVT_VERTEX})
        for (uint32_t shade : {HOST_D3DSHADE_FLAT, HOST_D3DSHADE_GOURAUD}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " shade " << shade);
            clear(0, 0, 0);
            state(HOST_D3DRS_SHADEMODE, shade);
            // All three vertex kinds are 32 bytes long, so one byte buffer serves each of them and
            // the draw call is told through kind how to read it.
            uint8_t vertices[3][32];
            for (int i = 0; i < 3; i++) {
                if (kind == HOST_D3DVT_TLVERTEX) {
                    host_d3d_tlvertex v = tl(px[i][0], px[i][1], colors[i]);
                    memcpy(vertices[i], &v, 32);
                } else {
                    // Identity matrices: clip x = -1..1 spans the 640 pixels, y = 1..-1 the 480.
                    float x = (px[i][0] - 320.0f) / 320.0f, y = (240.0f - px[i][1]) / 240.0f;
                    // The pixel corner (100, 100) becomes x = -220 / 320 = -0.6875 and y = 140 /
                    // 240 = 0.583; y is turned over because clip space points up and the screen
                    // down.
                    if (kind == HOST_D3DVT_LVERTEX) {
                        host_d3d_lvertex v = {x, y, 0.5f, 0, colors[i], 0xFF000000u, 0, 0};
                        memcpy(vertices[i], &v, 32);
                    } else {
                        host_d3d_vertex v = {x, y, 0.5f, 0, 0, -1, 0, 0};
                        memcpy(vertices[i], &v, 32);
                    }
                }
            }
            ASSERT_EQ(
                host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLELIST, kind, vertices, 3, 0),
                HOST_DD_OK);
            // The samples lie inside, as 110 + 280 = 390 is still below 400, while the check at
            // (290, 290) gives 580 and lies well outside.
            for (const sample &s : samples) {
                uint16_t expected;
                if (kind == HOST_D3DVT_VERTEX) {
                    // This vertex kind carries a normal and no colour, so the material decides and
                    // the shade mode changes nothing.
                    expected = rgb565(64, 128, 255);
                } else if (shade == HOST_D3DSHADE_FLAT) {
                    expected = pixel565(RED);
                } else {
                    // Each vertex is pure red, green or blue, so its weight is directly the share
                    // of that channel: 0.05 * 255 = 12.75, rounded to 13.
                    expected = rgb565(int(s.w[0] * 255 + 0.5f), int(s.w[1] * 255 + 0.5f),
                                      int(s.w[2] * 255 + 0.5f));
                }
                expect_pixel(s.x, s.y, expected, 2);
            }
            // Outside the triangle nothing was drawn.
            expect_pixel(290, 290, 0);
        }
    host_release(material);
}

// In a list the first vertex of a triangle gives the flat colour, but in a fan v0 belongs to every
// triangle and the next vertex gives it instead. Neither v0's white nor v3's blue may show.
TEST_F(Pixels, FlatFansTakeEachTrianglesSecondFanVertex) {
    clear(0, 0, 0);
    state(HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_FLAT);
    // Triangles (v0, v1, v2) on the top half and (v0, v2, v3) on the bottom half.
    draw(HOST_D3DPT_TRIANGLEFAN,
         {tl(100, 100, WHITE), tl(300, 100, RED), tl(300, 300, GREEN), tl(100, 300, BLUE)});
    // The fan is split along the diagonal from (100, 100) to (300, 300): (280, 120) lies above it
    // in the first triangle and (120, 280) below it in the second.
    expect_pixel(280, 120, pixel565(RED));
    expect_pixel(120, 280, pixel565(GREEN));
}

TEST_F(Pixels, ColourKeyedTextureLeavesKeyedTexelsUndrawn) {
    uint32_t handle = 0;
    host_surface *tex = texture(format_565(), 2, 1, {0x0000, 0xFFFF}, &handle);
    ASSERT_NE(tex, nullptr);
    host_color_key key = {0, 0};
    ASSERT_EQ(host_surface_set_color_key(tex, HOST_DDCKEY_SRCBLT, &key), HOST_DD_OK);
    state(HOST_D3DRS_TEXTUREHANDLE, handle);
    // The key stays on the surface throughout; the render state alone decides whether it counts.
    // With it off the same black texel is drawn as black.
    for (uint32_t keyed : {1u, 0u}) {
        clear(0, 0, 255);
        state(HOST_D3DRS_COLORKEYENABLE, keyed);
        quad(0, 0, 200, 100, WHITE);
        // The left texel is the key: with the key on the background stays.
        expect_pixel(50, 50, keyed ? rgb565(0, 0, 255) : rgb565(0, 0, 0));
        expect_pixel(150, 50, rgb565(255, 255, 255));
    }
    host_release(tex);
}

TEST_F(Pixels, TextureFormatsDecodeAndModulate) {
    // One texel covers the whole quad, so the pixel is the decoded texel multiplied by the vertex
    // colour. In the third case 0xF00F is full alpha and full blue in 4 bits each, and blue 255
    // times 0x80 / 255 gives 128.
    struct {
        host_ddpixelformat format;
        // The raw bits as the masks split them: 0x83E0 is the alpha bit 0x8000 plus the full 5-bit
        // green 0x03E0.
        uint32_t texel;
        uint32_t vertex;
        uint16_t expected;
    } cases[] = {
        {format_565(), 0xF800, WHITE, rgb565(255, 0, 0)},
        {{32, HOST_DDPF_RGB | HOST_DDPF_ALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
         0x83E0,
         WHITE,
         rgb565(0, 255, 0)},
        {{32, HOST_DDPF_RGB | HOST_DDPF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
         0xF00F,
         0xFF808080u,
         rgb565(0, 0, 128)},
        {{32, HOST_DDPF_RGB | HOST_DDPF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
         0xFF204080u,
         WHITE,
         rgb565(0x20, 0x40, 0x80)},
    };
    for (auto &c : cases) {
        uint32_t handle = 0;
        host_surface *tex = texture(c.format, 1, 1, {c.texel}, &handle);
        ASSERT_NE(tex, nullptr);
        state(HOST_D3DRS_TEXTUREHANDLE, handle);
        clear(0, 0, 0);
        quad(0, 0, 64, 64, c.vertex);
        expect_pixel(32, 32, c.expected);
        host_release(tex);
    }
}

TEST_F(Pixels, PalettisedTextureFollowsItsRewrittenPalette) {
    uint32_t handle = 0;
    // Index 0 sits in the top left texel alone, so (25, 25) falls on the key and (75, 75) on index
    // 1.
    host_surface *tex = texture(format_pal8(), 2, 2, {0, 1, 1, 1}, &handle);
    ASSERT_NE(tex, nullptr);
    host_palette_entry entries[256] = {};
    // Blue differs from both the black background and entry 1, so a key that failed would show at
    // (25, 25).
    entries[0] = {0, 0, 255, 0};
    entries[1] = {255, 0, 0, 0};
    host_palette *palette = keyed_palette(tex, handle, entries);
    ASSERT_NE(palette, nullptr);

    clear(0, 0, 0);
    quad(0, 0, 100, 100, WHITE);
    expect_pixel(75, 75, rgb565(255, 0, 0));
    expect_pixel(25, 25, 0); // index 0 is the key
    // The flip needs the scene to be ended, and the palette change afterwards falls between two
    // frames.
    host_device_end_scene(dev);
    dx_flip(app);

    host_palette_entry green = {0, 255, 0, 0};
    // Replaces the colour of index 1 only. The texels are not touched, so the texture has to be
    // told that one entry from 1 on has changed for the next draw to show green.
    ASSERT_EQ(host_palette_set_entries(palette, 0, 1, 1, &green), HOST_DD_OK);
    ASSERT_EQ(host_texture_palette_changed(tex, 1, 1), HOST_DD_OK);
    ASSERT_EQ(host_device_begin_scene(dev), HOST_DD_OK);
    // After the flip the back surface holds other pixels, so the new frame starts from a clear.
    clear(0, 0, 0);
    quad(0, 0, 100, 100, WHITE);
    expect_pixel(75, 75, rgb565(0, 255, 0));
    host_release(palette);
    host_release(tex);
}

// Within one frame the palette is rewritten and rewritten back, the texels are rewritten
// and the key moves: each quad shows what held when it was drawn, read back at the end.
TEST_F(Pixels, PalettisedQuadsOfOneFrameKeepTheirOwnPaletteTexelsAndKey) {
    uint32_t handle = 0;
    // Texel 0 is the key and texel 1 the colour, so the left half of a quad shows the background
    // and the right half the palette's entry 1.
    host_surface *tex = texture(format_pal8(), 2, 1, {0, 1}, &handle);
    ASSERT_NE(tex, nullptr);
    host_palette_entry entries[256] = {};
    entries[1] = {255, 0, 0, 0};
    host_palette *palette = keyed_palette(tex, handle, entries);
    ASSERT_NE(palette, nullptr);
    // Changes entry 1 and reports it to the texture, without ending the scene or reading pixels,
    // so earlier quads of the frame may still be waiting to be drawn.
    auto set_entry = [&](host_palette_entry e) {
        ASSERT_EQ(host_palette_set_entries(palette, 0, 1, 1, &e), HOST_DD_OK);
        ASSERT_EQ(host_texture_palette_changed(tex, 1, 1), HOST_DD_OK);
    };
    const uint16_t blue = rgb565(0, 0, 255), red = rgb565(255, 0, 0), green = rgb565(0, 255, 0);
    clear(0, 0, 255);
    quad(0, 0, 100, 100, WHITE);
    set_entry({0, 255, 0, 0});
    quad(100, 0, 200, 100, WHITE);
    // Back to the first colour: the third quad must match the first even though another palette
    // was in force between them.
    set_entry({255, 0, 0, 0});
    quad(200, 0, 300, 100, WHITE);
    // Both texels are now index 1 while the key is still 0, so the fourth quad is red on both
    // halves.
    fill(tex, 2, 1, {1, 1});
    quad(300, 0, 400, 100, WHITE);
    // Now index 1 is the key and both texels have it, so the fifth quad leaves the blue background
    // untouched.
    host_color_key key = {1, 1};
    ASSERT_EQ(host_surface_set_color_key(tex, HOST_DDCKEY_SRCBLT, &key), HOST_DD_OK);
    quad(400, 0, 500, 100, WHITE);
    const struct {
        int x;
        uint16_t left, right;
    } expected[] = {
        {0, blue, red}, {100, blue, green}, {200, blue, red}, {300, red, red}, {400, blue, blue}};
    // The quads are 100 pixels wide, so offsets 25 and 75 are the middles of the two texels: for
    // the second quad, 125 is blue and 175 green.
    for (const auto &e : expected) {
        expect_pixel(e.x + 25, 50, e.left);
        expect_pixel(e.x + 75, 50, e.right);
    }
    host_release(palette);
    host_release(tex);
}

// Source (200, 100, 50, alpha 128) over the cleared (64, 128, 192).
TEST_F(Pixels, EachBlendFactorPairMixesAsItSays) {
    const float s[3] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f}, sa = 128 / 255.0f;
    const float d[3] = {64 / 255.0f, 128 / 255.0f, 192 / 255.0f};
    // Gives the expected factor for channel c. The src flag matters for the two BOTH modes alone,
    // which mean one thing for the source and the opposite for the destination.
    auto factor = [&](uint32_t f, int c, bool src) -> float {
        switch (f) {
        case HOST_D3DBLEND_ZERO:
            return 0.0f;
        case HOST_D3DBLEND_ONE:
            return 1.0f;
        case HOST_D3DBLEND_SRCCOLOR:
            return s[c];
        case HOST_D3DBLEND_INVSRCCOLOR:
            return 1.0f - s[c];
        case HOST_D3DBLEND_SRCALPHA:
            return sa;
        case HOST_D3DBLEND_INVSRCALPHA:
            return 1.0f - sa;
        case HOST_D3DBLEND_DESTALPHA:
            return 1.0f; // the target has no alpha
        case HOST_D3DBLEND_INVDESTALPHA:
            return 0.0f;
        case HOST_D3DBLEND_DESTCOLOR:
            return d[c];
        case HOST_D3DBLEND_INVDESTCOLOR:
            return 1.0f - d[c];
        case HOST_D3DBLEND_BOTHSRCALPHA:
            return src ? sa : 1.0f - sa;
        case HOST_D3DBLEND_BOTHINVSRCALPHA:
            return src ? 1.0f - sa : sa;
        default:
            return 0.0f;
        }
    };
    const uint32_t pairs[][2] = {
        {HOST_D3DBLEND_SRCALPHA, HOST_D3DBLEND_INVSRCALPHA},
        {HOST_D3DBLEND_SRCALPHA, HOST_D3DBLEND_SRCALPHA},
        {HOST_D3DBLEND_ONE, HOST_D3DBLEND_ONE},
        {HOST_D3DBLEND_SRCALPHA, HOST_D3DBLEND_ONE},
        {HOST_D3DBLEND_INVSRCCOLOR, HOST_D3DBLEND_ONE},
        {HOST_D3DBLEND_ONE, HOST_D3DBLEND_ZERO},
        {HOST_D3DBLEND_ZERO, HOST_D3DBLEND_SRCCOLOR},
        {HOST_D3DBLEND_DESTCOLOR, HOST_D3DBLEND_INVDESTCOLOR},
        {HOST_D3DBLEND_DESTALPHA, HOST_D3DBLEND_INVDESTALPHA},
        {HOST_D3DBLEND_BOTHSRCALPHA, HOST_D3DBLEND_ZERO},
        {HOST_D3DBLEND_BOTHINVSRCALPHA, HOST_D3DBLEND_ZERO},
    };
    // Depth testing plays no part here; the clear before each pair puts back the destination
    // colour that the last blend changed.
    state(HOST_D3DRS_ALPHABLENDENABLE, 1);
    for (auto &p : pairs) {
        SCOPED_TRACE(testing::Message() << "src " << p[0] << " dest " << p[1]);
        clear(64, 128, 192);
        state(HOST_D3DRS_SRCBLEND, p[0]);
        state(HOST_D3DRS_DESTBLEND, p[1]);
        // The bytes are alpha 0x80 = 128, red 0xC8 = 200, green 0x64 = 100 and blue 0x32 = 50, the
        // same values as s and sa above.
        quad(0, 0, 64, 64, 0x80C86432u);
        int out[3];
        for (int c = 0; c < 3; c++) {
            // A BOTH mode given as the source factor sets the destination factor too, so the
            // HOST_D3DBLEND_ZERO written beside it in the table has no effect.
            uint32_t dest =
                p[0] == HOST_D3DBLEND_BOTHSRCALPHA || p[0] == HOST_D3DBLEND_BOTHINVSRCALPHA ? p[0]
                                                                                            : p[1];
            // Red for SRCALPHA with INVSRCALPHA: 200 * 0.502 + 64 * 0.498 = 132.
            float v = s[c] * factor(p[0], c, true) + d[c] * factor(dest, c, false);
            // Sums above 1 saturate: with ONE and ONE, red is 200 + 64 = 264 and becomes 255,
            // while blue stays at 50 + 192 = 242.
            out[c] = int(std::fmin(v, 1.0f) * 255.0f + 0.5f);
        }
        expect_pixel(32, 32, rgb565(out[0], out[1], out[2]));
    }
    // Blending off draws the source as it is.
    state(HOST_D3DRS_ALPHABLENDENABLE, 0);
    clear(64, 128, 192);
    quad(0, 0, 64, 64, 0x80C86432u);
    expect_pixel(32, 32, rgb565(200, 100, 50));
}

TEST_F(Pixels, DepthTestAndDepthWrite) {
    state(HOST_D3DRS_ZENABLE, 1);
    state(HOST_D3DRS_ZFUNC, HOST_D3DCMP_LESSEQUAL);
    // Red is drawn first and green second in every case; expected names the one left on top.
    struct {
        int write;
        float first_z, second_z;
        uint32_t expected;
    } cases[] = {
        {1, 0.3f, 0.6f, RED},   // the farther quad is hidden
        {1, 0.6f, 0.3f, GREEN}, // the nearer quad covers
        {1, 0.3f, 0.3f, GREEN}, // equal depth passes less-or-equal
        {0, 0.3f, 0.6f, GREEN}, // nothing was written to hide it
    };
    for (auto &c : cases) {
        // This has to reset the depth as well as the colour: the third case leaves 0.3 in the
        // depth buffer, and with that still there the fourth case's green at 0.6 would be hidden.
        clear(0, 0, 0);
        state(HOST_D3DRS_ZWRITEENABLE, uint32_t(c.write));
        quad(0, 0, 100, 100, RED, c.first_z);
        quad(0, 0, 100, 100, GREEN, c.second_z);
        expect_pixel(50, 50, pixel565(c.expected));
    }
    // Without the depth test the last draw wins.
    state(HOST_D3DRS_ZENABLE, 0);
    state(HOST_D3DRS_ZWRITEENABLE, 1);
    clear(0, 0, 0);
    // The same depths as in the first case, where green was hidden behind red; with the test off
    // it covers.
    quad(0, 0, 100, 100, RED, 0.3f);
    quad(0, 0, 100, 100, GREEN, 0.6f);
    expect_pixel(50, 50, pixel565(GREEN));
}

TEST_F(Pixels, CullingKeepsScreenClockwiseFrontFaces) {
    // Clockwise on the screen (y down) on the left, counter-clockwise on the right.
    std::vector<host_d3d_tlvertex> cw = {tl(0, 0, RED), tl(100, 0, RED), tl(0, 100, RED)};
    // From the top left corner down, then up to the right: with y pointing down that is
    // counter-clockwise, the reverse of the triangle on the left.
    std::vector<host_d3d_tlvertex> ccw = {tl(200, 0, GREEN), tl(200, 100, GREEN),
                                          tl(300, 0, GREEN)};
    // The mode names the winding that is removed, so HOST_D3DCULL_CCW keeps the clockwise
    // triangle.
    struct {
        uint32_t mode;
        bool cw_drawn, ccw_drawn;
    } cases[] = {{HOST_D3DCULL_CCW, true, false},
                 {HOST_D3DCULL_CW, false, true},
                 {HOST_D3DCULL_NONE, true, true}};
    for (auto &c : cases) {
        clear(0, 0, 0);
        state(HOST_D3DRS_CULLMODE, c.mode);
        draw(HOST_D3DPT_TRIANGLELIST, cw);
        draw(HOST_D3DPT_TRIANGLELIST, ccw);
        expect_pixel(20, 20, c.cw_drawn ? pixel565(RED) : 0);
        expect_pixel(220, 20, c.ccw_drawn ? pixel565(GREEN) : 0);
    }
}

TEST_F(Pixels, TransformedVerticesArePerspectiveCorrect) {
    // Left texel red, right texel green; the right edge is four times as far.
    uint32_t handle = 0;
    host_surface *tex = texture(format_565(), 2, 1, {0xF800, 0x07E0}, &handle);
    ASSERT_NE(tex, nullptr);
    state(HOST_D3DRS_TEXTUREHANDLE, handle);
    // Keeps u = 1 at the right edge on the last texel instead of coming round to the first.
    state(HOST_D3DRS_TEXTUREADDRESS, HOST_D3DTADDRESS_CLAMP);
    for (uint32_t perspective : {1u, 0u}) {
        clear(0, 0, 0);
        state(HOST_D3DRS_TEXTUREPERSPECTIVE, perspective);
        // At 60% across, 1/w is 0.4 * 1 + 0.6 * 0.25 = 0.55 and u/w is 0.6 * 0.25 = 0.15, so u =
        // 0.15 / 0.55 = 0.27. The boundary between the texels is at 0.5, so the two ways give
        // different colours.
        draw(HOST_D3DPT_TRIANGLEFAN,
             {tl(0, 0, WHITE, 0.5f, 1.0f, 0, 0), tl(200, 0, WHITE, 0.5f, 0.25f, 1, 0),
              tl(200, 100, WHITE, 0.5f, 0.25f, 1, 1), tl(0, 100, WHITE, 0.5f, 1.0f, 0, 1)});
        // At 60% across u is 0.27 with perspective (red), 0.6 without (green).
        expect_pixel(120, 50, perspective ? pixel565(RED) : pixel565(GREEN));
    }
    host_release(tex);
}

// Draws whose every w is 1 interpolate on the screen; the general program always
// interpolates for perspective. Both must give the same bytes, and a list with other w's
// that follows with the same states must not join the screen-interpolated one.
TEST_F(Pixels, DrawsOfUnitWInterpolateAsPerspectiveDoes) {
    // Sixty-four different values, none above 63 * 37 = 2331, so a coordinate that lands on the
    // wrong texel changes the bytes.
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; i++)
        texels[i] = (i * 37u) & 0xFFFFu;
    uint32_t handle = 0;
    host_surface *tex = texture(format_565(), 8, 8, texels, &handle);
    ASSERT_NE(tex, nullptr);
    // Two triangles forming a square. far_rhw is the rhw of the two right corners: 1 makes every w
    // in the list 1, and 0.25 puts the right edge four times as far away.
    auto list = [&](float x, float y, float size, float far_rhw) {
        std::vector<host_d3d_tlvertex> v = {
            tl(x, y, 0xFF102030u, 0.5f, 1.0f, 0.0f, 0.0f),
            tl(x + size, y, 0xFFF08010u, 0.5f, far_rhw, 1.0f, 0.0f),
            tl(x + size, y + size, 0xFF20E0C0u, 0.5f, far_rhw, 1.0f, 1.0f),
            tl(x, y, 0xFF102030u, 0.5f, 1.0f, 0.0f, 0.0f),
            tl(x + size, y + size, 0xFF20E0C0u, 0.5f, far_rhw, 1.0f, 1.0f),
            tl(x, y + size, 0xFF3050F0u, 0.5f, 1.0f, 0.0f, 1.0f)};
        draw(HOST_D3DPT_TRIANGLELIST, v);
    };
    auto frame = [&](int specialise) {
        host_gl_specialise(specialise);
        clear(0, 0, 0);
        state(HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_GOURAUD);
        state(HOST_D3DRS_TEXTUREPERSPECTIVE, 1);
        // Untextured squares go in the upper half and textured ones in the lower: 10 + 217 = 227
        // stays above row 240, so no square covers another and each can show a difference.
        for (uint32_t texture_handle : {0u, handle}) {
            state(HOST_D3DRS_TEXTUREHANDLE, texture_handle);
            const float y = texture_handle ? 240.0f : 10.0f;
            // The unit-w list comes directly before the other with no state change between them,
            // which is the case where the two could wrongly be joined.
            list(10, y, 217, 1.0f);
            list(300, y, 217, 0.25f);
        }
        state(HOST_D3DRS_TEXTUREHANDLE, 0);
        return back_bytes();
    };
    std::vector<uint8_t> general = frame(0), specialised = frame(1);
    // The switch outlasts the frame, so it is put back on for later tests whichever frame was
    // drawn last.
    host_gl_specialise(1);
    ASSERT_FALSE(general.empty());
    // Compares the whole screen exactly, without the tolerance that expect_pixel allows.
    EXPECT_TRUE(specialised == general);
    host_release(tex);
}

TEST_F(Pixels, WrapTakesTheShortWayAcrossTheSeam) {
    // Texels red, green, blue, white; u runs from 0.9 on the left to 0.1 on the right.
    uint32_t handle = 0;
    host_surface *tex = texture(format_565(), 4, 1, {0xF800, 0x07E0, 0x001F, 0xFFFF}, &handle);
    ASSERT_NE(tex, nullptr);
    state(HOST_D3DRS_TEXTUREHANDLE, handle);
    for (uint32_t wrap : {0u, 1u}) {
        clear(0, 0, 0);
        state(HOST_D3DRS_WRAPU, wrap);
        // The long way, u at 40% is 0.9 - 0.4 * 0.8 = 0.58, in the third of four texels. With
        // wrapping, 0.1 counts as 1.1, so u is 0.9 + 0.4 * 0.2 = 0.98, in the fourth.
        draw(HOST_D3DPT_TRIANGLEFAN,
             {tl(0, 0, WHITE, 0.5f, 1, 0.9f, 0), tl(200, 0, WHITE, 0.5f, 1, 0.1f, 0),
              tl(200, 100, WHITE, 0.5f, 1, 0.1f, 1), tl(0, 100, WHITE, 0.5f, 1, 0.9f, 1)});
        // 40% across: u 0.58 (blue) the long way, 0.98 (white) the short way.
        expect_pixel(80, 50, wrap ? pixel565(WHITE) : pixel565(BLUE));
    }
    host_release(tex);
}

// A palettised row of n texels across u from -1 to 2: each address mode finds, for the
// texel i that u lands on, the texel the mode says, on rows of a power-of-two size and not.
// Texels 1 to n, a line of them.
static std::vector<uint32_t> indices_from_1(int n) {
    // Starts at 1 because keyed_palette makes index 0 the key: a texel of 0 would not be drawn.
    // For n = 3 the result is 1, 2, 3.
    std::vector<uint32_t> texels;
    for (int i = 0; i < n; i++)
        texels.push_back(uint32_t(i + 1));
    return texels;
}

// Texel i of a side of n texels under an address mode.
static int addressed(int i, int n, uint32_t mode) {
    // Accepts texels left of the row as negative numbers; the result lies in 0 to n - 1 for every
    // mode.
    if (mode == HOST_D3DTADDRESS_CLAMP) return i < 0 ? 0 : i >= n ? n - 1 : i;
    if (mode == HOST_D3DTADDRESS_MIRROR) {
        // Folds i into a period of 2n, the row and then its mirror image. The added 2n is needed
        // as % keeps the sign of a negative i: for n = 3, i = -1 gives 5, which is 6 - 1 - 5 = 0,
        // the edge texel repeated.
        int m = ((i % (2 * n)) + 2 * n) % (2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }
    // Wrapping needs the same correction: for n = 3, i = -1 gives -1 + 3 = 2, the last texel.
    return ((i % n) + n) % n;
}

TEST_F(Pixels, PalettisedTexelsOutsideTheTextureFollowTheAddressMode) {
    host_palette_entry entries[256] = {};
    const uint8_t shades[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    // Colours go into entries 1 to 4, matching the texels, which count from 1; entry 0 is left to
    // the key.
    for (int i = 0; i < 4; i++)
        entries[i + 1] = {shades[i][0], shades[i][1], shades[i][2], 0};
    const int k = 8; // pixels a texel
    for (int n : {3, 4}) {
        uint32_t handle = 0;
        host_surface *tex = texture(format_pal8(), n, 1, indices_from_1(n), &handle);
        ASSERT_NE(tex, nullptr);
        host_palette *palette = keyed_palette(tex, handle, entries);
        ASSERT_NE(palette, nullptr);
        for (uint32_t mode :
             {HOST_D3DTADDRESS_WRAP, HOST_D3DTADDRESS_MIRROR, HOST_D3DTADDRESS_CLAMP}) {
            state(HOST_D3DRS_TEXTUREADDRESS, mode);
            clear(0, 0, 0);
            // Three texture widths of 8 pixels a texel, with u from -1 to 2: for n = 3 the quad is
            // 72 pixels wide, and its middle third shows the texture itself.
            quad(0, 0, float(3 * n * k), 20, WHITE, 0.5f, -1.0f, 2.0f);
            for (int j = 0; j < 3 * n; j++) {
                // Step j counts from the quad's left edge and texel numbers from u = 0, so j = 0
                // is texel -n.
                const uint8_t *c = shades[addressed(j - n, n, mode)];
                SCOPED_TRACE(testing::Message() << "n " << n << " mode " << mode << " j " << j);
                // Reads the fifth of a texel's 8 pixels, well away from the borders, where
                // rounding could choose a neighbour.
                expect_pixel(j * k + k / 2, 10, rgb565(c[0], c[1], c[2]));
            }
        }
        host_release(palette);
        host_release(tex);
    }
}

// The same for direct-colour texels, which the shader addresses itself: a side that is no
// power of two wraps and mirrors negative coordinates too.
TEST_F(Pixels, DirectColourTexelsOutsideTheTextureFollowTheAddressMode) {
    const uint16_t shades[3] = {rgb565(255, 0, 0), rgb565(0, 255, 0), rgb565(0, 0, 255)};
    const int n = 3, k = 8; // texels, pixels a texel
    uint32_t handle = 0;
    host_surface *tex = texture(format_565(), n, 1, {shades[0], shades[1], shades[2]}, &handle);
    ASSERT_NE(tex, nullptr);
    state(HOST_D3DRS_TEXTUREHANDLE, handle);
    // The expected texels are written out for j = 0 to 8. Mirroring shows the row reversed on both
    // sides of the plain one, and clamping repeats texel 0 to the left and texel 2 to the right.
    const struct {
        uint32_t mode;
        int texel[3 * n]; // from u = -1 to 2
    } cases[] = {
        {HOST_D3DTADDRESS_WRAP, {0, 1, 2, 0, 1, 2, 0, 1, 2}},
        {HOST_D3DTADDRESS_MIRROR, {2, 1, 0, 0, 1, 2, 2, 1, 0}},
        {HOST_D3DTADDRESS_CLAMP, {0, 0, 0, 0, 1, 2, 2, 2, 2}},
    };
    for (const auto &c : cases) {
        state(HOST_D3DRS_TEXTUREADDRESS, c.mode);
        clear(0, 0, 0);
        quad(0, 0, float(3 * n * k), 20, WHITE, 0.5f, -1.0f, 2.0f);
        for (int j = 0; j < 3 * n; j++) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " j " << j);
            expect_pixel(j * k + k / 2, 10, shades[c.texel[j]]);
        }
    }
    // Deselects the texture before it is released, so the device state no longer names it.
    state(HOST_D3DRS_TEXTUREHANDLE, 0);
    host_release(tex);
}

TEST_F(Pixels, ViewportClipsUnlessTheDrawSaysNot) {
    // Starts at (100, 50) and is 200 x 100, so it takes in x 100 to 299 and y 50 to 149.
    gfx_set_viewport(100, 50, 200, 100, app);
    std::vector<host_d3d_tlvertex> screen = {tl(0, 0, RED), tl(640, 0, RED), tl(640, 480, RED),
                                             tl(0, 480, RED)};
    // The same full-screen fan is drawn both ways; with HOST_D3DDP_DONOTCLIP it reaches the whole
    // target in spite of the viewport.
    for (uint32_t flags : {0u, uint32_t(HOST_D3DDP_DONOTCLIP)}) {
        clear(0, 0, 0);
        draw(HOST_D3DPT_TRIANGLEFAN, screen, flags);
        expect_pixel(150, 100, pixel565(RED));
        // The top left pixel belongs to the viewport, while x = 99 and x = 300 are the first
        // columns outside it.
        expect_pixel(100, 50, pixel565(RED));
        expect_pixel(99, 100, flags ? pixel565(RED) : 0);
        expect_pixel(300, 100, flags ? pixel565(RED) : 0);
        expect_pixel(400, 300, flags ? pixel565(RED) : 0);
    }
}

TEST_F(Pixels, AlphaTestSpecularFogAndLines) {
    state(HOST_D3DRS_ALPHATESTENABLE, 1);
    // The comparison is strict, so an alpha equal to the reference of 128 would be discarded too.
    state(HOST_D3DRS_ALPHAFUNC, HOST_D3DCMP_GREATER);
    state(HOST_D3DRS_ALPHAREF, 128);
    clear(0, 0, 0);
    quad(0, 0, 50, 50, 0x64FF0000u);   // alpha 100: discarded
    quad(50, 0, 100, 50, 0xC8FF0000u); // alpha 200: drawn
    expect_pixel(25, 25, 0);
    expect_pixel(75, 25, pixel565(RED));
    state(HOST_D3DRS_ALPHATESTENABLE, 0);

    // Specular adds; vertex fog takes the fog colour by the specular alpha.
    state(HOST_D3DRS_SPECULARENABLE, 1);
    clear(0, 0, 0);
    // Red from the vertex colour plus blue from the specular gives magenta.
    draw(HOST_D3DPT_TRIANGLEFAN,
         {tl(0, 0, RED, 0.5f, 1, 0, 0, 0xFF0000FFu), tl(50, 0, RED, 0.5f, 1, 0, 0, 0xFF0000FFu),
          tl(50, 50, RED, 0.5f, 1, 0, 0, 0xFF0000FFu), tl(0, 50, RED, 0.5f, 1, 0, 0, 0xFF0000FFu)});
    expect_pixel(25, 25, rgb565(255, 0, 255));
    state(HOST_D3DRS_SPECULARENABLE, 0);
    state(HOST_D3DRS_FOGENABLE, 1);
    state(HOST_D3DRS_FOGCOLOR, 0xFF00FF00u);
    clear(0, 0, 0);
    // A specular alpha of 0 means full fog, so the red vertex colour disappears behind the fog's
    // green; the 255 that tl gives by default means none.
    draw(HOST_D3DPT_TRIANGLEFAN,
         {tl(0, 0, RED, 0.5f, 1, 0, 0, 0x00000000u), tl(50, 0, RED, 0.5f, 1, 0, 0, 0x00000000u),
          tl(50, 50, RED, 0.5f, 1, 0, 0, 0x00000000u), tl(0, 50, RED, 0.5f, 1, 0, 0, 0x00000000u)});
    expect_pixel(25, 25, pixel565(GREEN));
    state(HOST_D3DRS_FOGENABLE, 0);

    clear(0, 0, 0);
    // A level line on row 200. Row 202 has to stay black, so the line may not be drawn thick.
    draw(HOST_D3DPT_LINELIST, {tl(10, 200, WHITE), tl(200, 200, WHITE)});
    expect_pixel(100, 200, pixel565(WHITE));
    expect_pixel(100, 202, 0);
}

TEST_F(Pixels, LockSeesTheDrawingAndUnlockedWritesArePresented) {
    clear(0, 0, 0);
    quad(0, 0, 100, 100, RED);
    // Write into the back surface between draws.
    host_surface_desc *desc = dx_lock_surface(1);
    ASSERT_NE(desc, nullptr);
    // The pitch counts bytes, so the step of 10 rows is made on a byte pointer before the cast to
    // 16-bit pixels.
    auto *row =
        reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(desc->surface) + 10 * desc->pitch);
    // The lock has to wait for the quad drawn just before and hand its pixels back.
    EXPECT_EQ(row[50], pixel565(RED)); // what was drawn
    // Written to the right of the red quad, in columns the later draws do not touch, so only a
    // lost write could remove them.
    for (int x = 200; x < 300; x++)
        row[x] = 0x07E0;
    ASSERT_EQ(dx_unlock_surface(1), 1);
    // Drawing after the unlock keeps the written pixels.
    quad(0, 200, 100, 300, BLUE);
    // The flip comes outside a scene; afterwards the frame is read from surface 0, the front. A
    // new scene is begun so that TearDown finds one to end.
    host_device_end_scene(dev);
    dx_flip(app);
    ASSERT_EQ(host_device_begin_scene(dev), HOST_DD_OK);
    EXPECT_EQ(pixel(0, 250, 10), 0x07E0);
    EXPECT_EQ(pixel(0, 50, 50), pixel565(RED));
    EXPECT_EQ(pixel(0, 50, 250), pixel565(BLUE));
}

// The host's packing of a read-back frame into 5-6-5 gives the bytes the driver's own
// conversion gives, for every channel value (gradients across each channel, and a blend
// that leaves values between the vertex colours).
TEST_F(Pixels, ReadBackPacksAsTheDriverDoes) {
    // Draws the same frame with packing by the host switched on or off and returns its bytes.
    auto frame = [&](int packed) {
        host_gl_read_packed(packed);
        clear(3, 130, 250);
        state(HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_GOURAUD);
        // One channel climbs through all its values in each of the first two bands; in the third,
        // blue falls while red and green rise. Over 512 pixels a step of one value lasts about two
        // pixels, so none of the 256 is passed over.
        const uint32_t ends[3][2] = {
            {0xFF000000u, 0xFFFF0000u}, {0xFF000000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFF00u}};
        for (int band = 0; band < 3; band++) {
            float y0 = float(band * 100), y1 = y0 + 100.0f;
            draw(HOST_D3DPT_TRIANGLEFAN, {tl(0, y0, ends[band][0]), tl(512, y0, ends[band][1]),
                                          tl(512, y1, ends[band][1]), tl(0, y1, ends[band][0])});
        }
        state(HOST_D3DRS_ALPHABLENDENABLE, 1);
        state(HOST_D3DRS_SRCBLEND, HOST_D3DBLEND_SRCALPHA);
        state(HOST_D3DRS_DESTBLEND, HOST_D3DBLEND_INVSRCALPHA);
        // Alpha 0x5A is 90 / 255 = 0.35. Rows 50 to 349 cross all three bands and, from row 300
        // on, the cleared background.
        quad(100, 50, 400, 350, 0x5A30C090u);
        state(HOST_D3DRS_ALPHABLENDENABLE, 0);
        return back_bytes();
    };
    std::vector<uint8_t> driver = frame(0), host = frame(1);
    // Puts packing back on for later tests, whatever the order of the two frames.
    host_gl_read_packed(1);
    ASSERT_FALSE(host.empty());
    EXPECT_TRUE(host == driver);
}

// Triangle lists of one state drawn as one batch draw what they draw one by one: depth
// between the lists, flat colours, a list with a spare vertex, lists without indices, and
// the state or the texture's palette changing between lists.
TEST_F(Pixels, BatchedListsDrawAsTheyDoOneByOne) {
    // The indices run 0, 1, 2 over and over, so about a third of the texels are the key and show
    // what lies behind.
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; i++)
        texels[i] = i % 3;
    uint32_t handle = 0;
    host_surface *tex = texture(format_pal8(), 4, 4, texels, &handle);
    ASSERT_NE(tex, nullptr);
    host_palette_entry entries[256] = {};
    entries[1] = {200, 40, 40, 0};
    entries[2] = {40, 40, 200, 0};
    host_palette *palette = keyed_palette(tex, handle, entries);
    ASSERT_NE(palette, nullptr);
    // Draws one square with or without indices. The first corner has the given colour and the
    // others are red, green and blue, so a flat list shows the given colour alone.
    auto list = [&](float x, float y, float size, uint32_t color, float z, bool indexed,
                    std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3}) {
        std::vector<host_d3d_tlvertex> v = {tl(x, y, color, z, 1.0f, 0.0f, 0.0f),
                                            tl(x + size, y, RED, z, 1.0f, 1.0f, 0.0f),
                                            tl(x + size, y + size, GREEN, z, 1.0f, 1.0f, 1.0f),
                                            tl(x, y + size, BLUE, z, 1.0f, 0.0f, 1.0f)};
        if (indexed) {
            ASSERT_EQ(host_device_draw_indexed_primitive(
                          dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, v.data(), 4,
                          indices.data(), uint32_t(indices.size()), 0),
                      HOST_DD_OK);
        } else {
            // Seven vertices make two triangles and one left over. If a batch kept the spare one,
            // the triangles of the next list would start at the wrong vertex.
            std::vector<host_d3d_tlvertex> flat = {v[0], v[1], v[2], v[0], v[2], v[3], v[1]};
            draw(HOST_D3DPT_TRIANGLELIST, flat);
        }
    };
    // Sets every state it depends on, so both runs start alike although the first has changed
    // shading, texture and depth.
    auto frame = [&](int batch) {
        host_gl_batch(batch);
        clear(10, 20, 30);
        state(HOST_D3DRS_ZENABLE, 1);
        state(HOST_D3DRS_ZWRITEENABLE, 1);
        state(HOST_D3DRS_ZFUNC, HOST_D3DCMP_LESSEQUAL);
        state(HOST_D3DRS_TEXTUREHANDLE, 0);
        state(HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_GOURAUD);
        // The squares overlap at different depths: the second, at 0.3, covers part of the first at
        // 0.6, and the third, at 0.8, is hidden wherever it meets either.
        list(20, 20, 200, WHITE, 0.6f, true);
        list(120, 120, 200, 0xFF808000u, 0.3f, false);
        list(60, 200, 150, 0xFF00FFFFu, 0.8f, true, {0, 1, 2, 0, 2, 3, 1}); // a spare index
        state(HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_FLAT);
        list(250, 250, 120, 0xFFFF00FFu, 0.2f, true);
        list(330, 200, 120, 0xFF00FF00u, 0.9f, false);
        state(HOST_D3DRS_TEXTUREHANDLE, handle);
        state(HOST_D3DRS_COLORKEYENABLE, 1);
        list(400, 40, 160, WHITE, 0.4f, true);
        // Index 1 turns from red to green between two textured lists, so the first must keep the
        // old colour even when both are drawn late.
        entries[1] = {40, 200, 40, 0};
        host_palette_set_entries(palette, 0, 1, 1, &entries[1]);
        host_texture_palette_changed(tex, 1, 1);
        list(420, 260, 160, WHITE, 0.4f, false);
        // Puts the first colour back, so that the second run starts with the same palette.
        entries[1] = {200, 40, 40, 0};
        host_palette_set_entries(palette, 0, 1, 1, &entries[1]);
        host_texture_palette_changed(tex, 1, 1);
        state(HOST_D3DRS_TEXTUREHANDLE, 0);
        state(HOST_D3DRS_ZENABLE, 0);
        return back_bytes();
    };
    std::vector<uint8_t> one_by_one = frame(0), batched = frame(1);
    host_gl_batch(1);
    ASSERT_FALSE(batched.empty());
    EXPECT_TRUE(batched == one_by_one);
    // The palette change shows: texel (1, 0) of the two textured lists.
    auto at = [&](int x, int y) {
        // back_bytes packs rows without padding, 1280 bytes each, so (460, 60) starts at 60 * 1280
        // + 920 = 77720, with the low byte first.
        size_t i = size_t(y) * 640 * 2 + size_t(x) * 2;
        return uint16_t(batched[i] | batched[i + 1] << 8);
    };
    // The textured square starts at (400, 40) with 40 pixels a texel, so (460, 60) is texel (1,
    // 0), index 1. Shading is still flat and the first corner white, so the palette colour comes
    // through unchanged.
    EXPECT_EQ(at(460, 60), rgb565(200, 40, 40));
    EXPECT_EQ(at(480, 280), rgb565(40, 200, 40));
}

// One batch of lists of one palettised texture through two palettes: each list reads its
// own palette's copy of the texels, rows outside the texture addressed within that copy.
TEST_F(Pixels, BatchedListsThroughTwoPalettesAddressRowsWithinTheirOwn) {
    // All eight shades differ, so a row read from the other palette's copy cannot pass for the
    // right one.
    const uint8_t shades[2][4][3] = {
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}},
        {{0, 255, 255}, {255, 0, 255}, {128, 128, 128}, {255, 255, 255}}};
    host_palette_entry entries[2][256] = {};
    for (int p = 0; p < 2; p++)
        for (int i = 0; i < 4; i++)
            entries[p][i + 1] = {shades[p][i][0], shades[p][i][1], shades[p][i][2], 0};
    const int k = 8; // pixels a texel
    for (int n : {3, 4}) {
        uint32_t handle = 0;
        host_surface *tex = texture(format_pal8(), 1, n, indices_from_1(n), &handle);
        ASSERT_NE(tex, nullptr);
        host_palette *palette = keyed_palette(tex, handle, entries[0]);
        ASSERT_NE(palette, nullptr);
        // A column three textures high, v from -1 to 2, as a list.
        auto column = [&](float x) {
            // For n = 3 the column is 72 pixels high with v from -1 to 2, so a texel covers 8
            // rows.
            const float h = float(3 * n * k);
            std::vector<host_d3d_tlvertex> v = {tl(x, 0, WHITE, 0.5f, 1.0f, 0.0f, -1.0f),
                                                tl(x + 20, 0, WHITE, 0.5f, 1.0f, 1.0f, -1.0f),
                                                tl(x + 20, h, WHITE, 0.5f, 1.0f, 1.0f, 2.0f),
                                                tl(x, 0, WHITE, 0.5f, 1.0f, 0.0f, -1.0f),
                                                tl(x + 20, h, WHITE, 0.5f, 1.0f, 1.0f, 2.0f),
                                                tl(x, h, WHITE, 0.5f, 1.0f, 0.0f, 2.0f)};
            draw(HOST_D3DPT_TRIANGLELIST, v);
        };
        // There is one palette object, and its entries 1 to 4 are rewritten to change from one set
        // of shades to the other. Entry 0 stays as the key.
        auto use_palette = [&](int p) {
            ASSERT_EQ(host_palette_set_entries(palette, 0, 1, 4, &entries[p][1]), HOST_DD_OK);
            ASSERT_EQ(host_texture_palette_changed(tex, 1, 4), HOST_DD_OK);
        };
        for (uint32_t mode :
             {HOST_D3DTADDRESS_WRAP, HOST_D3DTADDRESS_MIRROR, HOST_D3DTADDRESS_CLAMP}) {
            auto frame = [&](int batch) {
                host_gl_batch(batch);
                state(HOST_D3DRS_TEXTUREADDRESS, mode);
                clear(0, 0, 0);
                // Four columns, 20 pixels wide and 40 apart, take the palettes in turn 0, 1, 0, 1,
                // so neighbours in a batch never share one.
                for (int i = 0; i < 4; i++) {
                    use_palette(i % 2);
                    column(float(40 * i));
                }
                // Ends on the first set of shades, so the next frame begins as this one did.
                use_palette(0);
                return back_bytes();
            };
            std::vector<uint8_t> one_by_one = frame(0), batched = frame(1);
            host_gl_batch(1);
            SCOPED_TRACE(testing::Message() << "n " << n << " mode " << mode);
            EXPECT_TRUE(batched == one_by_one);
            // The back surface still holds the batched frame, the last one drawn. Equality with
            // the other frame alone would miss an error made by both, so every texel is also
            // checked against its expected shade.
            for (int i = 0; i < 4; i++)
                for (int j = 0; j < 3 * n; j++) {
                    const uint8_t *c = shades[i % 2][addressed(j - n, n, mode)];
                    SCOPED_TRACE(testing::Message() << "column " << i << " row " << j);
                    expect_pixel(40 * i + 10, j * k + k / 2, rgb565(c[0], c[1], c[2]));
                }
        }
        host_release(palette);
        host_release(tex);
    }
}

TEST_F(Pixels, TextureMadeOnAnotherThreadIsUploadedBeforeUse) {
    host_surface *tex = nullptr;
    std::thread loader([&] {
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
        desc.width = desc.height = 4;
        desc.caps.caps = HOST_DDSCAPS_TEXTURE | HOST_DDSCAPS_SYSTEMMEMORY;
        desc.pixel_format = format_565();
        // Failure is reported by leaving tex null, which the test checks after the join.
        if (host_dd_create_surface(app->ddraw, &desc, &tex) != HOST_DD_OK) return;
        fill(tex, 4, 4, std::vector<uint32_t>(16, 0x001F));
    });
    // The join comes before tex is read, so the loader's writes are complete and visible to this
    // thread.
    loader.join();
    ASSERT_NE(tex, nullptr);
    uint32_t handle = 0;
    // The handle is asked for on the drawing thread, and the first draw has to bring in texels
    // that were written on the other one.
    ASSERT_EQ(host_texture_get_handle(tex, dev, &handle), HOST_DD_OK);
    state(HOST_D3DRS_TEXTUREHANDLE, handle);
    clear(0, 0, 0);
    quad(0, 0, 64, 64, WHITE);
    expect_pixel(32, 32, pixel565(BLUE));
    // Released on another thread, its names go at the next draw.
    std::thread([&] { host_release(tex); }).join();
    // The texture just released was still the selected one, so the state is cleared before drawing
    // again; the green quad then shows that plain drawing still works.
    state(HOST_D3DRS_TEXTUREHANDLE, 0);
    quad(0, 0, 64, 64, GREEN);
    expect_pixel(32, 32, pixel565(GREEN));
}

TEST_F(Pixels, WindowedPresentBlitsTheBackToTheFront) {
    dx_uninitialize(app);
    // The old device is gone and its scene with it. Should the restart below fail, TearDown must
    // not end a scene on it.
    dev = nullptr;
    // Starts from the record as it was before any display was opened, then sets the fields this
    // mode needs, with full_screen at 0, before start_ok opens the display again.
    app_record fresh = display_test::shared().pristine;
    *app = fresh;
    app->window = display_test::shared().window;
    app->client_width = 640;
    app->client_height = 480;
    app->software_device = 0;
    app->d3d2 = 1;
    app->full_screen = 0;
    start_ok();
    dev = app->d3d_device2;
    ASSERT_EQ(host_device_begin_scene(dev), HOST_DD_OK);
    clear(0, 0, 0);
    quad(0, 0, 100, 100, GREEN);
    host_device_end_scene(dev);
    dx_flip(app);
    ASSERT_EQ(host_device_begin_scene(dev), HOST_DD_OK);
    // Both a drawn and an undrawn pixel are checked, so the front must have received the black
    // background as well as the quad.
    EXPECT_EQ(pixel(0, 50, 50), pixel565(GREEN));
    EXPECT_EQ(pixel(0, 150, 50), 0);
    // The back keeps its pixels after a blit.
    EXPECT_EQ(pixel(1, 50, 50), pixel565(GREEN));
}

} // namespace

namespace {

// A background page of 16x16-texel tiles in a checkerboard of green and red, drawn as the
// field draws it: whole-pixel quads of 32x32 pixels, each the page's tile doubled, side by
// side across the screen, at several scroll positions. Every drawn tile is a green one, so
// a column or row of texels taken from a neighbour in the page shows as red.
class TileSeams : public Pixels {};

TEST_F(TileSeams, AScrolledGridOfTilesShowsNoTexelOfItsNeighbours) {
    // The page is 256 / 16 = 16 tiles on a side, and each tile is drawn at twice its size.
    constexpr int PAGE = 256, TILE = 16, SIDE = 32;
    std::vector<uint32_t> texels(PAGE * PAGE);
    // A tile is red when its column and row numbers add up to an odd number, so the four tiles
    // that share an edge with a green one are all red.
    for (int y = 0; y < PAGE; y++)
        for (int x = 0; x < PAGE; x++)
            texels[size_t(y * PAGE + x)] = ((x / TILE + y / TILE) & 1) ? 0xF800u : 0x07E0u;
    uint32_t handle = 0;
    host_surface *tex = texture(format_565(), PAGE, PAGE, texels, &handle);
    ASSERT_NE(tex, nullptr);
    state(HOST_D3DRS_TEXTUREHANDLE, handle);
    // The strip below runs top left, bottom left, top right, which is counter-clockwise on the
    // screen and would be lost with HOST_D3DCULL_CCW.
    state(HOST_D3DRS_CULLMODE, HOST_D3DCULL_NONE);
    // Fourteen positions from 0 to 39, which go past a full tile of 32 pixels.
    for (int scroll = 0; scroll < 40; scroll += 3) {
        clear(0, 0, 0);
        // The field's tile origin: (tile x + 160 - scroll) x 2, and 16 rows down.
        const int ox = -(scroll * 2) % SIDE, oy = 16 - (scroll % SIDE);
        // This number picks the page tile. Cell 21 gives cv = 1 and cell % 16 = 5; clearing the
        // lowest bit and putting in that of cv gives cu = 5, and 5 + 1 is even, so the tile is
        // green.
        int cell = scroll;
        // One row and one column beyond the screen's 15 and 20 make up for what scrolling moves
        // off: starting at x = -30, 21 tiles still reach 642.
        for (int ty = 0; ty < 480 / SIDE + 1; ty++)
            for (int tx = 0; tx < 640 / SIDE + 1; tx++) {
                // A green tile of the page: cells (cu, cv) with cu + cv even.
                const int cv = (cell / 16) % 16, cu = ((cell % 16) & ~1) | (cv & 1);
                // Steps of 7 take neighbouring quads from different places in the page.
                cell += 7;
                // Multiples of 1/16 are exact in a float, so a quad's edges fall exactly on the
                // tile's borders in the page, where the slightest overshoot would pick up red.
                const float u0 = float(cu * TILE) / PAGE, v0 = float(cv * TILE) / PAGE;
                const float span = float(TILE) / PAGE;
                const float x = float(ox + tx * SIDE), y = float(oy + ty * SIDE);
                draw(HOST_D3DPT_TRIANGLESTRIP,
                     {tl(x, y, WHITE, 0.5f, 1.0f, u0, v0),
                      tl(x, y + SIDE, WHITE, 0.5f, 1.0f, u0, v0 + span),
                      tl(x + SIDE, y, WHITE, 0.5f, 1.0f, u0 + span, v0),
                      tl(x + SIDE, y + SIDE, WHITE, 0.5f, 1.0f, u0 + span, v0 + span)});
            }
        // One lock serves for the whole scan instead of one for each of its 286720 pixels, and it
        // is given up before the next clear.
        host_surface_desc *desc = dx_lock_surface(1);
        ASSERT_NE(desc, nullptr);
        int red = 0, first_x = -1, first_y = -1;
        // Rows 16 to 463 are covered at every scroll position, as the first row of tiles starts no
        // lower than 16 and the last ends no higher than -15 + 512 = 497.
        for (int y = 16; y < 464; y++)
            for (int x = 0; x < 640; x++) {
                uint16_t v;
                memcpy(&v, static_cast<uint8_t *>(desc->surface) + y * desc->pitch + x * 2, 2);
                // Counts any pixel that is not green, so a black gap between quads fails as well
                // as a red seam. The count rises only on a mismatch, and the position kept is that
                // of the first one.
                if (distance565(v, pixel565(GREEN)) > 1 && red++ == 0) first_x = x, first_y = y;
            }
        dx_unlock_surface(1);
        EXPECT_EQ(red, 0) << "scroll " << scroll << ": first at " << first_x << "," << first_y;
    }
    host_release(tex);
}

} // namespace
