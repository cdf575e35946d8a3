// Tokeniser: splitting a file into tokens, taking tokens by number, the hex routines.
#include "token/token.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_file.h"
#include "mem/mem.h"
#include "support/capture.h"
#include "support/test_folder.h"

namespace {

// Drives the token reader through small files written to a scratch folder. SetUp names that folder
// as the host data root, so the bare file names handed to the reader resolve there, and TearDown
// clears the root again. A test writes its text, reads it back as a token list or a byte array and
// checks the result by index. Lists go back through token_free and byte arrays through mem_free,
// even an array with no values.
class token_files : public ::testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
    }
    void TearDown() override { host_set_data_root(nullptr); }
    void write(const char *name, const std::string &text) {
        FILE *f = fopen((root + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    // Each token is copied into a std::string before token_free, so the result outlives the list.
    // A null list becomes one marker word and shows up as a mismatch.
    std::vector<std::string> tokens(token_split_proc split, const std::string &text) {
        write("t.txt", text);
        std::vector<std::string> out;
        token_list *list = token_read_file(split, "t.txt");
        if (!list) return {"<null>"};
        for (int32_t i = 0; i < list->count; i++)
            out.push_back(token_text(i, list));
        token_free(list);
        return out;
    }
    std::string root;
};

using words = std::vector<std::string>;

TEST_F(token_files, whitespace_and_splitters) {
    EXPECT_EQ(tokens(nullptr, " one\ttwo\r\nthree\v\ffour  "),
              (words{"one", "two", "three", "four"}));
    // The same text goes through three splitters. With = as a separator it vanishes; with commas
    // only it stands alone because of the spaces round it; with no splitter a,b stays one token.
    EXPECT_EQ(tokens(token_split_commas_equals, "a,b = c"), (words{"a", "b", "c"}));
    EXPECT_EQ(tokens(token_split_commas, "a,b = c"), (words{"a", "b", "=", "c"}));
    EXPECT_EQ(tokens(nullptr, "a,b = c"), (words{"a,b", "=", "c"}));
    // No trailing newline: the last token still ends at the spare byte.
    EXPECT_EQ(tokens(nullptr, "x y last"), (words{"x", "y", "last"}));
    // Separators at both ends and runs of them make no empty tokens.
    EXPECT_EQ(tokens(token_split_commas, ",,a,,,b,"), (words{"a", "b"}));
}

TEST_F(token_files, whitespace_only_empty_and_missing) {
    write("blank.txt", " \n\t \r\n");
    token_list *list = token_read_file(nullptr, "blank.txt");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    // Space, newline, tab, space, carriage return and newline make 6: text_size counts the bytes
    // of the file, separators included.
    EXPECT_EQ(list->text_size, 6);
    EXPECT_STREQ(token_text(0, list), "");
    token_free(list);

    write("empty.txt", "");
    // An empty file gives null where a blank one gives a list without tokens, so the pointer alone
    // does not tell an empty file from a missing one.
    EXPECT_EQ(token_read_file(nullptr, "empty.txt"), nullptr);

    std::string text =
        capture_debug([] { EXPECT_EQ(token_read_file(nullptr, "nope.txt"), nullptr); });
    EXPECT_EQ(text, "ERROR: COULD NOT OPEN FILE nope.txt\n");
}

TEST_F(token_files, tokens_by_index) {
    write("n.txt", "12 -7 +3x 2.5 1e-3 abc 99999999999");
    token_list *list = token_read_file(nullptr, "n.txt");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 7);
    EXPECT_EQ(token_int(0, list), 12);
    EXPECT_EQ(token_int(1, list), -7);
    // Reading stops at the first character that does not fit, so +3x gives 3. With no digits at
    // all, abc gives 0, the same value as an index out of range.
    EXPECT_EQ(token_int(2, list), 3);
    EXPECT_EQ(token_int(5, list), 0);
    EXPECT_EQ(token_int(6, list), INT32_MAX);
    EXPECT_FLOAT_EQ(token_float(3, list), 2.5f);
    EXPECT_EQ(token_float(4, list), float(1e-3));
    EXPECT_STREQ(token_text(5, list), "abc");
    // Out of range, negative or a null list.
    EXPECT_EQ(token_int(7, list), 0);
    EXPECT_EQ(token_int(-1, list), 0);
    EXPECT_EQ(token_float(7, list), 0.0f);
    EXPECT_STREQ(token_text(7, list), "");
    EXPECT_STREQ(token_text(0, nullptr), "");
    EXPECT_EQ(token_int(0, nullptr), 0);
    token_free(list);
    token_free(nullptr);
}

TEST_F(token_files, int_out_of_range_on_five_tokens) {
    write("five.txt", "1 2 3 4 5");
    token_list *list = token_read_file(nullptr, "five.txt");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 5);
    EXPECT_EQ(token_int(4, list), 5);
    EXPECT_EQ(token_int(5, list), 0);
    token_free(list);
}

