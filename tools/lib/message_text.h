// Field message texts in a readable form: the glyph bytes of the character code
// (char_code.h) as their characters, every control code by name in braces.
//
//   {nl} 0xE7 new line               {page} 0xE8 new page after confirm
//   {name N} 0xEA+N, N 0-8           {party N} 0xF3+N, N 0-2 (field-party slot)
//   {button N} 0xF6+N, N 0-3         {colour N} 0xFE 0xD2+N, N 0-7
//   {flash} 0xFE 0xDA                {rainbow} 0xFE 0xDB
//   {fixed} 0xFE 0xE9 fixed width    {pause} 0xFE 0xDC
//   {wait N} 0xFE 0xDD, N 0-65535 frames (little-endian)
//   {num} 0xFE 0xDE decimal          {hex} 0xFE 0xDF hexadecimal
//   {numpad} 0xFE 0xE1 five places   {scrollpage} 0xFE 0xE0 page end with scroll-out
//   {var OFF LEN} 0xFE 0xE2, OFF and LEN 0-65535 (little-endian)
//   {xNN} any byte (two hex digits)  {{ a literal '{'
//
// Decoding gives the named form wherever the bytes hold a whole code, so that encoding
// the result gives the same bytes back. The byte after a page prefix (0xFA-0xFE) is a
// glyph of that page and is written as {xNN}, as is any byte that is no named code and
// no character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the bytes of a readable text, without an end byte; 0 with a message on a
// character without a code or a bad escape.
int message_text_encode(const std::string &readable, std::vector<uint8_t> *out, std::string *error);
// The readable form of `size` bytes (an end byte among them is written as {xFF}).
std::string message_text_decode(const uint8_t *bytes, size_t size);
