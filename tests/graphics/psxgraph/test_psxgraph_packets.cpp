// Console packets into batch vertices: the set chosen by blending and overrides, every
// packet family in 2-D and 3-D, colour and palette conversion, the one-shot settings
// and the packets that draw nothing.
#include <cmath>
#include <functional>
#include <string>

#include "graphics/psxgraph/psxgraph_fixture.h"

using namespace psxgraph_test;

namespace {

// Follows a packet from its bytes to the vertices it leaves in a batch. The code byte picks the
// primitive family, and together with the blending settings and overrides it picks the layer set;
// coordinates come from the packet in 2-D mode and from the projected slots otherwise. Most
// settings last for one packet, so tests set them again before each draw and often start a new
// frame to bring the counts back to zero. Textured batches are bound to every existing set in
// SetUp, which means a textured packet's batch alone does not tell which set was chosen.
class PsxPackets : public psxgraph_fixture {
  protected:
    prim_batch *tex_tri = nullptr, *tex_quad = nullptr, *tex_gtri = nullptr, *tex_gquad = nullptr;

    void SetUp() override {
        psxgraph_fixture::SetUp();
        tex_tri = tex_batch(PRIM_T2D);
        tex_quad = tex_batch(PRIM_S2D);
        tex_gtri = tex_batch(PRIM_TGT2D);
        tex_gquad = tex_batch(PRIM_SGT2D);
        ASSERT_TRUE(tex_tri && tex_quad && tex_gtri && tex_gquad);
        for (int s : {0, 1, 4, 5, 6}) {
            // The binding kind is the packet code without its two low bits: 0x24 >> 2 is 9, and
            // the next three give 11, 13 and 15.
            psx_bind_texture(0x24 >> 2, s, tex_tri);
            psx_bind_texture(0x2C >> 2, s, tex_quad);
            psx_bind_texture(0x34 >> 2, s, tex_gtri);
            psx_bind_texture(0x3C >> 2, s, tex_gquad);
        }
    }

    // Moves the instance list to a new generation, which makes drawn() report 0 for every batch
    // until it is used again.
    void next_frame() { instance_list_reset(app->instances); }

    // Primitives drawn into any batch of any set this frame.
    int total_drawn() {
        int n = 0;
        for (psx_batch_set *s : psx_get_layers()->sets) {
            if (!s) continue;
            for (prim_batch *b : {s->line_flat, s->line_gouraud, s->tri_flat, s->quad_flat,
                                  s->tri_gouraud, s->quad_gouraud})
                n += drawn(b);
        }
        // Textured batches are counted from the fixture's list and not through the sets; each is
        // bound in several sets and would be counted more than once.
        for (prim_batch *b : textured)
            n += drawn(b);
        return n;
    }

