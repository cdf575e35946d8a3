// Console colours to screen pixels, the palettes' single transparent index and its texel
// remap, the palette block from section 3 and the palette transfers that read and
// replace its rows, and the blend tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "field/bg_colour.h"
#include "field/field_file.h"
#include "field/field_parts.h"
#include "support/capture.h"
#include "field_writer.h"
#include "tim_writer.h"

namespace {

// Section 3's palette block (entries x palettes colours at video-memory row 480) and an
// image block behind it.
std::vector<uint8_t> image_section(uint16_t entries, uint16_t palettes,
                                   const std::vector<uint16_t> &colours) {
    std::vector<uint8_t> s;
    byte_writer w(&s);
    // The length counts its own 12-byte header: 48 colours give 12 + 96 = 108. With no colours the
    // block is the bare header, which is how the tests make a direct-colour section.
    w.u32(uint32_t(12 + colours.size() * 2));
    w.u16(0);
    w.u16(480);
    w.u16(entries);
    w.u16(palettes);
    for (uint16_t c : colours)
        w.u16(c);
    w.u32(12 + 4);
    w.u16(0);
    w.u16(0);
    w.u16(2);
    w.u16(1);
    w.u32(0x12345678);
    return s;
}

// All the suites below are aliases of this fixture. The code under test keeps its state in
// globals, so each test starts from a known screen layout and map and frees the tables afterwards.
struct colour_fixture : ::testing::Test {
    void SetUp() override {
        field_screen_565 = 1;
        // Map 1 is not one of the two maps that treat dark blue specially.
        field_loading_map_id = 1;
        bg_palette_latched = 0;
    }
    void TearDown() override {
        free_bg_palettes();
        palette_remap_free();
        blend_tables_free();
        // Without this a later test's palette write would still call the recorder.
        bg_palette_refresh = nullptr;
        field_loading_map_id = 0;
    }
    // Three 16-colour palettes, colour p * 16 + k + 1 (never 0).
    void three_palettes() {
        // As no colour is 0, loading finds no clear entry to move, and each colour stays at the
        // index it was given.
        std::vector<uint16_t> c(48);
        for (int i = 0; i < 48; i++)
            c[size_t(i)] = uint16_t(i + 1);
        std::vector<uint8_t> s = image_section(16, 3, c);
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_EQ(parse_bg_palette_from(s.data(), uint32_t(s.size())), 1);
    }
};

using Conversion = colour_fixture;

TEST_F(Conversion, ConsoleColoursBecomeScreenPixels) {
    const uint16_t red = tim_color(31, 0, 0, 0), green = tim_color(0, 31, 0, 0);
    const uint16_t blue = tim_color(0, 0, 31, 0), mix = tim_color(1, 2, 3, 1);
    // In 565 the 5-bit green is shifted by 6, leaving the lowest green bit 0, so 31 gives 0x07C0.
    // The drawn black becomes one step in each channel, 0x0821 or 0x0421, which keeps it apart
    // from the transparent 0.
    struct row {
        uint16_t colour;
        int32_t kind;
        uint16_t p565, p555;
    } rows[] = {
        {red, 0, 0xF800, 0x7C00},
        {green, 1, 0x07C0, 0x03E0},
        {blue, 1, 0x001F, 0x001F},
        {mix, 0, uint16_t(1 << 11 | 2 << 6 | 3), uint16_t(1 << 10 | 2 << 5 | 3)},
        {mix, 2, uint16_t(1 << 11 | 2 << 6 | 3), uint16_t(1 << 10 | 2 << 5 | 3)},
        // Direct colour: 0 stays transparent, 0x8000 is a black that is drawn.
        {0x0000, 2, 0x0000, 0x0000},
        {0x8000, 2, 0x0821, 0x0421},
        {0x8000, 0, 0x0000, 0x0000},
        // Kinds outside 0-2 leave the colour alone.
        {mix, 3, mix, mix},
        {mix, -1, mix, mix},
    };
    for (const row &r : rows) {
        // The conversion reads this global at each call, so one row can be checked in both
        // layouts.
        field_screen_565 = 1;
        EXPECT_EQ(psx_color_to_pixel(r.colour, r.kind), r.p565) << std::hex << r.colour;
        field_screen_565 = 0;
        EXPECT_EQ(psx_color_to_pixel(r.colour, r.kind), r.p555) << std::hex << r.colour;
    }
    uint8_t cr, cg, cb;
    EXPECT_EQ(psx_color_to_rgb(tim_color(31, 15, 1, 1), 1, &cr, &cg, &cb), tim_color(31, 15, 1, 1));
    EXPECT_EQ(cr, 255);
    // Five-bit channels are scaled by 255 / 31 and rounded down: 15 gives 123 and 1 gives 8.
    EXPECT_EQ(cg, 15 * 255 / 31);
    EXPECT_EQ(cb, 8);
}

TEST_F(Conversion, PaletteEntriesTakeTheirKinds) {
    // No entry is 0, so loading moves no index and the palette's flag stays 0, as checked below.
    std::vector<uint16_t> c(16, tim_color(1, 1, 1, 0));
    c[1] = 0x8000;                 // drawn black
    c[2] = tim_color(31, 0, 0, 1); // semi-transparent red
    c[3] = tim_color(0, 0, 2, 0);  // dark blue: opaque except on two maps
    c[4] = tim_color(0, 31, 0, 0); // opaque green
    std::vector<uint8_t> s = image_section(16, 1, c);
    ASSERT_EQ(parse_bg_palette_from(s.data(), uint32_t(s.size())), 1);
    ASSERT_EQ(bg_palettes.colour_mode, BG_COLOUR_PALETTISED);
    ASSERT_EQ(bg_palettes.entries.size(), 16u);
    // The pointer serves only this first load. The loop below parses again, which may replace the
    // storage, so it goes through bg_palettes each time.
    const bg_palette_entry *e = bg_palettes.entries.data();
    EXPECT_EQ(e[1].kind, BG_ENTRY_BLACK);
    // The drawn black is stored as 1, not 0, in the pixel and in the channels.
    EXPECT_EQ(e[1].pixel, 1);
    EXPECT_EQ(e[1].blue, 1);
    EXPECT_EQ(e[2].kind, BG_ENTRY_SEMI);
    EXPECT_EQ(e[2].pixel, 0xF800);
    EXPECT_EQ(e[2].red, 255);
    EXPECT_EQ(e[3].kind, BG_ENTRY_OPAQUE);
    // 2 * 255 / 31 rounds down to 16.
    EXPECT_EQ(e[3].blue, 16);
    EXPECT_EQ(e[4].kind, BG_ENTRY_OPAQUE);
    EXPECT_EQ(e[4].pixel, 0x07C0);
    EXPECT_EQ(e[4].alpha, 255);
    EXPECT_EQ(bg_palettes.palette_flags[0], 0);

    // On these two maps the dark blue entry turns black with pixel 0, while the green beside it
    // stays opaque, so the exception goes by colour and not by map alone.
    for (uint16_t map : {120, 218}) {
        field_loading_map_id = map;
        ASSERT_EQ(parse_bg_palette_from(s.data(), uint32_t(s.size())), 1);
        EXPECT_EQ(bg_palettes.entries[3].kind, BG_ENTRY_BLACK) << map;
        EXPECT_EQ(bg_palettes.entries[3].pixel, 0) << map;
        EXPECT_EQ(bg_palettes.entries[3].blue, 1) << map;
        EXPECT_EQ(bg_palettes.entries[4].kind, BG_ENTRY_OPAQUE) << map;
    }
}

TEST_F(Conversion, DirectColourKeepsNoTable) {
    std::vector<uint8_t> s = image_section(0, 0, {});
    ASSERT_EQ(parse_bg_palette_from(s.data(), uint32_t(s.size())), 1);
    EXPECT_EQ(bg_palettes.colour_mode, BG_COLOUR_DIRECT);
    EXPECT_EQ(bg_palettes.palette_kind, PALETTE_KIND_NONE);
    EXPECT_EQ(convert_bg_palettes(16, 1, nullptr, 0), 0);
    // With no palettes the kind is none whatever the entry count; otherwise 16 entries still count
    // as the small kind and 17 as the large.
    EXPECT_EQ(palette_kind(16, 0), PALETTE_KIND_NONE);
    EXPECT_EQ(palette_kind(16, 2), PALETTE_KIND_16);
    EXPECT_EQ(palette_kind(17, 2), PALETTE_KIND_256);
}

TEST_F(Conversion, SpritePalettesMarkSemiTransparencyByBitZero) {
    // Bit 0 counts only together with bit 15. 0x8001 has both and is semi-transparent, the plain
    // red has bit 0 alone and is opaque, and 0x8002 has bit 15 alone and becomes the drawn black,
    // its red of 2 dropped.
    const uint16_t c[] = {0, tim_color(31, 0, 0, 0), uint16_t(0x8001), 0x8002};
    ASSERT_EQ(convert_sprite_palettes(4, 1, c, 0), 1);
    ASSERT_EQ(sprite_palettes.entries.size(), 4u);
    EXPECT_EQ(sprite_palettes.entries[0].kind, BG_ENTRY_CLEAR);
    EXPECT_EQ(sprite_palettes.entries[1].kind, BG_ENTRY_OPAQUE);
    EXPECT_EQ(sprite_palettes.entries[1].pixel, 0xF800);
    EXPECT_EQ(sprite_palettes.entries[2].kind, BG_ENTRY_SEMI);
    EXPECT_EQ(sprite_palettes.entries[2].pixel, 1 << 11);
    EXPECT_EQ(sprite_palettes.entries[3].kind, BG_ENTRY_BLACK);
    EXPECT_EQ(sprite_palettes.entries[3].pixel, 1);
    // A refused conversion also empties the table that the earlier call filled.
    EXPECT_EQ(convert_sprite_palettes(4, 1, nullptr, 0), 0);
    EXPECT_TRUE(sprite_palettes.entries.empty());
}

using Transparency = colour_fixture;

TEST_F(Transparency, OnlyIndexZeroStaysTransparent) {
    const uint16_t red = tim_color(31, 0, 0, 0);
    std::vector<uint16_t> c(32, tim_color(2, 2, 2, 0));
    // Palette 0 has red at index 0 and clear colours at 3 and 7. Loading swaps entry 0 with the
    // first clear one, so red moves to 3 and 0 becomes clear; 7 keeps its 0.
    c[0] = red;
    c[3] = 0;
    c[7] = 0;
    c[16] = 0; // the second palette's entry 0 is already clear
    c[20] = 0;
    std::vector<uint8_t> s = image_section(16, 2, c);
    ASSERT_EQ(parse_bg_palette_from(s.data(), uint32_t(s.size())), 1);

    const std::vector<uint16_t> &after = bg_palette_image.colours;
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[3], red);
    EXPECT_EQ(after[7], 0);
    EXPECT_EQ(bg_palettes.entries[3].kind, BG_ENTRY_OPAQUE);
    EXPECT_EQ(bg_palettes.entries[3].pixel, 0xF800);
    EXPECT_EQ(bg_palettes.entries[0].kind, BG_ENTRY_CLEAR);
    EXPECT_EQ(bg_palettes.palette_flags[0], 1);
    // The flag says that the palette has a clear colour, not that a swap took place: palette 1
    // needed none.
    EXPECT_EQ(bg_palettes.palette_flags[1], 1);

