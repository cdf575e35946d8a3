// Texture data without a device: pixel conversion, the TEX file round trip, the
// texture registry's use counts and the choice of device format over format lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbg/dbg.h"
#include "file/file.h"
#include "file/registry.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_init.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "host/host_file.h"
#include "list/list.h"
#include "mem/mem.h"
#include "tex_writer.h"
#include "support/test_folder.h"

namespace {

const uint32_t ARGB8888[4] = {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u};

// The masks go in the order red, green, blue, alpha, and a mask of 0 means the channel is absent.
// Size and pitch stay with the caller.
pixel_format direct_format(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    pixel_format pf{};
    pixfmt_set(bits, r, g, b, a, &pf);
    return pf;
}

// A tex_data of direct 32-bit colours or of palette indices, owning its arrays.
tex_data *make_direct(int w, int h, const std::vector<uint32_t> &colors) {
    tex_data *d = tex_data_create();
    d->format = direct_format(32, ARGB8888[0], ARGB8888[1], ARGB8888[2], ARGB8888[3]);
    d->format.width = w;
    d->format.height = h;
    // The colours are copied into a block of their own, since the record outlives the caller's
    // vector. colors must hold at least w * h values.
    d->pixels = static_cast<uint8_t *>(mem_malloc(w * h * 4, "test", __LINE__));
    memcpy(d->pixels, colors.data(), size_t(w * h * 4));
    return d;
}

// palette holds the colours of all palettes one after another, and per_palette must not be 0. Four
// colours with per_palette 2 make two palettes of two.
tex_data *make_indexed(int w, int h, const std::vector<uint8_t> &indices,
                       const std::vector<uint32_t> &palette, int per_palette) {
    tex_data *d = tex_data_create();
    d->format.width = w;
    d->format.height = h;
    d->format.palettised = 1;
    d->format.palette_bits = 8;
    d->format.bits_per_pixel = 8;
    d->format.bytes_per_pixel = 1;
    d->format.palette_entries = int32_t(palette.size());
    d->format.entries_per_palette = per_palette;
    d->palette_count = int32_t(palette.size()) / per_palette;
    d->palette_entries = per_palette;
    d->source_bpp = 8;
    d->format.palette =
        static_cast<uint32_t *>(mem_malloc(int32_t(palette.size() * 4), "test", __LINE__));
    memcpy(d->format.palette, palette.data(), palette.size() * 4);
    d->pixels = static_cast<uint8_t *>(mem_malloc(w * h, "test", __LINE__));
    memcpy(d->pixels, indices.data(), size_t(w * h));
    return d;
}

std::vector<uint32_t> convert_8888(tex_data *d) {
    pixel_format dest = direct_format(32, ARGB8888[0], ARGB8888[1], ARGB8888[2], ARGB8888[3]);
    // The fill value shows up in the result if a pixel is not written.
    std::vector<uint32_t> out(size_t(d->format.width * d->format.height), 0xDEADBEEFu);
    // The pitch is in bytes: two pixels of four bytes give 8, with no padding between rows.
    dest.pitch = d->format.width * 4;
    tex_convert_pixels(d, &dest, reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

TEST(TexConvert, AlphaAndNearBlackRules) {
    struct row {
        const char *name;
        uint32_t in;
        // Takes the place of alpha 254 only; a negative value leaves 254 as it is.
        int32_t replacement_alpha;
        int32_t keep_near_black;
        uint32_t out;
    };
    // A pixel is near black when red, green and blue are all at most 16; each then becomes 17
    // (0x11), unless alpha is 0 or keep_near_black is set. In the last row alpha 0xFE becomes 128
    // (0x80) and black becomes 0x111111, giving 0x80111111.
    const row rows[] = {
        {"near black is lifted off the key", 0xFF050505u, 255, 0, 0xFF111111u},
        {"16 in every channel is near black", 0xFF101010u, 255, 0, 0xFF111111u},
        {"17 in one channel is not", 0xFF110505u, 255, 0, 0xFF110505u},
        {"keep near black", 0xFF050505u, 255, 1, 0xFF050505u},
        {"transparent stays the key", 0x00050505u, 255, 0, 0x00050505u},
        {"alpha 254 takes the replacement", 0xFE808080u, 128, 0, 0x80808080u},
        {"negative replacement keeps 254", 0xFE808080u, -1, 0, 0xFE808080u},
        {"other alphas are kept", 0x7F808080u, 128, 0, 0x7F808080u},
        {"replaced alpha and near black together", 0xFE000000u, 128, 0, 0x80111111u},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        tex_data *d = make_direct(1, 1, {r.in});
        d->replacement_alpha = r.replacement_alpha;
        d->keep_near_black = r.keep_near_black;
        EXPECT_EQ(convert_8888(d)[0], r.out);
        tex_data_free(d);
    }
}

TEST(TexConvert, IndicesUseThePaletteRowAndDestinationsOfEachWidth) {
    std::vector<uint32_t> palette = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    // Two palettes of two colours. Row 0 gives red and green; with palette_row 1 the indices 0 and
    // 1 mean entries 2 and 3, blue and white.
    tex_data *d = make_indexed(2, 1, {0, 1}, palette, 2);
    EXPECT_EQ(convert_8888(d), (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u}));
    d->palette_row = 1;
    EXPECT_EQ(convert_8888(d), (std::vector<uint32_t>{0xFF0000FFu, 0xFFFFFFFFu}));

    // 565 rows with padding in the pitch; 24-bit destinations take blue, green, red.
    d->palette_row = 0;
    pixel_format p565 = direct_format(16, 0xF800, 0x07E0, 0x001F, 0);
    // Two pixels of two bytes fill 4 of the 6 bytes in a row.
    p565.pitch = 6;
    uint8_t out[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    tex_convert_pixels(d, &p565, out);
    // The low byte comes first, so red 0xF800 is stored as 0x00, 0xF8.
    EXPECT_EQ(out[0] | out[1] << 8, 0xF800);
    EXPECT_EQ(out[2] | out[3] << 8, 0x07E0);
    EXPECT_EQ(out[4], 0xAA); // the pitch's padding is untouched
    pixel_format p888 = direct_format(24, 0xFF0000, 0xFF00, 0xFF, 0);
    // Two pixels of three bytes fill the row exactly.
    p888.pitch = 6;
    uint8_t out3[6] = {};
    tex_convert_pixels(d, &p888, out3);
    EXPECT_EQ(std::vector<uint8_t>(out3, out3 + 6), (std::vector<uint8_t>{0, 0, 255, 0, 255, 0}));
    tex_data_free(d);
}

TEST(TexConvert, PalettisedDestinationsTakeTheIndices) {
    // The colours play no part here: a palettised destination receives the indices themselves.
    std::vector<uint32_t> palette(16, 0xFF000000u);
    tex_data *d = make_indexed(3, 2, {1, 2, 3, 4, 5, 15}, palette, 16);
    // Each row has 4 bytes. Three pixels need 2 of them at four bits and 3 at eight bits, so the
    // fill value must survive in the rest.
    uint8_t rows[2][4];
    memset(rows, 0xEE, sizeof rows);
    pixel_format four{};
    four.palettised = 1;
    four.palette_bits = 4;
    four.pitch = 4;
    // tex_write_pixels finds its destination in the format, where tex_convert_pixels is given it
    // as an argument.
    four.pixels = rows;
    tex_write_pixels(d, &four);
    // Two pixels a byte, the first in the low nibble; an odd last pixel stands alone.
    EXPECT_EQ(rows[0][0], 0x21);
    // The first row holds 1, 2, 3: 1 and 2 << 4 make 0x21, and 3 alone makes 0x03. The second row
    // starts at the pitch, not right after the first.
    EXPECT_EQ(rows[0][1], 0x03);
    EXPECT_EQ(rows[1][0], 0x54);
    EXPECT_EQ(rows[1][1], 0x0F);
    EXPECT_EQ(rows[0][2], 0xEE);
    // The low nibble of each byte is kept: 4 from 0x34 stays low and 2 from 0x12 moves above it.
    // The upper nibbles, 1 and 3, are dropped.
    EXPECT_EQ(pack_nibble_pair(0x1234), 0x24);

    // The copy keeps the pitch and the destination, so this write goes over the same rows.
    pixel_format eight = four;
    eight.palette_bits = 8;
    eight.bytes_per_pixel = 1;
    tex_write_pixels(d, &eight);
    EXPECT_EQ(std::vector<uint8_t>(rows[0], rows[0] + 4), (std::vector<uint8_t>{1, 2, 3, 0xEE}));
    EXPECT_EQ(std::vector<uint8_t>(rows[1], rows[1] + 4), (std::vector<uint8_t>{4, 5, 15, 0xEE}));

    // Other index widths write nothing.
    memset(rows, 0xEE, sizeof rows);
    eight.palette_bits = 2;
    tex_write_pixels(d, &eight);
    EXPECT_EQ(rows[0][0], 0xEE);
    tex_data_free(d);
}

// A fresh data root, a record with the texture registry and a driver table whose slot 19
// is ours.
class registry_test : public ::testing::Test {
  protected:
    std::string root;
    std::unique_ptr<app_record> app;
    // Static because fake_load goes into a plain function slot and has no fixture to reach. Both
    // values outlive a test, so SetUp resets them.
    static inline int loads = 0;
    static inline bool fail_load = false;

    // Stands in for the driver's loader. A call counts even when it is told to fail, so loads is
    // the number of attempts. A texture passed in is filled again; otherwise a new one is made.
    static texture *fake_load(texture *tex, tex_data *data, tex_format *format) {
        loads++;
        if (fail_load) return nullptr;
        texture *t = tex ? tex : tex_alloc();
        t->data = data;
        t->format = format;
        return t;
    }

    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
        app = std::make_unique<app_record>();
        app->tex_registry = registry_create(tex_registry_item_free);
        app->driver_table = driver_table_alloc();
        app->driver_table->tex_load = fake_load;
        // The record becomes current only after its registry and driver table are in place.
        app_set(app.get());
        loads = 0;
        fail_load = false;
    }
    void TearDown() override {
        // The registry goes first, while the record is still current and its driver table still
        // exists.
        registry_destroy(app->tex_registry);
        driver_table_free(app->driver_table);
        app_set(nullptr);
        host_set_data_root(nullptr);
    }
    int32_t items() { return list_count(app->tex_registry->list); }
    // Looks an item up by the address of its data, so it finds an item only while that data is
    // held there.
    file_name_record *item_of(tex_data *d) {
        return static_cast<file_name_record *>(
            registry_find_by(0, d, file_name_match_object, app->tex_registry));
    }
    // Writes under the full path but returns the bare name, because the loaders resolve names
    // against the data root.
    std::string write(const char *name, const tex_file &f) {
        EXPECT_EQ(tex_file_write(f, root + "/" + name), 1);
        return name;
    }
    std::string capture(const std::function<void()> &run) {
        // The option sends the messages to standard error while run is going. It is off again
        // afterwards, which the test of refusals without debug output relies on.
        app->debug_output = 1;
        testing::internal::CaptureStderr();
        run();
        std::string text = testing::internal::GetCapturedStderr();
        app->debug_output = 0;
        return text;
    }
};

tex_file sample_palettised() {
    // 3 by 2 pixels, with two palettes of 16 colours each.
    tex_file f = tex_file_palettised(3, 2, 4, 16, 2);
    // Opaque colours that all differ, so a shifted or swapped entry shows: entry 2 is 0xFF020406.
    for (size_t i = 0; i < f.palette.size(); i++)
        f.palette[i] = 0xFF000000u | uint32_t(i * 0x010203u);
    // The indices run 0, 3, 6, 9, 12, 15, so the largest still fits a palette of 16.
    for (size_t i = 0; i < f.pixels.size(); i++)
        f.pixels[i] = uint8_t(i * 3);
    // Header words are set by byte offset. As read back below, 8 is the colour key, 188 says that
    // page flags are present, 220 is clut_x and 232 is image_y.
    tex_file_set(&f, 8, 1);
    tex_file_set(&f, 188, 1);
    tex_file_set(&f, 220, 7);
    tex_file_set(&f, 232, -5);
    f.page_flags = {1, 0};
    return f;
}

TEST_F(registry_test, FilesReadAsWrittenAndSaveRoundTrips) {
    tex_file f = sample_palettised();
    tex_data *d = tex_data_read(nullptr, write("A.TEX", f).c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->version, 1);
    EXPECT_EQ(d->color_key, 1);
    EXPECT_EQ(d->palette_count, 2);
    EXPECT_EQ(d->palette_entries, 16);
    EXPECT_EQ(d->source_bpp, 4);
    EXPECT_EQ(d->format.width, 3);
    EXPECT_EQ(d->format.height, 2);
    // Entries of both palettes together, 2 * 16.
    EXPECT_EQ(d->format.palette_entries, 32);
    EXPECT_EQ(d->replacement_alpha, 255);
    EXPECT_EQ(d->blend_mode, 4);
    EXPECT_EQ(d->clut_x, 7);
    EXPECT_EQ(d->image_y, -5);
    ASSERT_NE(d->format.palette, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(d->format.palette, d->format.palette + 32), f.palette);
    EXPECT_EQ(std::vector<uint8_t>(d->pixels, d->pixels + 6), f.pixels);
    ASSERT_NE(d->page_flags, nullptr);
    EXPECT_EQ(d->page_flags[0], 1);
    EXPECT_EQ(d->page_flags[1], 0);

    // Saving writes the same bytes back (address words are not carried).
    ASSERT_EQ(tex_data_save("B.TEX", d), 1);
    int32_t size = 0;
    void *saved = file_load(&size, "B.TEX");
    ASSERT_NE(saved, nullptr);
    std::vector<uint8_t> expect = tex_file_bytes(f);
    // Comparing whole vectors also checks the length of the saved file.
    EXPECT_EQ(
        std::vector<uint8_t>(static_cast<uint8_t *>(saved), static_cast<uint8_t *>(saved) + size),
        expect);
    mem_free(saved, "test", __LINE__);
    tex_data_free(d);

    // Direct colour: the stored format is the one its masks describe.
    tex_file g = tex_file_direct(2, 2, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    d = tex_data_read(nullptr, write("C.TEX", g).c_str());
    ASSERT_NE(d, nullptr);
    // Built from the same masks as the file, so the derived shifts and maxima can be compared
    // field by field.
    pixel_format expect_pf = direct_format(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    EXPECT_EQ(d->format.bytes_per_pixel, expect_pf.bytes_per_pixel);
    EXPECT_EQ(d->format.green_shift, expect_pf.green_shift);
    EXPECT_EQ(d->format.alpha_max, expect_pf.alpha_max);
    EXPECT_EQ(d->format.palette, nullptr);
    EXPECT_EQ(d->page_flags, nullptr);
    tex_data_free(d);
}

TEST_F(registry_test, BadFilesAndRecordsFailCleanly) {
    tex_file good = sample_palettised();
    struct bad {
        const char *name;
        // Each case changes one header word of a good file and may also drop bytes from its end.
        // Offset 0 is the version: writing 1 there changes nothing, so "short page flags" depends
        // on the cut alone.
        int offset;
        int32_t value;
        size_t cut; // bytes dropped from the end
    } cases[] = {
        {"another version", 0, 2, 0},
        {"short page flags", 0, 1, 1},
        {"short pixels", 188, 0, 1},
        {"negative width", 60, -3, 0},
        {"huge size", 64, 1 << 30, 0},
        {"bytes per pixel 0", 104, 0, 0},
        {"negative palette entries", 88, -1, 0},
        // Channel shifts outside a 32-bit pixel could not be applied.
        {"red shift past the pixel", 140, 32, 0},
        {"negative alpha shift", 152, -1, 0},
    };
    for (const bad &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy, so that the damage of one case does not reach the next.
        tex_file f = good;
        tex_file_set(&f, c.offset, c.value);
        std::vector<uint8_t> bytes = tex_file_bytes(f);
        bytes.resize(bytes.size() - c.cut);
        ASSERT_EQ(file_save(int32_t(bytes.size()), "BAD.TEX", bytes.data()), 1);
        std::string text = capture([&] { EXPECT_EQ(tex_data_load(nullptr, "BAD.TEX"), nullptr); });
        // Searched for rather than compared whole, since other messages may come with it.
        EXPECT_NE(text.find("ERROR: COULD NOT LOAD TEXTURE DATA FILE BAD.TEX\n"), std::string::npos)
            << text;
        EXPECT_EQ(items(), 0); // a failed load leaves no item
    }
    std::string text = capture([&] { EXPECT_EQ(tex_data_load(nullptr, "NONE.TEX"), nullptr); });
    EXPECT_NE(text.find("ERROR: COULD NOT LOAD TEXTURE DATA FILE NONE.TEX\n"), std::string::npos);
    // With the debug output off the refusal still reaches standard error, once a file.
    tex_file f = good;
    tex_file_set(&f, 0, 2);
    std::vector<uint8_t> bytes = tex_file_bytes(f);
    ASSERT_EQ(file_save(int32_t(bytes.size()), "REFUSED.TEX", bytes.data()), 1);
    // Captured directly, because capture() would turn the debug output on.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tex_data_load(nullptr, "REFUSED.TEX"), nullptr);
    // The second load fails as well but adds no line, so the text below holds the message once.
    EXPECT_EQ(tex_data_load(nullptr, "REFUSED.TEX"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: COULD NOT LOAD TEXTURE DATA FILE REFUSED.TEX\n");
    // Named by a model's file, the texture is that file's fault.
    ASSERT_EQ(file_save(int32_t(bytes.size()), "NAMED.TEX", bytes.data()), 1);
    // A new file name is needed here, because the refusal of REFUSED.TEX has already been
    // reported.
    testing::internal::CaptureStderr();
    {
        // The prefix MODEL.RSD comes from this object, so the load has to happen inside its scope.
        data_file_reading reading("MODEL.RSD");
        EXPECT_EQ(tex_data_load(nullptr, "NAMED.TEX"), nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "MODEL.RSD: ERROR: COULD NOT LOAD TEXTURE DATA FILE NAMED.TEX\n");

    // Saving: no record, no pixels, a palettised record without palette.
    text = capture([&] { EXPECT_EQ(tex_data_save("S.TEX", nullptr), 0); });
    EXPECT_EQ(text, "ERROR: COULD NOT SAVE TEXTURE DATA TO FILE S.TEX\n");
    tex_data *d = tex_data_create();
    text = capture([&] { EXPECT_EQ(tex_data_save("S.TEX", d), 0); });
    EXPECT_EQ(text, "ERROR: COULD NOT SAVE TEXTURE DATA TO FILE S.TEX\n");
    tex_data_free(d);
    d = make_indexed(1, 1, {0}, {0xFF000000u}, 1);
    // The palette array is still there; the count of 0 alone makes the record one without palette.
    d->format.palette_entries = 0;
    text = capture([&] { EXPECT_EQ(tex_data_save("S.TEX", d), 0); });
    EXPECT_EQ(text, "ERROR: COULD NOT SAVE TEXTURE DATA TO FILE S.TEX NO PALETTE.\n");
    // None of the refused saves may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(root + "/S.TEX"));
    tex_data_free(d);
}

TEST(TexPalette, APaletteIsMadeOnlyForACountThatCanBeRead) {
    app_record app{};
    app.driver_kind = 1; // the software driver: palettes need no device
    // No fixture here, so the test puts the earlier current record back itself.
    app_record *was = app_get();
    app_set(&app);
    tex_data *d = make_indexed(1, 1, {0}, {0xFF000000u, 0xFFFFFFFFu}, 2);
    texture tex{};
    ASSERT_EQ(tex_create_palette(8, d, &tex), 1);
    EXPECT_EQ(tex.palette->entries, 2);
    tex_free_palette(&tex);
    // A direct-colour header's count is never read as a palette: it is refused, not allocated.
    mem_free(d->format.palette, "test", __LINE__);
    // The block is gone, so the pointer must be cleared before tex_data_free sees the record
    // again.
    d->format.palette = nullptr;
    // At four bytes an entry this is 1677721596 bytes, which still fits in 32 signed bits, so an
    // overflow check on the size would not catch it.
    d->format.palette_entries = 419430399;
    texture big{};
    EXPECT_EQ(tex_create_palette(8, d, &big), 0);
    EXPECT_EQ(big.palette, nullptr);
    tex_data_free(d);
    // app is a local and must not stay current after the test returns.
    app_set(was);
}

TEST_F(registry_test, TextureDataIsSharedByFileAndFreedAtTheLastRelease) {
    write("A.TEX", sample_palettised());
    tex_data *a = tex_data_load(nullptr, "A.TEX");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(tex_data_load(nullptr, "a.tex"), a); // names match ignoring case
    ASSERT_NE(item_of(a), nullptr);
    // uses[0] counts the holders of the data and uses[1] those of the texture. Two loads of one
    // file give one item with a count of 2.
    EXPECT_EQ(item_of(a)->uses[0].count, 2);
    EXPECT_EQ(items(), 1);
    tex_data_release(a);
    EXPECT_EQ(item_of(a)->uses[0].count, 1);
    // The last release removes the item, as no texture was made from the data.
    tex_data_release(a);
    EXPECT_EQ(items(), 0);

    // A record made in memory is not shared: its texture comes straight from slot 19.
    tex_data *m = make_indexed(1, 1, {0}, {0xFF000000u}, 1);
    // m was never loaded from a file, so no registry item holds it and each call makes a texture
    // of its own.
    texture *t1 = tex_get_for_data(nullptr, m, nullptr);
    texture *t2 = tex_get_for_data(nullptr, m, nullptr);
    EXPECT_NE(t1, t2);
    EXPECT_EQ(loads, 2);
    tex_release(t1);
    tex_release(t2);
    tex_data_release(m); // freed at once
    EXPECT_EQ(items(), 0);
}

TEST_F(registry_test, TexturesAreSharedAndAFailedLoadIsTriedAgain) {
    write("A.TEX", sample_palettised());
    tex_data *a = tex_data_load(nullptr, "A.TEX");
    ASSERT_NE(a, nullptr);
    // A failed load must leave no count and no object behind, or the next call would hand out a
    // texture that does not exist.
    fail_load = true;
    EXPECT_EQ(tex_get_for_data(nullptr, a, nullptr), nullptr);
    EXPECT_EQ(item_of(a)->uses[1].count, 0);
    EXPECT_EQ(item_of(a)->uses[1].object, nullptr);
    fail_load = false;
    texture *t = tex_get_for_data(nullptr, a, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tex_get_for_data(nullptr, a, nullptr), t);
    // One failed and one successful attempt; the later call for the same data shares t and does
    // not load.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(item_of(a)->uses[1].count, 2);

    std::string text = capture([&] { tex_registry_dump(app->tex_registry); });
    // The usage figures are the data count, 1, and the texture count, 2. The total is 3 * 2
    // pixels.
    EXPECT_EQ(text, "REGISTRY TEXTURE DATA FILE: A.TEX  USAGE: 1 2 W:3 H:2 \n"
                    "REGISTRY TEXTURE DATA TOTAL PIXEL SIZE: 6\n");

    tex_release(t);
    tex_release(t);
    EXPECT_EQ(items(), 1); // the texture data still holds it
    tex_data_release(a);
    EXPECT_EQ(items(), 0);
}

TEST_F(registry_test, ReleasedDataUnderALiveTextureIsReadAgainNotHandedOutFreed) {
    write("A.TEX", sample_palettised());
    tex_data *a = tex_data_load(nullptr, "A.TEX");
    ASSERT_NE(a, nullptr);
    texture *t = tex_get_for_data(nullptr, a, nullptr);
    ASSERT_NE(t, nullptr);
    // Kept by pointer, because item_of cannot find the item once its data has been released.
    file_name_record *item = item_of(a);
    tex_data_release(a); // freed while the texture lives
    // The texture's use keeps the item alive after the data is gone.
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(item->uses[0].object, nullptr);
    EXPECT_EQ(item->uses[0].count, 0);
    // The texture must lose its pointer too, or it would refer to freed data.
    EXPECT_EQ(t->data, nullptr);

    // Loading the name again reads the file anew and fills the same item. The new record may lie
    // at the old address, so a and b are not compared.
    tex_data *b = tex_data_load(nullptr, "A.TEX");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(item->uses[0].object, b);
    EXPECT_EQ(item->uses[0].count, 1);
    // The live texture is joined to the new data without being loaded again.
    EXPECT_EQ(t->data, b);
    EXPECT_EQ(b->format.width, 3);
    EXPECT_EQ(items(), 1);
    tex_release(t);
    tex_data_release(b);
    EXPECT_EQ(items(), 0);
}

// Format lists as the device start-up builds them.
class format_test : public ::testing::Test {
  protected:
    std::unique_ptr<app_record> app;
    // Owns the formats that the list points to, so it must stay unchanged while the list is in
    // use.
    std::vector<tex_format> store;
    tex_data data{};

    void SetUp() override {
        app = std::make_unique<app_record>();
        // The screen's format, against which the screen-like pass compares.
        app->display_format = direct_format(16, 0xF800, 0x07E0, 0x001F, 0);
        app_set(app.get());
        // Limits a format has to meet. Green 4 to 8 admits each direct format named below, and
        // alpha from 0 makes alpha bits optional.
        data.bpp_min = 8;
        data.bpp_max = 32;
        data.green_min = 4;
        data.green_max = 8;
        data.alpha_min = 0;
        data.alpha_max = 8;
        data.source_bpp = 8;
    }
    void TearDown() override {
        if (app->tex_formats) list_destroy(app->tex_formats);
        app_set(nullptr);
    }
    // Names: "p8" palette, "565", "1555", "4444", "8888".
    void formats(std::initializer_list<const char *> names) {
        store.clear();
        store.reserve(names.size());
        for (const char *n : names) {
            tex_format f{};
            std::string s = n;
            if (s == "p8") {
                f.format.palettised = 1;
                f.format.palette_bits = 8;
            } else if (s == "565") {
                f.format = direct_format(16, 0xF800, 0x07E0, 0x001F, 0);
            } else if (s == "1555") {
                f.format = direct_format(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
            } else if (s == "4444") {
                f.format = direct_format(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
            } else {
                f.format = direct_format(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
            }
            store.push_back(f);
        }
        // A second call replaces the old list, whose entries became stale when store was cleared.
        if (app->tex_formats) list_destroy(app->tex_formats);
        app->tex_formats = list_create(nullptr);
        // Addresses are taken only after store is full, as an append could have moved its
        // elements. The list keeps the order of the names.
        for (tex_format &f : store)
            list_append(&f, app->tex_formats);
    }
    // Returns the position of the choice in the names given to formats(), or -1 for none.
    int chosen(uint32_t flags) {
        render_setup setup{};
        setup.flags = flags;
        tex_format *f = tex_find_format(&setup, &data, app.get());
        if (!f) return -1;
        return int(f - store.data());
    }
};

TEST_F(format_test, PassesInOrderWithFallback) {
    formats({"565", "1555", "p8", "4444", "8888"});
    // Position 2 is p8, taken although 565 and 1555 stand before it.
    EXPECT_EQ(chosen(0), 2); // palette first
    EXPECT_EQ(chosen(2), 0); // direct colour asked first
    EXPECT_EQ(chosen(4), 0); // screen-like asked first
    // With both flags set, 1 wins over 2 and the palette is asked first.
    EXPECT_EQ(chosen(1 | 2), 2);
    data.source_bpp = 16; // no palette format is wide enough
    // A palette of 8 bits cannot hold 16-bit source pixels, so even the palette request ends at a
    // direct format.
    EXPECT_EQ(chosen(1), 0);
    data.alpha_min = 4; // a semi-transparent texture needs alpha bits
    // 565 has no alpha bits and 1555 has one; 4444 is the first with four.
    EXPECT_EQ(chosen(0), 3);
    EXPECT_EQ(chosen(1), 3);
    // Nothing within limits: the last direct-colour format, unless a screen-like one.
    data.alpha_min = 9;
    EXPECT_EQ(chosen(0), 0); // 565 is the screen's format
    app->display_format = direct_format(32, 0xFF0000, 0xFF00, 0xFF, 0);
    // The screen now has the colour masks of 8888, and the missing alpha mask does not stop the
    // match.
    EXPECT_EQ(chosen(0), 4);
    data.bpp_min = 33;
    EXPECT_EQ(chosen(0), 4); // no screen match either: the fallback
    // Palettised only: no direct-colour choice at all.
    data.palettised_only = 1;
    EXPECT_EQ(chosen(0), -1);
    data.source_bpp = 8;
    // The palette format is chosen although bpp_min is 33 and alpha_min is 9, so those limits bind
    // direct formats only.
    EXPECT_EQ(chosen(0), 2);
    // No list, no record.
    list_destroy(app->tex_formats);
    // Cleared so that TearDown does not destroy the list a second time.
    app->tex_formats = nullptr;
    EXPECT_EQ(chosen(0), -1);
    EXPECT_EQ(tex_find_format(nullptr, &data, nullptr), nullptr);
}

TEST_F(format_test, VisitsWithoutTextureDataSayWhy) {
    formats({"565"});
    // A search without texture data, handed straight to the visit function that otherwise sees one
    // list entry at a time.
    tex_format_search s{0, 0, nullptr, nullptr, nullptr};
    app->debug_output = 1;
    testing::internal::CaptureStderr();
    // The 1 returned here does not mean a match: found stays 0.
    EXPECT_EQ(tex_format_match_rgb(&store[0], &s), 1);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "INVALID TEXTURE DATA POINTER\n");
    EXPECT_EQ(s.found, 0);
}

} // namespace