    // Writes a slot directly, without projecting. x, y and z are values before the division by w.
    void set_slot(int n, float x, float y, float z, float w) {
        const float v[4] = {x, y, z, w};
        psx_gte_set_vertex(n, v);
    }
};

TEST_F(PsxPackets, BlendingAndOverridesChooseTheSet) {
    struct row {
        const char *name;
        uint8_t code;
        int mode;  // -1: left at the default
        int alpha; // -1: not set
        int layer_override, opaque_override;
        int set; // -1: nothing drawn
        // Expected top byte of the vertex colour.
        uint32_t alpha_out;
    };
    // Bit 1 of the code makes a packet semi-transparent. Mode 0 goes to set 0 with the alpha that
    // was set, mode 1 to set 1 with 255, and mode 3 to set 1 with 64; modes 2 and 7 draw nothing.
    // The layer override moves mode 0 to set 5. Opaque packets go to set 4, or to set 6 under the
    // opaque override, and keep alpha 255 whatever was set.
    const row rows[] = {
        {"semi default", 0x22, -1, -1, 0, 0, 1, 0xFF},
        {"semi mode 0", 0x22, 0, 0x80, 0, 0, 0, 0x80},
        {"semi mode 0 override", 0x23, 0, 0x80, 1, 0, 5, 0x80},
        {"semi mode 1 keeps 255", 0x22, 1, 0x80, 0, 0, 1, 0xFF},
        {"semi mode 3", 0x22, 3, -1, 0, 0, 1, 64},
        {"semi mode 2", 0x22, 2, -1, 0, 0, -1, 0},
        {"semi mode 7", 0x22, 7, -1, 0, 0, -1, 0},
        {"opaque", 0x20, -1, -1, 0, 0, 4, 0xFF},
        {"opaque bit 0 ignored", 0x21, 0, 0x10, 1, 0, 4, 0xFF},
        {"opaque override", 0x20, -1, -1, 0, 1, 6, 0xFF},
        {"semi ignores the opaque override", 0x22, -1, -1, 0, 1, 1, 0xFF},
    };
    int marker = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        next_frame();
        // Alpha lasts across packets, unlike the mode and the overrides, so each row has to
        // restore it.
        psx_set_alpha(0xFF);
        if (r.alpha >= 0) psx_set_alpha(r.alpha);
        if (r.mode >= 0) psx_set_semitrans_mode(r.mode);
        // A non-null pointer switches the override on.
        if (r.layer_override) psx_set_layer_override(&marker);
        psx_set_opaque_override(r.opaque_override);
        psx_set_2d_mode(1);
        packet(r.code, 1, 2, 3).xy(8, 0, 0).xy(12, 10, 0).xy(16, 0, 10).draw();
        for (int s : {0, 1, 4, 5, 6}) {
            SCOPED_TRACE(s);
            // All five sets are checked, so a packet drawn into a second set as well would be
            // noticed.
            EXPECT_EQ(drawn(set(s)->tri_flat), s == r.set ? 1 : 0);
        }
        if (r.set >= 0) {
            const host_d3d_tlvertex v = vertex(set(r.set)->tri_flat, 0);
            EXPECT_EQ(v.color, r.alpha_out << 24 | 0x010203u);
        }
        // Every one-shot setting is back for the next packet: additive, 3-D.
        next_frame();
        // A small triangle with w of 1, so that the packet below is not dropped as lying behind
        // the eye.
        set_slot(0, 0, 0, 0, 1);
        set_slot(1, 1, 0, 0, 1);
        set_slot(2, 0, 1, 0, 1);
        packet(0x22).draw();
        // A leftover mode 0 would have put this in set 0, and a leftover mode 2 would have drawn
        // nothing.
        EXPECT_EQ(drawn(set(1)->tri_flat), 1);
        EXPECT_EQ(total_drawn(), 1);
    }
}

struct expected_vertex {
    float x, y;
    uint32_t color;
    float u = 0, v = 0; // texels; checked for textured batches only
};