    // Texels must follow the swap. In palette 0 a texel of 0 becomes 3, where its red now is, and
    // the clear 3 and 7 both become 0. An index in a palette that does not exist comes back as it
    // was.
    struct row {
        int32_t index, palette, expect;
    } rows[] = {
        {0, 0, 3}, {3, 0, 0},  {7, 0, 0}, {5, 0, 5}, // texels of 0 move to 3
        {0, 1, 0}, {4, 1, 0},  {1, 1, 1},            // substitute none: 0 stays 0
        {9, 2, 9}, {0, -1, 0},                       // palettes that do not exist
    };
    for (const row &r : rows)
        EXPECT_EQ(remap_pixel_index(r.index, r.palette), r.expect)
            << r.index << " in palette " << r.palette;

    // A palette with no clear colour keeps every index.
    std::vector<uint16_t> full(16, 5);
    s = image_section(16, 1, full);
    ASSERT_EQ(parse_bg_palette_from(s.data(), uint32_t(s.size())), 1);
    EXPECT_EQ(bg_palettes.palette_flags[0], 0);
    // The remap belongs to the last load: index 0 gave 3 under the section before and is now
    // itself.
    EXPECT_EQ(remap_pixel_index(0, 0), 0);
    EXPECT_EQ(bg_palette_image.colours[0], 5);
}

