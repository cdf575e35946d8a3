// The background's texture pages and their quads on a recording driver, the 555 page
// conversion, the layers' collection by their windows and wraps, the frame's pass
// order, the palette dump, and the software blending of the surface way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "field/background.h"
#include "field/bg_surface.h"
#include "field/field_draw.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/map_settings.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/instance.h"
#include "movie/movie.h"
#include "polygon/rsd.h"

namespace {

// One log shared by the driver stubs and the field hooks, appended to in call order, so a whole
// frame can be compared with a list of strings. It is global because the stubs are plain functions
// with no fixture to reach; a test that compares it clears it just before the call under test.
std::vector<std::string> events;

// Stands in for the driver's texture load without a device: it ignores the texture and the format
// passed in and wraps the page's data in a new texture. The palette holds 256 entries for each
// palette row, so two rows give 512.
texture *fake_tex_load(texture *, tex_data *data, tex_format *) {
    texture *tex = tex_alloc();
    tex->data = data;
    if (data->format.palettised && data->palette_count > 0)
        tex->palette = tex_palette_create(0, 8, 256, 256 * data->palette_count, nullptr);
    return tex;
}

struct palette_call {
    tex_palette *palette;
    int dest_first;
    uint32_t first_colour;
};
std::vector<palette_call> palette_calls;
// Copies only the first colour, since that is all the palette test compares, and keeps the palette
// pointer so the test can tell which page was written.
int record_palette(int, int, const uint32_t *colors, int dest_first, tex_palette *palette) {
    palette_calls.push_back({palette, dest_first, colors[0]});
    return 1;
}

// Serves both the textured and the paged draw slots, so a "draw" entry says that a chunk was drawn
// but not by which of the two.
void record_draw(render_group *, prim_chunk *chunk, app_record *) {
    events.push_back("draw");
}
// Fills the three batch setup slots without logging, which keeps setup calls out of the expected
// frame order.
void record_setup(render_group *, prim_chunk *, app_record *) {}
int record_begin(int, app_record *) {
    events.push_back("begin");
    return 1;
}
void record_end(app_record *) {
    events.push_back("end");
}
// State 2 alone is logged, as the filter switch; other states are dropped so that the expected
// lists need not name them.
void record_state(int id, int value, app_record *) {
    if (id == 2) events.push_back(value ? "filter on" : "filter off");
}
void record_mode(int pass, app_record *) {
    events.push_back("pass " + std::to_string(pass));
}

// Builds an app record by hand around a driver table of recording stubs. Tests mark their pages in
// use, call make_textures, fill tile lists or layers, and then read back vertices, counters or the
// event log. The background's state is global, so SetUp puts the display, palettes and layers back
// to known values for each test.
class Background : public ::testing::Test {
  protected:
    app_record *app = nullptr;
    driver_table *table = nullptr;

    void SetUp() override {
        events.clear();
        app = new app_record();
        app->d3d2 = 1;
        app->driver_kind = 1;
        table = driver_table_alloc();
        // The group build functions are the real ones, so quads end up as true vertices in the
        // batch chunks, where vertices() reads them.
        table->group_buffers_alloc = d3d2_group_arrays_alloc;
        table->group_build = d3d2_group_array_build;
        table->tex_load = fake_tex_load;
        table->batch_setup_tex = record_setup;
        table->batch_setup_page = record_setup;
        table->batch_setup_pal = record_setup;
        table->batch_draw_tex = record_draw;
        table->batch_draw_pages = record_draw;
        table->begin_scene = record_begin;
        table->end_scene = record_end;
        table->set_render_state = record_state;
        table->set_render_mode = record_mode;
        table->palette_write = record_palette;
        // Cleared before the textures are made, so the palette test's count of one also covers
        // texture creation, which must write no palette through this slot.
        palette_calls.clear();
        app->driver_table = table;
        app->instances = instance_list_create(64);
        app->stats = stats_create();
        app_set(app);
        app->prim_batch_pool = prim_batch_pool_create(64, 8, 64, 512, app);
        set_field_display_mode(0, 2);
        field_dd_objects_recorded = 1;
        // The first field is 1 with the 5-6-5 masks here and 0 with the 5-5-5 masks in the
        // conversion test.
        bg_display = {1, 0xF800, 0x07E0, 0x001F};
        bg_palettes = bg_palette_table{};
        bg_palettes.colour_mode = BG_COLOUR_PALETTISED;
        bg_palettes.palette_count = 2;
        bg_palettes.entries_per_palette = 256;
        // Two palettes of 256 entries each, matching the counts set above.
        bg_palettes.entries.assign(512, bg_palette_entry{});
        bg_palettes.palette_flags.assign(2, 1);
        for (bg_layer &l : bg_layers)
            l = bg_layer{};
        ASSERT_EQ(bg_tile_lists_alloc(), 1);
        bg_prebuilt = 0;
        ASSERT_EQ(bg_pages_alloc(), 1);
    }