TEST_F(PsxPackets, EveryFamilyWritesItsVerticesIn2d) {
    struct row {
        const char *name;
        packet p;
        // Picks the field to inspect from set 4, where all of these packets go because bit 1 of
        // their codes is clear.
        std::function<prim_batch *(psx_batch_set *)> batch;
        // Two for the three-point line, one for all others.
        int prims;
        std::vector<expected_vertex> v;
    };
    // Untextured colours pass through unchanged, with alpha 255 on top: 10, 20, 30 is 0A, 14, 1E.
    const uint32_t C = 0xFF0A141Eu; // (10, 20, 30) kept as it is
    const uint32_t T = 0xFF804020u; // (0x40, 0x20, 0x10) doubled
    auto flat_tri = [](psx_batch_set *s) { return s->tri_flat; };
    auto flat_quad = [](psx_batch_set *s) { return s->quad_flat; };
    auto tex_q = [](psx_batch_set *s) { return s->tex_quad; };
    // Quads list their corners as top left, top right, bottom left, bottom right. The rectangle at
    // (10, 20) with size 30 by -5 therefore reaches x 40 and y 15, since a negative height is
    // taken as signed. A dot becomes a triangle one unit wide and high. The three-point line
    // repeats its middle vertex to make two separate lines. Sprites add their size to the texel
    // start as well: 8 by 4 from (16, 32) ends at (24, 36).
    const row rows[] = {
        {"flat triangle",
         packet(0x20, 10, 20, 30).xy(8, 1, 2).xy(12, 3, 4).xy(16, -5, 6),
         flat_tri,
         1,
         {{1, 2, C}, {3, 4, C}, {-5, 6, C}}},
        {"flat quad",
         packet(0x28, 10, 20, 30).xy(8, 1, 2).xy(12, 3, 4).xy(16, 5, 6).xy(20, 7, 8),
         flat_quad,
         1,
         {{1, 2, C}, {3, 4, C}, {5, 6, C}, {7, 8, C}}},
        {"gouraud triangle",
         packet(0x30, 1, 2, 3)
             .xy(8, 1, 2)
             .rgb(12, 4, 5, 6)
             .xy(16, 3, 4)
             .rgb(20, 7, 8, 9)
             .xy(24, 5, 6),
         [](psx_batch_set *s) { return s->tri_gouraud; },
         1,
         {{1, 2, 0xFF010203u}, {3, 4, 0xFF040506u}, {5, 6, 0xFF070809u}}},
        {"flat line",
         packet(0x40, 10, 20, 30).xy(8, 1, 2).xy(12, 300, -4),
         [](psx_batch_set *s) { return s->line_flat; },
         1,
         {{1, 2, C}, {300, -4, C}}},
        {"gouraud line",
         packet(0x50, 1, 2, 3).xy(8, 1, 2).rgb(12, 4, 5, 6).xy(16, 3, 4),
         [](psx_batch_set *s) { return s->line_gouraud; },
         1,
         {{1, 2, 0xFF010203u}, {3, 4, 0xFF040506u}}},
        {"three-point line",
         packet(0x58, 1, 2, 3)
             .xy(8, 1, 2)
             .rgb(12, 4, 5, 6)
             .xy(16, 3, 4)
             .rgb(20, 7, 8, 9)
             .xy(24, 5, 6),
         [](psx_batch_set *s) { return s->line_gouraud; },
         2,
         {{1, 2, 0xFF010203u}, {3, 4, 0xFF040506u}, {3, 4, 0xFF040506u}, {5, 6, 0xFF070809u}}},
        {"rectangle",
         packet(0x60, 10, 20, 30).xy(8, 10, 20).s16(12, 30).s16(14, -5),
         flat_quad,
         1,
         {{10, 20, C}, {40, 20, C}, {10, 15, C}, {40, 15, C}}},
        {"8 by 8 rectangle",
         packet(0x70, 10, 20, 30).xy(8, 10, 20),
         flat_quad,
         1,
         {{10, 20, C}, {18, 20, C}, {10, 28, C}, {18, 28, C}}},
        {"16 by 16 rectangle",
         packet(0x78, 10, 20, 30).xy(8, 10, 20),
         flat_quad,
         1,
         {{10, 20, C}, {26, 20, C}, {10, 36, C}, {26, 36, C}}},
        {"dot",
         packet(0x68, 10, 20, 30).xy(8, 7, 8),
         flat_tri,
         1,
         {{7, 8, C}, {8, 8, C}, {7, 9, C}}},
        {"textured triangle",
         packet(0x24, 0x40, 0x20, 0x10)
             .xy(8, 1, 2)
             .uv(12, 0, 8)
             .xy(16, 3, 4)
             .uv(20, 16, 24)
             .xy(24, 5, 6)
             .uv(28, 32, 40),
         [](psx_batch_set *s) { return s->tex_tri; },
         1,
         {{1, 2, T, 0, 8}, {3, 4, T, 16, 24}, {5, 6, T, 32, 40}}},
        {"textured quad",
         packet(0x2C, 0x40, 0x20, 0x10)
             .xy(8, 1, 2)
             .uv(12, 0, 8)
             .xy(16, 3, 4)
             .uv(20, 16, 24)
             .xy(24, 5, 6)
             .uv(28, 32, 40)
             .xy(32, 7, 8)
             .uv(36, 255, 128),
         tex_q,
         1,
         {{1, 2, T, 0, 8}, {3, 4, T, 16, 24}, {5, 6, T, 32, 40}, {7, 8, T, 255, 128}}},
        {"textured gouraud triangle",
         packet(0x34, 0x40, 0x20, 0x10)
             .xy(8, 1, 2)
             .uv(12, 0, 8)
             .rgb(16, 0x80, 0, 1)
             .xy(20, 3, 4)
             .uv(24, 16, 24)
             .rgb(28, 2, 3, 4)
             .xy(32, 5, 6)
             .uv(36, 32, 40),
         [](psx_batch_set *s) { return s->tex_gtri; },
         1,
         {{1, 2, T, 0, 8}, {3, 4, 0xFFFF0002u, 16, 24}, {5, 6, 0xFF040608u, 32, 40}}},
        {"textured gouraud quad",
         packet(0x3C, 0x40, 0x20, 0x10)
             .xy(8, 1, 2)
             .uv(12, 0, 8)
             .rgb(16, 1, 1, 1)
             .xy(20, 3, 4)
             .uv(24, 16, 24)
             .rgb(28, 2, 2, 2)
             .xy(32, 5, 6)
             .uv(36, 32, 40)
             .rgb(40, 3, 3, 3)
             .xy(44, 7, 8)
             .uv(48, 48, 56),
         [](psx_batch_set *s) { return s->tex_gquad; },
         1,
         {{1, 2, T, 0, 8},
          {3, 4, 0xFF020202u, 16, 24},
          {5, 6, 0xFF040404u, 32, 40},
          {7, 8, 0xFF060606u, 48, 56}}},
        {"sprite",
         packet(0x64, 0x40, 0x20, 0x10).xy(8, 5, 6).uv(12, 16, 32).s16(16, 8).s16(18, 4),
         tex_q,
         1,
         {{5, 6, T, 16, 32}, {13, 6, T, 24, 32}, {5, 10, T, 16, 36}, {13, 10, T, 24, 36}}},
        {"8 by 8 sprite",
         packet(0x74, 0x40, 0x20, 0x10).xy(8, 5, 6).uv(12, 16, 32),
         tex_q,
         1,
         {{5, 6, T, 16, 32}, {13, 6, T, 24, 32}, {5, 14, T, 16, 40}, {13, 14, T, 24, 40}}},
        {"16 by 16 sprite",
         packet(0x7C, 0x40, 0x20, 0x10).xy(8, 5, 6).uv(12, 16, 32),
         tex_q,
         1,
         {{5, 6, T, 16, 32}, {21, 6, T, 32, 32}, {5, 22, T, 16, 48}, {21, 22, T, 32, 48}}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        next_frame();
        // Sets depth and reciprocal w and also turns on 2-D mode, which the previous packet
        // cleared.
        psx_set_2d(0.25f, 0.5f);
        r.p.draw();
        prim_batch *b = r.batch(set(4));
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(drawn(b), r.prims);
        // Equal totals prove that no other batch received anything.
        EXPECT_EQ(total_drawn(), r.prims);
        // Untextured batches have a zero scale, and their texture coordinates are not compared.
        const bool tex = b->u_scale != 0.0f;
        for (size_t i = 0; i < r.v.size(); i++) {
            SCOPED_TRACE(i);
            const host_d3d_tlvertex v = vertex(b, int(i));
            // Exact comparison is possible because 2-D positions are small whole numbers converted
            // without scaling.
            EXPECT_EQ(v.sx, r.v[i].x);
            EXPECT_EQ(v.sy, r.v[i].y);
            EXPECT_EQ(v.sz, 0.25f);
            EXPECT_EQ(v.rhw, 0.5f);
            EXPECT_EQ(v.color, r.v[i].color);
            if (tex) {
                // 256 is the default size in tex_batch, so texel 16 becomes 0.0625.
                EXPECT_FLOAT_EQ(v.tu, r.v[i].u / 256.0f);
                EXPECT_FLOAT_EQ(v.tv, r.v[i].v / 256.0f);
            }
        }
    }
}

TEST_F(PsxPackets, GouraudQuadsTakeTheFourAlphaBytes) {
    // Lasting, so one call serves both codes. The four bytes go to vertices 0 to 3 in order.
    psx_set_alpha4(0x11, 0x22, 0x33, 0x44);
    for (uint8_t code : {0x38, 0x3A}) {
        SCOPED_TRACE(code);
        next_frame();
        // Affects only the second code, 0x3A, which is semi-transparent and lands in set 0; 0x38
        // is opaque and goes to set 4.
        psx_set_semitrans_mode(0);
        psx_set_2d_mode(1);
        packet(code, 1, 2, 3).rgb(12, 4, 5, 6).rgb(20, 7, 8, 9).rgb(28, 10, 11, 12).draw();
        prim_batch *b = set(code == 0x38 ? 4 : 0)->quad_gouraud;
        ASSERT_EQ(drawn(b), 1);
        // The opaque quad takes these alpha bytes too, while the flat opaque packets tested
        // earlier keep 255.
        const uint32_t expected[4] = {0x11010203u, 0x22040506u, 0x33070809u, 0x440A0B0Cu};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(vertex(b, i).color, expected[i]);
    }
}

TEST_F(PsxPackets, TexturedColoursDoubleAndSaturate) {
    uint8_t out[4];
    // Input is red, green, blue, alpha, but the output is stored blue first, to match the vertex
    // colour in memory. Blue 0x7F doubles to 0xFE, red 0x80 would be 0x100 and stops at 0xFF, and
    // alpha is copied.
    psx_packet_color(0x80, 0x40, 0x7F, 0x33, out);
    EXPECT_EQ(out[0], 0xFE);
    EXPECT_EQ(out[1], 0x80);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], 0x33);
    psx_packet_color(0xFF, 0x00, 0x81, 0, out);
    // 0xFF and 0x81 both exceed 255 when doubled, and neither may wrap around.
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(out[0], 0xFF);

    psx_set_2d_mode(1);
    packet(0x2C, 0x80, 0x40, 0x7F).draw();
    // The same doubling seen through a packet: red saturates, green becomes 0x80 and blue 0xFE.
    EXPECT_EQ(vertex(tex_quad, 0).color, 0xFFFF80FEu);
    psx_set_2d_mode(1);
    packet(0x28, 0x80, 0x40, 0x7F).draw();
    // The same bytes without a texture are not doubled.
    EXPECT_EQ(vertex(set(4)->quad_flat, 0).color, 0xFF80407Fu);
}

