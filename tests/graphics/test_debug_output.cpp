// Debug output routed by the application record, log files and result checking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "host/host_file.h"
#include "support/test_folder.h"

namespace {

// Runs each test against a fresh application record installed as the current one, with a scratch
// folder as the host's data root. A test sets the record's output flags or its log pointer, calls
// debug_print or dx_check, and compares captured standard error or the contents of a log file.
// debug_print takes no record, so it depends on the app_set call in SetUp. TearDown withdraws the
// record and the data root before the folder is deleted, because the record dies with the fixture.
struct DebugOutput : ::testing::Test {
    app_record app{};
    std::string dir;
    void SetUp() override {
        dir = test_folder();
        host_set_data_root(dir.c_str());
        app.full_screen = 1;
        app_set(&app);
    }
    void TearDown() override {
        app_set(nullptr);
        host_set_data_root(nullptr);
        std::string cmd = "rm -rf " + dir;
        (void)system(cmd.c_str());
    }
    // Takes a plain function pointer, so a lambda passed here cannot capture anything and reaches
    // the record only through app_set.
    std::string captured(void (*fn)()) {
        testing::internal::CaptureStderr();
        fn();
        return testing::internal::GetCapturedStderr();
    }
    // A file that cannot be opened gives an empty string, so a missing log shows up as a failed
    // comparison. POSIX streams do not translate line ends, so the CR stays visible.
    std::string file_text(const char *name) {
        std::ifstream in(dir + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(DebugOutput, BothFlagsOffPrintNothingAndCheckStillFails) {
    testing::internal::CaptureStderr();
    debug_print("hidden\n");
    // The return value is the reverse of the code: a failure gives 0 and code 0 gives 1, whatever
    // the output flags say.
    int ok = dx_check(0x887601C2, "lib/src/input/input", 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(dx_check(0, "x", 1), 1);
}

TEST_F(DebugOutput, LogFlagWithoutLogFileGoesToDebugger) {
    app.log_output = 1;
    EXPECT_EQ(captured([] { debug_print("to the debugger\n"); }), "to the debugger\n");
}

TEST_F(DebugOutput, CheckFormatsCodeTextFileAndLine) {
    app.debug_output = 1;
    // The code is printed as eight upper-case hex digits without 0x, the line number in decimal.
    std::string out = captured([] { dx_check(0x887601C2, "lib/src/input/input", 12); });
    EXPECT_EQ(out, "DD ERROR\n  ERROR: 887601C2 Access to this surface is being refused because "
                   "the surface memory is gone. in FILE lib/src/input/input LINE 12 \n\n");
}

TEST_F(DebugOutput, ErrorTexts) {
    struct {
        uint32_t code;
        const char *text;
    } cases[] = {
        {0, "No error."},
        {0x80004001, "Action not supported."},
        {0x80004005, "Generic failure."},
        {0x80070057, "One or more of the parameters passed to the function are incorrect."},
        {0x887600B4, "Operation could not be carried out because there is no alpha accleration "
                     "hardware present or available."},
        {0x88760180, "Can only have ony color key active at one time for overlays."},
        {0x887601C2, "Access to this surface is being refused because the surface memory is gone."},
        {0x8876021C, "Informs DirectDraw that the previous Blt which is transfering information to "
                     "or from this Surface is incomplete."},
        {0x887602BC, "D3DERR_BADMAJORVERSION"},
        {0x887602EE, "D3DERR_LIGHT_SET_FAILED"},
        {0x8007000E, "DirectDraw does not have enough memory to perform the operation."},
        {0x8876017C, "DirectDraw does not have enough memory to perform the operation."},
        {0x887602DE, "D3DERR_SETVIEWPORTDATA_FAILED"},
        {0x88760005, "DDERR_ALREADYINITIALIZED"},
        {0x887602D6, "Unrecognized error value."},
        {0x12345678, "Unrecognized error value."},
    };
    // Two codes may share a text, as 8007000E and 8876017C do. 887602D6 lies between known codes
    // and still gets the fallback.
    for (const auto &c : cases)
        EXPECT_STREQ(dx_error_text(c.code), c.text) << std::hex << c.code;
}

TEST_F(DebugOutput, LogFileKeepsEveryLineInBothModes) {
    app.log_output = 1;
    log_file *reopen = log_file_create_reopen("reopen.log");
    ASSERT_NE(reopen, nullptr);
    app.log = reopen;
    debug_print("one\n");
    // A reopened log has every line on disk at once, before it is closed. Logs are
    // text files: lines end in CR LF.
    EXPECT_EQ(file_text("reopen.log"), "one\r\n");
    debug_print("two\n");
    EXPECT_EQ(file_text("reopen.log"), "one\r\ntwo\r\n");
    // Detached before closing, so the installed record never points at a closed log.
    app.log = nullptr;
    EXPECT_EQ(log_file_close(reopen), 1);

    log_file *kept = log_file_create(0, "kept.log");
    ASSERT_NE(kept, nullptr);
    kept->to_debugger = 0;
    log_file_write("line\n", kept);
    log_file_close(kept);
    EXPECT_EQ(file_text("kept.log"), "line\r\n");
    EXPECT_EQ(log_file_close(nullptr), 0);
}

} // namespace