    // Undoes SetUp with the pages and lists first, while the app, its pools and the driver table
    // still exist. The current app is set to null before the record is deleted, so no pointer to
    // freed memory stays behind.
    void TearDown() override {
        bg_pages_free();
        bg_tile_lists_free();
        field_draw_hooks = {};
        prim_batch_pool_free(app->prim_batch_pool);
        instance_list_free(app->instances);
        stats_free(app->stats);
        driver_table_free(table);
        app_set(nullptr);
        delete app;
    }

    // The tests set in_use and size_class before calling this. A failed assertion here leaves only
    // this helper; the calling test goes on.
    void make_textures() {
        render_setup setup;
        render_setup_init(&setup);
        ASSERT_EQ(bg_pages_create_textures(app, &setup), 1);
    }

    // Gathers a page's vertices from all its chunks, or nothing when the page has no batch. Each
    // chunk is inserted in front of those already gathered, so a chunk list that runs newest first
    // comes out in drawing order.
    std::vector<host_d3d_tlvertex> vertices(int page) {
        std::vector<host_d3d_tlvertex> out;
        prim_batch *b = bg_pages[page].batch;
        for (prim_chunk *c = b ? b->chunks : nullptr; c; c = c->next) {
            std::vector<host_d3d_tlvertex> v(size_t(c->vertex_count));
            memcpy(v.data(), c->vertices, v.size() * sizeof v[0]);
            out.insert(out.begin(), v.begin(), v.end());
        }
        return out;
    }

    // Everything not set stays zero, so the tile is unblended and has no state mask unless the
    // test adds them.
    bg_tile tile(int16_t x, int16_t y, uint16_t page) {
        bg_tile t{};
        t.x = x;
        t.y = y;
        t.page = page;
        t.fu = 0.25f;
        t.fv = 0.5f;
        return t;
    }

    // Keeps tile_count and the identity draw order in step with the tile vector.
    void layer(int index, std::vector<bg_tile> tiles) {
        bg_layer &l = bg_layers[index];
        l.tiles = std::move(tiles);
        l.tile_count = uint16_t(l.tiles.size());
        l.draw_order.clear();
        for (size_t i = 0; i < l.tiles.size(); i++)
            l.draw_order.push_back(int32_t(i));
        l.present = 1;
    }
};

TEST_F(Background, PageQuadsCarryTintPaletteRowAndSpanBySizeClass) {
    bg_pages[3].in_use = 1;
    bg_pages[30].in_use = 1;
    bg_pages[30].size_class = 1;
    make_textures();
    bg_tint = 0x40FF8080u;
    // The arguments are x, y, depth, u, v, palette row and page, as the expectations below show.
    bg_tile_add(10, 20, 0.5f, 0.25f, 0.5f, 1, 3);
    bg_tile_add(0, 0, 0.9997f, 0.0f, 0.0f, 0, 30);
    bg_build_page_quads();
    // Changed after the build on purpose: the vertices must still carry the tint that was set when
    // the quads were made.
    bg_tint = 0x80FFFFFFu;
    auto v = vertices(3);
    ASSERT_EQ(v.size(), 4u);
    // 640x480: the tile's y moves 16 down; a 16-texel tile is 32 pixels wide.
    const float xs[4] = {10, 10, 42, 42}, ys[4] = {36, 68, 36, 68};
    // A 16-texel tile spans 16/256 = 0.0625 of the page, so u runs from 0.25 to 0.3125. The
    // corners go top left, bottom left, top right, bottom right.
    const float us[4] = {0.25f, 0.25f, 0.3125f, 0.3125f}, vs[4] = {0.5f, 0.5625f, 0.5f, 0.5625f};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(v[i].sx, xs[i]);
        EXPECT_FLOAT_EQ(v[i].sy, ys[i]);
        EXPECT_FLOAT_EQ(v[i].tu, us[i]);
        EXPECT_FLOAT_EQ(v[i].tv, vs[i]);
        EXPECT_EQ(v[i].color, 0x40FF8080u);
        EXPECT_EQ(v[i].specular, 0xFF000000u);
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
        EXPECT_FLOAT_EQ(v[i].sz, 0.5f);
    }
    // The palette row goes with the quad in the chunk's pages array, not in its vertices.
    EXPECT_EQ(bg_pages[3].batch->chunks->pages[0], 1);
    auto big = vertices(30);
    ASSERT_EQ(big.size(), 4u);
    // Size class 1 doubles the tile to 32 texels: 64 pixels on the screen and 32/256 = 0.125 of
    // the page.
    EXPECT_FLOAT_EQ(big[3].sx, 64.0f);
    EXPECT_FLOAT_EQ(big[3].tu, 0.125f);
    EXPECT_EQ(bg_pages[3].quads_this_frame, 1);
}

