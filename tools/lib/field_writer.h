// Field files (a first word, the section count, the offset table, then each section as
// a length word and its bytes) and the map list, as the member "MAPLIST" (a u16 count
// and names of 32 bytes, zero-filled) and as the text "maplist.dir" (a name a line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int FIELD_WRITER_SECTIONS = 9;
constexpr int FIELD_WRITER_NAME_SIZE = 32;

// The file of nine sections laid out one after the other behind the table; 0 with the
// reason when there are not nine.
int field_file_build(const std::vector<std::vector<uint8_t>> &sections, std::vector<uint8_t> *out,
                     std::string *error, uint16_t first_word = 0);

struct field_file_section {
    uint32_t offset; // of its length word
    uint32_t length; // the length word
    std::vector<uint8_t> data;
};
// Splits a field file into its sections; 0 with the reason when the table does not hold
// nine sections inside the file. A section's data run to its length word or to the end
// of the file, whichever comes first.
int field_file_split(const uint8_t *data, size_t size, std::vector<field_file_section> *out,
                     std::string *error);

// The member bytes; 0 with the reason for a name longer than 32 bytes or more names
// than the count word holds.
int maplist_build(const std::vector<std::string> &names, std::vector<uint8_t> *out,
                  std::string *error);
// The names of a member (each cut at its first zero); 0 when the count word promises
// more names than the member holds.
int maplist_read(const uint8_t *data, size_t size, std::vector<std::string> *out,
                 std::string *error);
// The text form, lines ended by "\r\n" or by "\n".
std::string maplist_dir_text(const std::vector<std::string> &names, bool crlf = true);
// The names of a text, one a line (CR LF or LF; a last line without its end counts).
std::vector<std::string> maplist_text_names(const std::string &text);
