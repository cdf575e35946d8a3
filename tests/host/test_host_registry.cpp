// The registry file: parsing, queries against the buffer size, and the key check.
#include "host/host_registry.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Checks the text file of name=value lines that serves as the program's registry. Each fixture
// case writes its own file, with HARROWMERE_REGISTRY naming it, then opens a key, queries values
// by name and closes the key. The file has to be in place before the open, because a key answers
// from what was read at that moment. The plain TEST cases cover the default file name and the
// parser on text in memory.
class registry_file : public ::testing::Test {
  protected:
    // Only the path is set here. The file does not exist until a case calls write.
    void SetUp() override {
        dir = test_folder();
        path = dir + "/test.reg";
        setenv("HARROWMERE_REGISTRY", path.c_str(), 1);
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so the file goes first. A case that has already
        // deleted it makes this call fail without harm.
        unlink(path.c_str());
        rmdir(dir.c_str());
        unsetenv("HARROWMERE_REGISTRY");
    }
    // Binary mode passes CR LF, the byte order mark and a missing last line end to the parser
    // unchanged. A second call replaces the whole file.
    void write(const std::string &text) {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    std::string dir;
    std::string path;
};

} // namespace

TEST_F(registry_file, parses_values_comments_and_line_ends) {
    // The lines cover a byte order mark before a comment, both comment signs, a blank line, an
    // empty value, a line without "=", a value that itself contains "=", and a last line with no
    // line end.
    write("\xEF\xBB\xBF# comment=ignored\r\n"
          "; another=ignored\n"
          "\n"
          "DataPath=/kv3/data/\r\n"
          "  AppPath = C:\\Game Dir\\ \r\n"
          "MIDI_data=\n"
          "no separator line\n"
          "DD_GUID=a=b\n"
          "DataDrive=first\n"
          "datadrive=last");
    EXPECT_STREQ(host_reg_file_path(), path.c_str());
    host_reg_key key = host_reg_open(HOST_REGISTRY_KEY);
    ASSERT_NE(key, nullptr);
    // Names are trimmed and matched in any letter case, but values keep their spaces, as AppPath
    // shows at both ends. The first "=" splits the line, so DD_GUID is a=b. Of two equal names the
    // later wins.
    struct {
        const char *name;
        const char *value;
    } cases[] = {
        {"DataPath", "/kv3/data/"}, {"DATAPATH", "/kv3/data/"}, {"AppPath", " C:\\Game Dir\\ "},
        {"MIDI_data", ""},          {"DD_GUID", "a=b"},         {"DataDrive", "last"},
    };
    for (const auto &c : cases) {
        char out[256] = "untouched";
        size_t len = 0;
        EXPECT_EQ(host_reg_query(key, c.name, out, sizeof out, &len), 1) << c.name;
        EXPECT_STREQ(out, c.value) << c.name;
        // The length includes the terminator, so a=b reports 4 and an empty value reports 1.
        EXPECT_EQ(len, strlen(c.value) + 1) << c.name;
    }
    // Skipped lines must not turn up as names, and an empty name finds nothing.
    const char *absent[] = {"# comment", "; another", "no separator line", "Sound_GUID", ""};
    for (const char *name : absent) {
        char out[16];
        size_t len = 0;
        EXPECT_EQ(host_reg_query(key, name, out, sizeof out, &len), 0) << name;
    }
    host_reg_close(key);
}

TEST_F(registry_file, small_buffer_reports_the_size_needed) {
    write("DataPath=/kv3/data/\n");
    host_reg_key key = host_reg_open(HOST_REGISTRY_KEY);
    ASSERT_NE(key, nullptr);
    // /kv3/data/ needs 10 characters and a terminator. With 10 bytes the query fails, reports 11
    // and leaves the buffer untouched; with exactly 11 it succeeds.
    char out[11] = "xxxxxxxxxx";
    size_t len = 0;
    EXPECT_EQ(host_reg_query(key, "DataPath", out, 10, &len), 0);
    EXPECT_EQ(len, 11u);
    EXPECT_STREQ(out, "xxxxxxxxxx");
    EXPECT_EQ(host_reg_query(key, "DataPath", out, 11, &len), 1);
    EXPECT_STREQ(out, "/kv3/data/");
    host_reg_close(key);
}

