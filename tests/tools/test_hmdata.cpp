// The writers' refusals and the hmdata command: an archive packed from a folder, listed and
// read back entry by entry, and LZSS and gzip files packed and unpacked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process.h"
#include "file/lgp.h"
#include "host/host_file.h"
#include "lgp_writer.h"
#include "tool_file.h"
#include "support/test_folder.h"
#include "support/test_paths.h"

namespace {

// Tests the archive writer in process and the hmdata tool as a child process. SetUp fixes a test
// folder and the tool's path; put and get work on files in that folder, and run changes into it
// first, so the relative names in a command line mean the same files. The archive test also opens
// the packed result with the engine's reader, which keeps open archives and a data root outside
// the fixture; TearDown resets both, even after a failed ASSERT.
class hmdata_test : public testing::Test {
  protected:
    void SetUp() override {
        dir = test_folder();
        tool = std::string(HM_BUILD_DIR) + "/tools/hmdata";
        // A skip in SetUp keeps the test body from running, so a build without the tool reports
        // skipped tests, not failures.
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "hmdata not built";
    }
    void TearDown() override {
        lgp_close_all();
        host_set_data_root(nullptr);
    }
    // The arguments reach the shell unquoted, so callers can add redirections such as 2>/dev/null.
    int run(const std::string &arguments, std::string *output = nullptr) {
        return run_command("cd '" + dir + "' && '" + tool + "' " + arguments, output);
    }
    void put(const std::string &name, const std::string &text) {
        std::filesystem::path path = dir + "/" + name;
        // Names may hold folders, as src/menu/deep/x.tim does, and these must exist before the
        // write.
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(tool_write_file(path.c_str(), reinterpret_cast<const uint8_t *>(text.data()),
                                    text.size()));
    }
    std::string get(const std::string &name) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(tool_read_file((dir + "/" + name).c_str(), &bytes)) << name;
        return std::string(bytes.begin(), bytes.end());
    }
    std::string dir, tool;
};