TEST(token_text_routines, count_find_and_hex) {
    EXPECT_EQ(token_count_char('a', "banana"), 3);
    EXPECT_EQ(token_count_char('z', "banana"), 0);
    EXPECT_EQ(token_find_char('n', "banana"), 2);
    EXPECT_EQ(token_find_char('z', "banana"), -1);
    EXPECT_EQ(token_find_char('b', ""), -1);

    // flag is 1 where the text carries a 0x prefix and 0 for bare digits; a prefix with nothing
    // after it gives 0. A capital letter counts as its character code less 55: F is 70 - 55 = 15,
    // and G goes through as 71 - 55 = 16.
    struct {
        int flag;
        const char *text;
        int32_t value;
    } cases[] = {
        {1, "0x1F", 31},
        {0, "ff", 255},
        {0, "FF", 255},
        {0, "G", 16},
        {1, "0x", 0},
        {1, "0", 0},
        {0, "", 0},
        {0, "10", 16},
        {1, "0xABCD", 0xABCD},
        {0, "7fffffff", 0x7fffffff},
    };
    for (const auto &c : cases)
        EXPECT_EQ(token_parse_hex(c.flag, c.text), c.value) << c.text;
    // No character is refused: ' ' counts 32 - 55.
    EXPECT_EQ(token_parse_hex(0, "1 "), 16 - 23);

    EXPECT_EQ(token_atoi("  -42z"), -42);
    EXPECT_DOUBLE_EQ(token_atof(" 0.125"), 0.125);
}

TEST_F(token_files, hex_arrays) {
    write("h.txt", "x = { 0x01, 0x02 , 0xFF }");
    // Starts at a value that is no valid count, so a call that leaves it unwritten fails the
    // check.
    int32_t count = -1;
    uint8_t *bytes = token_read_hex_array(token_split_commas, &count, "h.txt");
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 255);
    mem_free(bytes, "test", __LINE__);

    // Without a splitter the lone comma tokens are passed over.
    write("h2.txt", "{ 0x10 , 0x1234 }");
    bytes = token_read_hex_array(nullptr, &count, "h2.txt");
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(bytes[0], 0x10);
    EXPECT_EQ(bytes[1], 0x34);
    mem_free(bytes, "test", __LINE__);

    // A brace glued to the first value drops that value.
    write("h3.txt", "{0x01, 0x02, 0x03 }");
    // The splitter leaves {0x01 as one token, which opens the list without giving a value, so the
    // array starts at 0x02.
    bytes = token_read_hex_array(token_split_commas, &count, "h3.txt");
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 3);
    mem_free(bytes, "test", __LINE__);

    // No closing brace: the values are counted but stay 0.
    write("h4.txt", "{ 0x05, 0x06");
    bytes = token_read_hex_array(token_split_commas, &count, "h4.txt");
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    mem_free(bytes, "test", __LINE__);

    // No opening brace: no values.
    write("h5.txt", "0x05 0x06 }");
    bytes = token_read_hex_array(token_split_commas, &count, "h5.txt");
    ASSERT_NE(bytes, nullptr);
    // count still held 2 from the call before, so 0 shows that it is written even when there are
    // no values.
    EXPECT_EQ(count, 0);
    mem_free(bytes, "test", __LINE__);

    EXPECT_EQ(token_read_hex_array(token_split_commas, &count, "missing.txt"), nullptr);
}

} // namespace
