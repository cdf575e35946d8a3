// The character code table.
#include "char_code.h"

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

int char_code_char(uint8_t code) {
    return code < CHAR_CODE_COUNT ? TABLE.chars[code] : -1;
}

int char_code_of(uint32_t character) {
    for (int code = 0; code < CHAR_CODE_COUNT; code++)
        if (TABLE.chars[code] == character) return code;
    return -1;
}
