// The tools' word splitter: the words a stream would read, and comments cut at '#'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_text.h"

TEST(ToolText, WordsAreSplitAtEveryBlankAndCommentsCut) {
    using words = std::vector<std::string>;
    // Lines are std::string so that one can hold a zero byte, which counts as part of a word, as
    // do bytes above 0x7F.
    const struct {
        std::string line;
        words expected;
    } cases[] = {
        {"", {}},
        {" \t\r\n\v\f", {}},
        {"attack 3 hit 0 0 0", {"attack", "3", "hit", "0", "0", "0"}},
        {"\t lead\r\ntrail\v\f ", {"lead", "trail"}},
        {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
        {"\xe9t\xe9 x", {"\xe9t\xe9", "x"}},
        {"item 1 # power 9", {"item", "1"}},
        {"#only a comment", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tool_line_words(c.line), c.expected) << c.line;
        // tool_words is compared only where there is no '#', since cutting comments is what
        // tool_line_words is tested for.
        if (c.line.find('#') == std::string::npos) EXPECT_EQ(tool_words(c.line), c.expected);
    }
}