TEST_F(PsxPackets, TextureWindowAndPaletteIndex) {
    struct row {
        int source_bpp, clut_y;
        uint32_t page, clut;
        int32_t out[5];
    };
    // The CLUT word holds x / 16 in its low six bits and the row above them, so 3 gives 48 and the
    // row is 70. The last output is the row relative to the texture's own: 70 - 64 = 6, or 0 when
    // the texture's row is 80, never negative. The page word is split differently for 4 and 8
    // bits, and at 16 bits those two outputs stay unwritten.
    const row rows[] = {
        {4, 64, 0x01FF, 70u << 6 | 3, {48, 70, 0x019F, 3, 6}},
        {8, 64, 0x01FF, 70u << 6 | 3, {48, 70, 0x007F, 3, 6}},
        {16, 64, 0x01FF, 70u << 6 | 3, {48, 70, -1, -1, 6}},
        {8, 80, 0x0080, 70u << 6, {0, 70, 0, 1, 0}}, // CLUT row above the texture's
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.source_bpp);
        prim_batch *b = tex_batch(PRIM_S2D, 256, 256, r.clut_y, r.source_bpp);
        ASSERT_NE(b, nullptr);
        // The -1 values show which entries the call leaves alone.
        int32_t out[5] = {-1, -1, -1, -1, -1};
        psx_texture_window(r.page, r.clut, b, out);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(out[i], r.out[i]) << i;
    }
    int32_t out[5] = {-1, -1, -1, -1, -1};
    // Without a batch, or with one that has no texture as below, just the palette index is
    // written, as 0.
    psx_texture_window(0x1FF, 0xFFFF, nullptr, out);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[0], -1);
    out[4] = -1;
    prim_batch bare = {};
    psx_texture_window(0x1FF, 0xFFFF, &bare, out);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[3], -1);

    // The index reaches the primitive's page byte and the batch's single page.
    prim_batch *b = tex_batch(PRIM_S2D, 256, 256, 64, 8);
    // Replaces the binding in set 4 alone, the set that opaque packets use.
    psx_bind_texture(0x2C >> 2, 4, b);
    psx_set_2d_mode(1);
    // The CLUT word lies at byte 14, beside the first texture coordinates; row 70 against the
    // texture's 64 gives index 6.
    packet(0x2C).s16(14, int16_t(70 << 6)).draw();
    ASSERT_EQ(drawn(b), 1);
    EXPECT_EQ(*b->page_cursor, 6);
    EXPECT_EQ(b->single_page, 6);
    // Sprites take the CLUT at 14 and no page word.
    psx_set_2d_mode(1);
    packet(0x7C).s16(14, int16_t(66 << 6)).draw();
    // 66 - 64 = 2, replacing the 6 left by the quad.
    EXPECT_EQ(*b->page_cursor, 2);
    EXPECT_EQ(b->single_page, 2);
}

