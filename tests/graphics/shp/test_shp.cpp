// Sprite tables: SHP frames and items, refusal of bad and truncated files, SPT page
// lists, and the conversion of SPT text into the binary on every load in convert mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "graphics/shp.h"
#include "file/lgp.h"
#include "host/host_file.h"
#include "host/host_window.h"
#include "lgp_writer.h"
#include "shp_writer.h"
#include "tool_file.h"
#include "support/test_folder.h"

namespace {

// Builds small sprite tables, writes them below a test folder and checks what shp_load and
// spt_load make of them. Tables come from shp_table_bytes, and single bytes are then changed to
// produce damaged ones. The shp_test fixture sets the data root, the global app record and a
// render setup with conversion switched off. Its put helpers create the input files, and capture
// collects the messages a load writes to standard error. Files have to be written before the load
// that reads them, and a test that wants a subfolder, an archive or conversion changes setup
// first.
shp_writer_item item(int16_t page) {
    shp_writer_item i;
    i.page = page;
    return i;
}

class shp_test : public ::testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
        app = std::make_unique<app_record>();
        app_set(app.get());
        render_setup_init(&setup);
        // Set after render_setup_init so that loads read the binary table unless a test turns
        // conversion on.
        setup.convert_mode = 0;
    }
    // Both globals are reset while root and app still exist, since the members are destroyed only
    // after this returns.
    void TearDown() override {
        app_set(nullptr);
        host_set_data_root(nullptr);
    }
    void put(const std::string &name, const std::vector<uint8_t> &bytes) {
        // Names may carry a folder, as in SUB/A.SHP, and the write needs that folder to exist.
        std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
        ASSERT_EQ(tool_write_file((root + "/" + name).c_str(), bytes.data(), bytes.size()), 1);
    }
    void put_text(const std::string &name, const std::string &text) {
        put(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Debug output is on only while run executes, so messages from the rest of the test stay out
    // of the returned text.
    std::string capture(const std::function<void()> &run) {
        app->debug_output = 1;
        testing::internal::CaptureStderr();
        run();
        std::string text = testing::internal::GetCapturedStderr();
        app->debug_output = 0;
        return text;
    }
    std::string root;
    std::unique_ptr<app_record> app;
    render_setup setup{};
};

TEST_F(shp_test, FramesAndItems) {
    shp_writer_item a;
    // Each field gets its own value, with x and v negative, so a mixed-up offset or a lost sign
    // shows.
    a.flags = 3;
    a.x = -4;
    a.y = 7;
    a.u = 10;
    a.v = -1;
    a.page = 6;
    a.width = 5;
    a.height = 9;
    std::vector<shp_writer_frame> frames(3);
    frames[0].items = {a};
    // Frame 1 stays empty and adds only its frame header to the file.
    frames[2].items = {item(1), item(2)};
    put("SUB/A.SHP", shp_table_bytes(frames, 32));
    setup.folder = "SUB";
    shp_record *r = shp_load("A.SHP", &setup);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->header, r->data);
    EXPECT_EQ(shp_frame_count(r->header), 3u);
    // The layout is an 8-byte file header, then 4 bytes per frame header and 20 per item. Frame 1
    // thus starts at 32 and frame 2 at 36, with its items at 40.
    EXPECT_EQ(r->frames[0].header, r->data + 8);
    EXPECT_EQ(r->frames[1].header, r->data + 8 + 4 + 20);
    EXPECT_EQ(r->frames[2].items, r->data + 8 + 4 + 20 + 4 + 4);
    EXPECT_EQ(shp_item_count(&r->frames[1]), 0);
    EXPECT_EQ(shp_item_count(&r->frames[2]), 2);
    shp_item got = shp_get_item(0, &r->frames[0]);
    EXPECT_EQ(got.flags, 3);
    EXPECT_EQ(got.x, -4);
    EXPECT_EQ(got.y, 7);
    EXPECT_EQ(got.u, 10);
    EXPECT_EQ(got.v, -1);
    EXPECT_EQ(got.page, 6);
    EXPECT_EQ(got.width, 5);
    EXPECT_EQ(got.height, 9);
    EXPECT_EQ(shp_get_item(1, &r->frames[2]).page, 2);
    shp_free_ref(&r);
    EXPECT_EQ(r, nullptr);
}

