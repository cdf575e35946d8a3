// The game's character code: which glyph byte stands for which character. One table,
// shared by the text writers, the message-text form and the font painter of the sample.
// A printable ASCII character c has the code c - 32 (space 0x00, '0' 0x10, 'A' 0x21,
// 'a' 0x41); the codes above 0x5E name no character of this table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Codes 0 to CHAR_CODE_COUNT - 1 have a character.
constexpr int CHAR_CODE_COUNT = 95;

// The character (a Unicode code point) of a glyph code, or -1 when the code has none.
int char_code_char(uint8_t code);
// The glyph code of a character, or -1 when the character has none.
int char_code_of(uint32_t character);

// One brace escape's contents to codes: 1, or 0 with a message.
using char_code_escape = int (*)(const std::string &inside, std::vector<uint8_t> *out,
                                 std::string *error);
// Appends the codes of a readable text: characters by the table, "{{" a brace, "{...}"
// through `escape`. A character without a code fails with a message that ends in `hint`.
int char_code_encode(const std::string &readable, char_code_escape escape, const char *hint,
                     std::vector<uint8_t> *out, std::string *error);
