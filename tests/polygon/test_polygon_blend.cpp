// Model materials: attribute render states, blend modes set on every state of a model
// through the device's blend descriptions, texture binding by owner tag, and palettised
// texture data drawn into a 16-bit buffer.
#include <gtest/gtest.h>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_tex.h"
#include "graphics/pixfmt.h"
#include "host/host_display.h"
#include "poly_fixture.h"
#include "polygon/plytopd.h"
#include "polygon/polygon_blend.h"
#include "support/capture.h"

namespace {

// Turns a render state number into its mask bit. The number must lie from 0 to 31, since a larger
// shift of a 32-bit value is undefined.
constexpr uint32_t bit(int id) {
    return 1u << id;
}

TEST(ply_attribute_state, kinds_flags_and_textures) {
    struct row {
        const char *name;
        int32_t kind, flags, texture;
        uint32_t value;
        uint32_t shade;
        int32_t blend;
    };
    // The rows are built from these two sets: base is expected in each row and tex is added for
    // the textured kinds, so a row spells out just what its flags change.
    const uint32_t base = bit(RS_SHADING) | bit(RS_DITHER) | bit(RS_Z_TEST) | bit(RS_Z_WRITE);
    const uint32_t tex = bit(RS_TEXTURE) | bit(RS_BILINEAR) | bit(RS_PERSPECTIVE);
    const row rows[] = {
        {"flat opaque", 0, 0, 0, base, 1, 4},
        {"gouraud colour", 1, 0, 0, base, 2, 4},
        {"textured flat, mode 3", 3, 0x1C, 5, base | tex | bit(RS_BLEND), 1, 3},
        {"bits 3-5 without bit 2", 0, 0x18, 0, base, 1, 4},
        {"gouraud textured double-sided, mode 0", 4, 0x6, 2,
         base | tex | bit(RS_NO_CULL) | bit(RS_BLEND), 2, 0},
        {"mode 7 is opaque", 2, 0x3C, 1, base | tex, 1, 7},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        ply_attribute a{};
        a.kind = r.kind;
        a.flags = r.flags;
        a.texture_index = r.texture;
        // Three different words show which one lands where: spare[2] must hold 13, the third, and
        // not a neighbour.
        a.state_words[0] = 11, a.state_words[1] = 12, a.state_words[2] = 13;
        render_state *s = ply_attribute_state(&a);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->value, r.value);
        // The mask names the texture and shading bits even for an untextured state, but the blend
        // bit only when blending is on. Mode 7, from flags 0x3C, keeps its number in blend_mode
        // and still leaves the bit out.
        const uint32_t blend_in_mask = r.value & bit(RS_BLEND);
        EXPECT_EQ(s->mask, bit(RS_TEXTURE) | bit(RS_SHADING) | blend_in_mask);
        EXPECT_EQ(s->shade_mode, r.shade);
        EXPECT_EQ(s->blend_mode, r.blend);
        EXPECT_EQ(s->ambient, 0xFFFFFFFFu);
        EXPECT_EQ(s->tex, nullptr);
        // Kinds from 2 up are textured. Below that the texture index and the state words of the
        // attribute are ignored and the state keeps zeros.
        bool textured = r.kind >= 2;
        EXPECT_EQ(s->owner_tag, textured ? r.texture : 0);
        EXPECT_EQ(s->spare[2], textured ? 13 : 0);
        render_state_free(s);
    }
}

// A device whose blend descriptions exist for mode 1 only.
blend_desc g_mode1 = {1, 1, 200, HOST_D3DBLEND_ONE, 2, HOST_D3DBLEND_ONE, 2, 0, 7};
// Returning null for other modes makes the caller take its path for a missing description, which
// prints BLEND MODE NOT FOUND.
blend_desc *mode1_only(int mode, app_record *) {
    return mode == 1 ? &g_mode1 : nullptr;
}

