// Display option file: the pointer file, the positional words and their keywords.
#include "graphics/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/directx.h"
#include "host/host_file.h"
#include "support/capture.h"
#include "support/test_folder.h"

namespace {

// Writes small option files into a test data root, runs gfx_options_parse on them and compares the
// app_record it fills. Parsing takes two steps: a pointer file names the option file, whose words
// are then read by position. SetUp sets the data root and presets the record, so a field that
// still holds its preset was not written. The debug text is checked together with the fields,
// because bad words and unreadable files are reported there.
class option_file : public ::testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        // root is a member, so the string behind c_str() stays alive until after TearDown has
        // cleared the data root.
        host_set_data_root(root.c_str());
        app = std::make_unique<app_record>();
        preset(app.get());
    }
    void TearDown() override { host_set_data_root(nullptr); }
    // Every option away from what the files below set, so that each change shows.
    static void preset(app_record *a) {
        a->width = 640;
        a->height = 480;
        // 7 is neither 0 nor 1, the two values the keywords give, so a 7 after parsing means the
        // option was left alone.
        a->primary_device = 7;
        a->software_device = 7;
        a->system_memory = 7;
        a->full_screen = 7;
        a->caps = 7;
        a->alpha = 7;
        a->d3d2 = 7;
        a->driver_kind = 7;
        a->log_output = 7;
        a->debug_output = 7;
        a->sw_lock = 7;
    }
    void write(const char *name, const std::string &text) {
        // Binary mode keeps the bytes exact, so that a text such as " \r\n " reaches the parser as
        // written.
        FILE *f = fopen((root + "/" + name).c_str(), "wb");
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    // Parses the options through APP.CFG naming "opts.txt"; returns the debug text.
    std::string parse(const std::string &options) {
        // Only the first word of the pointer file counts; the second line must neither change an
        // option nor raise a message.
        write("APP.CFG", "opts.txt\nignored words\n");
        write("opts.txt", options);
        return capture_debug([&] { gfx_options_parse("APP.CFG", app.get()); });
    }
    std::string root;
    std::unique_ptr<app_record> app;
};

TEST_F(option_file, six_words_leave_the_rest) {
    // Six words fill width to full_screen, the first six positions. The positions after them have
    // no word, so caps, driver_kind and sw_lock keep 7.
    EXPECT_EQ(parse("320 240 np hw sys window"), "");
    EXPECT_EQ(app->width, 320);
    EXPECT_EQ(app->height, 240);
    EXPECT_EQ(app->primary_device, 0);
    EXPECT_EQ(app->software_device, 0);
    EXPECT_EQ(app->system_memory, 1);
    EXPECT_EQ(app->full_screen, 0);
    EXPECT_EQ(app->caps, 7);
    EXPECT_EQ(app->driver_kind, 7);
    EXPECT_EQ(app->sw_lock, 7);
}

TEST_F(option_file, every_keyword_sets_its_option) {
    // "sw" stands twice: as the fourth word it sets software_device, as the tenth it sets
    // driver_kind.
    EXPECT_EQ(parse("800 600 p sw sys full caps alpha d3d2 sw log debug sw_lock"), "");
    EXPECT_EQ(app->width, 800);
    EXPECT_EQ(app->height, 600);
    EXPECT_EQ(app->primary_device, 1);
    EXPECT_EQ(app->software_device, 1);
    EXPECT_EQ(app->system_memory, 1);
    EXPECT_EQ(app->full_screen, 1);
    EXPECT_EQ(app->caps, 1);
    EXPECT_EQ(app->alpha, 1);
    EXPECT_EQ(app->d3d2, 1);
    EXPECT_EQ(app->driver_kind, 1);
    EXPECT_EQ(app->log_output, 1);
    EXPECT_EQ(app->debug_output, 1);
    EXPECT_EQ(app->sw_lock, 1);

    // Back to 7, so that the zeros below come from the second parse and not from a field it
    // skipped.
    preset(app.get());
    // In an on/off position a word other than the keyword gives 0, as x does here. Thirteen words
    // have a position; the fourteenth and fifteenth are ignored.
    parse("1 2 np hw x x x x x dx x x x extra words");
    EXPECT_EQ(app->primary_device, 0);
    EXPECT_EQ(app->software_device, 0);
    EXPECT_EQ(app->driver_kind, 0);
    for (int32_t flag : {app->system_memory, app->full_screen, app->caps, app->alpha, app->d3d2,
                         app->log_output, app->debug_output, app->sw_lock})
        EXPECT_EQ(flag, 0);
}

