// LGP archives: lookups by key and folder, reads, refusals of damaged archives, slot
// reuse and reads of one slot from two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <thread>

#include "bytes/bytes.h"
#include "file/file_fixture.h"
#include "file/lgp.h"
#include "support/capture.h"

namespace {

// Builds a small archive for each test, opens it in slot 2 and takes it through lookup, size and
// read. The same file list can be built again as an image in memory, which the damage tests
// change, write out and open in slot 5, so slot 2 stays whole. A lookup gives an offset, with 0
// for nothing found, and the size and read calls take that offset together with the slot. Slot 3
// serves as the closed slot and 15 as a number outside the table.
class lgp_test : public data_root_test {
  protected:
    void SetUp() override {
        data_root_test::SetUp();
        // The names are picked for their key cells: "1b.p" and "bb.p" share one because the digit
        // 1 keys like b, and x.tim occurs in two folders. The empty entry has an offset but no
        // bytes.
        files = {entry("a.p", "model a"),           entry("Aa.tex", "texture aa"),
                 entry("1b.p", "digit one b"),      entry("bb.p", "letters bb"),
                 entry("battle/x.tim", "battle x"), entry("field/x.tim", "field x"),
                 entry("k_-.dat", "under dash"),    entry("empty.bin", "")};
        put_archive("test.lgp", files);
        ASSERT_EQ(lgp_open("test.lgp", 2), 1);
    }
    // Goes from name to offset to size to bytes. Offset 0 becomes "<missing>", so a failed lookup
    // can be told from an entry without content.
    std::string read_entry(const char *name, int slot = 2) {
        uint32_t offset = lgp_find(name, slot);
        if (!offset) return "<missing>";
        std::string text(lgp_entry_size(offset, slot), '\0');
        EXPECT_EQ(lgp_read(offset, slot, text.data(), uint32_t(text.size())), 1);
        return text;
    }
    // Built from the same list as test.lgp, so table positions can be worked out from the number
    // of files.
    std::vector<uint8_t> image() {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_TRUE(lgp_build(files, &out, &error)) << error;
        return out;
    }
    // Writes a changed image and opens it in slot 5; returns the debug text.
    std::string open_changed(const std::vector<uint8_t> &bytes, int *result) {
        EXPECT_TRUE(tool_write_file(host("bad.lgp").c_str(), bytes.data(), bytes.size()));
        // Only the text printed during the open is captured, and reopening slot 5 replaces
        // whatever an earlier call left there.
        return capture_debug([&] { *result = lgp_open("bad.lgp", 5); });
    }
    std::vector<lgp_writer_file> files;
};

TEST_F(lgp_test, keys_of_characters_and_names) {
    EXPECT_EQ(lgp_key_char('A'), 'a');
    EXPECT_EQ(lgp_key_char('0'), 'a');
    EXPECT_EQ(lgp_key_char('9'), 'j');
    EXPECT_EQ(lgp_key_char('_'), 'k');
    EXPECT_EQ(lgp_key_char('-'), 'l');
    EXPECT_EQ(lgp_key_char('.'), '.');
    int k0 = -1, k1 = -1;
    ASSERT_TRUE(lgp_name_keys("a.p", &k0, &k1));
    EXPECT_EQ(k1, 0); // a '.' second gives key 0
    ASSERT_TRUE(lgp_name_keys("1b.p", &k0, &k1));
    // '1' keys as 'b', which is 1. In second place the letters move up by one because 0 belongs to
    // '.', so 'b' gives 2 there.
    EXPECT_EQ(k0, 1);
    EXPECT_EQ(k1, 2);
    ASSERT_TRUE(lgp_name_keys("-_", &k0, &k1));
    // '-' keys as 'l', which is 11 in first place; '_' keys as 'k', which is 10 and becomes 11 in
    // second place.
    EXPECT_EQ(k0, 11);
    EXPECT_EQ(k1, 11);
    // No cell: other characters, and a one-character name without extension.
    for (const char *name : {"{a.p", "a{.p", ".p", "a", "", "~~"})
        EXPECT_FALSE(lgp_name_keys(name, &k0, &k1)) << name;
}

TEST_F(lgp_test, finds_and_reads_every_entry) {
    EXPECT_EQ(read_entry("a.p"), "model a");
    EXPECT_EQ(read_entry("aA.TEX"), "texture aa");
    EXPECT_EQ(read_entry("AA.tex"), "texture aa");
    // This entry and "bb.p" both fall in cell 1, 2, so the right text comes back only if the
    // stored names are compared as well.
    EXPECT_EQ(read_entry("1b.p"), "digit one b");
    EXPECT_EQ(read_entry("BB.P"), "letters bb");
    EXPECT_EQ(read_entry("k_-.dat"), "under dash");
    // A folder on a unique name does not matter.
    EXPECT_EQ(read_entry("some\\where/a.p"), "model a");
    EXPECT_EQ(read_entry("C:\\a.p"), "model a");
    // Key cells that exist, but without the name; names with no cell; too long.
    for (const char *name : {"ab.p", "1c.p", "b.p", "{x.p", "a", "abcdefghijklmnopqrst"})
        EXPECT_EQ(lgp_find(name, 2), 0u) << name;
    // Closed slots and slot numbers outside the table.
    EXPECT_EQ(lgp_find("a.p", 3), 0u);
    EXPECT_EQ(lgp_find("a.p", 15), 0u);
    EXPECT_EQ(lgp_find("a.p", -1), 0u);
}

TEST_F(lgp_test, equal_names_resolved_by_folder) {
    std::string field = read_entry("field/x.tim");
    EXPECT_EQ(field, "field x");
    EXPECT_EQ(read_entry("/field/x.tim"), field);
    EXPECT_EQ(read_entry("field\\x.tim"), field);
    EXPECT_EQ(read_entry("FIELD\\X.TIM"), field);
    EXPECT_EQ(read_entry("battle/x.tim"), "battle x");
    // A folder that matches neither copy finds nothing, unlike a needless folder on a unique name.
    EXPECT_EQ(lgp_find("menu/x.tim", 2), 0u);
    // Without a folder the current folder decides.
    EXPECT_EQ(lgp_find("x.tim", 2), 0u);
    // The folder is made as "Field" and entered as "field", so the change of folder has to ignore
    // case too.
    std::filesystem::create_directories(host("Field"));
    ASSERT_EQ(host_chdir("field"), 0);
    EXPECT_EQ(read_entry("x.tim"), field);
    // Back at the root, the current folder no longer picks a copy, and the next results depend on
    // the prefix alone.
    ASSERT_EQ(host_chdir("\\"), 0);
    // The folder prefix stands in front of the request's folder.
    ASSERT_EQ(lgp_set_folder("battle"), 1);
    EXPECT_EQ(read_entry("x.tim"), "battle x");
    ASSERT_EQ(lgp_set_folder("\\"), 1);
    EXPECT_EQ(read_entry("field/x.tim"), field);
    lgp_clear_folder();
    EXPECT_EQ(lgp_find("x.tim", 2), 0u);
    // A prefix that does not fit is refused and leaves no prefix.
    std::string text =
        capture_debug([] { EXPECT_EQ(lgp_set_folder(std::string(127, 'f').c_str()), 0); });
    EXPECT_NE(text.find("LGP ERROR"), std::string::npos);
    EXPECT_EQ(lgp_find("x.tim", 2), 0u);
}

TEST_F(lgp_test, sizes_and_reads) {
    // The offset must not be 0 here: size 0 is also the answer for a failure, so the lookup is
    // what shows that an empty entry exists.
    uint32_t empty = lgp_find("empty.bin", 2);
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(lgp_entry_size(empty, 2), 0u);
    EXPECT_EQ(lgp_entry_size(empty, 3), 0u); // closed slot
    uint32_t a = lgp_find("a.p", 2);
    char buffer[64];
    // Closed slot: nothing read, which is a failure.
    EXPECT_EQ(lgp_read(a, 3, buffer, 4), 0);
    EXPECT_EQ(lgp_read(a, 2, nullptr, 4), 0);
    // A read past the end of the archive.
    uint32_t end = uint32_t(std::filesystem::file_size(host("test.lgp")));
    // lgp_read steps over the data header itself, so this offset leaves 2 bytes before the end for
    // a request of 4.
    EXPECT_EQ(lgp_read(end - LGP_DATA_HEADER - 2, 2, buffer, 4), 0);
    std::string text = capture_debug([&] { EXPECT_EQ(lgp_entry_size(end, 2), 0u); });
    EXPECT_NE(text.find("LGP ERROR"), std::string::npos);
    // The stream: a seek to the data, then reads from there on.
    ASSERT_EQ(lgp_seek(a + LGP_DATA_HEADER, 2), 1);
    ASSERT_EQ(lgp_read_next(2, buffer, 5), 1);
    EXPECT_EQ(std::string(buffer, 5), "model");
    // After "model" the stream stands on the space; skipping one byte leaves the final 'a' of
    // "model a".
    ASSERT_EQ(lgp_skip(1, 2), 1);
    ASSERT_EQ(lgp_read_next(2, buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(lgp_seek(0, 15), 0);
    EXPECT_EQ(lgp_seek(0, 3), 0);
    EXPECT_EQ(lgp_get_stream(15), nullptr);
    EXPECT_NE(lgp_get_stream(2), nullptr);
    EXPECT_EQ(lgp_stream_size(lgp_get_stream(2)), int64_t(end));
}

TEST_F(lgp_test, closing_and_reopening) {
    EXPECT_EQ(lgp_close(15), 0);
    EXPECT_EQ(lgp_close(3), 1); // closed already
    EXPECT_EQ(lgp_open("missing.lgp", 3), 0);
    EXPECT_EQ(lgp_open("test.lgp", 15), 0);

    // Reopening an open slot closes the archive it held: no descriptor is left behind.
    put_archive("other.lgp", {entry("z.p", "zed")});
    // The count takes in ".", ".." and the descriptor opendir uses itself. They are there at both
    // counts, so comparing the two still works.
    auto open_descriptors = [] {
        int n = 0;
        DIR *d = opendir("/proc/self/fd");
        while (readdir(d))
            n++;
        closedir(d);
        return n;
    };
    ASSERT_EQ(lgp_open("other.lgp", 2), 1);
    // Taken with one archive already open in slot 2, so the expected growth over the reopenings is
    // zero.
    int before = open_descriptors();
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(lgp_open(i % 2 ? "test.lgp" : "other.lgp", 2), 1);
    EXPECT_EQ(open_descriptors(), before);
    // The last round has i = 19, which is odd and opens test.lgp; z.p from the other archive must
    // be gone.
    EXPECT_EQ(read_entry("z.p"), "<missing>");
    EXPECT_EQ(read_entry("a.p"), "model a");
    EXPECT_EQ(lgp_close_all(), 1);
    EXPECT_EQ(lgp_get_stream(2), nullptr);
    EXPECT_EQ(lgp_find("a.p", 2), 0u);
}

TEST_F(lgp_test, damaged_archives_refused) {
    const std::vector<uint8_t> good = image();
    const size_t n = files.size();
    // A 16-byte header comes first, then 27 bytes for each entry: with 8 files the cell table
    // starts at 16 + 216 = 232. It takes 3600 bytes, so the groups start at 3832.
    const size_t table = 16 + 27 * n;
    const size_t groups = table + 3600;
    auto put16 = [](std::vector<uint8_t> &b, size_t at, uint16_t v) {
        byte_writer(b.data(), b.size()).u16_at(at, v);
    };
    auto put32 = [](std::vector<uint8_t> &b, size_t at, uint32_t v) {
        byte_writer(b.data(), b.size()).u32_at(at, v);
    };
    struct change {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> apply;
    };
    const std::vector<change> changes = {
        {"count past the end", [&](auto &b) { put32(b, 12, 0x10000000); }},
        {"count one more", [&](auto &b) { put32(b, 12, uint32_t(n + 1)); }},
        {"entry offset past the end", [&](auto &b) { put32(b, 16 + 20, uint32_t(b.size())); }},
        {"cell range past the directory",
         [&](auto &b) {
             // With 8 entries this writes 8 and 2 into the first cell, a range that runs beyond
             // the directory.
             put16(b, table, uint16_t(n));
             put16(b, table + 2, 2);
         }},
        {"group count over 1000", [&](auto &b) { put16(b, groups, 1001); }},
        {"group count past the table", [&](auto &b) { put16(b, groups, 2); }},
        {"folder count past the end", [&](auto &b) { put16(b, groups + 2, 0xFFFF); }},
        {"folder text without an end", [&](auto &b) { memset(&b[groups + 4], 'f', 128); }},
        {"folder entry outside the directory",
         [&](auto &b) { put16(b, groups + 4 + 128, uint16_t(n)); }},
        {"entry group outside the table",
         [&](auto &b) {
             // The group number sits at byte 25 of a directory record. Each entry is changed, so
             // the case does not depend on which of them use a group.
             for (size_t i = 0; i < n; i++)
                 put16(b, 16 + 27 * i + 25, 7);
         }},
    };
    for (const change &c : changes) {
        // A fresh copy for each case keeps one damage from hiding behind another.
        std::vector<uint8_t> bytes = good;
        c.apply(bytes);
        int result = -1;
        std::string text = open_changed(bytes, &result);
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_NE(text.find("LGP ERROR: bad.lgp: "), std::string::npos) << c.what;
        // A refused archive must leave the slot closed, not half open.
        EXPECT_EQ(lgp_get_stream(5), nullptr) << c.what;
    }
    // Truncations at and around every table's boundaries.
    const size_t folders = groups + 2 + 2;
    // The sizes stop inside the header, one byte short of the first record, in the middle of a
    // cell and halfway through both counts. A folder record takes 130 bytes, 128 of text and 2 for
    // the entry, so 129 and 259 each end one byte short of a record.
    for (size_t size : {size_t(0), size_t(11), size_t(15), size_t(16), size_t(16 + 26), table - 1,
                        table, table + 1801, groups, groups + 1, groups + 3, folders + 129,
                        folders + 130, folders + 259}) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(size));
        int result = -1;
        std::string text = open_changed(bytes, &result);
        EXPECT_EQ(result, 0) << size;
        EXPECT_NE(text.find("LGP ERROR"), std::string::npos) << size;
    }
    // Data cut short: the archive opens, the entry it cuts is refused.
    {
        std::vector<uint8_t> bytes(good.begin(), good.end() - 1);
        int result = -1;
        open_changed(bytes, &result);
        ASSERT_EQ(result, 1);
        uint32_t last = lgp_find("field/x.tim", 5); // the last entry's data ends the file
        ASSERT_NE(last, 0u);
        std::string text = capture_debug([&] { EXPECT_EQ(lgp_entry_size(last, 5), 0u); });
        EXPECT_NE(text.find("PAST END OF ARCHIVE"), std::string::npos);
        // The tables are whole and only the cut entry suffers; "battle x" still reports its 8
        // bytes.
        EXPECT_EQ(lgp_entry_size(lgp_find("battle/x.tim", 5), 5), 8u);
    }
    // The untouched image opens.
    int result = -1;
    // The control case: no message and a successful open show that the refusals above come from
    // the changes.
    EXPECT_EQ(open_changed(good, &result), "");
    EXPECT_EQ(result, 1);
}

TEST_F(lgp_test, entry_names_that_cannot_match) {
    // A stored name without an end in its first 16 bytes is kept out of every lookup.
    std::vector<uint8_t> bytes = image();
    // Fills the first record's name up to the offset field at byte 20, so no zero byte ends it.
    memset(&bytes[16], 'a', 20);
    int result = -1;
    std::string text = open_changed(bytes, &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(text.find("TOO LONG"), std::string::npos);
    // Neither 15 letters, as a shortened name would have, nor 16, as the compared bytes would
    // have, may match.
    EXPECT_EQ(lgp_find("aaaaaaaaaaaaaaa", 5), 0u);
    EXPECT_EQ(lgp_find("aaaaaaaaaaaaaaaa", 5), 0u);
}

TEST_F(lgp_test, one_slot_read_from_two_threads) {
    std::vector<lgp_writer_file> big;
    // File i is filled with the byte i, so data from a wrong entry shows at once.
    for (int i = 0; i < 8; i++)
        big.push_back({"f" + std::to_string(i) + ".bin", std::vector<uint8_t>(50000, uint8_t(i))});
    put_archive("big.lgp", big);
    ASSERT_EQ(lgp_open("big.lgp", 7), 1);
    std::atomic<int> wrong{0};
    // Looks at the first and last byte, which catches a read that begins or ends at a position the
    // other thread has moved. Failures go into an atomic counter because both threads add to it.
    auto reader = [&](int first) {
        std::vector<uint8_t> buffer(50000);
        for (int round = 0; round < 200; round++) {
            int i = (first + round) % 8;
            std::string name = "f" + std::to_string(i) + ".bin";
            uint32_t offset = lgp_find(name.c_str(), 7);
            if (!lgp_read(offset, 7, buffer.data(), uint32_t(buffer.size())) ||
                buffer.front() != i || buffer.back() != i)
                wrong++;
        }
    };
    // Starting at 3 and 0 makes the two ask for different files in the same round. The join has to
    // come before the counter is read, as the thread holds a reference to it.
    std::thread other(reader, 3);
    reader(0);
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
