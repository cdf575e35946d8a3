#include "tool_text.h"

// The words a stream reads with >> (blanks as the C locale has them), without building a
// stream for every line.
std::vector<std::string> tool_words(const std::string &text) {
    constexpr const char *BLANKS = " \t\n\v\f\r";
    std::vector<std::string> words;
    for (size_t at = text.find_first_not_of(BLANKS); at != std::string::npos;) {
        const size_t end = text.find_first_of(BLANKS, at);
        words.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? end : text.find_first_not_of(BLANKS, end);
    }
    return words;
}

std::vector<std::string> tool_line_words(const std::string &line) {
    return tool_words(line.substr(0, line.find('#')));
}