TEST_F(Transparency, ReconvertRefreshesARectangleAndMarksIt) {
    three_palettes();
    std::vector<uint16_t> c = bg_palette_image.colours;
    // The colours handed over are the whole block, addressed by palette * 16 + entry, not just the
    // rectangle's own.
    c[16 + 2] = 0x8000;
    // x and width are entries, y and height are palettes. Of palettes 1 to 5 only 1 and 2 exist,
    // so entries 18, 19, 34 and 35 are converted and the call still succeeds.
    const palette_rect r{2, 1, 2, 5}; // runs past the last palette
    ASSERT_EQ(reconvert_palette_rect(&r, c.data(), 0), 1);
    EXPECT_EQ(bg_palettes.entries[18].kind, BG_ENTRY_BLACK);
    EXPECT_EQ(bg_palettes.entries[18].changed, 1);
    EXPECT_EQ(bg_palettes.entries[35].changed, 1);
    EXPECT_EQ(bg_palettes.entries[17].changed, 0);
    EXPECT_EQ(bg_palettes.entries[2].changed, 0);
    EXPECT_EQ(reconvert_palette_rect(&r, c.data(), PALETTE_KIND_NONE), 0);
    EXPECT_EQ(reconvert_palette_rect(&r, nullptr, 0), 0);
    EXPECT_EQ(set_bg_palette(2), 2);
    EXPECT_EQ(bg_palettes.current_palette, 2);
    // The argument comes back even when the palette does not exist, so the return value does not
    // tell whether the switch happened; current_palette does.
    EXPECT_EQ(set_bg_palette(3), 3);
    EXPECT_EQ(bg_palettes.current_palette, 2);
}

