// The character code table.
#include "char_code.h"

#include <cstdio>

namespace {

// Code -> character; built from the ASCII rule so that the table and the rule agree.
struct char_table {
    uint16_t chars[CHAR_CODE_COUNT];
    constexpr char_table() : chars() {
        for (int code = 0; code < CHAR_CODE_COUNT; code++)
            chars[code] = uint16_t(code + 0x20);
    }
};

constexpr char_table TABLE;

} // namespace

// The range test comes first because a code can be as high as 255 while the table ends at 94,
// which is '~'.
int char_code_char(uint8_t code) {
    return code < CHAR_CODE_COUNT ? TABLE.chars[code] : -1;
}

// A linear search, so a character outside 0x20-0x7E runs off the table and gives -1; 'A' (0x41) is
// found at 0x21.
int char_code_of(uint32_t character) {
    for (int code = 0; code < CHAR_CODE_COUNT; code++)
        if (TABLE.chars[code] == character) return code;
    return -1;
}

// Appends as it reads, so after a failure out keeps the codes made before it.
int char_code_encode(const std::string &readable, char_code_escape escape, const char *hint,
                     std::vector<uint8_t> *out, std::string *error) {
    size_t i = 0;
    while (i < readable.size()) {
        const uint8_t c = uint8_t(readable[i]);
        // Tested before the escape, which would otherwise take the second brace as part of its
        // contents.
        if (c == '{' && i + 1 < readable.size() && readable[i + 1] == '{') {
            out->push_back(uint8_t(char_code_of('{')));
            i += 2;
        } else if (c == '{') {
            // The first '}' ends the escape, so its contents cannot hold one.
            const size_t close = readable.find('}', i);
            if (close == std::string::npos) {
                *error = "'{' without '}'";
                return 0;
            }
            if (!escape(readable.substr(i + 1, close - i - 1), out, error)) return 0;
            i = close + 1;
        } else if (char_code_of(c) >= 0) {
            out->push_back(uint8_t(char_code_of(c)));
            i++;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "0x%02X", c);
            *error = std::string("character ") + hex + " has no code; write " + hint;
            return 0;
        }
    }
    return 1;
}