// Puts an app record with this device in place for the test and restores the previous one
// afterwards. The record is a member of the fixture, so the process-wide pointer must be put back
// before the fixture goes away.
class blend_app : public testing::Test {
  protected:
    app_record app{};
    driver_table *table = nullptr;
    app_record *saved = nullptr;
    void SetUp() override {
        table = driver_table_alloc();
        ASSERT_NE(table, nullptr);
        table->get_blend_desc = mode1_only;
        app_set_driver_table(table, &app);
        app.debug_output = 1;
        saved = app_get();
        app_set(&app);
    }
    void TearDown() override {
        app_set(saved);
        app_set_driver_table(nullptr, &app);
        driver_table_free(table);
    }
};

TEST_F(blend_app, reapply_and_set_all_go_through_the_device) {
    polygon_data p{};
    render_state states[2] = {};
    // Both states are given their modes before the device is asked, so that state 1 has values of
    // its own to keep when no description is found.
    render_state_set_blend(0, 1, &states[0]);
    render_state_set_blend(0, 2, &states[1]);
    p.render_states = states;
    p.render_state_count = 2;

    testing::internal::CaptureStderr();
    polygon_reapply_blend(&p);
    std::string out = testing::internal::GetCapturedStderr();
    // Mode 1 takes the device's description; mode 2 has none and keeps its own values.
    EXPECT_EQ(states[0].blend_mode, 1);
    EXPECT_EQ(states[0].alpha, 200);
    EXPECT_EQ(states[0].sort, 1);
    EXPECT_EQ(states[0].blend_last, 7u);
    EXPECT_EQ(states[1].blend_mode, 2);
    EXPECT_EQ(states[1].alpha, 255);
    EXPECT_EQ(states[1].src_blend, uint32_t(HOST_D3DBLEND_INVSRCCOLOR));
    EXPECT_EQ(states[1].dest_blend, uint32_t(HOST_D3DBLEND_ONE));
    // The exact text shows that the message came once, for mode 2 alone.
    EXPECT_EQ(out, "BLEND MODE NOT FOUND \n");

    // The second number of the pair is the mode. 6 means that each state keeps its own mode, which
    // is why the device is asked again and the line for mode 2 comes back; 4 makes both states
    // opaque.
    const int32_t keep[2] = {0, 6}, opaque[2] = {0, 4};
    testing::internal::CaptureStderr();
    polygon_set_blend_all(keep, &p, &app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "BLEND MODE NOT FOUND \n");
    EXPECT_EQ(states[0].blend_mode, 1);
    polygon_set_blend_all(opaque, &p, &app);
    for (const render_state &s : states) {
        EXPECT_EQ(s.blend_mode, 4);
        // Opaque means that the blend bit leaves the mask, not merely that the mode number
        // changes.
        EXPECT_EQ(s.mask & bit(RS_BLEND), 0u);
        EXPECT_EQ(s.src_blend, uint32_t(HOST_D3DBLEND_ONE));
    }
    polygon_set_blend_all(nullptr, &p, &app); // nothing without a pair
}

TEST(polygon_textures, bound_by_owner_tag_within_the_count) {
    render_state states[4] = {};
    // With two textures just tag 0 can match: tag 1 is in range but its state is made untextured
    // below, 5 is past the count and -1 is negative.
    const int32_t tags[4] = {0, 1, 5, -1};
    for (int i = 0; i < 4; i++) {
        states[i].value = bit(RS_TEXTURE);
        states[i].owner_tag = tags[i];
        states[i].alpha = 60 + i;
        states[i].blend_mode = i;
    }
    states[1].value = 0; // untextured: left alone
    polygon_data p{};
    p.render_states = states;
    p.render_state_count = 4;
    tex_data data[2] = {};
    // The value -9 marks a texture that was not written to. Texture 0 must take alpha 60 and mode
    // 0 from state 0, while texture 1 keeps the marker.
    data[0].replacement_alpha = data[1].replacement_alpha = -9;
    tex_data *textures[2] = {&data[0], &data[1]};
    // Without an app record no texture is made, but the blend values are handed over.
    polygon_bind_textures(nullptr, 2, textures, &p, nullptr);
    EXPECT_EQ(data[0].replacement_alpha, 60);
    EXPECT_EQ(data[0].blend_mode, 0);
    EXPECT_EQ(data[1].replacement_alpha, -9);
    for (const render_state &s : states)
        EXPECT_EQ(s.tex, nullptr);

    // No state holds a texture at this point, so the release has to cope with null entries. The
    // bind after it has a count of 2 but no array, and must not index it.
    polygon_release_textures(&p);
    polygon_bind_textures(nullptr, 2, nullptr, &p, nullptr);
}