using PaletteParse = colour_fixture;

TEST_F(PaletteParse, TruncatedSectionIsRefused) {
    std::vector<uint16_t> c(32, 7);
    // The palette block is 12 + 64 = 76 bytes with the image block behind it. The second row below
    // keeps 20 of its 32 colours.
    const std::vector<uint8_t> good = image_section(16, 2, c);
    struct row {
        const char *what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"colours cut", std::vector<uint8_t>(good.begin(), good.begin() + 12 + 40)},
        {"length below its header",
         [&] {
             std::vector<uint8_t> b = good;
             // 8 is less than the 12 bytes of the header itself.
             put_le32(b.data(), 8);
             return b;
         }()},
        {"more palettes than the length holds",
         [&] {
             std::vector<uint8_t> b = good;
             // Offset 10 is the palette count. Three palettes need 12 + 96 = 108 bytes while the
             // length still says 76, so the bytes behind it must not be read as colours.
             put_le16(b.data() + 10, 3);
             return b;
         }()},
    };
    for (const row &r : rows) {
        std::string log = capture_debug([&] {
            EXPECT_EQ(parse_bg_palette_from(r.bytes.data(), uint32_t(r.bytes.size())), 0) << r.what;
        });
        EXPECT_NE(log.find("palette block"), std::string::npos) << r.what << ": " << log;
        EXPECT_EQ(bg_palette_image.palette_count, 0) << r.what;
    }
    std::string log = capture_debug([] { EXPECT_EQ(parse_bg_palette_from(nullptr, 0), 0); });
    EXPECT_FALSE(log.empty());
}

