// Every span member against hand-worked pixels of a 4 x 4 square (two triangles over
// x 2..5, y 1..4): flat, gouraud and per-line colours, the depth test and its writes, the
// average and additive blends, palettised and direct texels with and without the colour
// key, the DX table, and the members that draw nothing.
#include <gtest/gtest.h>

#include <vector>

#include "sw_fixture.h"
#include "tex_fixture.h"

namespace {

using sw_test::fake_texture;

const uint32_t RED = 0xFFFF0000u, GREEN = 0xFF00FF00u, BLUE = 0xFF0000FFu, WHITE = 0xFFFFFFFFu;

class Span : public sw_test::sw_fixture {
  protected:
    bool in_square(int x, int y) const { return x >= 2 && x <= 5 && y >= 1 && y <= 4; }
    // The square's pixels are `inside(x, y)`; every other pixel is `outside`.
    template <typename F> void expect_square(F inside, uint16_t outside) {
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 10; x++)
                EXPECT_EQ(pixel(x, y), in_square(x, y) ? inside(x, y) : outside) << x << "," << y;
    }
    void use_texture(fake_texture *t, uint32_t flags = 0) {
        groups->current_texture = t ? &t->tex : nullptr;
        render_group g{};
        g.raster_options = flags;
        sw_bind_texture(&g, app);
    }
};

TEST_F(Span, FlatOpaqueTestsAndWritesDepth) {
    fill_depth(0xFFFF);
    square(2, 1, 6, 5, RED);
    expect_square([&](int, int) { return rgb(RED); }, 0);
    EXPECT_EQ(depth(3, 2), 8192); // z 0.5 in the band of scale 16384
    EXPECT_EQ(depth(6, 2), 0xFFFF);
    // Equal depth passes; a nearer stored value keeps its pixel.
    set_depth(4, 3, 8191);
    square(2, 1, 6, 5, BLUE);
    EXPECT_EQ(pixel(3, 2), rgb(BLUE));
    EXPECT_EQ(pixel(4, 3), rgb(RED));
    EXPECT_EQ(s->tri->pixel_total, 32);
}

TEST_F(Span, FlatFillWithoutDepth) {
    groups->values[RS_Z_TEST] = 0;
    select();
    fill_depth(0);
    square(2, 1, 6, 5, GREEN);
    expect_square([&](int, int) { return rgb(GREEN); }, 0);
    EXPECT_EQ(depth(3, 2), 0);
}

TEST_F(Span, AverageAndAdditiveBlendsTestDepthButNeverWriteIt) {
    fill_depth(0xFFFF);
    fill_frame(0xFFFF);
    groups->blend_mode = 0;
    select();
    square(2, 1, 6, 5, WHITE);
    // The average of white with itself loses each channel's lowest bit.
    expect_square([](int, int) { return uint16_t(0xF7DE); }, 0xFFFF);
    EXPECT_EQ(depth(3, 2), 0xFFFF);
    groups->blend_mode = 1;
    select();
    square(2, 1, 6, 5, WHITE);
    // Two full-intensity pixels add to full intensity.
    expect_square([](int, int) { return uint16_t(0xFFFF); }, 0xFFFF);
    // Black plus red averages to half red; the depth test still holds.
    fill_frame(0);
    set_depth(2, 1, 100);
    groups->blend_mode = 0;
    select();
    square(2, 1, 6, 5, RED);
    expect_square([](int x, int y) { return uint16_t(x == 2 && y == 1 ? 0 : 0x7800); }, 0);
    EXPECT_EQ(depth(3, 2), 0xFFFF);
}

TEST_F(Span, BlendsWithoutTheirTablesDrawNothing) {
    const uint32_t *half = s->tri->half_color_table;
    s->tri->half_color_table = nullptr;
    for (int mode : {0, 1}) {
        groups->blend_mode = mode;
        select();
        square(2, 1, 6, 5, WHITE);
    }
    s->tri->half_color_table = half;
    EXPECT_EQ(changed(0), 0);
}

TEST_F(Span, GouraudWithoutItsChannelTablesDrawsNothing) {
    const int32_t *red = s->tri->red_table;
    s->tri->red_table = nullptr;
    groups->gouraud = 1;
    for (uint32_t flags : {0u, uint32_t(SW_RASTER_LINE_GOURAUD)}) {
        select(flags);
        square4(2, 1, 6, 5, {RED, GREEN, BLUE, WHITE});
    }
    s->tri->red_table = red;
    EXPECT_EQ(changed(0), 0);
}

