/*
 * Converts fixed binary layouts to lines of text and back, with the same table of fields driving
 * both directions. Writing walks the table in order and prints one line per index pair. Reading
 * goes line by line, finds the table entry that the words match and stores the values in place.
 * Both get a field's position from its offset, strides and indices, and check its far end against
 * the buffer first. The buffer keeps its size, and a failed read keeps what earlier lines stored.
 */
#include "byte_fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "bytes/bytes.h"
#include "char_code.h"
#include "tool_text.h"

namespace {

// Stops at the first 0xFF or after size bytes. A character outside printable ASCII, or a double
// quote, becomes '?', which keeps the line to its two enclosing quotes but loses the original
// code.
std::string get_name(const std::vector<uint8_t> &b, size_t at, size_t size) {
    std::string name;
    for (size_t i = 0; i < size && b[at + i] != 0xFF; i++) {
        const int c = char_code_char(b[at + i]);
        name += c >= 0x20 && c < 0x7F && c != '"' ? char(c) : '?';
    }
    return name;
}

int width_of(byte_field_kind kind) {
    return kind == BF_U16 || kind == BF_I16 ? 2 : kind == BF_U32 ? 4 : 1;
}

size_t place_of(const byte_field &f, long i, long j) {
    return f.at + f.stride[0] * size_t(i) + f.stride[1] * size_t(j);
}

// One past the last byte at the highest indices: offset 4, stride {8, 0}, count {3, 1} and two
// 16-bit values give 4 + 16 + 4 = 24. Both counts must be at least 1, even for unused indices,
// because count - 1 is used as an index.
size_t end_of(const byte_field &f) {
    return place_of(f, f.count[0] - 1, f.count[1] - 1) + size_t(f.values * width_of(f.kind));
}

void write_field(std::ostringstream &out, const byte_field &f, const std::vector<uint8_t> &b,
                 size_t at) {
    if (f.kind == BF_NAME) {
        out << " \"" << get_name(b, at, size_t(f.values)) << "\"";
        return;
    }
    if (f.kind == BF_HEX) {
        int n = f.values;
        while (n > 0 && b[at + size_t(n) - 1] == 0)
            n--;
        out << ' ';
        char hex[3];
        for (int i = 0; i < n; i++) {
            snprintf(hex, sizeof hex, "%02x", b[at + size_t(i)]);
            out << hex;
        }
        if (n == 0) out << '-';
        return;
    }
    byte_reader r(b.data(), b.size());
    r.seek(at);
    for (int i = 0; i < f.values; i++) {
        if (f.kind == BF_U8)
            out << ' ' << int(r.u8());
        else if (f.kind == BF_U16)
            out << ' ' << r.u16();
        else if (f.kind == BF_I16)
            out << ' ' << r.i16();
        else
            out << ' ' << r.u32();
    }
}

// Base 0 takes decimal, hex with 0x and octal with a leading zero, so 010 reads as 8. The whole
// word must be used up, and *out is left alone on failure.
int parse_number(const std::string &word, long min, long max, long *out) {
    char *end = nullptr;
    const long v = strtol(word.c_str(), &end, 0);
    if (word.empty() || *end || v < min || v > max) return 0;
    *out = v;
    return 1;
}

int read_field(const byte_field &f, const std::vector<std::string> &words, size_t first,
               const std::string &line, std::vector<uint8_t> &b, size_t at, std::string *error) {
    if (f.kind == BF_NAME) {
        const size_t open = line.find('"'), close = line.rfind('"');
        if (open == std::string::npos || close == open) {
            *error = "a name goes in double quotes: " + line;
            return 0;
        }
        return byte_fields_put_name(b, at, size_t(f.values),
                                    line.substr(open + 1, close - open - 1), error);
    }
    if (f.kind == BF_HEX) {
        if (words.size() != first + 1) {
            *error = "one hex string expected: " + line;
            return 0;
        }
        const std::string &hex = words[first];
        // Clearing first restores the zeros that the text form leaves out: in a field of four
        // bytes, 0a01 gives 0a 01 00 00.
        memset(b.data() + at, 0, size_t(f.values));
        if (hex == "-") return 1;
        if (hex.size() % 2 || hex.size() / 2 > size_t(f.values)) {
            *error = "hex string of odd length or too long: " + line;
            return 0;
        }
        for (size_t i = 0; i < hex.size(); i += 2) {
            long v;
            if (!parse_number("0x" + hex.substr(i, 2), 0, 255, &v)) {
                *error = "bad hex: " + line;
                return 0;
            }
            b[at + i / 2] = uint8_t(v);
        }
        return 1;
    }
    if (words.size() != first + size_t(f.values)) {
        *error = std::to_string(f.values) + " values expected: " + line;
        return 0;
    }
    const long min = f.kind == BF_I16 ? -32768 : 0;
    const long max = f.kind == BF_U8    ? 255
                     : f.kind == BF_U16 ? 65535
                     : f.kind == BF_I16 ? 32767
                                        : 0xFFFFFFFFL;
    byte_writer w(b.data(), b.size());
    w.seek(at);
    for (int i = 0; i < f.values; i++) {
        long v;
        // Values are stored as they are parsed, so a bad third value leaves the first two already
        // changed.
        if (!parse_number(words[first + size_t(i)], min, max, &v)) {
            *error = "bad value " + words[first + size_t(i)] + ": " + line;
            return 0;
        }
        if (f.kind == BF_U8)
            w.u8(uint8_t(v));
        else if (f.kind == BF_U16 || f.kind == BF_I16)
            w.u16(uint16_t(v));
        else
            w.u32(uint32_t(v));
    }
    return 1;
}

} // namespace