TEST_F(Background, EmptyListsDrawNothingAndOnlyQuadPagesFlush) {
    bg_pages[1].in_use = 1;
    bg_pages[2].in_use = 1;
    make_textures();
    bg_tile_add(0, 0, 0.5f, 0, 0, 0, 2);
    bg_build_page_quads();
    EXPECT_EQ(bg_pages[1].quads_this_frame, 0);
    events.clear();
    // The return value is 15 though just one page draws: page 1 is in use but has no quads, so it
    // adds no event.
    EXPECT_EQ(bg_draw_pages(app, 0, 15), 15);
    EXPECT_EQ(events, std::vector<std::string>{"draw"});
    bg_pages_reset();
    EXPECT_EQ(bg_pages[2].quads_this_frame, 0);
}

// Five tiles more than one list holds must be counted as dropped and must not spill into the next
// page's list. The exact 5 relies on the drop counter being zero when the test starts.
TEST_F(Background, FullListDropsExtraTiles) {
    bg_pages[0].in_use = 1;
    for (int i = 0; i < BG_TILE_LIST_ENTRIES + 5; i++)
        bg_tile_add(0, 0, 0.5f, 0, 0, 0, 0);
    EXPECT_EQ(bg_tile_lists[0].count, BG_TILE_LIST_ENTRIES);
    EXPECT_EQ(bg_tile_lists[1].count, 0);
    EXPECT_EQ(bg_tiles_dropped, 5);
    bg_tile_lists_reset();
    EXPECT_EQ(bg_tile_lists[0].count, 0);
}

TEST_F(Background, Pages16BitBecome555OnA555Display) {
    // Must be set before the textures are made, because that step converts the page's pixels in
    // place.
    bg_display = {0, 0x7C00, 0x03E0, 0x001F};
    bg_texture_page &p = bg_pages[27];
    p.in_use = 1;
    // Red and blue keep their five bits and green loses its lowest: 0x0020 is green 1 of 63, which
    // halves to 0, while full green 63 becomes 31.
    const uint16_t in[3] = {0xFFFF, 0x0020, 0xF81F}, out[3] = {0x7FFF, 0x0000, 0x7C1F};
    memcpy(p.pixels.data(), in, sizeof in);
    make_textures();
    uint16_t got[3];
    memcpy(got, p.pixels.data(), sizeof got);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(got[i], out[i]) << i;
    EXPECT_EQ(p.texture->format.alpha_mask, 0x8000u);
    bg_display = {1, 0xF800, 0x07E0, 0x001F};
}