TEST_F(registry_file, opens_only_the_program_key_and_an_existing_file) {
    write("DataPath=/kv3/data/\n");
    // Letter case and slash direction do not matter in the key name. The refused list shows that
    // another root key, a trailing separator or a shorter path does.
    const char *accepted[] = {HOST_REGISTRY_KEY,
                              "hkey_local_machine\\SOFTWARE\\corvane\\harrowmere",
                              "HKEY_LOCAL_MACHINE/Software/Corvane/Harrowmere"};
    for (const char *name : accepted) {
        host_reg_key key = host_reg_open(name);
        EXPECT_NE(key, nullptr) << name;
        host_reg_close(key);
    }
    const char *refused[] = {"HKEY_CURRENT_USER\\Software\\Corvane\\Harrowmere",
                             "HKEY_LOCAL_MACHINE\\Software\\Corvane\\Harrowmere\\",
                             "HKEY_LOCAL_MACHINE\\Software\\Corvane", ""};
    for (const char *name : refused)
        EXPECT_EQ(host_reg_open(name), nullptr) << name;
    EXPECT_EQ(host_reg_open(nullptr), nullptr);
    // Even the right key name cannot be opened once the file is gone.
    unlink(path.c_str());
    EXPECT_EQ(host_reg_open(HOST_REGISTRY_KEY), nullptr);
    size_t len = 0;
    char out[4];
    EXPECT_EQ(host_reg_query(nullptr, "DataPath", out, sizeof out, &len), 0);
}

TEST(host_registry, default_file_is_in_the_working_folder) {
    // With no variable set, the path is a bare file name, relative to the working folder.
    unsetenv("HARROWMERE_REGISTRY");
    EXPECT_STREQ(host_reg_file_path(), "harrowmere.reg");
}

// A large file: every name found, and a name given again (in another letter case, far
// down the file) keeps its last value, as a small file does.
TEST_F(registry_file, large_file_keeps_the_last_of_duplicate_names) {
    std::string text;
    for (int i = 0; i < 50000; i++)
        text += "Name" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
    text += "NAME17=again\nname49999=end\nDataPath=/kv3/data/\n";
    write(text);
    // Repeated opens of the unchanged file must give the same answers, whether or not it is parsed
    // again.
    for (int open = 0; open < 3; open++) {
        host_reg_key key = host_reg_open(HOST_REGISTRY_KEY);
        ASSERT_NE(key, nullptr);
        struct {
            const char *name;
            const char *value;
        } cases[] = {{"Name0", "v0"},
                     {"name17", "again"},
                     {"Name12345", "v12345"},
                     {"NAME49999", "end"},
                     {"datapath", "/kv3/data/"}};
        for (const auto &c : cases) {
            char out[32] = "";
            size_t len = 0;
            EXPECT_EQ(host_reg_query(key, c.name, out, sizeof out, &len), 1) << c.name;
            EXPECT_STREQ(out, c.value) << c.name;
        }
        char out[8];
        size_t len = 0;
        // Names run from 0 to 49999, so this is the first one past the end.
        EXPECT_EQ(host_reg_query(key, "Name50000", out, sizeof out, &len), 0);
        host_reg_close(key);
    }
}

// The parsed file is kept between opens, yet a file rewritten at once (same size, same
// second) is read afresh, and a key opened before keeps the values it was opened with.
TEST_F(registry_file, rewritten_file_is_read_again) {
    write("DataPath=/aaa/\n");
    host_reg_key before = host_reg_open(HOST_REGISTRY_KEY);
    ASSERT_NE(before, nullptr);
    write("DataPath=/bbb/\n");
    // Both keys are open at once, so reading the new text must not disturb the values held by the
    // older key.
    host_reg_key after = host_reg_open(HOST_REGISTRY_KEY);
    ASSERT_NE(after, nullptr);
    char out[16];
    size_t len = 0;
    EXPECT_EQ(host_reg_query(after, "DataPath", out, sizeof out, &len), 1);
    EXPECT_STREQ(out, "/bbb/");
    EXPECT_EQ(host_reg_query(before, "DataPath", out, sizeof out, &len), 1);
    EXPECT_STREQ(out, "/aaa/");
    host_reg_close(before);
    host_reg_close(after);
    // Deleting the file must be noticed at the next open, even though its parsed contents were
    // kept.
    unlink(path.c_str());
    EXPECT_EQ(host_reg_open(HOST_REGISTRY_KEY), nullptr);
}

TEST(host_registry, parses_text_in_memory) {
    // A repeats a and replaces its value, "=x" has no name and is dropped, and "b = 3" keeps the
    // space before 3. The length passed below leaves out the terminator.
    const char text[] = "a=1\nA=2\r\n=x\nb = 3";
    host_reg_key key = host_reg_parse(text, sizeof text - 1);
    ASSERT_NE(key, nullptr);
    char out[8];
    size_t len = 0;
    EXPECT_EQ(host_reg_query(key, "a", out, sizeof out, &len), 1);
    EXPECT_STREQ(out, "2");
    EXPECT_EQ(host_reg_query(key, "B", out, sizeof out, &len), 1);
    EXPECT_STREQ(out, " 3");
    EXPECT_EQ(host_reg_query(key, "", out, sizeof out, &len), 0);
    host_reg_close(key);
    // Null text of length 0 must be accepted, and its result can go straight to host_reg_close.
    host_reg_close(host_reg_parse(nullptr, 0));
}
