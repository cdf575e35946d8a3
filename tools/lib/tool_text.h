// Small helpers of the tools' text forms.
#pragma once

#include <string>
#include <vector>

// The words of a text, split at white space.
std::vector<std::string> tool_words(const std::string &text);
// The words of a source line, up to its '#' comment.
std::vector<std::string> tool_line_words(const std::string &line);