TEST_F(Span, GouraudPerPixelAndPerLine) {
    groups->gouraud = 1;
    select();
    // Red rises by 16 per pixel from 0 at x = 2.
    const std::vector<uint32_t> c = {0xFF000000u, 0xFF400000u, 0xFF400000u, 0xFF000000u};
    square4(2, 1, 6, 5, c);
    auto red = [&](int r) { return rgb(0xFF000000u | uint32_t(r) << 16); };
    expect_square([&](int x, int) { return red(16 * (x - 2)); }, 0);
    // Per line: the left edge's colour across the line. The upper triangle's left edge
    // is the diagonal (x = y + 1), the lower one's the square's left side.
    fill_frame(0);
    fill_depth(0xFFFF);
    select(SW_RASTER_LINE_GOURAUD);
    EXPECT_EQ(s->raster.routines.kind, SW_GOURAUD_LINE);
    square4(2, 1, 6, 5, c);
    expect_square([&](int x, int y) { return red(x >= y + 1 ? 16 * (y - 1) : 0); }, 0);
}

TEST_F(Span, GouraudChannelsOutsideTheTablesAreClamped) {
    groups->gouraud = 1;
    select();
    TRIANGLE &t = *s->tri;
    t.y_start = 2;
    t.height = 1;
    t.left_x = {0, 2};
    t.right_x = {0, 5};
    t.left_x_inc = t.right_x_inc = {0, 0};
    t.left_z = t.z = {0, 0};
    t.left_z_inc = t.dz_dx = {0, 0};
    t.left_r = t.r = {0, 300};
    t.dr_dx = {0, -200}; // 300, 100, -100
    t.left_g = t.g = t.left_b = t.b = {0, 0};
    t.dg_dx = t.db_dx = t.left_r_inc = t.left_g_inc = t.left_b_inc = {0, 0};
    fill_depth(0xFFFF);
    s->raster.routines.span(&t);
    EXPECT_EQ(pixel(2, 2), rgb(RED));
    EXPECT_EQ(pixel(3, 2), rgb(0xFF640000u));
    EXPECT_EQ(pixel(4, 2), 0);
}

TEST_F(Span, FlatAveragedColour) {
    groups->gouraud = 1;
    select(SW_RASTER_AVERAGED);
    EXPECT_EQ(s->raster.routines.kind, SW_FLAT_AVERAGED);
    // Red 0, 90, 180, 30: the triangles (0, 1, 2) and (0, 2, 3) average 90 and 70.
    square4(2, 1, 6, 5, {0xFF000000u, 0xFF5A0000u, 0xFFB40000u, 0xFF1E0000u});
    expect_square([&](int x, int y) { return rgb(x > y ? 0xFF5A0000u : 0xFF460000u); }, 0);
}

// Texel (x, y) of a 4 x 4 texture is index 4y + x; palette entry i is a pixel of its own.
fake_texture indexed_texture() {
    fake_texture t(true, 4, 4, [](int x, int y) { return uint32_t(4 * y + x); });
    for (int i = 0; i < 256; i++)
        t.screen[size_t(i)] = uint32_t(0x0800 + i);
    return t;
}

TEST_F(Span, PalettisedTexelsWithAndWithoutTheColourKey) {
    fake_texture t = indexed_texture();
    for (int key : {1, 0}) {
        SCOPED_TRACE(key);
        fill_frame(0xAAAA);
        fill_depth(0xFFFF);
        groups->values[RS_COLOR_KEY] = uint8_t(key);
        use_texture(&t);
        square(2, 1, 6, 5, WHITE);
        expect_square(
            [&](int x, int y) {
                const int index = 4 * (y - 1) + (x - 2);
                return uint16_t(key && index == 0 ? 0xAAAA : 0x0800 + index);
            },
            0xAAAA);
        EXPECT_EQ(depth(2, 1), key ? 0xFFFF : 8192); // a keyed texel writes no depth
    }
}

TEST_F(Span, DirectTexelsWithAndWithoutTheColourKey) {
    fake_texture t(false, 4, 4,
                   [](int x, int y) { return uint32_t(x == 0 && y == 0 ? 0 : 0x100 * y + x + 1); });
    for (int key : {1, 0}) {
        SCOPED_TRACE(key);
        fill_frame(0xAAAA);
        groups->values[RS_COLOR_KEY] = uint8_t(key);
        use_texture(&t);
        square(2, 1, 6, 5, WHITE);
        expect_square(
            [&](int x, int y) {
                const int tx = x - 2, ty = y - 1;
                if (tx == 0 && ty == 0) return uint16_t(key ? 0xAAAA : 0);
                return uint16_t(0x100 * ty + tx + 1);
            },
            0xAAAA);
    }
}