TEST_F(Background, PaletteRefreshReachesOnlyBlendedCoverPagesAndNoneWithoutPalettes) {
    bg_pages[2].in_use = 1;  // opaque
    bg_pages[16].in_use = 1; // blended, inside the cover's range
    make_textures();
    bg_layers[BG_LAYER_COVER].ranges[BG_RANGE_8_BLENDED] = {15, 17};
    std::vector<uint8_t> bgra = {1, 2, 3, 255};
    // Follows the batch's state to the texture in use, so the recorded pointer is compared with
    // the palette the page really draws with.
    auto palette_of = [](int page) { return bg_pages[page].batch->state->tex->palette; };
    // Offset 256 + 5 is entry 5 of the second palette row. The bytes 1, 2, 3, 255 are blue, green,
    // red and alpha, which read as the colour 0xFF030201.
    bg_pages_set_palette(0, 1, bgra.data(), 256 + 5);
    ASSERT_EQ(palette_calls.size(), 1u);
    EXPECT_EQ(palette_calls[0].palette, palette_of(16));
    EXPECT_EQ(palette_calls[0].dest_first, 256 + 5);
    EXPECT_EQ(palette_calls[0].first_colour, 0xFF030201u);
    // Without palettised colour the call must write nothing, so the count stays at 1.
    bg_palettes.colour_mode = BG_COLOUR_DIRECT;
    bg_pages_set_palette(0, 1, bgra.data(), 7);
    EXPECT_EQ(palette_calls.size(), 1u);
}

TEST_F(Background, BackAndCoverWindowsAndTheShownTest) {
    bg_pages[0].in_use = 1;
    bg_pages[15].in_use = 1;
    make_textures();
    field_map_settings.bg_offset_y = 0;
    // At scroll 320 the first tile lands on screen x 0 and the second on 640, just past the right
    // edge.
    layer(BG_LAYER_BACK, {tile(0, 0, 0), tile(320, 0, 0)});
    bg_collect_back(320, 232);
    ASSERT_EQ(bg_tile_lists[0].count, 1);
    EXPECT_FLOAT_EQ(bg_tile_lists[0].entries[0].x, 0.0f);
    EXPECT_FLOAT_EQ(bg_tile_lists[0].entries[0].y, 16.0f);
    EXPECT_FLOAT_EQ(bg_tile_lists[0].entries[0].z, BG_BACK_Z);
    // The tile outside the window is still marked, so visited_flag tells that the collection
    // looked at a tile, not that it was drawn.
    EXPECT_EQ(bg_layers[BG_LAYER_BACK].tiles[1].visited_flag, 1);

    bg_tile_lists_reset();
    bg_tile c = tile(0, 0, 0);
    // The tile shows only while entry 3 of the layer bits shares a bit with the mask 0x04: 0x03
    // hides it, 0x04 shows it.
    c.state_param = 3;
    c.state_mask = 0x04;
    c.blend_flag = 1;
    // A blended tile is listed under blend_page, so it is counted on page 15 and not on page 0.
    c.blend_page = 15;
    c.z = 0.3f;
    layer(BG_LAYER_COVER, {c});
    field_request.layer_bits[3] = 0x03;
    bg_collect_cover(320, 232);
    EXPECT_EQ(bg_tile_lists[15].count, 0);
    field_request.layer_bits[3] = 0x04;
    bg_collect_cover(320, 232);
    ASSERT_EQ(bg_tile_lists[15].count, 1);
    EXPECT_FLOAT_EQ(bg_tile_lists[15].entries[0].z, 0.3f);
    EXPECT_EQ(bg_layers[BG_LAYER_COVER].tiles[0].drawn_flag, 1);
    // SetUp does not reset field_request, so the bit would otherwise stay set for later tests.
    field_request.layer_bits[3] = 0;
}

