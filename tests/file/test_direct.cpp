// Directory listings, the dump and folder changes on disk and in archives.
#include <gtest/gtest.h>

#include "file/direct.h"
#include "file/file.h"
#include "file/file_fixture.h"
#include "mem/mem.h"
#include "support/capture.h"

namespace {

// Checks counting, listing, sorting and dumping over five empty files and two folders, then folder
// changes on disk and inside an archive. The change tests feed the folder saved by one call into
// the next to find their way back. On disk a change returns 1 on success; in archive mode it
// returns 0 and shows its effect only in what lgp_find then finds. SRC is the source name given to
// mem_free.
const char SRC[] = "tests/file/test_direct";

class direct_test : public data_root_test {
  protected:
    void SetUp() override {
        data_root_test::SetUp();
        // The names set the patterns apart: two spellings of the same extension, one file without
        // a dot, and below a folder with one.
        for (const char *name : {"b.c", "A.C", "c.x", "noext", "d.txt"})
            put(name, "");
        std::filesystem::create_directories(host("Folder"));
        std::filesystem::create_directories(host("dot.dir"));
    }
};

TEST_F(direct_test, counts_by_kind_and_pattern) {
    EXPECT_EQ(dir_count(DIR_KIND_FILES, "*.*"), 5);
    EXPECT_EQ(dir_count(DIR_KIND_FOLDERS, "*.*"), 2);
    EXPECT_EQ(dir_count(DIR_KIND_BOTH, "*.*"), 7);
    EXPECT_EQ(dir_count(DIR_KIND_FILES, "*.c"), 2);
    EXPECT_EQ(dir_count(DIR_KIND_BOTH, "*."), 2); // noext and Folder
    // An unknown kind counts nothing, just as a missing folder does.
    EXPECT_EQ(dir_count(3, "*.*"), 0);
    EXPECT_EQ(dir_count(DIR_KIND_FILES, "*.none"), 0);
    EXPECT_EQ(dir_count(DIR_KIND_FILES, "missing\\*.*"), 0);
    EXPECT_EQ(dir_name_is_entry("."), 0);
    EXPECT_EQ(dir_name_is_entry(".."), 0);
    EXPECT_EQ(dir_name_is_entry("..."), 1);
}

TEST_F(direct_test, listings_sorted_without_case) {
    dir_listing *listing = dir_list(DIR_KIND_BOTH, "*.*");
    ASSERT_NE(listing, nullptr);
    ASSERT_EQ(listing->count, 7);
    dir_list_sort(listing);
    char **names = dir_list_name_array(listing);
    ASSERT_NE(names, nullptr);
    // Copied into strings so that the whole order can be compared at once.
    std::vector<std::string> got(names, names + listing->count);
    EXPECT_EQ(got, (std::vector<std::string>{"A.C", "b.c", "c.x", "d.txt", "dot.dir", "Folder",
                                             "noext"}));
    dir_sort_name_array(2, names + 5); // already in order
    EXPECT_STREQ(names[5], "Folder");
    // The name array is a block of its own, freed apart from the listing.
    mem_free(names, SRC, __LINE__);
    dir_list_free(listing);

    // No match still gives a listing, with count 0 and null names, and it has to be freed like a
    // full one.
    dir_listing *none = dir_list(DIR_KIND_FILES, "*.none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    EXPECT_EQ(none->names, nullptr);
    EXPECT_EQ(dir_list_name_array(none), nullptr);
    dir_list_free(none);

    // Names longer than a row are cut at 31 characters.
    put(std::string(40, 'n') + ".long", "");
    listing = dir_list(DIR_KIND_FILES, "*.long");
    ASSERT_EQ(listing->count, 1);
    EXPECT_EQ(std::string(listing->names[0]), std::string(31, 'n'));
    dir_list_free(listing);
}

TEST_F(direct_test, dump_goes_to_the_debugger) {
    testing::internal::CaptureStderr();
    dir_dump(1);
    dir_dump(5);
    dir_dump(7);
    std::string text = testing::internal::GetCapturedStderr();
    // The root also holds c.x, d.txt, noext and dot.dir, which must not show up here.
    EXPECT_EQ(text, "DIRECTORY START \n  A.C \n  b.c \nDIRECTORY START \n  Folder \n");
}

TEST_F(direct_test, folder_changes) {
    char saved[200] = "junk";
    // A refused change still writes the buffer: "junk" becomes an empty string.
    EXPECT_EQ(dir_change(nullptr, saved), 0);
    EXPECT_STREQ(saved, "");
    EXPECT_EQ(dir_change("", nullptr), 0);
    ASSERT_EQ(dir_change("folder", saved), 1);
    EXPECT_STREQ(saved, "\\");
    char inner[200];
    // Going back through saved also reports the folder being left, in its spelling on disk
    // although "folder" was asked for.
    ASSERT_EQ(dir_change(saved, inner), 1);
    EXPECT_STREQ(inner, "\\Folder");
    std::string text = capture_debug([] { EXPECT_EQ(dir_change("missing", nullptr), 0); });
    EXPECT_EQ(text, "ERROR: COULD NOT CHANGE TO DIRECTORY missing \n");

    // A disk mode changes the folder.
    file_mode disk;
    file_mode_init(FILE_MODE_READ, &disk);
    ASSERT_EQ(dir_change_mode(&disk, "folder", saved), 1);
    ASSERT_EQ(dir_change_mode(&disk, saved, nullptr), 1);
    // Changing to "." stays in place, so inner tells the current folder: the root again.
    ASSERT_EQ(dir_change(".", inner), 1);
    EXPECT_STREQ(inner, "\\");
}

TEST_F(direct_test, archive_mode_sets_the_prefix) {
    // Both entries are called x.p, so which one lgp_find gives depends on the archive folder
    // alone.
    put_archive("a.lgp", {entry("one/x.p", "one"), entry("two/x.p", "two")});
    ASSERT_EQ(lgp_open("a.lgp", 1), 1);
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    mode.in_archive = 1;
    mode.slot = 1;
    char saved[200] = "junk";
    EXPECT_EQ(dir_change_mode(&mode, "two", saved), 0);
    EXPECT_STREQ(saved, "");
    uint32_t two = lgp_find("x.p", 1);
    EXPECT_NE(two, 0u);
    EXPECT_EQ(dir_change_mode(&mode, "one\\", saved), 0);
    uint32_t one = lgp_find("x.p", 1);
    EXPECT_NE(one, 0u);
    EXPECT_NE(one, two);
    // With saved as the folder x.p is in neither place, so saved stands for the archive's root
    // here, not for "two".
    EXPECT_EQ(dir_change_mode(&mode, saved, nullptr), 0);
    EXPECT_EQ(lgp_find("x.p", 1), 0u);
}

} // namespace
