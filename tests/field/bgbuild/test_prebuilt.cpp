// The prebuilt background: a built background written, read back and written again
// gives the same bytes; a file with an index the pages or palettes cannot take is
// refused with one line and leaves nothing half-loaded; the image section's blocks and
// the palette file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bg_fixture.h"
#include "host/host_file.h"
#include "support/capture.h"

namespace {

// 16 back tiles over both palette rows, one cover tile unblended with a state and one blended, and
// one tile on each plain, so that the written file holds all four layers and both kinds of page.
const std::string SCENE = std::string(BG_PALETTES) + "picture 64 64\nchecker 0 0 0 64 64 8 3 5\n"
                                                     "back 0 0 0 64 32 0\nback 0 0 32 64 32 1\n"
                                                     "cover 0 16 16 16 16 1 700 state 3 2\n"
                                                     "cover 0 32 16 16 16 1 300 blend 1\n"
                                                     "lower 0 0 0 32 32 0\n"
                                                     "upper 0 32 32 32 32 1 blend 0\n";

// The first tile entry of the back layer: after the 40 header bytes and its 12.
constexpr size_t BACK_COUNT_AT = 40 + 4, FIRST_TILE_AT = 52;

class prebuilt : public bg_test {
  protected:
    // Uses EXPECT because a function that returns a value cannot hold gtest's ASSERT. The built
    // layers and pages stay in the globals afterwards, where a test can still compare them with
    // what it loads.
    std::vector<uint8_t> written() {
        EXPECT_EQ(build(SCENE), 1);
        std::vector<uint8_t> out;
        EXPECT_EQ(write_prebuilt_background_to(&out), 1);
        return out;
    }
};

TEST_F(prebuilt, BuildWriteReadWriteGivesTheSameBytes) {
    const std::vector<uint8_t> first = written();
    // What the build made, to compare with what is read.
    bg_layer built[BG_LAYER_COUNT];
    // The layers and pages are global and the load fills the same ones, so both are copied before
    // they are cleared.
    std::copy(std::begin(bg_layers), std::end(bg_layers), built);
    std::vector<std::vector<uint8_t>> pages;
    // A page not in use gets an empty entry, which keeps the position in the vector equal to the
    // page number.
    for (const bg_texture_page &p : bg_pages)
        pages.push_back(p.in_use ? p.pixels : std::vector<uint8_t>{});

    bg_free_layers();
    bg_pages_clear();
    ASSERT_EQ(load_prebuilt_background_from(first.data(), uint32_t(first.size())), 1);
    EXPECT_EQ(bg_prebuilt, 1);
    for (int32_t k = 0; k < BG_LAYER_COUNT; k++) {
        SCOPED_TRACE(k);
        const bg_layer &a = built[k], &b = bg_layers[k];
        ASSERT_EQ(b.present, a.present);
        ASSERT_EQ(b.tile_count, a.tile_count);
        EXPECT_EQ(b.draw_order, a.draw_order);
        for (size_t i = 0; i < a.tile_count; i++) {
            const bg_tile &x = a.tiles[i], &y = b.tiles[i];
            EXPECT_EQ(y.x, x.x);
            EXPECT_EQ(y.u, x.u);
            EXPECT_EQ(y.vb, x.vb);
            EXPECT_EQ(y.page, x.page);
            EXPECT_EQ(y.blend_page, x.blend_page);
            EXPECT_EQ(y.blend_flag, x.blend_flag);
            EXPECT_EQ(y.state_param, x.state_param);
            EXPECT_EQ(y.palette_row, x.palette_row);
            // The file holds floats as whole numbers of ten-millionths, so z and fu come back
            // rounded rather than bit for bit.
            EXPECT_NEAR(y.z, x.z, 1e-6);
            EXPECT_NEAR(y.fu, x.fu, 1e-6);
        }
    }
    EXPECT_EQ(bg_layers[BG_LAYER_COVER].ranges[BG_RANGE_8_BLENDED].first,
              built[BG_LAYER_COVER].ranges[BG_RANGE_8_BLENDED].first);
    for (int32_t p = 0; p < BG_PAGE_COUNT; p++)
        if (!pages[size_t(p)].empty()) EXPECT_EQ(bg_pages[p].pixels, pages[size_t(p)]) << p;

    // The load has set this flag, and the writer refuses while it is set. Clearing it lets the
    // loaded layers pass for built ones, so that the second file can be compared with the first.
    bg_prebuilt = 0;
    std::vector<uint8_t> second;
    ASSERT_EQ(write_prebuilt_background_to(&second), 1);
    EXPECT_EQ(second, first);
    // Layers read prebuilt are not written out again.
    bg_prebuilt = 1;
    EXPECT_EQ(write_prebuilt_background_to(&second), 0);
}

TEST_F(prebuilt, StoredFloatsKeepSevenDecimals) {
    std::vector<uint8_t> bytes = written();
    // z lies 36 bytes into a tile entry: 9999000 / 10000000 = 0.9999.
    put_le32(&bytes[FIRST_TILE_AT + 36], 9999000); // the first back tile's z
    ASSERT_EQ(load_prebuilt_background_from(bytes.data(), uint32_t(bytes.size())), 1);
    EXPECT_FLOAT_EQ(bg_layers[BG_LAYER_BACK].tiles[0].z, 0.9999f);
}

TEST_F(prebuilt, AFileWithoutBackLayerGoesOnToTheCover) {
    std::vector<uint8_t> bytes = written();
    // The count has to be read before the erase, which takes it away. With 16 back tiles the cut
    // runs from byte 40 to 52 + 52 x 16 = 884: the layer's 12 header bytes and its tile entries.
    // The cover's data then follows the file header directly.
    const uint16_t count = le16(&bytes[BACK_COUNT_AT]);
    bytes[4] = 0; // back present
    bytes.erase(bytes.begin() + 40, bytes.begin() + FIRST_TILE_AT + 52 * count);
    ASSERT_EQ(load_prebuilt_background_from(bytes.data(), uint32_t(bytes.size())), 1);
    EXPECT_FALSE(bg_layers[BG_LAYER_BACK].present);
    EXPECT_EQ(bg_layers[BG_LAYER_COVER].tile_count, 2);
    EXPECT_TRUE(bg_layers[BG_LAYER_UPPER].present);
}

TEST_F(prebuilt, BadIndicesAreRefusedAndTheMapDoesNotStart) {
    const std::vector<uint8_t> good = written();
    struct bad {
        const char *name, *line;
        size_t at;
        uint16_t value;
        size_t size; // the file cut to this size (0: whole)
    };
    // Page 42 and palette row 2 are each the first value past the end: pages run from 0 to 41 and
    // the scene has two palette rows. The cut to 30 bytes ends inside the 40-byte header, the
    // other cut inside the page data.
    const bad cases[] = {
        {"page", "page index", FIRST_TILE_AT + 30, 42, 0},
        {"blend page", "page index", FIRST_TILE_AT + 32, 0xFFFF, 0},
        {"tile count", "tile count", BACK_COUNT_AT, 60000, 0},
        {"palette row", "palette row", FIRST_TILE_AT + 20, 2, 0},
        {"cut pages", "cut short", 0, good[0], good.size() - 100},
        {"cut header", "cut short", 0, good[0], 30},
    };
    for (const bad &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        put_le16(&bytes[c.at], c.value);
        if (c.size) bytes.resize(c.size);
        // Set beforehand, so that the 0 expected below can only come from the failed load.
        bg_prebuilt = 1;
        int result = -1;
        const std::string log = capture_debug(
            [&] { result = load_prebuilt_background_from(bytes.data(), uint32_t(bytes.size())); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(bg_prebuilt, 0);
        for (const bg_layer &l : bg_layers)
            EXPECT_TRUE(!l.present && l.tiles.empty());
        for (const bg_texture_page &p : bg_pages)
            EXPECT_TRUE(!p.in_use && p.pixels.empty());
        // The tile map is not parsed where a prebuilt background is expected.
        tile_buffers_free();
        EXPECT_EQ(build_background(), 0);
    }
}

TEST_F(prebuilt, ImageBlocksAndThePaletteFile) {
    ASSERT_EQ(build(SCENE), 1);
    EXPECT_EQ(bg_image.palette_count, 2);
    EXPECT_EQ(bg_image.entries_per_palette, 256);
    ASSERT_NE(bg_image.image[0].pixels, nullptr);
    // The image is 256 rows high although the scene's picture has only 64.
    EXPECT_EQ(bg_image.image[0].height, 256);
    EXPECT_EQ(bg_image.second_present, 0u);
    EXPECT_EQ(bg_image.image[1].pixels, nullptr);

    // The palette file carries the palette rows as the map runs them.
    palette_rect row{0, BG_PALETTE_ROW0 + 1, 4, 1};
    const uint16_t colours[4] = {0x1111, 0x2222, 0x3333, 0x4444};
    field_vram_write(&row, colours);
    row = {0, BG_PALETTE_ROW0 + 1, 4, 1}; // the write leaves palette coordinates in it
    uint16_t back[4] = {};
    field_vram_read(&row, back);
    EXPECT_EQ(back[2], 0x3333);
    std::vector<uint8_t> fpl;
    ASSERT_EQ(write_fpl_to(&fpl), 1);
    // A 12-byte header, then two rows of 256 colours at two bytes each: 1036 bytes. The header
    // holds the total size, the position (x 0 in the low half, y 480 in the high half) and the
    // extent (256 wide, 2 high).
    ASSERT_EQ(fpl.size(), 12u + 2 * 256 * 2);
    EXPECT_EQ(le32(&fpl[0]), fpl.size());
    EXPECT_EQ(le32(&fpl[4]), 480u << 16);
    EXPECT_EQ(le32(&fpl[8]), 256u | 2u << 16);
    // Colour 2 of the second row is entry 256 + 2 = 258, at byte 12 + 516 = 528. It shows the
    // value written to video memory above, not the one from the scene.
    EXPECT_EQ(le16(&fpl[12 + 2 * (256 + 2)]), 0x3333);

    // A block that does not fit its section is refused.
    std::vector<uint8_t> image = sections.image;
    // The section ends with the second block's four-byte length word, so taking off 10 bytes also
    // cuts 6 from the first block.
    image.resize(image.size() - 10);
    EXPECT_EQ(parse_bg_image_from(image.data(), uint32_t(image.size())), 0);
    // Without the second block's length word the second image is simply absent.
    image = sections.image;
    image.resize(image.size() - 4);
    EXPECT_EQ(parse_bg_image_from(image.data(), uint32_t(image.size())), 1);
    EXPECT_EQ(bg_image.second_present, 0u);
}

TEST_F(prebuilt, FilesOfMapsWhoseNamesCannotNameOne) {
    // Entry 0 is the control. Entries 1 and 2 hold path separators, which would lead out of the
    // map's own folder, and id 5000 lies past the three names.
    const std::string names = maplist_dir_text({"ok_map", "../up", "a\\b"});
    ASSERT_EQ(host_mkdir("bgmaps"), 0);
    FILE *f = host_fopen("bgmaps\\maplist.dir", "wb");
    ASSERT_NE(f, nullptr);
    fwrite(names.data(), 1, names.size(), f);
    fclose(f);
    set_field_data_path("bgmaps\\");
    ASSERT_EQ(load_maplist_dir(), 1);
    field_loading_map_id = 0;
    EXPECT_EQ(bg_map_file_path(".fda"), "bgmaps\\ok_map\\ok_map.fda");
    for (uint16_t id : {1, 2, 5000}) {
        SCOPED_TRACE(id);
        field_loading_map_id = id;
        // An empty path stands for no usable name, and both writers then return 0.
        EXPECT_EQ(bg_map_file_path(".fda"), "");
        EXPECT_EQ(write_prebuilt_background(), 0);
        EXPECT_EQ(write_fpl(), 0);
    }
    // The map list and the data path are global and would outlast this test, so both are reset
    // before the files go.
    free_maplist();
    set_field_data_path("");
    host_remove("bgmaps\\maplist.dir");
    remove_program_folder("bgmaps");
}

} // namespace
