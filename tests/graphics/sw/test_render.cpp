// Render states as the software back end keeps them, texture loads with and without a
// conversion, palette writes and their half colours, blend descriptions and matrices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/dx_mat.h"
#include "graphics/sw/sw_render.h"
#include "sw_fixture.h"
#include "tex_fixture.h"

namespace {

render_state make_state(uint32_t mask, uint32_t value) {
    render_state s{};
    s.mask = mask;
    s.value = value;
    s.shade_mode = HOST_D3DSHADE_GOURAUD;
    return s;
}

const uint32_t BIT = 1;

class RenderState : public sw_test::sw_fixture {};

TEST_F(RenderState, TheFastPathTouchesOnlyTextureBlendAndShade) {
    memset(groups->values, 7, sizeof groups->values);
    render_state s = make_state(BIT << RS_TEXTURE | BIT << RS_BLEND | BIT << RS_SHADING,
                                BIT << RS_BLEND | BIT << RS_SHADING);
    s.blend_mode = 1;
    sw_apply_render_state(&s, app);
    EXPECT_EQ(groups->blend_mode, 1);
    EXPECT_EQ(groups->gouraud, 1);
    EXPECT_EQ(groups->current_texture, nullptr);
    for (int id : {RS_Z_TEST, RS_COLOR_KEY, RS_NO_CULL, RS_DITHER, RS_WRAP_U})
        EXPECT_EQ(groups->values[id], 7) << id;
}

// The culling bytes follow the device's one cull mode: "no culling" on holds until a cull
// order is set, by slot 24 or by a state with the order in its mask; turning it off alone
// changes nothing.
TEST_F(RenderState, CullingOffHoldsUntilACullOrderIsSet) {
    render_state off = make_state(BIT << RS_NO_CULL | BIT << RS_Z_TEST, BIT << RS_NO_CULL);
    sw_apply_render_state(&off, app);
    EXPECT_EQ(groups->values[RS_NO_CULL], 1);
    EXPECT_EQ(groups->values[RS_Z_TEST], 0);
    render_state cleared = make_state(BIT << RS_NO_CULL | BIT << RS_DITHER, 0);
    sw_apply_render_state(&cleared, app);
    EXPECT_EQ(groups->values[RS_NO_CULL], 1);
    sw_set_render_state(RS_NO_CULL, 0, app);
    EXPECT_EQ(groups->values[RS_NO_CULL], 1) << "turning it off leaves the mode";
    render_state cw = make_state(BIT << RS_NO_CULL | BIT << RS_CULL_ORDER | BIT << RS_DITHER,
                                 BIT << RS_CULL_ORDER);
    sw_apply_render_state(&cw, app);
    EXPECT_EQ(groups->values[RS_NO_CULL], 0);
    EXPECT_EQ(groups->values[RS_CULL_ORDER], 1);
    sw_set_render_state(RS_NO_CULL, 1, app);
    EXPECT_EQ(groups->values[RS_NO_CULL], 1);
    sw_set_render_state(RS_CULL_ORDER, 0, app);
    EXPECT_EQ(groups->values[RS_NO_CULL], 0);
    EXPECT_EQ(groups->values[RS_CULL_ORDER], 0);
    // "No culling" on in a state wins over the order it also holds.
    render_state both = make_state(BIT << RS_NO_CULL | BIT << RS_CULL_ORDER | BIT << RS_DITHER,
                                   BIT << RS_NO_CULL | BIT << RS_CULL_ORDER);
    sw_apply_render_state(&both, app);
    EXPECT_EQ(groups->values[RS_NO_CULL], 1);
    EXPECT_EQ(groups->values[RS_CULL_ORDER], 1);
}

TEST_F(RenderState, BlendModeAndShading) {
    render_state s = make_state(BIT << RS_BLEND | BIT << RS_Z_TEST, BIT << RS_Z_TEST);
    s.blend_mode = 0;
    groups->blend_mode = 1;
    sw_apply_render_state(&s, app);
    EXPECT_EQ(groups->blend_mode, 4); // blending off: opaque, whatever the state's mode
    s.value |= BIT << RS_BLEND;
    sw_apply_render_state(&s, app);
    EXPECT_EQ(groups->blend_mode, 0);
    render_state override_state = make_state(0, 0);
    override_state.blend_mode = 3;
    app->blend_override = 1;
    app->blend_override_state = &override_state;
    sw_apply_render_state(&s, app);
    EXPECT_EQ(groups->blend_mode, 3);
    app->blend_override = 0;
    sw_apply_blend_state(2, app);
    EXPECT_EQ(groups->blend_mode, 2);
    // Gouraud only with the value bit, a gouraud shade mode and no flat-shading option.
    render_state g = make_state(BIT << RS_SHADING | BIT << RS_DITHER, BIT << RS_SHADING);
    sw_apply_render_state(&g, app);
    EXPECT_EQ(groups->gouraud, 1);
    g.shade_mode = HOST_D3DSHADE_FLAT;
    sw_apply_render_state(&g, app);
    EXPECT_EQ(groups->gouraud, 0);
    g.shade_mode = HOST_D3DSHADE_GOURAUD;
    app->flat_shading_override = 1;
    sw_apply_render_state(&g, app);
    EXPECT_EQ(groups->gouraud, 0);
    app->flat_shading_override = 0;
    sw_apply_state(nullptr, app);
    sw_set_render_state(40, 1, app); // outside the bytes: ignored
}

TEST_F(RenderState, TexturesBringTheirPageColourKey) {
    sw_test::fake_texture t(true, 4, 4, [](int, int) { return 0u; });
    uint8_t flags[2] = {0, 1};
    t.palette.page_flags_present = 1;
    t.palette.page_flags = flags;
    t.palette.pages = 2;
    t.tex.current_page = 1;
    render_state s = make_state(BIT << RS_TEXTURE | BIT << RS_Z_TEST, BIT << RS_TEXTURE);
    s.tex = &t.tex;
    sw_apply_render_state(&s, app);
    EXPECT_EQ(groups->current_texture, &t.tex);
    EXPECT_EQ(groups->values[RS_COLOR_KEY], 1);
    t.tex.current_page = 0;
    sw_apply_render_state(&s, app);
    EXPECT_EQ(groups->values[RS_COLOR_KEY], 0);
    // Without page flags the texture data's own flag; texturing off binds nothing.
    t.palette.page_flags_present = 0;
    t.data.color_key = 1;
    sw_apply_render_state(&s, app);
    EXPECT_EQ(groups->values[RS_COLOR_KEY], 1);
    s.value = 0;
    sw_apply_render_state(&s, app);
    EXPECT_EQ(groups->current_texture, nullptr);
}

TEST_F(RenderState, TextureLoadsConvertOnlyWhenTheFormatsDiffer) {
    tex_format *screen = nullptr;
    for (list_node *n = app->tex_formats ? app->tex_formats->head : nullptr; n; n = n->next)
        if (!static_cast<tex_format *>(n->item)->format.palettised)
            screen = static_cast<tex_format *>(n->item);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->format.bits_per_pixel, 16);
    // Data already in the screen's format: nothing allocated or converted.
    tex_data *same = tex_data_create();
    same->format = screen->format;
    same->format.width = 2;
    same->format.height = 2;
    same->pixels = static_cast<uint8_t *>(mem_calloc(1, 8, "test", __LINE__));
    texture *a = sw_tex_load(nullptr, same, screen);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(same->sw_copy, nullptr);
    // 32-bit data: converted into a 16-bit copy.
    tex_data *wide = tex_data_create();
    pixfmt_set(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, &wide->format);
    wide->format.width = 2;
    wide->format.height = 1;
    wide->keep_near_black = 1;
    const uint32_t texels[2] = {0xFFFF0000u, 0xFF0000FFu};
    wide->pixels = static_cast<uint8_t *>(mem_malloc(8, "test", __LINE__));
    memcpy(wide->pixels, texels, 8);
    texture *b = sw_tex_load(nullptr, wide, screen);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(wide->sw_copy, nullptr);
    const auto *copy = static_cast<const uint16_t *>(wide->sw_copy);
    EXPECT_EQ(copy[0], 0xF800);
    EXPECT_EQ(copy[1], 0x001F);
    // Without a format the texture comes back as it was.
    EXPECT_EQ(sw_tex_load(a, same, nullptr), a);
    tex_free(a);
    tex_free(b);
    tex_data_free(same);
    tex_data_free(wide);
}