TEST_F(PaletteParse, ReadsTheLoadedMapsSectionThree) {
    std::vector<uint16_t> c(16, 9);
    std::vector<uint8_t> image = image_section(16, 1, c);
    // The other sections are four zero bytes each, just enough to build a whole file.
    std::vector<std::vector<uint8_t>> sections(FIELD_SECTION_COUNT, std::vector<uint8_t>(4, 0));
    sections[FIELD_SECTION_IMAGE] = image;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_EQ(field_file_build(sections, &file, &error), 1) << error;
    ASSERT_EQ(field_file_adopt(file.data(), uint32_t(file.size())), 1);
    EXPECT_EQ(parse_bg_palette(), 1);
    EXPECT_EQ(bg_palette_image.entries_per_palette, 16);
    EXPECT_EQ(bg_palette_image.colours[5], 9);
    free_field_file();
    // With the map's file freed the same call has no section to read; it returns 0 and logs.
    std::string log = capture_debug([] { EXPECT_EQ(parse_bg_palette(), 0); });
    EXPECT_FALSE(log.empty());
}

using Transfer = colour_fixture;

struct refresh_call {
    int32_t first, count, index;
    std::vector<uint8_t> bgra;
};
std::vector<refresh_call> refresh_calls;
void record_refresh(int32_t first, int32_t count, const uint8_t *bgra, int32_t index) {
    // The bytes, four for each entry, are copied so that they can be compared after the callback
    // has returned.
    refresh_calls.push_back({first, count, index, std::vector<uint8_t>(bgra, bgra + count * 4)});
}

TEST_F(Transfer, ARowWrittenIsReadBackAndPushedToTheTextures) {
    three_palettes();
    // The list is a global that the fixture does not clear, so each test that counts calls empties
    // it first.
    refresh_calls.clear();
    bg_palette_refresh = record_refresh;

    // y is a video-memory row: 481 is 480 + 1, so palette 1. The write stores that palette number
    // back into r.y, which is why the read below takes a rectangle of its own.
    palette_rect r{4, 481, 3, 1};
    const uint16_t row[3] = {0, 0x8000, tim_color(31, 0, 31, 0)};
    field_vram_write(&r, row);
    EXPECT_EQ(r.y, 1);
    ASSERT_EQ(refresh_calls.size(), 1u);
    EXPECT_EQ(refresh_calls[0].first, 0);
    EXPECT_EQ(refresh_calls[0].count, 3);
    // The index steps by 256 for each palette, even though these hold 16 entries.
    EXPECT_EQ(refresh_calls[0].index, 256 + 4);
    // Blue comes first. Alpha is 255 even for the clear colour, and 0x8000 goes out as 1, 1, 1.
    const std::vector<uint8_t> bgra = {0, 0, 0, 255, 1, 1, 1, 255, 255, 0, 255, 255};
    EXPECT_EQ(refresh_calls[0].bgra, bgra);
    EXPECT_EQ(bg_palettes.palette_changed, 1);

    // One entry more on either side shows that the write stopped at its edges: 20 and 24 are the
    // values from loading.
    palette_rect back{3, 481, 5, 1};
    uint16_t got[5] = {};
    field_vram_read(&back, got);
    EXPECT_EQ(got[0], 16 + 3 + 1);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 0x8000);
    EXPECT_EQ(got[3], tim_color(31, 0, 31, 0));
    EXPECT_EQ(got[4], 16 + 7 + 1);
    // Palettes 0 and 2 are untouched.
    EXPECT_EQ(bg_palette_image.colours[4], 5);
    EXPECT_EQ(bg_palette_image.colours[32 + 4], 37);

    // The frame's end turns the change into the latched notice once.
    bg_palette_latch();
    EXPECT_EQ(bg_palette_latched, 1);
    EXPECT_EQ(bg_palettes.palette_changed, 0);
    // Cleared by hand so that the second latch can show that it has no change left to report.
    bg_palette_latched = 0;
    bg_palette_latch();
    EXPECT_EQ(bg_palette_latched, 0);
}