TEST(lgp_writer, refuses_names_it_cannot_store) {
    std::vector<uint8_t> image;
    std::string error;
    struct {
        std::vector<std::string> paths;
        const char *why;
    } cases[] = {
        {{"sixteen_chars.ab"}, "longer than 15"},
        {{"{bad.p"}, "no lookup key"},
        {{"a"}, "no lookup key"},
        {{"f/x.p", "F\\X.P"}, "the same file twice"},
        {{std::string(128, 'd') + "/x.p"}, "folder longer"},
    };
    // Each case must fail for its own reason, so the message is matched too. "f/x.p" and "F\X.P"
    // clash because case and the kind of slash don't tell two files apart.
    for (const auto &c : cases) {
        std::vector<lgp_writer_file> files;
        for (const std::string &p : c.paths)
            files.push_back({p, {}});
        EXPECT_FALSE(lgp_build(files, &image, &error)) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    // The accepted side of the limit: a name of exactly 15 characters, here with empty contents.
    EXPECT_TRUE(lgp_build({{"fifteen_chars.a", {}}, {"x.p", {1}}}, &image, &error)) << error;
}

TEST_F(hmdata_test, lgp_pack_list_extract) {
    put("src/a.p", "model a");
    put("src/Numbers.txt", std::string(3000, '7'));
    put("src/battle/x.tim", "battle copy");
    put("src/field/x.tim", "field copy");
    put("src/menu/deep/x.tim", "deep copy");
    put("src/menu/only.tex", "only");
    ASSERT_EQ(run("lgp pack src out.lgp"), 0);

    std::string listing;
    ASSERT_EQ(run("lgp list out.lgp", &listing), 0);
    // only.tex is listed without its menu folder because no other file has that name, while the
    // three x.tim files keep their folders to stay distinct. Names without a folder come first.
    EXPECT_EQ(listing, "a.p 7\n"
                       "Numbers.txt 3000\n"
                       "only.tex 4\n"
                       "battle/x.tim 11\n"
                       "field/x.tim 10\n"
                       "menu/deep/x.tim 9\n");

    // Read back entry by entry through the engine's reader.
    host_set_data_root(dir.c_str());
    ASSERT_EQ(lgp_open("out.lgp", 3), 1);
    auto read = [](const char *name) {
        uint32_t offset = lgp_find(name, 3);
        std::string text(lgp_entry_size(offset, 3), '\0');
        // A zero offset from lgp_find means that the name was not found.
        if (!offset || !lgp_read(offset, 3, text.data(), uint32_t(text.size())))
            return std::string("<missing>");
        return text;
    };
    EXPECT_EQ(read("a.p"), "model a");
    // Lookup ignores case, and the calls below also accept a backslash or a leading slash.
    EXPECT_EQ(read("NUMBERS.TXT"), std::string(3000, '7'));
    EXPECT_EQ(read("only.tex"), "only");
    EXPECT_EQ(read("field\\x.tim"), "field copy");
    EXPECT_EQ(read("/battle/x.tim"), "battle copy");
    EXPECT_EQ(read("menu/deep/x.tim"), "deep copy");
    // The folder must match in full: x.tim lies in menu/deep, and neither that copy nor another
    // folder's may stand in for menu/x.tim.
    EXPECT_EQ(read("menu/x.tim"), "<missing>");

    // With no output name, the entry is written under its bare file name in the current folder.
    ASSERT_EQ(run("lgp extract out.lgp field/x.tim"), 0);
    EXPECT_EQ(get("x.tim"), "field copy");
    ASSERT_EQ(run("lgp extract out.lgp battle/x.tim b.out"), 0);
    EXPECT_EQ(get("b.out"), "battle copy");
    std::string text;
    EXPECT_EQ(run("lgp extract out.lgp menu/x.tim", &text), 1);
    EXPECT_NE(text.find("not in"), std::string::npos);
    put("junk.lgp", "not an archive at all");
    EXPECT_EQ(run("lgp list junk.lgp", &text), 1);
    EXPECT_NE(text.find("not a valid archive"), std::string::npos);
    // This name would spoil any pack of src, so it is added only after the good archive has been
    // made.
    put("src/much_too_long_name.txt", "");
    EXPECT_EQ(run("lgp pack src bad.lgp", &text), 1);
    EXPECT_NE(text.find("longer than 15"), std::string::npos);
}

TEST_F(hmdata_test, lzss_and_gzip_round_trips) {
    std::string data;
    // The text repeats every 37 lines, or 286 bytes, so LZSS finds long matches and the size check
    // below has a wide margin.
    for (int i = 0; i < 2000; i++)
        data += "line " + std::to_string(i % 37) + "\n";
    put("in.txt", data);
    ASSERT_EQ(run("lzss pack in.txt in.lz"), 0);
    ASSERT_EQ(run("lzss unpack in.lz out.txt"), 0);
    EXPECT_EQ(get("out.txt"), data);
    EXPECT_LT(get("in.lz").size(), data.size() / 3);

    ASSERT_EQ(run("gzip pack in.txt in.gz"), 0);
    ASSERT_EQ(run("gzip unpack in.gz out2.txt"), 0);
    EXPECT_EQ(get("out2.txt"), data);
    // This part runs only where the system has a gzip command; the round trip above doesn't depend
    // on it.
    if (system("gzip --version >/dev/null 2>&1") == 0) {
        // Our members are plain gzip files, and plain gzip files are our members.
        std::string command =
            "cd '" + dir + "' && gzip -dc in.gz > check.txt && gzip -c -n in.txt > sys.gz";
        ASSERT_EQ(system(command.c_str()), 0);
        EXPECT_EQ(get("check.txt"), data);
        ASSERT_EQ(run("gzip unpack sys.gz out3.txt"), 0);
        EXPECT_EQ(get("out3.txt"), data);
    }
    std::string text;
    put("bad.gz", "definitely not gzip data");
    // Bad data exits with 1, while a wrong command line, with arguments lacking or a command
    // unknown, exits with 2.
    EXPECT_EQ(run("gzip unpack bad.gz x", &text), 1);
    EXPECT_EQ(run("lzss", &text), 2);
    EXPECT_NE(text.find("usage"), std::string::npos);
    EXPECT_EQ(run("nothing", &text), 2);
}

// Asked for help, or given nothing, the tool prints every command's usage where a pager
// reads it, and succeeds.
TEST_F(hmdata_test, help_prints_the_usage_on_standard_output) {
    for (const char *arguments : {"", "help", "--help"}) {
        SCOPED_TRACE(arguments);
        std::string text;
        // Standard error is thrown away, so the text checked below can only have come from
        // standard output.
        EXPECT_EQ(run(std::string(arguments) + " 2>/dev/null", &text), 0);
        EXPECT_EQ(text.rfind("usage:\n", 0), 0u) << text;
        EXPECT_NE(text.find("  hmdata field list FILE"), std::string::npos) << text;
        EXPECT_NE(text.find("  hmdata camera dump SECTION"), std::string::npos) << text;
    }
}

} // namespace
