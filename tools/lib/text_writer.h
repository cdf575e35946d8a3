// Text writer: texts in the game's character code from a readable form, and text
// sections (a u16 offset table, then the texts, each ended by 0xFF).
//
// Readable form: printable ASCII in the character code of char_code.h (a character's
// code is its ASCII value - 32: space 0x00, '0' 0x10, 'A' 0x21). In braces: {{ a literal
// '{'; {xNN} any byte (hex); the insert codes {char N} 0xEA, {item N} 0xEB, {num N} 0xEC,
// {battle N} 0xED, {text9 N} 0xEE, {letter N} 0xEF, {text16 N} 0xF0, {text S N} 0xF1
// (section S, text N), whose parameter ? is 0xFFFF (a value filled in at run time); and
// {ref B L}, the back-reference 0xF9 to the L bytes (4, 6, 8 or 10) that start B bytes
// (1-64) before it. A section source holds one text per line (an empty line is an empty
// text); lines that start with '#' are comments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the codes of one text and its end mark; 0 with a message on a bad character
// or escape.
int text_encode(const std::string &readable, std::vector<uint8_t> *out, std::string *error);
// The readable form of a text's codes (its end mark not included).
std::string text_decode(const uint8_t *codes, size_t size);

// `texts` hold their end marks.
int text_section_pack(const std::vector<std::vector<uint8_t>> &texts, std::vector<uint8_t> *out,
                      std::string *error);
int text_section_from_source(const std::string &source, std::vector<uint8_t> *out,
                             std::string *error);
// The source of a section; 0 when the section is not laid out as text_section_pack lays
// it out, so that its source would not give it back byte for byte.
int text_section_to_source(const uint8_t *section, size_t size, std::string *out);