TEST_F(PsxPackets, ThreeDimensionalPacketsReadTheProjectedSlots) {
    // Each slot has its own w, so mixing up slots or skipping the division changes the result: 100
    // / 2 is 50, -30 / 3 is -10, 8 / 4 is 2 and 10 / 5 is 2.
    set_slot(0, 100, 50, 2, 2);
    set_slot(1, -30, 60, 3, 3);
    set_slot(2, 8, 8, 1, 4);
    set_slot(3, 10, 20, 5, 5);
    struct row {
        const char *name;
        uint8_t code;
        std::function<prim_batch *(psx_batch_set *)> batch;
        int vertices, prims;
    };
    const row rows[] = {
        {"flat triangle", 0x20, [](psx_batch_set *s) { return s->tri_flat; }, 3, 1},
        {"flat quad", 0x28, [](psx_batch_set *s) { return s->quad_flat; }, 4, 1},
        {"gouraud triangle", 0x30, [](psx_batch_set *s) { return s->tri_gouraud; }, 3, 1},
        {"gouraud quad", 0x38, [](psx_batch_set *s) { return s->quad_gouraud; }, 4, 1},
        {"textured triangle", 0x24, [](psx_batch_set *s) { return s->tex_tri; }, 3, 1},
        {"textured quad", 0x2C, [](psx_batch_set *s) { return s->tex_quad; }, 4, 1},
        {"textured gouraud triangle", 0x34, [](psx_batch_set *s) { return s->tex_gtri; }, 3, 1},
        {"textured gouraud quad", 0x3C, [](psx_batch_set *s) { return s->tex_gquad; }, 4, 1},
        {"line", 0x40, [](psx_batch_set *s) { return s->line_flat; }, 2, 1},
        {"gouraud line", 0x50, [](psx_batch_set *s) { return s->line_gouraud; }, 2, 1},
    };
    // The slots above divided by their w; the last array is 1 / w.
    const float sx[4] = {50, -10, 2, 2}, sy[4] = {25, 20, 2, 4}, sz[4] = {1, 1, 0.25f, 1};
    const float rhw[4] = {0.5f, 1.0f / 3.0f, 0.25f, 0.2f};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        next_frame();
        // The packet's own coordinates are not read in 3-D.
        packet(r.code, 1, 2, 3).xy(8, 999, 999).xy(12, 999, 999).draw();
        prim_batch *b = r.batch(set(4));
        ASSERT_EQ(drawn(b), r.prims);
        // Checks vertex i against slot i, so the slot order must be kept.
        for (int i = 0; i < r.vertices; i++) {
            SCOPED_TRACE(i);
            const host_d3d_tlvertex v = vertex(b, i);
            EXPECT_FLOAT_EQ(v.sx, sx[i]);
            EXPECT_FLOAT_EQ(v.sy, sy[i]);
            EXPECT_FLOAT_EQ(v.sz, sz[i]);
            EXPECT_FLOAT_EQ(v.rhw, rhw[i]);
        }
    }
    // The three-point line is two lines through slots 0-2; the dot one triangle at slot 0.
    next_frame();
    packet(0x58).draw();
    ASSERT_EQ(drawn(set(4)->line_gouraud), 2);
    // Index 2 starts the second line, which repeats slot 1 at x -10 and ends at slot 2.
    EXPECT_FLOAT_EQ(vertex(set(4)->line_gouraud, 2).sx, -10);
    EXPECT_FLOAT_EQ(vertex(set(4)->line_gouraud, 3).sx, 2);
    packet(0x68).draw();
    ASSERT_EQ(drawn(set(4)->tri_flat), 1);
    // Slot 0 projects to (50, 25). The other two vertices lie one unit to the right and one below,
    // with the same reciprocal w.
    EXPECT_FLOAT_EQ(vertex(set(4)->tri_flat, 1).sx, 51);
    EXPECT_FLOAT_EQ(vertex(set(4)->tri_flat, 2).sy, 26);
    EXPECT_FLOAT_EQ(vertex(set(4)->tri_flat, 2).rhw, 0.5f);
}

