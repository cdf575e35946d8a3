// The file layer: disk and archive handles, transfers and their error lines, whole-file
// and partial loads, names, name records and the file-open log.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "dbg/dbg.h"
#include "file/direct.h"
#include "file/file.h"
#include "file/file_fixture.h"
#include "file/smcdfile.h"
#include "host/host_window.h"
#include "mem/mem.h"
#include "support/capture.h"

namespace {

// Drives the file layer through disk handles, archive handles and whole-block loads, and compares
// both the results and the exact error lines. The fixture opens data.lgp in slot 4 and prepares an
// archive mode, which the tests then alter field by field to reach other cases. Loaded blocks
// belong to the test and mostly go through block_text, which copies and frees them. SRC is the
// source name given to mem_free.
const char SRC[] = "tests/file/test_file";

std::string block_text(void *block, int32_t size) {
    // Built from the size, not up to a zero byte, so the whole block is compared. The block is
    // gone afterwards, so a pointer can be passed in only once.
    std::string text(static_cast<char *>(block), size_t(size));
    mem_free(block, SRC, __LINE__);
    return text;
}

class file_test : public data_root_test {
  protected:
    void SetUp() override {
        // The base must set the data root first, since the archive below is written and opened
        // under it.
        data_root_test::SetUp();
        put_archive("data.lgp", {entry("ten.bin", "0123456789"), entry("a.txt", "x\r\ny\r\n"),
                                 entry("menu/x.tim", "menu x"), entry("field/x.tim", "field x")});
        ASSERT_EQ(lgp_open("data.lgp", 4), 1);
        file_mode_init(FILE_MODE_READ, &archive);
        archive.in_archive = 1;
        archive.slot = 4;
    }
    // The test library builds a new fixture for each test, so a changed slot, mode or map_name
    // does not reach the next one.
    file_mode archive;
};

TEST_F(file_test, disk_open_read_write_seek) {
    ASSERT_EQ(file_save(5, "out.bin", "hello"), 1);
    file_handle *h = file_open(FILE_MODE_WRITE, "out.bin"); // not truncated
    ASSERT_NE(h, nullptr);
    // The five bytes of "hello" are kept, so writing three more from offset 5 gives the position
    // and size of 8 checked below.
    ASSERT_EQ(file_seek(h, 5), 1);
    EXPECT_EQ(file_write(3, "abc", h), 1);
    // Writing nothing returns 0, the same as a failed write, and leaves the position alone.
    EXPECT_EQ(file_write(0, "abc", h), 0);
    EXPECT_EQ(file_tell(h), 8);
    EXPECT_EQ(file_size(h), 8);
    file_close(h);

    h = file_open(FILE_MODE_READ, "OUT.BIN"); // any letter case
    ASSERT_NE(h, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(file_read(4, buffer, h), 1);
    EXPECT_EQ(std::string(buffer, 4), "hell");
    // Of the 8 bytes 4 are left, so asking for 16 gives 4. file_read_some returns a count, while
    // file_read only tells whether the full amount came.
    EXPECT_EQ(file_read_some(16, buffer, h), 4);
    EXPECT_EQ(std::string(buffer, 4), "oabc");
    EXPECT_EQ(file_read_some(16, buffer, h), 0);
    std::string text = capture_debug([&] { EXPECT_EQ(file_read(1, buffer, h), 0); });
    // The error line uses the name as given to file_open, not the spelling on disk.
    EXPECT_EQ(text, "ERROR: COULD NOT READ FROM FILE OUT.BIN\n");
    text = capture_debug([&] { EXPECT_EQ(file_write(1, "z", h), 0); });
    EXPECT_EQ(text, "ERROR: COULD NOT WRITE TO FILE OUT.BIN\n");
    file_close(h);

    h = file_open(FILE_MODE_CREATE, "out.bin"); // truncated
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(file_size(h), 0);
    file_close(h);

    text = capture_debug([] { EXPECT_EQ(file_open(FILE_MODE_READ, "none.bin"), nullptr); });
    EXPECT_EQ(text, "ERROR: COULD NOT OPEN FILE none.bin\n");
    // out.bin exists, so it is the unknown mode that is refused, with the same line as a missing
    // file.
    text = capture_debug([] { EXPECT_EQ(file_open(7, "out.bin"), nullptr); });
    EXPECT_EQ(text, "ERROR: COULD NOT OPEN FILE out.bin\n");
    // Null handles.
    EXPECT_EQ(file_read(1, buffer, nullptr), 0);
    // A null handle gives -1 here, because 0 already means the end of the file.
    EXPECT_EQ(file_read_some(1, buffer, nullptr), -1);
    EXPECT_EQ(file_write(1, buffer, nullptr), 0);
    EXPECT_EQ(file_size(nullptr), 0);
    EXPECT_EQ(file_tell(nullptr), 0);
    file_close(nullptr);
}

TEST_F(file_test, archive_handles) {
    file_handle *h = file_open_mode(&archive, "ten.bin");
    ASSERT_NE(h, nullptr);
    // Opening through the mode also makes its slot the current one.
    EXPECT_EQ(lgp_get_current_slot(), 4);
    EXPECT_EQ(file_size(h), 10);
    char buffer[16];
    EXPECT_EQ(file_read(4, buffer, h), 1);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Sizing goes back to the first data byte.
    EXPECT_EQ(file_size(h), 10);
    // Reads stop at the entry's end and report what they read.
    EXPECT_EQ(file_read_some(16, buffer, h), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(file_read_some(16, buffer, h), 0);
    EXPECT_EQ(file_read(1, buffer, h), 0);
    // Tell and seek have no use on an archive handle: both return 0, even with a valid offset.
    EXPECT_EQ(file_tell(h), 0);
    EXPECT_EQ(file_seek(h, 3), 0);
    EXPECT_EQ(file_write(1, "a", h), 0);
    file_close(h);
    EXPECT_EQ(lgp_get_stream(4) != nullptr, true); // the slot stays open

    // Equal names through a folder change in the archive mode.
    char saved[200];
    // The result is 0 although the change takes hold, as the load below shows, so it cannot be
    // used to test for success.
    EXPECT_EQ(dir_change_mode(&archive, "field", saved), 0);
    int32_t size = -1;
    void *block = file_load_mode(&archive, &size, "x.tim");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block_text(block, size), "field x");
    dir_change_mode(&archive, saved, nullptr);
    // Back at the archive's root there is no x.tim, since both entries of that name lie in
    // folders.
    EXPECT_EQ(file_load_mode(&archive, &size, "x.tim"), nullptr);
}

TEST_F(file_test, archive_open_failures) {
    std::string text;
    text = capture_debug([&] { EXPECT_EQ(file_open_mode(&archive, "none.bin"), nullptr); });
    // Two lines come out: one for the failed lookup, then one for the failed open, which names the
    // archive.
    EXPECT_EQ(text, "OFFSET ERROR: none.bin \nERROR: COULD NOT OPEN FILE none.bin: ENTRY none.bin "
                    "IS MISSING FROM data.lgp\n");

    // map_name turns the requested name into the entry name to look up. It writes into a buffer of
    // FILE_PATH_MAX bytes, and the messages then show both names.
    archive.map_name = [](const char *path, char *out) {
        snprintf(out, FILE_PATH_MAX, "m_%s", path);
    };
    text = capture_debug([&] { EXPECT_EQ(file_open_mode(&archive, "none.bin"), nullptr); });
    EXPECT_EQ(text, "OFFSET ERROR: none.bin m_none.bin \nERROR: COULD NOT OPEN FILE none.bin: "
                    "ENTRY m_none.bin IS MISSING FROM data.lgp\n");
    archive.map_name = [](const char *, char *out) { snprintf(out, FILE_PATH_MAX, "ten.bin"); };
    file_handle *h = file_open_mode(&archive, "anything");
    ASSERT_NE(h, nullptr);
    // The size of 10 proves that ten.bin was opened, whatever name was asked for.
    EXPECT_EQ(file_size(h), 10);
    file_close(h);
    archive.map_name = nullptr;

    // Archives are read-only: no handle for writing.
    for (int32_t mode : {FILE_MODE_WRITE, FILE_MODE_CREATE}) {
        // ten.bin is in the archive, so the refusal comes from the mode and not from a failed
        // lookup.
        archive.mode = mode;
        text = capture_debug([&] { EXPECT_EQ(file_open_mode(&archive, "ten.bin"), nullptr); });
        EXPECT_EQ(text, "ERROR: CANT CREATE/WRITE TO FILE ten.bin; FILE SYSTEM IS READ ONLY \n");
    }
    // A text-mode handle names no entry: it opens, and reads give nothing.
    archive.mode = FILE_MODE_READ_TEXT;
    h = file_open_mode(&archive, "ten.bin");
    ASSERT_NE(h, nullptr);
    char buffer[4];
    EXPECT_EQ(file_size(h), 0);
    EXPECT_EQ(file_read(4, buffer, h), 0);
    file_close(h);
    // A closed slot finds nothing.
    archive.mode = FILE_MODE_READ;
    // Nothing was opened in slot 9, so the message has no archive to name and ends after the file.
    archive.slot = 9;
    EXPECT_EQ(capture_debug([&] { EXPECT_EQ(file_open_mode(&archive, "ten.bin"), nullptr); }),
              "OFFSET ERROR: ten.bin \nERROR: COULD NOT OPEN FILE ten.bin\n");
}

// What a person sees of an entry the archive lacks: one line naming the file that asked for
// it, the archive, the entry looked for and that it is missing; no line that takes the
// missing entry for a file of the archive, then or later.
TEST_F(file_test, a_missing_entry_names_its_archive_and_the_file_that_asked) {
    archive.map_name = [](const char *, char *out) { snprintf(out, FILE_PATH_MAX, "RTAX"); };
    // With no debugger attached the expected text has no OFFSET ERROR line, and the open errors
    // start with the name of the file being read.
    host_set_debugger_attached(0);
    testing::internal::CaptureStderr();
    {
        data_file_reading set("BRENK.DAT");
        // While both names are in force the message starts with the outer one, BRENK.DAT; the
        // inner one is the file that fails to open.
        data_file_reading part("BRENK.P11");
        EXPECT_EQ(file_open_mode(&archive, "BRENK.P11"), nullptr);
        debug_print("ERROR: POLYGON FILE BRENK.P11 IS NOT READ\n");
    }
    {
        // The names above ended with their block, so this error starts with ENEMY100.DAT alone.
        data_file_reading model("ENEMY100.DAT");
        EXPECT_EQ(file_open_mode(&archive, "ENEMY100.D"), nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "BRENK.DAT: ERROR: COULD NOT OPEN FILE BRENK.P11: ENTRY RTAX IS MISSING FROM "
              "data.lgp\n"
              "ERROR: POLYGON FILE BRENK.P11 IS NOT READ\n"
              "ENEMY100.DAT: ERROR: COULD NOT OPEN FILE ENEMY100.D: ENTRY RTAX IS MISSING FROM "
              "data.lgp\n");
    // The flag outlives the test. The checks above are all EXPECT, which do not return early, so
    // this line is reached.
    host_set_debugger_attached(1);
}

TEST_F(file_test, archive_handles_on_two_threads) {
    std::vector<lgp_writer_file> big;
    for (int i = 0; i < 4; i++)
        big.push_back({"f" + std::to_string(i) + ".bin", std::vector<uint8_t>(40000, uint8_t(i))});
    // File i is filled with the byte i, so data from another entry, as when two readers disturb
    // each other's place in the archive, shows up as a wrong value.
    put_archive("big.lgp", big);
    ASSERT_EQ(lgp_open("big.lgp", 6), 1);
    archive.slot = 6;
    // The threads only count mismatches here; the test checks the total once both are finished.
    std::atomic<int> wrong{0};
    auto reader = [&](int first) {
        std::vector<uint8_t> buffer(40000);
        for (int round = 0; round < 100; round++) {
            // The two readers start one file apart, so in equal rounds they read different entries
            // of the same slot.
            int i = (first + round) % 4;
            std::string name = "f" + std::to_string(i) + ".bin";
            file_handle *h = file_open_mode(&archive, name.c_str());
            int32_t size = file_size(h);
            for (int32_t at = 0; at < size; at += 1000)
                if (!file_read(1000, buffer.data() + at, h)) wrong++;
            if (buffer.front() != i || buffer.back() != i) wrong++;
            file_close(h);
        }
    };
    std::thread other(reader, 1);
    reader(0);
    // Joined before the count is read and before the fixture closes the archive under the thread.
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(file_test, whole_file_loads) {
    put("twenty.bin", "abcdefghijklmnopqrst");
    put("empty.bin", "");
    put("crlf.txt", "one\r\ntwo\r\n");
    int32_t size = -1;
    // An empty file also loads as null, but it sets the size to 0 and prints nothing. A missing
    // file leaves the size untouched and prints an error, so the pointer alone does not tell them
    // apart.
    std::string text = capture_debug([&] { EXPECT_EQ(file_load(&size, "empty.bin"), nullptr); });
    EXPECT_EQ(size, 0);
    EXPECT_EQ(text, "");
    size = 99;
    text = capture_debug([&] { EXPECT_EQ(file_load(&size, "none.bin"), nullptr); });
    EXPECT_EQ(size, 99);
    EXPECT_EQ(text, "ERROR: COULD NOT OPEN FILE none.bin\n");

    // Three spare bytes are allocated but not counted: the size says 20 while 23 bytes may be
    // used.
    auto *block = static_cast<char *>(file_load_extra(3, &size, "twenty.bin"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 20);
    memcpy(block + 20, "xyz", 3); // the spare bytes belong to the block
    EXPECT_EQ(block_text(block, 23), "abcdefghijklmnopqrstxyz");

    // Text mode: CR LF read as LF; the size is what was read.
    file_mode text_mode;
    file_mode_init(FILE_MODE_READ_TEXT, &text_mode);
    block = static_cast<char *>(file_load_mode_extra(&text_mode, 1, &size, "crlf.txt"));
    ASSERT_NE(block, nullptr);
    // The file has 10 bytes and the two dropped CRs leave 8, so a caller must use the returned
    // size and not the size on disk.
    EXPECT_EQ(block_text(block, size), "one\ntwo\n");
    block = static_cast<char *>(file_load(&size, "crlf.txt"));
    EXPECT_EQ(block_text(block, size), "one\r\ntwo\r\n");

    file_handle *h = file_open(FILE_MODE_READ, "twenty.bin");
    // A request for no data gives null and does not move the handle: the next read starts at "a".
    EXPECT_EQ(file_read_alloc(0, 4, 0, h), nullptr);
    // Two items of 4 bytes, read as one block of 8.
    block = static_cast<char *>(file_read_new(4, 2, h));
    EXPECT_EQ(block_text(block, 8), "abcdefgh");
    // Only 12 bytes are left, and a short read gives null instead of a partly filled block.
    capture_debug([&] { EXPECT_EQ(file_read_new(20, 1, h), nullptr); });
    file_close(h);
}

// The load callbacks take no arguments, so they reach the block and the counter through these
// globals. Tests that count calls set callbacks to zero first.
int callbacks = 0;
void *loaded = nullptr;
void count_callback() {
    callbacks++;
}

TEST_F(file_test, partial_loads) {
    put("twenty.bin", "abcdefghijklmnopqrst");
    callbacks = 0;
    // The callback finds the data through the variable passed as `out`.
    EXPECT_EQ(file_load_part("twenty.bin", 10, 4, &loaded,
                             [] {
                                 // The block must be stored in loaded before the call, or this
                                 // would compare stale memory. Offset 10 of the alphabet is "k".
                                 callbacks++;
                                 EXPECT_EQ(memcmp(loaded, "klmn", 4), 0);
                             }),
              4);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(block_text(loaded, 4), "klmn");
    // A size of 0 means everything from the offset to the end, here all 20 bytes.
    EXPECT_EQ(file_load_part("twenty.bin", 0, 0, &loaded, count_callback), 20);
    EXPECT_EQ(block_text(loaded, 20), "abcdefghijklmnopqrst");
    EXPECT_EQ(callbacks, 2);
    // The callback may be null, and a slice that ends exactly at the file's end, 16 + 4 = 20, is
    // accepted.
    EXPECT_EQ(file_load_part("twenty.bin", 16, 4, &loaded, nullptr), 4);
    EXPECT_EQ(block_text(loaded, 4), "qrst");

    // Slices reaching past the end, or before the start, are refused.
    for (std::pair slice : {std::pair{18, 4}, {0, 21}, {-1, 4}, {4, -2}, {0x7FFFFFF0, 0x20}}) {
        // Plain names: clang 14 lambdas cannot capture structured bindings.
        int offset = slice.first, size = slice.second;
        // A non-null marker, so that the check below proves a refusal clears the variable. Of the
        // slices, 18 + 4 ends two bytes too far, and 0x7FFFFFF0 + 0x20 does not fit in 32 signed
        // bits, so a plain sum could wrap to a negative end and pass.
        loaded = reinterpret_cast<void *>(1);
        std::string text = capture_debug([&] {
            EXPECT_EQ(file_load_part("twenty.bin", offset, size, &loaded, count_callback), 0);
        });
        EXPECT_EQ(loaded, nullptr);
        EXPECT_NE(text.find("ERROR: PART"), std::string::npos) << offset << " " << size;
    }
    // Still the count from the good loads: a refused slice does not run the callback.
    EXPECT_EQ(callbacks, 2);
    capture_debug([&] { EXPECT_EQ(file_load_part("none.bin", 0, 0, &loaded, count_callback), 0); });
    EXPECT_EQ(loaded, nullptr);
}

// The game hands its LZSS unpacker down at start-up; here a stand-in copies what fits,
// so that the file layer's own part shows: the whole file in, the block of the size asked
// for out, and refusals.
int32_t copy_unpack(const uint8_t *block, int32_t size, uint8_t *out, int32_t capacity) {
    // The unpacker refuses with a negative result, which file_load_lzss turns into 0, a null block
    // and an error line.
    if (size > capacity) return -1;
    memcpy(out, block, size_t(size));
    return size;
}

TEST_F(file_test, lzss_loads) {
    std::string text = "abcabcabcabcabc, and more abc";
    ASSERT_TRUE(tool_write_file(host("p.lz").c_str(),
                                reinterpret_cast<const uint8_t *>(text.data()), text.size()));
    file_set_lzss_unpacker(copy_unpack);
    callbacks = 0;
    EXPECT_EQ(file_load_lzss("p.lz", int32_t(text.size()), &loaded, count_callback),
              int32_t(text.size()));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(block_text(loaded, int32_t(text.size())), text);
    // Too small an output is refused, never overrun; so is every load without an unpacker.
    for (file_unpack_proc unpack : {copy_unpack, file_unpack_proc(nullptr)}) {
        file_set_lzss_unpacker(unpack);
        // One byte short with the unpacker, 28 for a text of 29, but the full size without one, so
        // each round has a single reason to fail. The null round comes last and leaves no unpacker
        // installed.
        int32_t size = int32_t(text.size()) - (unpack ? 1 : 0);
        std::string lines = capture_debug(
            [&] { EXPECT_EQ(file_load_lzss("p.lz", size, &loaded, count_callback), 0); });
        // loaded still held the block freed above, so null here shows that the refusal overwrote
        // it.
        EXPECT_EQ(loaded, nullptr);
        EXPECT_NE(lines.find("ERROR: COULD NOT UNPACK FILE p.lz\n"), std::string::npos);
    }
    EXPECT_EQ(callbacks, 1);
}

TEST_F(file_test, names) {
    char out[FILE_PATH_MAX];
    struct {
        const char *path, *stripped, *numbered, *replaced;
    } cases[] = {
        {"model.tex", "model", "model.b03", "model.P"},
        {"dir.v2\\model", "dir", "dir.b03", "dir.P"}, // the last dot anywhere
        {"a.b.c", "a.b", "a.b.b03", "a.b.P"},
        {"plain", "plain", "plain.b03", "plain.P"},
    };
    for (const auto &c : cases) {
        file_strip_ext(c.path, out);
        EXPECT_STREQ(out, c.stripped);
        // The letter and a two-digit number form the new extension: 'b' and 3 give "b03". A name
        // without a dot simply gets it added.
        file_name_numbered('b', 3, c.path, out);
        EXPECT_STREQ(out, c.numbered);
        // The extension is passed without its dot, which the function puts in.
        file_replace_ext("P", c.path, out);
        EXPECT_STREQ(out, c.replaced);
    }
    // Long paths are cut to the buffer, never written past it.
    std::string longer(400, 'x');
    file_name_numbered('b', 3, longer.c_str(), out);
    // The last byte of the buffer is kept for the closing zero, so 400 characters end up as
    // FILE_PATH_MAX - 1.
    EXPECT_EQ(strlen(out), size_t(FILE_PATH_MAX - 1));
}

TEST_F(file_test, name_records) {
    // a and b differ only in letter case and count as equal; c differs in its number and d in its
    // folder, and either is enough to make them unequal.
    file_name_record *a = file_name_create(1, "Tex.TEX", "Battle");
    file_name_record *b = file_name_create(1, "tex.tex", "battle");
    file_name_record *c = file_name_create(2, "tex.tex", "battle");
    std::filesystem::create_directories(host("sub"));
    ASSERT_EQ(host_chdir("sub"), 0);
    // A null folder is filled with the current one, which is why the folder change has to come
    // before this call.
    file_name_record *d = file_name_create(1, "tex.tex", nullptr);
    ASSERT_NE(d->folder, nullptr);
    EXPECT_STREQ(d->folder, "\\sub");
    EXPECT_EQ(file_name_equal(a, b), 1);
    EXPECT_EQ(file_name_equal(a, c), 0);
    EXPECT_EQ(file_name_equal(a, d), 0);
    EXPECT_EQ(file_name_equal(a, nullptr), 0);
    int object = 0;
    // Only use 1 gets the object, so the same pointer asked for under use 0 must not match.
    a->uses[1].object = &object;
    EXPECT_EQ(file_name_match_object(1, &object, a), 1);
    EXPECT_EQ(file_name_match_object(0, &object, a), 0);
    EXPECT_EQ(file_name_match_object(1, &object, nullptr), 0);
    for (file_name_record *r : {a, b, c, d})
        file_name_free(r);
}

TEST_F(file_test, open_log) {
    // The old content must be gone from the result: starting the log replaces the file.
    put("log.txt", "old");
    put("twenty.bin", "abcdefghijklmnopqrst");
    EXPECT_EQ(file_log_active(), 0);
    file_log_start("log.txt");
    EXPECT_EQ(file_log_active(), 1);
    // One open gives three lines: the mode, the current folder and the name.
    file_close(file_open(FILE_MODE_READ, "twenty.bin"));
    // Stopped before the file is read back, so that the log is complete on disk.
    file_log_stop();
    EXPECT_EQ(file_log_active(), 0);
    std::vector<uint8_t> log;
    ASSERT_TRUE(tool_read_file(host("log.txt").c_str(), &log));
    // Line ends are the log object's business; the lines are ours.
    std::string lines;
    for (uint8_t c : log)
        if (c != '\r') lines += char(c);
    EXPECT_EQ(lines, "READ \n\\ \ntwenty.bin \n");
}

} // namespace