// The fill comes first and supplies the end mark, so a name has at most size - 1 characters: a
// field of 8 holds 7. The caller must make sure that the field lies inside the vector. On failure
// the old contents are already gone.
int byte_fields_put_name(std::vector<uint8_t> &b, size_t at, size_t size, const std::string &name,
                         std::string *error) {
    memset(b.data() + at, 0xFF, size);
    if (name.size() >= size) {
        *error = "name \"" + name + "\" is too long";
        return 0;
    }
    for (size_t i = 0; i < name.size(); i++) {
        const int code = char_code_of(uint8_t(name[i]));
        if (code < 0) {
            *error = "name \"" + name + "\" has a character without a code";
            return 0;
        }
        b[at + i] = uint8_t(code);
    }
    return 1;
}

std::string byte_fields_text(const byte_field *fields, size_t count,
                             const std::vector<uint8_t> &bytes) {
    std::ostringstream out;
    for (size_t n = 0; n < count; n++) {
        const byte_field &f = fields[n];
        // A field that does not fit whole is left out for all its indices; reading treats the same
        // case as an error.
        if (end_of(f) > bytes.size()) continue;
        for (int i = 0; i < f.count[0]; i++) {
            for (int j = 0; j < f.count[1]; j++) {
                out << f.group;
                if (f.indices >= 1) out << ' ' << i;
                if (f.indices >= 2) out << ' ' << j;
                if (f.name) out << ' ' << f.name;
                write_field(out, f, bytes, place_of(f, i, j));
                out << '\n';
            }
        }
    }
    return out.str();
}

int byte_fields_from_text(const byte_field *fields, size_t count, const std::string &text,
                          const char *skip, std::vector<uint8_t> *bytes, std::string *error) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = tool_line_words(line);
        if (words.empty() || (skip && words[0] == skip)) continue;
        const byte_field *match = nullptr;
        size_t first = 0;
        // The first matching entry wins. An entry without a name takes any line of its group, so
        // it would hide named entries of that group listed after it.
        for (size_t n = 0; n < count && !match; n++) {
            const byte_field &f = fields[n];
            // In "item 5 price 100", with one index, name_at is 2 and the values start at word 3.
            const size_t name_at = 1 + size_t(f.indices);
            if (words[0] != f.group) continue;
            if (f.name && (words.size() <= name_at || words[name_at] != f.name)) continue;
            match = &f;
            first = name_at + (f.name ? 1 : 0);
        }
        if (!match || end_of(*match) > bytes->size()) {
            *error = "unknown line: " + line;
            return 0;
        }
        long index[2] = {0, 0};
        // Together with the end check above, these limits keep place_of inside the buffer.
        for (int k = 0; k < match->indices; k++) {
            if (words.size() <= 1 + size_t(k) ||
                !parse_number(words[1 + size_t(k)], 0, match->count[k] - 1, &index[k])) {
                *error = "bad index: " + line;
                return 0;
            }
        }
        if (!read_field(*match, words, first, line, *bytes, place_of(*match, index[0], index[1]),
                        error))
            return 0;
    }
    return 1;
}