TEST_F(PsxPackets, VerticesBehindTheEyeDropThePrimitive) {
    set_slot(0, 1, 1, 1, 1);
    set_slot(1, 1, 1, 1, 1);
    set_slot(3, 1, 1, 1, 1);
    // Only w above zero is accepted. NaN is included because it fails every ordered comparison and
    // could slip past a test for w <= 0.
    for (float w : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(w);
        set_slot(2, 1, 1, 1, w);
        next_frame();
        // All of these read slot 2. The three-point line is dropped whole, even though its first
        // line uses just slots 0 and 1.
        for (uint8_t code : {0x20, 0x28, 0x30, 0x3C, 0x58})
            packet(code).draw();
        EXPECT_EQ(total_drawn(), 0);
        // Line and dot do not read slot 2.
        packet(0x40).draw();
        packet(0x68).draw();
        EXPECT_EQ(total_drawn(), 2);
    }
}

TEST_F(PsxPackets, RectanglesAndSpritesDrawOnlyIn2d) {
    // Valid slots, so a packet that wrongly took the 3-D path would show up as drawn.
    set_slot(0, 40, 40, 1, 2);
    set_slot(1, 60, 40, 1, 2);
    set_slot(2, 40, 60, 1, 2);
    for (uint8_t code : {0x60, 0x64, 0x70, 0x74, 0x78, 0x7C})
        packet(code).s16(16, 8).s16(18, 8).draw();
    EXPECT_EQ(total_drawn(), 0);
    // 2-D mode lasts one packet: the triangle after the sprite reads the slots.
    psx_set_2d_mode(1);
    packet(0x7C).xy(8, 1, 1).draw();
    EXPECT_EQ(drawn(tex_quad), 1);
    packet(0x20).xy(8, 5, 5).draw();
    ASSERT_EQ(drawn(set(4)->tri_flat), 1);
    // 40 / 2 from slot 0, not the 5 in the packet.
    EXPECT_FLOAT_EQ(vertex(set(4)->tri_flat, 0).sx, 20);
}