TEST_F(Transfer, RectanglesOutsideTheBlockTouchNothingBeyondIt) {
    three_palettes();
    refresh_calls.clear();
    bg_palette_refresh = record_refresh;
    const std::vector<uint16_t> before = bg_palette_image.colours;
    // Four rows of 16, enough for the largest rectangle below. The value differs from all the
    // loaded colours, 1 to 48, so each entry written counts as changed.
    std::vector<uint16_t> ones(64, 0x7FFF);

    struct row {
        const char *what;
        palette_rect rect;
        int32_t changed; // entries of the block that change
    } rows[] = {
        {"row past the last palette", {0, 483, 16, 1}, 0},
        {"row far past", {0, 600, 16, 1}, 0},
        {"entries past the row's end", {16, 480, 8, 1}, 0},
        {"empty", {0, 480, 0, 1}, 0},
        {"rows past the end are cut", {0, 482, 16, 4}, 16},
        {"entries past the end are cut", {12, 480, 8, 1}, 4},
    };
    for (const row &r : rows) {
        // Each case starts from the loaded colours, so the counts do not add up over the cases.
        bg_palette_image.colours = before;
        // The write can change y, so it gets a copy and the table stays const.
        palette_rect rect = r.rect;
        capture_debug([&] { field_vram_write(&rect, ones.data()); });
        int32_t changed = 0;
        for (size_t i = 0; i < before.size(); i++)
            changed += bg_palette_image.colours[i] != before[i];
        EXPECT_EQ(changed, r.changed) << r.what;
        EXPECT_EQ(bg_palette_image.colours.size(), before.size()) << r.what;
        // The block's own last colour is 48, so a zero here means that the table runs on past the
        // block, and no write may reach that end.
        EXPECT_EQ(bg_palette_image.colours.back(), 0) << r.what;
    }
    // The cut write pushed only the rows and entries that exist.
    ASSERT_EQ(refresh_calls.size(), 2u);
    // Only the last two cases push anything. The first is palette 2 alone, although four rows were
    // asked for.
    EXPECT_EQ(refresh_calls[0].index, 2 * 256);
    EXPECT_EQ(refresh_calls[0].count, 16);
    EXPECT_EQ(refresh_calls[1].index, 12);
    EXPECT_EQ(refresh_calls[1].count, 4);

    // A read outside the block gives zeros for what is not there.
    bg_palette_image.colours = before;
    palette_rect r{14, 482, 4, 2};
    // The filler shows that the zeros are really written. Row 482 gives the last two colours, 47
    // and 48, and then zeros; row 483 does not exist and gives four zeros.
    std::vector<uint16_t> got(8, 0xAAAA);
    field_vram_read(&r, got.data());
    const std::vector<uint16_t> expect = {47, 48, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(got, expect);

    // Without palettes nothing is written at all.
    std::vector<uint8_t> s = image_section(0, 0, {});
    ASSERT_EQ(parse_bg_palette_from(s.data(), uint32_t(s.size())), 1);
    palette_rect none{0, 480, 16, 1};
    capture_debug([&] { field_vram_write(&none, ones.data()); });
    EXPECT_EQ(refresh_calls.size(), 2u);
}

TEST_F(Transfer, RowToArgbRefusesEntriesOutsideTheBlock) {
    three_palettes();
    uint8_t out[256 * 4];
    // 10 + 8 = 18 runs past the 16 entries. The row is refused whole here, where field_vram_write
    // would cut it.
    const palette_rect past{10, 0, 8, 1};
    capture_debug([&] {
        EXPECT_EQ(palette_row_to_argb(&past, bg_palette_image.colours.data(), out, 0), 0);
        EXPECT_EQ(palette_row_to_argb(&past, bg_palette_image.colours.data(), out, 3), 0);
    });
    const palette_rect ok{0, 0, 1, 1};
    EXPECT_EQ(palette_row_to_argb(&ok, nullptr, out, 0), 0);
    // The last argument picks the palette, as the rectangle's y is 0 and palette 2 is read.
    EXPECT_EQ(palette_row_to_argb(&ok, bg_palette_image.colours.data(), out, 2), 1);
    // Palette 2's entry 0 is colour 33: red 1, green 1, blue 0.
    const uint8_t bgra[4] = {0, 8, 8, 255};
    EXPECT_EQ(std::memcmp(out, bgra, 4), 0);
}

using Blend = colour_fixture;

TEST_F(Blend, ModesMixDestinationAndSource) {
    for (int32_t screen : {1, 0}) {
        field_screen_565 = screen;
        // The tables depend on the screen layout, so they are built after it is set and freed
        // before the next one.
        ASSERT_EQ(blend_tables_create(), 1);
        // 555 and 565 pixels of the same 5-bit red and blue.
        auto px = [&](int r, int g5, int b) {
            // In 565 green moves up one more bit, so both layouts stand for the same 5-bit
            // channels.
            return screen ? uint16_t(r << 11 | (g5 << 1) << 5 | b)
                          : uint16_t(r << 10 | g5 << 5 | b);
        };
        const uint16_t d = px(20, 20, 20), s = px(8, 8, 8);
        for (int32_t mode = 0; mode < 5; mode++) {
            // A source of 0 leaves the destination as it is in each of these modes, prescaled or
            // not.
            EXPECT_EQ(blend_pixel(d, 0, mode, 0), d) << mode;
            EXPECT_EQ(blend_pixel(d, 0, mode, 1), d) << mode;
        }
        // For channels 20 and 8, mode 0 averages to 14, mode 1 adds to 28, mode 2 subtracts to 12
        // and mode 3 adds a quarter, 22. Mode 7 is none of these and gives 0.
        EXPECT_EQ(blend_pixel(d, s, 0, 0), px(14, 14, 14)) << screen;
        EXPECT_EQ(blend_pixel(d, s, 1, 0), px(28, 28, 28)) << screen;
        EXPECT_EQ(blend_pixel(d, s, 2, 0), px(12, 12, 12)) << screen;
        EXPECT_EQ(blend_pixel(d, s, 3, 0), px(22, 22, 22)) << screen;
        EXPECT_EQ(blend_pixel(d, s, 7, 0), 0);
        // Saturation and negative channels.
        const uint16_t red_blue = px(31, 0, 31);
        // 30 + 30 stops at 31 instead of carrying into the next channel, and below 4 - 20 stops at
        // 0. The masks leave green out of the comparison.
        EXPECT_EQ(blend_pixel(px(30, 30, 30), px(30, 30, 30), 1, 0) & red_blue, red_blue) << screen;
        EXPECT_EQ(blend_pixel(px(4, 4, 4), px(20, 20, 20), 2, 0) & px(31, 0, 0), 0) << screen;
        EXPECT_EQ(blend_prescale(s, 3), px(1, 1, 1)) << screen;
        // The last argument of 1 says that the source has already been scaled for its mode, so
        // both ways must agree.
        EXPECT_EQ(blend_pixel(d, blend_prescale(s, 0), 0, 1), blend_pixel(d, s, 0, 0));
        blend_tables_free();
    }
    // With the tables freed the destination comes back unchanged.
    EXPECT_EQ(blend_pixel(5, 9, 0, 0), 5);
}

} // namespace