TEST_F(Span, TexelsWrapAtTheTextureSize) {
    fake_texture t = indexed_texture();
    groups->values[RS_COLOR_KEY] = 0;
    use_texture(&t);
    // u from 7 (width + 3) across the square: column 3, 0, 1, 2.
    square(2, 1, 6, 5, WHITE, 0.5f, 1.75f, 2.75f);
    expect_square([](int x, int y) { return uint16_t(0x0800 + 4 * (y - 1) + ((x + 1) & 3)); }, 0);
}

TEST_F(Span, PalettisedTexelsWithoutDepth) {
    fake_texture t = indexed_texture();
    groups->values[RS_Z_TEST] = 0;
    groups->values[RS_COLOR_KEY] = 1;
    use_texture(&t);
    fill_depth(0);
    square(2, 1, 6, 5, WHITE);
    EXPECT_EQ(pixel(3, 1), 0x0801);
    EXPECT_EQ(pixel(2, 1), 0); // keyed
    EXPECT_EQ(depth(3, 1), 0);
}

TEST_F(Span, TexturedBlends) {
    fake_texture t(false, 4, 4, [](int, int) { return 0xFFFFu; });
    groups->values[RS_COLOR_KEY] = 0;
    fill_frame(0xFFFF);
    groups->blend_mode = 0;
    use_texture(&t);
    square(2, 1, 6, 5, WHITE);
    expect_square([](int, int) { return uint16_t(0xF7DE); }, 0xFFFF);
    groups->blend_mode = 1;
    use_texture(&t);
    square(2, 1, 6, 5, WHITE);
    expect_square([](int, int) { return uint16_t(0xFFFF); }, 0xFFFF);
}

// The DX table steps along the line from the line's first texel; reads stay inside
// the texture (here 2 texels per pixel run past its 16 texels and wrap).
TEST_F(Span, DxTableSteps) {
    fake_texture t = indexed_texture();
    groups->values[RS_COLOR_KEY] = 0;
    use_texture(&t, SW_RASTER_DX_TABLE);
    EXPECT_EQ(s->raster.routines.span, sw_span_tex_opaque[9]);
    square(2, 1, 6, 5, WHITE);
    expect_square([](int x, int y) { return uint16_t(0x0800 + 4 * (y - 1) + (x - 2)); }, 0);
    fill_frame(0);
    fill_depth(0xFFFF);
    square(2, 1, 18, 2, WHITE, 0.5f, 0.0f, 8.0f, 0.0f, 0.25f);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(pixel(2 + k, 1), 0x0800 + ((2 * k) & 15)) << k;
}

// Blends 2 and 3 have no member and draw nothing; without the depth test every other
// colour source and blend draws as it does with it (the effects' layer draws so).
TEST_F(Span, MembersThatDrawNothingAndMembersWithoutDepth) {
    fake_texture direct(false, 4, 4, [](int, int) { return 0x1234u; });
    fake_texture indexed = indexed_texture();
    struct setting {
        const char *what;
        int z, gouraud, blend;
        fake_texture *tex;
        bool draws;
    } settings[] = {
        {"blend 2", 1, 0, 2, nullptr, false},
        {"blend 3", 1, 0, 3, &indexed, false},
        {"gouraud without depth", 0, 1, 4, nullptr, true},
        {"direct texels without depth", 0, 0, 4, &direct, true},
        {"average without depth", 0, 0, 0, nullptr, true},
        {"additive gouraud without depth", 0, 1, 1, nullptr, true},
        {"textured average without depth", 0, 0, 0, &indexed, true},
        {"textured additive without depth", 0, 0, 1, &direct, true},
    };
    for (const setting &c : settings) {
        SCOPED_TRACE(c.what);
        fill_frame(0);
        groups->values[RS_Z_TEST] = uint8_t(c.z);
        groups->gouraud = c.gouraud;
        groups->blend_mode = c.blend;
        use_texture(c.tex);
        square(2, 1, 6, 5, WHITE);
        if (c.draws)
            EXPECT_GT(changed(0), 10);
        else
            EXPECT_EQ(changed(0), 0);
    }
    // A blend mode outside the table keeps the span routine chosen before.
    groups->values[RS_Z_TEST] = 1;
    groups->blend_mode = 4;
    use_texture(nullptr);
    groups->blend_mode = 7;
    use_texture(nullptr);
    square(2, 1, 6, 5, WHITE);
    EXPECT_EQ(pixel(3, 3), 0xFFFF);
}

} // namespace