TEST_F(PsxPackets, PerVertexDepthsWaitForTheNextGouraudQuad) {
    // Arguments come in pairs of depth and reciprocal w, one pair for each corner.
    psx_set_2d_quad(0.1f, 0.9f, 0.2f, 0.8f, 0.3f, 0.7f, 0.4f, 0.6f);
    // The triangle uses up 2-D mode and takes the first pair for all its vertices, but leaves the
    // per-vertex request pending.
    packet(0x20).draw();
    prim_batch *tri = set(4)->tri_flat;
    ASSERT_EQ(drawn(tri), 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(vertex(tri, i).sz, 0.1f);
        EXPECT_EQ(vertex(tri, i).rhw, 0.9f);
    }
    prim_batch *quad = set(4)->quad_gouraud;
    // Has to be set again because the triangle consumed it; otherwise the quad would read the
    // projected slots.
    psx_set_2d_mode(1);
    packet(0x38).draw();
    ASSERT_EQ(drawn(quad), 1);
    const float z[4] = {0.1f, 0.2f, 0.3f, 0.4f}, rhw[4] = {0.9f, 0.8f, 0.7f, 0.6f};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(vertex(quad, i).sz, z[i]);
        EXPECT_EQ(vertex(quad, i).rhw, rhw[i]);
    }
    // The flag was used up: the next quad has one pair again.
    psx_set_2d_mode(1);
    packet(0x38).draw();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(vertex(quad, i).sz, 0.1f);
}

TEST_F(PsxPackets, DisabledDrawingStillResetsTheOneShotState) {
    psx_set_layers_enabled(0);
    EXPECT_EQ(psx_layers_enabled(), 0);
    // Set once before the loop: the first packet must clear both settings although it draws
    // nothing.
    psx_set_semitrans_mode(0);
    psx_set_2d_mode(1);
    for (uint8_t code : {0x20, 0x22, 0x2C, 0x40, 0x60, 0x7C})
        packet(code).draw();
    EXPECT_EQ(total_drawn(), 0);
    psx_set_layers_enabled(1);
    // Slots for the packet below, which has to be read as 3-D.
    set_slot(0, 0, 0, 0, 1);
    set_slot(1, 1, 0, 0, 1);
    set_slot(2, 0, 1, 0, 1);
    packet(0x22).draw(); // additive and 3-D again
    // Had mode 0 survived the disabled packets, this triangle would be in set 0.
    EXPECT_EQ(drawn(set(1)->tri_flat), 1);
    EXPECT_EQ(total_drawn(), 1);
}

TEST_F(PsxPackets, PacketsWithoutABranchOrBatchDrawNothing) {
    for (int code : {0x00, 0x1F, 0x44, 0x48, 0x4C, 0x54, 0x5C, 0x6C, 0x80, 0xC0, 0xFF}) {
        SCOPED_TRACE(code);
        // With 2-D mode on, neither empty slots nor the 3-D limits of rectangles can explain an
        // empty result.
        psx_set_2d_mode(1);
        packet(uint8_t(code)).draw();
    }
    psx_draw_prim(nullptr);
    EXPECT_EQ(total_drawn(), 0);
    // Nothing bound in set 0: its textured packets are dropped.
    psx_set_semitrans_mode(0);
    psx_set_2d_mode(1);
    // Clears the field in every set that exists, so no other set could take the packet either.
    for (psx_batch_set *s : psx_get_layers()->sets)
        if (s) s->tex_quad = nullptr;
    // 0x2E is the semi-transparent form of the textured quad, which mode 0 sends to set 0.
    packet(0x2E).draw();
    EXPECT_EQ(total_drawn(), 0);
    // Without layer sets nothing is drawn.
    psx_layers_free();
    psx_set_2d_mode(1);
    packet(0x20).draw();
    // An emitter given a null batch returns without drawing.
    psx_emit_tile_2d(0, 0, 1, 1, 0, 1, 0, nullptr);
}

