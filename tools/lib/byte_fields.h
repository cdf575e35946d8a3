// Text forms of fixed binary layouts, driven by a table of fields: each line is
// "group [index [index]] [field] values", a field's place being its offset plus the
// indices times their strides. Numbers, signed 16-bit words, hex strings (trailing zeros
// left out, "-" for none) and names in double quotes (the game's character code, 0xFF
// ended) are the value kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum byte_field_kind { BF_U8, BF_U16, BF_I16, BF_U32, BF_HEX, BF_NAME };

struct byte_field {
    const char *group;
    int indices;      // 0, 1 or 2
    const char *name; // null for a group of one field
    size_t at;        // the offset at indices (0, 0)
    size_t stride[2];
    int count[2];
    byte_field_kind kind;
    int values; // values of the field; bytes of a hex or name field
};

// Every field of the table, each line once per index.
std::string byte_fields_text(const byte_field *fields, size_t count,
                             const std::vector<uint8_t> &bytes);
// Applies the lines of `text` to `bytes` (which must hold every field). Lines whose first
// word is `skip` (when not null) and '#' comments are passed over. 0 with the reason at
// the first bad line.
int byte_fields_from_text(const byte_field *fields, size_t count, const std::string &text,
                          const char *skip, std::vector<uint8_t> *bytes, std::string *error);
// A readable name into `size` bytes at `at` (0xFF ended and filled); 0 when it is too
// long or has a character without a code.
int byte_fields_put_name(std::vector<uint8_t> &bytes, size_t at, size_t size,
                         const std::string &name, std::string *error);
