#include "tool_text.h"

#include <sstream>

std::vector<std::string> tool_words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::vector<std::string> tool_line_words(const std::string &line) {
    return tool_words(line.substr(0, line.find('#')));
}