// The half colours of a write follow the entries written, from the destination index on.
TEST_F(RenderState, PaletteWritesHalveTheDestinationEntries) {
    tex_palette *p = tex_palette_create(0, 8, 256, 256, nullptr);
    ASSERT_NE(p, nullptr);
    const uint32_t colors[4] = {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u};
    EXPECT_EQ(sw_palette_write(2, 2, colors, 10, p), 1);
    EXPECT_EQ(p->screen_pixels[10], 0xFFFFu);
    EXPECT_EQ(p->screen_pixels[11], 0xF800u);
    EXPECT_EQ(p->translated[10], 0x7BEFu);
    EXPECT_EQ(p->translated[11], 0x7800u);
    EXPECT_EQ(p->translated[2], 0u);
    EXPECT_EQ(sw_palette_write(0, 4, colors, 254, p), 0); // past the table
    EXPECT_EQ(sw_palette_write(0, 1, colors, 0, nullptr), 0);
    EXPECT_EQ(sw_palette_upload(0, 16, 0, p, nullptr), 1);
    tex_palette_free(p);
}

TEST_F(RenderState, BlendDescriptionAndMatrices) {
    for (int mode : {0, 1, 4, 9}) {
        const blend_desc *d = sw_get_blend_desc(mode, app);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->valid, 1);
        EXPECT_EQ(d->sort, 0);
        EXPECT_EQ(d->alpha, 0);
    }
    matrix_set set{};
    float_matrix first{}, second{};
    first.m[0][0] = 1;
    second.m[0][0] = 2;
    sw_set_matrix(0, &first, &set, app);
    EXPECT_EQ(set.world, &first); // adopted
    sw_set_matrix(0, &second, &set, app);
    EXPECT_EQ(set.world, &first); // then copied into
    EXPECT_EQ(first.m[0][0], 2.0f);
    sw_set_matrix(2, &second, &set, app);
    EXPECT_EQ(set.projection, &second);
    sw_set_matrix(5, &first, &set, app);
    EXPECT_EQ(set.view, nullptr);
    EXPECT_EQ(sw_group_buffers_alloc(nullptr), 0);
}

} // namespace