TEST_F(Background, PlainsWrapOnceAndTheUpperPlainTestsXAgain) {
    bg_pages[5].in_use = 1;
    make_textures();
    // No map information: periods of 0 would keep tiles in place, so give the plains
    // their sizes through a section-less default of 640.
    int32_t sizes[4];
    bg_plain_sizes(sizes);
    field_request.lower_plain_depth = 4095;
    // Far right of the window (P.x = 320): x = 1000 is moved left once by the width
    // and collected even though it is still outside.
    layer(BG_LAYER_LOWER, {tile(1000, 100, 5)});
    bg_collect_lower(320, 224);
    ASSERT_EQ(bg_tile_lists[5].count, 1);
    EXPECT_FLOAT_EQ(bg_tile_lists[5].entries[0].z, BG_LOWER_FAR_Z);
    // The wrap is made at the console's scale and the result is doubled for the screen.
    EXPECT_FLOAT_EQ(bg_tile_lists[5].entries[0].x, float((1000 - sizes[0]) * 2));
    EXPECT_EQ(bg_plain_drawn[0], 1);
    bg_tile_lists_reset();
    field_request.upper_plain_depth = 0;
    layer(BG_LAYER_UPPER, {tile(1000, 100, 5), tile(100, 100, 5)});
    bg_collect_upper(320, 224);
    // The far tile stays outside after its one wrap and is skipped.
    EXPECT_EQ(bg_tile_lists[5].count, sizes[2] >= 700 ? 2 : 1);
}

TEST_F(Background, FramePassOrderAndSkipDraw) {
    bg_pages[0].in_use = 1;
    bg_pages[15].in_use = 1;
    make_textures();
    layer(BG_LAYER_BACK, {tile(0, 0, 0)});
    bg_tile c = tile(16, 16, 0);
    c.blend_flag = 1;
    c.blend_page = 15;
    layer(BG_LAYER_COVER, {c});
    // Three scroll pairs; the values are those the tests above pass for the back and cover, the
    // lower plain and the upper plain.
    bg_scroll = {320, 232, 320, 224, 320, 224};
    field_request.scene_hidden = 0;
    field_draw_hooks.draw_models = [](app_record *) { events.push_back("models"); };
    field_draw_hooks.marker_toggle = [] { events.push_back("toggle"); };
    field_draw_hooks.marker_step = [] { events.push_back("marker"); };
    // Reports a used marker batch, so that the marker flush has its place in the expected order.
    field_draw_hooks.marker_batch_used = [] { return 1; };
    field_draw_hooks.marker_flush = [](app_record *) { events.push_back("marker flush"); };
    field_draw_hooks.rain_draw = [](app_record *) { events.push_back("rain"); };
    field_draw_hooks.fade_draw = [](app_record *) { events.push_back("fade"); };
    events.clear();
    ASSERT_TRUE(movie_is_stopped());
    EXPECT_EQ(field_draw_frame(app), 1);
    // The first draw is the back layer's page 0, before the models. The second is the cover's
    // blended page 15, which comes after the models and the switch to pass 1. Rain and fade follow
    // it, still inside the scene.
    const std::vector<std::string> want = {
        "begin",        "filter off", "draw",       "filter on", "models", "marker", "filter off",
        "marker flush", "pass 1",     "filter off", "draw",      "rain",   "fade",   "end"};
    EXPECT_EQ(events, want);

    events.clear();
    // A skipped frame opens no scene and only toggles the marker.
    field_skip_draw = 1;
    field_draw_frame(app);
    field_skip_draw = 0;
    EXPECT_EQ(events, std::vector<std::string>{"toggle"});

    events.clear();
    field_request.scene_hidden = 1;
    field_draw_frame(app);
    field_request.scene_hidden = 0;
    // A hidden scene still begins and ends, but no page is drawn and no hook runs.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
}

// The sort fills depth_order with tile indices and is read through them: depths 5, 900, 0, 70 give
// tiles 1, 3, 0, 2.
TEST(BackgroundCover, SortPutsTheLargestDepthFirst) {
    bg_layer &cover = bg_layers[BG_LAYER_COVER];
    cover = bg_layer{};
    for (uint16_t d : {5, 900, 0, 70}) {
        bg_tile t{};
        t.depth_word = d;
        cover.tiles.push_back(t);
    }
    // Set by hand, since adding to the tile vector does not update the count.
    cover.tile_count = 4;
    bg_sort_cover();
    ASSERT_EQ(cover.depth_order.size(), 4u);
    EXPECT_EQ(cover.depth_order[0].tile, 1);
    EXPECT_EQ(cover.depth_order[1].tile, 3);
    EXPECT_EQ(cover.depth_order[3].tile, 2);
    cover = bg_layer{};
}