TEST_F(option_file, keywords_in_any_case) {
    parse("1024 768 NP SW SYS Full CAPS Alpha D3D2 DX LOG Debug SW_LOCK");
    EXPECT_EQ(app->primary_device, 0);
    EXPECT_EQ(app->software_device, 1);
    EXPECT_EQ(app->system_memory, 1);
    EXPECT_EQ(app->full_screen, 1);
    EXPECT_EQ(app->caps, 1);
    EXPECT_EQ(app->alpha, 1);
    EXPECT_EQ(app->d3d2, 1);
    EXPECT_EQ(app->driver_kind, 0);
    EXPECT_EQ(app->log_output, 1);
    EXPECT_EQ(app->debug_output, 1);
    EXPECT_EQ(app->sw_lock, 1);
}

TEST_F(option_file, words_count_by_position) {
    // "full" in the caps position is not the caps keyword, and does not set full screen.
    parse("320 240 p hw sys window full");
    EXPECT_EQ(app->full_screen, 0);
    EXPECT_EQ(app->caps, 0);
    // The eighth position has no word, unlike the seventh, whose wrong word gave 0.
    EXPECT_EQ(app->alpha, 7);
}

TEST_F(option_file, unknown_words_are_reported_and_change_nothing) {
    // A word that is no number, or none of the choices in a two-way position, leaves its field as
    // preset: width stays 640. The words after it are still read, so 240 and hw take effect, and
    // the messages come in word order.
    std::string text = parse("wide 240 maybe hw sys full caps alpha d3d2 gl");
    EXPECT_EQ(text, "ERROR: INVALID NUMBER wide IN FILE opts.txt \n"
                    "ERROR: UNKNOWN OPTION maybe IN FILE opts.txt \n"
                    "ERROR: UNKNOWN OPTION gl IN FILE opts.txt \n");
    EXPECT_EQ(app->width, 640);
    EXPECT_EQ(app->height, 240);
    EXPECT_EQ(app->primary_device, 7);
    EXPECT_EQ(app->software_device, 0);
    EXPECT_EQ(app->driver_kind, 7);
}

TEST_F(option_file, missing_and_empty_files_change_nothing) {
    // This file was never written. The failed open and the failed read each give a line.
    std::string text = capture_debug([&] { gfx_options_parse("NONE.CFG", app.get()); });
    EXPECT_EQ(text, "ERROR: COULD NOT OPEN FILE NONE.CFG\n"
                    "ERROR: COULD NOT READ OPTION FILE NONE.CFG \n");

    // The name ends at the end of the file, without a line break, and is still found.
    write("APP.CFG", "gone.txt");
    text = capture_debug([&] { gfx_options_parse("APP.CFG", app.get()); });
    EXPECT_EQ(text, "ERROR: COULD NOT OPEN FILE gone.txt\n"
                    "ERROR: COULD NOT READ OPTION FILE gone.txt \n");

    // An empty file does open, so only the read message appears.
    write("APP.CFG", "");
    text = capture_debug([&] { gfx_options_parse("APP.CFG", app.get()); });
    EXPECT_EQ(text, "ERROR: COULD NOT READ OPTION FILE APP.CFG \n");

    // White space can be read but holds no name, which has a message of its own.
    write("APP.CFG", " \r\n ");
    text = capture_debug([&] { gfx_options_parse("APP.CFG", app.get()); });
    EXPECT_EQ(text, "ERROR: NO OPTION FILE NAMED IN APP.CFG \n");

    EXPECT_EQ(parse(""), "ERROR: COULD NOT READ OPTION FILE opts.txt \n");

    // With no debug output set up yet (as at start-up), the person still hears of it:
    // a missing option file is laid at the door of the file that named it.
    write("SAYS.CFG", "absent.txt");
    ::testing::internal::CaptureStderr();
    // Called outside capture_debug, so the message goes to standard error with the naming file in
    // front.
    gfx_options_parse("SAYS.CFG", app.get());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("SAYS.CFG: ERROR: COULD NOT OPEN FILE absent.txt"), std::string::npos)
        << said;

    // A second preset record gives the expected values: six failed parses in a row have left these
    // fields alone.
    app_record expect{};
    preset(&expect);
    EXPECT_EQ(app->width, expect.width);
    EXPECT_EQ(app->height, expect.height);
    EXPECT_EQ(app->full_screen, expect.full_screen);
    EXPECT_EQ(app->sw_lock, expect.sw_lock);

    // With a null record the call has only to return.
    gfx_options_parse("APP.CFG", nullptr);
}

} // namespace