TEST_F(PsxPackets, BindingsFollowTheKindAndTheLayerOverride) {
    prim_batch *b = tex_quad;
    struct row {
        int kind;
        prim_batch *psx_batch_set::*field;
    };
    // Flat quads of several kinds share one field, while the even kinds listed bind nothing.
    const row rows[] = {{9, &psx_batch_set::tex_tri},
                        {11, &psx_batch_set::tex_quad},
                        {25, &psx_batch_set::tex_quad},
                        {29, &psx_batch_set::tex_quad},
                        {31, &psx_batch_set::tex_quad},
                        {13, &psx_batch_set::tex_gtri},
                        {15, &psx_batch_set::tex_gquad},
                        {8, nullptr},
                        {10, nullptr},
                        {24, nullptr}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.kind);
        // Clears the textured fields for each row but carries over the set's own six batches,
        // which must stay reachable to be freed.
        psx_batch_set *s = set(1);
        *s = psx_batch_set{s->line_flat,   s->line_gouraud, s->tri_flat, s->quad_flat,
                           s->tri_gouraud, s->quad_gouraud, nullptr,     nullptr,
                           nullptr,        nullptr};
        psx_bind_texture(r.kind, 1, b);
        for (auto f : {&psx_batch_set::tex_tri, &psx_batch_set::tex_quad, &psx_batch_set::tex_gtri,
                       &psx_batch_set::tex_gquad})
            EXPECT_EQ(s->*f, f == r.field ? b : nullptr);
    }
    // The override sends bindings to set 5 until the next packet clears it.
    int marker = 0;
    set(5)->tex_tri = nullptr;
    set(0)->tex_tri = nullptr;
    psx_set_layer_override(&marker);
    // Asks for set 0, but the pending override redirects it.
    psx_bind_texture(9, 0, b);
    EXPECT_EQ(set(5)->tex_tri, b);
    EXPECT_EQ(set(0)->tex_tri, nullptr);
    // A null packet is enough to clear the override.
    psx_draw_prim(nullptr);
    psx_bind_texture(9, 0, b);
    EXPECT_EQ(set(0)->tex_tri, b);
    // Empty entries and numbers outside the set do nothing.
    psx_bind_texture(9, 2, b);
    psx_bind_texture(9, 7, b);
    psx_bind_texture(9, -1, b);
}

TEST_F(PsxPackets, EmittersCalledDirectly) {
    // The battle-entry transition's quad: texel coordinates times the batch's scales.
    prim_batch *b = tex_batch(PRIM_S2D, 128, 64);
    // Four positions, then four texel pairs, the palette index, and the common depth and
    // reciprocal w. The texture is 128 by 64, so the last corner's texels 64 and 32 both come out
    // as 0.5.
    psx_emit_tex_quad_2d(0x80FFFFFFu, 0, 0, 10, 0, 0, 10, 10, 10, 0, 0, 64, 0, 0, 32, 64, 32, 3,
                         0.5f, 2.0f, b);
    ASSERT_EQ(drawn(b), 1);
    EXPECT_EQ(vertex(b, 3).sx, 10.0f);
    EXPECT_FLOAT_EQ(vertex(b, 3).tu, 0.5f);
    EXPECT_FLOAT_EQ(vertex(b, 3).tv, 0.5f);
    EXPECT_EQ(vertex(b, 3).color, 0x80FFFFFFu);
    EXPECT_EQ(b->single_page, 3);

    // One projected vertex with raw texture words into the current primitive.
    const float_vector4 slot = {8, 4, 2, 2};
    // Overwrites vertex 2 of the quad drawn above without reserving a new primitive. The two words
    // are the bit patterns of 1.0 and 2.0 and are stored as they are, with no scaling; the
    // position is 8 / 2 = 4.
    psx_emit_vertex_3d(&slot, 0xFF123456u, 0x3F800000u, 0x40000000u, 2, b);
    host_d3d_tlvertex v = vertex(b, 2);
    EXPECT_EQ(v.sx, 4.0f);
    EXPECT_EQ(v.rhw, 0.5f);
    EXPECT_EQ(v.tu, 1.0f);
    EXPECT_EQ(v.tv, 2.0f);
    psx_emit_vertex_3d(&slot, 0, 0, 0, 4, b); // outside the primitive
    // The last corner still has its own x, so index 4 wrote nothing over it.
    EXPECT_EQ(vertex(b, 3).sx, 10.0f);

    // A quad is refused by a triangle batch instead of spilling into the next primitive.
    const float x[4] = {0, 1, 0, 1}, y[4] = {0, 0, 1, 1};
    psx_emit_quad_2d(0, x, y, 0, 1, set(4)->tri_flat);
    // The refusal comes before anything is reserved, so the count stays at 0.
    EXPECT_EQ(drawn(set(4)->tri_flat), 0);
    // This and the next two calls must accept a null batch.
    psx_emit_quad_2d(0, x, y, 0, 1, nullptr);
    psx_draw_sprite(0, 0, 8, 8, 0, 0, 0, 1, 0, 0, nullptr);
    psx_emit_dot_3d(0, &slot, nullptr);
}

} // namespace