TEST(BackgroundDump, PalTstText) {
    bg_palettes = bg_palette_table{};
    bg_palettes.entries.assign(256, bg_palette_entry{});
    bg_palettes.entries[1].red = 255;
    bg_palettes.entries[1].green = 8;
    bg_palettes.entries[1].blue = 16;
    ASSERT_EQ(dump_pal_tst(1), 1);
    // Binary mode keeps the bytes as written, which the offsets below depend on.
    std::ifstream in("pal.tst", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    ASSERT_GE(s.size(), 16u);
    // The title with its newline is 13 bytes, padded with three zeros to 16. The explicit length
    // is needed because a string made from the literal alone would stop at the first zero.
    EXPECT_EQ(s.substr(0, 16), std::string("Palette Data\n\0\0\0", 16));
    // The 40 characters are 9 for the heading, 11 and 14 for the first two colours, and 6 of the
    // third, so the comparison ends in the middle of a line.
    EXPECT_EQ(s.substr(16, 40), "#pal 0: \nr 0 g 0 b0\nr 255 g 8 b16\nr 0 g ");
    std::remove("pal.tst");
}

// The surface way's blending must give what a blended page over the same opaque pixel
// gives: mode 0 the average, mode 1 the sum (saturated), mode 2 the difference.
TEST(BackgroundSurface, SubEntryBlendingMatchesTheBlendModes) {
    // Set before the tables are created, so that they are made for a 5-6-5 screen.
    field_screen_565 = 1;
    ASSERT_EQ(blend_tables_create(), 1);
    struct row {
        int mode;
        uint16_t dest, source, want;
    } rows[] = {
        {0, 0xF800, 0x001F, 0x7C0F}, // (31,0,0) and (0,0,31) average to (15,0,15)
        {1, 0x8010, 0x8010, 0xF81F}, // both channels saturate
        {2, 0xF81F, 0x0810, 0xF00F}, // red 31-1, blue 31-16
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.mode);
        bg_tile t{};
        t.x = 0;
        t.y = 0;
        t.sub_entry_count = 1;
        // The first two fields are the pixel's offset inside the tile, the fourth the blend mode
        // and the sixth the source colour.
        t.sub_entries[0] = {2, 3, 0, uint8_t(r.mode), 0, r.source, 0, 0, 0};
        std::vector<uint16_t> buffer(320 * 240, r.dest);
        bg_blend_tile(t, buffer.data(), 320, 320, 240, 160, 120);
        // At scroll (160, 120) the tile's corner lies at column 0, row 8 of the buffer, so offset
        // (2, 3) is row 11, column 2.
        const uint16_t got = buffer[size_t(3 + 8) * 320 + 2];
        // Truncation in the halving tables may leave the lowest bit of a channel.
        EXPECT_NEAR(got >> 11, r.want >> 11, 1);
        // Only red and blue are compared; the green bits of the wanted value play no part.
        EXPECT_NEAR(got & 0x1F, r.want & 0x1F, 1);
        // The result is also kept in the sub-entry, not just written to the buffer.
        EXPECT_EQ(t.sub_entries[0].blended_pixel, got);
    }
    // The tables stay while the display objects are recorded.
    field_dd_objects_recorded = 1;
    blend_tables_free();
    EXPECT_NE(blend_prescale(0x7FFF, 0), 0);
    // With the flag cleared the same call does free the tables, and a lookup then gives 0.
    field_dd_objects_recorded = 0;
    blend_tables_free();
    EXPECT_EQ(blend_prescale(0x7FFF, 0), 0);
}

TEST(BackgroundSurface, ModelNearCoverAndVector) {
    bg_tile t{};
    t.x = 100;
    t.y = 100;
    // Screen position (100, 108) at scroll (160, 120).
    EXPECT_TRUE(bg_model_near(t, 160, 120, {400, 110, 120}));
    // Only the second field differs from the call above, 130 for 110, and that is out of reach.
    // The next call keeps 130 but lowers the first field from 400 to 100, which brings it back
    // within reach.
    EXPECT_FALSE(bg_model_near(t, 160, 120, {400, 130, 120}));
    EXPECT_TRUE(bg_model_near(t, 160, 120, {100, 130, 120})); // near models reach further
    psx_vector v{};
    set_vector3(&v, 1, -2, 3);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, -2);
    EXPECT_EQ(v.z, 3);
}

} // namespace
