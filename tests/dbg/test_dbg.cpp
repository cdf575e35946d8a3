// The core's debug output on a routing handed down without an application
// record, and log files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "dbg/dbg.h"
#include "host/host_file.h"
#include "support/test_folder.h"

namespace {

struct DebugRouting : ::testing::Test {
    int32_t log_output = 0;
    int32_t debug_output = 0;
    log_file *log = nullptr;
    std::string dir;
    void SetUp() override {
        dir = test_folder();
        host_set_data_root(dir.c_str());
        debug_routing routing = {&log_output, &debug_output, &log};
        debug_set_routing(&routing);
    }
    void TearDown() override {
        debug_set_routing(nullptr);
        host_set_data_root(nullptr);
        std::string cmd = "rm -rf " + dir;
        (void)system(cmd.c_str());
    }
    std::string captured(void (*fn)()) {
        testing::internal::CaptureStderr();
        fn();
        return testing::internal::GetCapturedStderr();
    }
    std::string file_text(const char *name) {
        std::ifstream in(dir + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(DebugRouting, FlagsAreReadAtEveryLine) {
    auto print = [] {
        debug_print("plain\n");
        debug_printf("formatted %d\n", 7);
    };
    EXPECT_EQ(captured(print), "");
    debug_output = 1;
    EXPECT_EQ(captured(print), "plain\nformatted 7\n");
    // The log flag without a log file sends lines to the debugger too.
    debug_output = 0;
    log_output = 1;
    EXPECT_EQ(captured(print), "plain\nformatted 7\n");
}

TEST_F(DebugRouting, NothingPrintsWithoutARouting) {
    debug_output = log_output = 1;
    debug_set_routing(nullptr);
    EXPECT_EQ(captured([] {
                  debug_print("hidden\n");
                  debug_printf("hidden %d\n", 1);
              }),
              "");
    debug_routing none = debug_get_routing();
    EXPECT_EQ(none.log_output, nullptr);
    EXPECT_EQ(none.debug_output, nullptr);
    EXPECT_EQ(none.log, nullptr);
}

TEST_F(DebugRouting, LogLinesAlsoReachTheDebuggerWithTheDebugFlag) {
    log_output = 1;
    log = log_file_create_reopen("reopen.log");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(captured([] { debug_print("one\n"); }), "");
    debug_output = 1;
    EXPECT_EQ(captured([] { debug_print("two\n"); }), "two\n");
    // A log that keeps its lines to itself.
    log->to_debugger = 0;
    EXPECT_EQ(captured([] { debug_print("three\n"); }), "");
    EXPECT_EQ(file_text("reopen.log"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(log_file_close(log), 1);
    log = nullptr;
}

TEST_F(DebugRouting, LogFileThatCannotOpenIsRefused) {
    EXPECT_EQ(log_file_create(0, "no/such/folder/x.log"), nullptr);
    EXPECT_EQ(log_file_create(1, "../outside.log"), nullptr);
}

// Refusals reach standard error with nothing routed, once a file, the file named; other
// lines and lines outside a reading stay in the debug output.
TEST_F(DebugRouting, RefusalsOfAFileAreToldOnceNamingIt) {
    auto read = [] {
        data_file_reading reading("maps/one.bin");
        debug_printf("ERROR: COUNT %d TOO LARGE\n", 9);
        debug_print("ERROR: AGAIN\n");
        debug_print("loading\n");
        {
            data_file_reading inner("kernel/TWO.BIN");
            debug_print("ERROR: two.bin HAS NO SECTIONS\n");
        }
        debug_print("ERROR: OUTER AGAIN\n");
    };
    EXPECT_EQ(captured(read), "maps/one.bin: ERROR: COUNT 9 TOO LARGE\n"
                              "ERROR: two.bin HAS NO SECTIONS\n");
    EXPECT_EQ(captured(read), "");
    EXPECT_EQ(captured([] { debug_print("ERROR: NOT WHILE READING\n"); }), "");

    char last[64];
    debug_last_refusal(last, sizeof last);
    EXPECT_STREQ(last, "maps/one.bin: ERROR: OUTER AGAIN");
    debug_forget_refusal();
    debug_last_refusal(last, sizeof last);
    EXPECT_STREQ(last, "");
}

// A file read from an archive under another name is found by the archive and its entry.
TEST_F(DebugRouting, ARefusedArchiveEntryIsNamedByItsArchiveToo) {
    auto read = [] {
        debug_archive_entry("\\battle\\ROVA.P06", "bdemo.lgp", "RUAS");
        debug_archive_entry("KAGE.DAT", "other.lgp", "KAGE.DAT");
        {
            data_file_reading reading("ROVA.P06");
            debug_print("ERROR: POLYGON FILE ROVA.P06 IS TOO SHORT\n");
        }
        data_file_reading loose("LOOSE.P00");
        debug_print("ERROR: POLYGON FILE LOOSE.P00 IS TOO SHORT\n");
        // An entry the archive lacks is the fault of the file that named it.
        data_file_reading set("FROG.DAT");
        data_file_reading part("FROG.P00");
        debug_missing_entry("FROG.P00", "bdemo.lgp", "RSAM");
    };
    EXPECT_EQ(captured(read),
              "ERROR: POLYGON FILE ROVA.P06 IS TOO SHORT (bdemo.lgp entry RUAS)\n"
              "ERROR: POLYGON FILE LOOSE.P00 IS TOO SHORT\n"
              "FROG.DAT: ERROR: COULD NOT OPEN FILE FROG.P00: ENTRY RSAM IS MISSING "
              "FROM bdemo.lgp\n");
}

// A file that proves missing is the fault of the file that named it, if one did.
TEST_F(DebugRouting, AMissingFileIsTheFaultOfTheFileThatNamedIt) {
    auto read = [] {
        data_file_reading skeleton("field/FIG.HRC");
        {
            data_file_reading part("field\\ARM.RSD");
            debug_missing_file("ARM.RSD");
        }
        data_file_reading other("maps/two.bin");
        debug_missing_file("maps/three.bin"); // not the file being read: its own fault
    };
    EXPECT_EQ(captured(read), "field/FIG.HRC: ERROR: COULD NOT OPEN FILE ARM.RSD\n"
                              "maps/two.bin: ERROR: COULD NOT OPEN FILE maps/three.bin\n");
    auto alone = [] {
        data_file_reading first("kernel/LONE.BIN");
        debug_missing_file("kernel/LONE.BIN");
    };
    EXPECT_EQ(captured(alone), "ERROR: COULD NOT OPEN FILE kernel/LONE.BIN\n");
}

} // namespace