TEST(tex_data_blit16, palette_colours_clipped_and_alpha_zero_skipped) {
    pixel_format screen{};
    // Five bits of red, six of green and five of blue, without alpha: full red is 0xF800 and full
    // blue 0x001F.
    pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &screen);
    int32_t red[PIXFMT_TABLE_ENTRIES], green[PIXFMT_TABLE_ENTRIES], blue[PIXFMT_TABLE_ENTRIES];
    pixfmt_build_channel_tables(red, green, blue, &screen);
    app_record app{};
    // The zero pointers stand two entries into the tables, so an index of -2 or -1 still falls
    // inside the array. The three must be shifted alike, or the channels would be read from
    // different offsets.
    app.red_table_zero = red + 2;
    app.green_table_zero = green + 2;
    app.blue_table_zero = blue + 2;
    app_record *saved = app_get();
    // tex_data_blit16 has no app parameter, so the tables have to be reachable through the current
    // app record.
    app_set(&app);

    // The top byte is alpha. Entry 0 is white with alpha 0, so a white pixel in the result would
    // mean that the skip failed; entry 1 is opaque red and entry 2 opaque blue.
    uint32_t palette[3] = {0x00FFFFFFu, 0xFFFF0000u, 0xFF0000FFu};
    // Read row by row at a width of 2: the top row is entries 0 and 1, the bottom row entries 2
    // and 1.
    uint8_t pixels[4] = {0, 1, 2, 1};
    tex_data d{};
    d.format.width = 2;
    d.format.height = 2;
    d.format.palettised = 1;
    d.format.palette_entries = 3;
    d.format.palette = palette;
    d.pixels = pixels;

    uint16_t buffer[3][4];
    host_surface_desc target{};
    target.width = 3;
    target.height = 3;
    // The pitch is in bytes: four 16-bit pixels make 8, one more pixel than the width of 3.
    // Stepping rows by the width would put the second row in the wrong place.
    target.pitch = 8; // a row is wider than the surface
    target.surface = buffer;
    for (auto &row : buffer)
        for (uint16_t &v : row)
            v = 0x1234;
    // The position is x, then y, and the buffer is indexed by row first, so pixel (0, 1) of the
    // texture lands in buffer[2][1].
    tex_data_blit16(1, 1, &d, &target);
    EXPECT_EQ(buffer[1][1], 0x1234); // alpha 0
    EXPECT_EQ(buffer[1][2], 0xF800);
    EXPECT_EQ(buffer[2][1], 0x001F);
    EXPECT_EQ(buffer[2][2], 0xF800);
    EXPECT_EQ(buffer[0][0], 0x1234);
    EXPECT_EQ(buffer[1][3], 0x1234); // past the surface's width
    // At x = -1 the left column falls off the surface, and at y = 2 the second row would be row 3
    // of 3. What is left is the top right pixel, entry 1, red.
    tex_data_blit16(-1, 2, &d, &target);
    EXPECT_EQ(buffer[2][0], 0xF800); // only pixel (1, 0) lands inside
    // The app record and its tables are locals of this test, so the process-wide pointer has to go
    // back before they disappear.
    app_set(saved);
}

} // namespace