TEST_F(shp_test, BadTablesAreRefused) {
    std::vector<shp_writer_frame> frames(2);
    frames[0].items = {item(0), item(0)};
    frames[1].items = {item(0)};
    // This table takes 8 + (4 + 40) + (4 + 20) = 76 bytes. The damaged versions below are changes
    // to a fresh copy of it.
    const std::vector<uint8_t> good = shp_table_bytes(frames);
    // Bytes 4 to 7 hold the frame count, low byte first, and byte 10 is part of the first frame's
    // item count. A table with no frames is refused too, but without a message.
    struct {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> change;
        const char *message;
    } cases[] = {
        {"version", [](std::vector<uint8_t> &b) { b[1] = 24; },
         "SHP ERROR: INCORRECT FILE TYPE OR VERSION A.SHP \n"},
        {"magic", [](std::vector<uint8_t> &b) { b[0] = 36; },
         "SHP ERROR: INCORRECT FILE TYPE OR VERSION A.SHP \n"},
        {"no frames", [](std::vector<uint8_t> &b) { b.resize(8), b[4] = 0; }, ""},
        {"short header", [](std::vector<uint8_t> &b) { b.resize(6); },
         "SHP ERROR: INCORRECT FILE SIZE A.SHP \n"},
        {"frame count", [](std::vector<uint8_t> &b) { b[7] = 0x40; },
         "SHP ERROR: INCORRECT FILE SIZE A.SHP \n"},
        {"one frame too many", [](std::vector<uint8_t> &b) { b[4] = 3; },
         "SHP ERROR: INCORRECT FILE SIZE A.SHP \n"},
        {"item count", [](std::vector<uint8_t> &b) { b[8 + 2] = 0xFF; },
         "SHP ERROR: INCORRECT FILE SIZE A.SHP \n"},
        {"truncated item", [](std::vector<uint8_t> &b) { b.pop_back(); },
         "SHP ERROR: INCORRECT FILE SIZE A.SHP \n"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> b = good;
        c.change(b);
        put("A.SHP", b);
        // Starts as a non-null value, so the null checked below must come from shp_load.
        shp_record *r = reinterpret_cast<shp_record *>(1);
        std::string text = capture([&] { r = shp_load("A.SHP", nullptr); });
        EXPECT_EQ(r, nullptr) << c.what;
        EXPECT_EQ(text, c.message) << c.what;
    }
}

TEST_F(shp_test, SptListsAtMostFourPages) {
    std::vector<shp_writer_frame> frames(2);
    // Pages are collected in order of first use: the second 3 is dropped as a duplicate, 5, 7 and
    // 9 fill the list, and 11 is the fifth page. It is reported and left out, yet the load
    // succeeds.
    frames[0].items = {item(3), item(5), item(3)};
    frames[1].items = {item(7), item(9), item(11)};
    // The load asks for FX.SPT, but outside convert mode the table is read from FX.S.
    put("FX.S", shp_table_bytes(frames));
    spt_record *r = nullptr;
    std::string text = capture([&] { r = spt_load("FX.SPT", &setup); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text, "SPT ERROR: FILE FX.S, MAXIMUM TEXTURE PAGES EXCEEDED \n");
    ASSERT_EQ(r->page_count, 4);
    EXPECT_EQ(r->pages[0], 3);
    EXPECT_EQ(r->pages[1], 5);
    EXPECT_EQ(r->pages[2], 7);
    EXPECT_EQ(r->pages[3], 9);
    spt_free_ref(&r);

    std::vector<uint8_t> bad = shp_table_bytes(frames);
    bad[1] = 24;
    put("FX.S", bad);
    text = capture([&] { r = spt_load("FX.SPT", &setup); });
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(text, "SPT ERROR: FILE FX.S, INCORRECT FILE TYPE OR VERSION \n");
}

// An effect whose sprite table is refused plays without its sprites: the person is told,
// once, which table of which archive is damaged and how.
TEST_F(shp_test, ARefusedTableInAnArchiveIsNamedOnceOnStandardError) {
    std::vector<shp_writer_frame> frames(2);
    frames[0].items = {item(1), item(2)};
    frames[1].items = {item(1)};
    const std::vector<uint8_t> good = shp_table_bytes(frames);
    // 30 bytes end inside the first item, which occupies bytes 12 to 31.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 30), zeroed = good, huge = good;
    // Clears the whole file header. The type is expected to be reported, not the size, so that
    // check comes first.
    std::fill(zeroed.begin(), zeroed.begin() + 8, 0);
    // Raises the frame count from 2 to 65535, far more than the file can hold.
    huge[4] = 0xFF;
    huge[5] = 0xFF;
    const std::vector<lgp_writer_file> members = {
        {"FX_CUT.S", cut}, {"FX_ZERO.S", zeroed}, {"FX_HUGE.S", huge}, {"FX_GOOD.S", good}};
    std::string error;
    ASSERT_TRUE(lgp_write_file((root + "/fx.lgp").c_str(), members, &error)) << error;
    ASSERT_EQ(lgp_open("fx.lgp", 3), 1);
    setup.mode.in_archive = 1;
    // Must be the slot that lgp_open filled above.
    setup.mode.slot = 3;
    const struct {
        const char *table, *said;
    } cases[] = {
        {"FX_CUT.SPT", "SPT ERROR: FILE FX_CUT.S, INCORRECT FILE SIZE (fx.lgp entry FX_CUT.S)\n"},
        {"FX_ZERO.SPT",
         "SPT ERROR: FILE FX_ZERO.S, INCORRECT FILE TYPE OR VERSION (fx.lgp entry FX_ZERO.S)\n"},
        {"FX_HUGE.SPT",
         "SPT ERROR: FILE FX_HUGE.S, INCORRECT FILE SIZE (fx.lgp entry FX_HUGE.S)\n"},
        {"FX_GOOD.SPT", ""},
    };
    host_set_debugger_attached(0); // what a person sees, without the debug output
    for (const auto &c : cases)
        for (int again = 0; again < 2; again++) {
            testing::internal::CaptureStderr();
            spt_record *r = spt_load(c.table, &setup);
            // The second load of the same table is refused as before but has to stay silent.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), again ? "" : c.said) << c.table;
            // An empty expected message marks the good table, the one case that must yield a
            // record.
            EXPECT_EQ(r != nullptr, !*c.said) << c.table;
            spt_free(r);
        }
    host_set_debugger_attached(1);
    lgp_close(3);
}

TEST_F(shp_test, ConvertModeRewritesTheBinaryOnEveryLoad) {
    std::vector<shp_writer_frame> one(1), two(2);
    one[0].items = {item(1)};
    two[1].items = {item(2)};
    put_text("SUB/FX.SPT", spt_hex_text(shp_table_bytes(one), 7));
    setup.folder = "SUB";
    setup.convert_mode = 1;
    spt_record *r = spt_load("FX.SPT", &setup);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(shp_frame_count(r->header), 1u);
    EXPECT_EQ(r->page_count, 1);
    spt_free(r);
    std::vector<uint8_t> binary;
    // The load in convert mode must have written this file, and its bytes must equal the table the
    // text was made from.
    ASSERT_EQ(tool_read_file((root + "/SUB/FX.S").c_str(), &binary), 1);
    EXPECT_EQ(binary, shp_table_bytes(one));

    // FX.S already exists at this point. Getting two frames below proves that the text was
    // converted again and the old binary was not reused.
    put_text("SUB/FX.SPT", spt_hex_text(shp_table_bytes(two)));
    r = spt_load("FX.SPT", &setup);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(shp_frame_count(r->header), 2u);
    spt_free(r);

    // Read mode takes the binary as it is.
    put_text("SUB/FX.SPT", spt_hex_text(shp_table_bytes(one)));
    setup.convert_mode = 0;
    r = spt_load("FX.SPT", &setup);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(shp_frame_count(r->header), 2u);
    spt_free(r);

    // Text that contains no table makes the conversion return 0.
    put_text("EMPTY.SPT", "no list here\n");
    EXPECT_EQ(spt_convert("EMPTY.SPT"), 0);
}

} // namespace
