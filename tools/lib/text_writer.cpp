// Text writer and reader of the readable form.
#include "text_writer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bytes/bytes.h"
#include "char_code.h"
#include "tool_text.h"

namespace {

constexpr uint8_t END = 0xFF;
constexpr uint8_t BACKREF = 0xF9;

struct insert_name {
    const char *name;
    uint8_t code;
};

// The codes fill the range that is_insert tests without a gap, so text_decode never gets a null
// name. A new code outside that range needs both changed.
const insert_name INSERTS[] = {
    {"char", 0xEA},  {"item", 0xEB},   {"num", 0xEC},    {"battle", 0xED},
    {"text9", 0xEE}, {"letter", 0xEF}, {"text16", 0xF0}, {"text", 0xF1},
};

int is_insert(uint8_t code) {
    return code >= 0xEA && code <= 0xF1;
}

const char *insert_name_of(uint8_t code) {
    for (const insert_name &i : INSERTS)
        if (i.code == code) return i.name;
    return nullptr;
}

// A decimal number in [0, max], or '?' for 0xFFFF when `allow_slot`.
int parse_number(const std::string &word, long max, int allow_slot, long *out) {
    if (allow_slot && word == "?") {
        *out = 0xFFFF;
        return 1;
    }
    // Six digits fit a long of 32 bits, so strtol cannot overflow before the comparison with max.
    if (word.empty() || word.size() > 6) return 0;
    for (char c : word)
        if (c < '0' || c > '9') return 0;
    *out = strtol(word.c_str(), nullptr, 10);
    return *out <= max;
}

// Turns the words between braces into codes. Each form is checked in full before its first byte is
// appended, so a rejected escape adds nothing to out and just sets the error.
int encode_escape(const std::string &inside, std::vector<uint8_t> *out, std::string *error) {
    std::vector<std::string> w = tool_words(inside);
    auto bad = [&](const char *why) {
        *error = "{" + inside + "}: " + why;
        return 0;
    };
    if (w.empty()) return bad("empty escape");
    if (w.size() == 1 && w[0].size() == 3 && w[0][0] == 'x') {
        char *end = nullptr;
        long v = strtol(w[0].c_str() + 1, &end, 16);
        // strtol alone would also take a sign or a leading space, as in x+5, so both characters
        // must be hex digits.
        if (*end || !isxdigit(uint8_t(w[0][1])) || !isxdigit(uint8_t(w[0][2])))
            return bad("expected two hex digits");
        out->push_back(uint8_t(v));
        return 1;
    }
    if (w[0] == "ref") {
        long back = 0, length = 0;
        if (w.size() != 3 || !parse_number(w[1], 64, 0, &back) || back < 1 ||
            !parse_number(w[2], 10, 0, &length) || length < 4 || length % 2)
            return bad("expected {ref BACK LENGTH}, BACK 1-64, LENGTH 4, 6, 8 or 10");
        out->push_back(BACKREF);
        // The distance less one takes the low six bits and the length the top two. {ref 10 8}
        // becomes 2 << 6 | 9, which is 0x89, and text_decode undoes the same sum.
        out->push_back(uint8_t(((length - 4) / 2) << 6 | (back - 1)));
        return 1;
    }
    for (const insert_name &i : INSERTS) {
        // Names are compared whole, so text does not catch text9 or text16.
        if (w[0] != i.name) continue;
        long v = 0;
        if (i.code == 0xF1 && w.size() == 3) {
            long section = 0, index = 0;
            if (!parse_number(w[1], 255, 0, &section) || !parse_number(w[2], 255, 0, &index))
                return bad("expected {text SECTION INDEX}, each 0-255");
            // The section takes the high byte: {text 3 7} is written F1 03 07. {text 255 255}
            // comes to 0xFFFF and so has the same bytes as {text ?}.
            v = section << 8 | index;
        } else if (w.size() != 2 || !parse_number(w[1], 0xFFFF, 1, &v) ||
                   (i.code == 0xF1 && v != 0xFFFF)) {
            if (i.code == 0xF1) return bad("expected {text SECTION INDEX} or {text ?}");
            return bad("expected a number 0-65535 or ?");
        }
        out->push_back(i.code);
        out->push_back(uint8_t(v >> 8));
        out->push_back(uint8_t(v));
        return 1;
    }
    return bad("unknown escape");
}

} // namespace

int text_encode(const std::string &readable, std::vector<uint8_t> *out, std::string *error) {
    if (!char_code_encode(readable, encode_escape, "printable ASCII or {xNN}", out, error))
        return 0;
    // The terminator is added only once the whole line has been encoded.
    out->push_back(END);
    return 1;
}

// Expects the codes without their terminator. Each pass takes an insert with two operand bytes, a
// back reference with one, or a single code, so operands are never read as characters. An insert
// or reference cut short by the end falls through to the single-code branch.
std::string text_decode(const uint8_t *codes, size_t size) {
    std::string text;
    char buf[32];
    size_t i = 0;
    while (i < size) {
        uint8_t c = codes[i];
        if (is_insert(c) && i + 2 < size) {
            unsigned v = unsigned(codes[i + 1]) << 8 | codes[i + 2];
            if (v == 0xFFFF)
                snprintf(buf, sizeof buf, "{%s ?}", insert_name_of(c));
            else if (c == 0xF1)
                snprintf(buf, sizeof buf, "{text %u %u}", v >> 8, v & 0xFF);
            else
                snprintf(buf, sizeof buf, "{%s %u}", insert_name_of(c), v);
            text += buf;
            i += 3;
        } else if (c == BACKREF && i + 1 < size) {
            uint8_t p = codes[i + 1];
            snprintf(buf, sizeof buf, "{ref %d %d}", (p & 63) + 1, (p >> 6) * 2 + 4);
            text += buf;
            i += 2;
        } else {
            const int ch = char_code_char(c);
            // '#' starting a line would read as a comment, a last space could be lost.
            int plain = ch >= 0 && !(ch == '#' && text.empty()) && !(ch == ' ' && i + 1 == size);
            // A literal brace is doubled so that it does not open an escape when the text is read
            // back.
            if (ch == '{' && plain) {
                text += "{{";
            } else if (plain) {
                text += char(ch);
            } else {
                snprintf(buf, sizeof buf, "{x%02X}", c);
                text += buf;
            }
            i++;
        }
    }
    return text;
}

// Lays out a table of 16-bit offsets followed by the texts. Two texts of 3 and 5 bytes get offsets
// 4 and 7 in a section of 12 bytes. No texts give an empty section.
int text_section_pack(const std::vector<std::vector<uint8_t>> &texts, std::vector<uint8_t> *out,
                      std::string *error) {
    size_t size = texts.size() * 2;
    for (const std::vector<uint8_t> &t : texts)
        size += t.size();
    // A total within 16 bits also keeps each offset within 16 bits, so the casts below lose
    // nothing.
    if (size > 0xFFFF) {
        *error = "the section takes " + std::to_string(size) + " bytes, more than 65535";
        return 0;
    }
    std::vector<uint8_t> section;
    byte_writer w(&section);
    size_t offset = texts.size() * 2;
    for (const std::vector<uint8_t> &t : texts) {
        w.u16(uint16_t(offset));
        offset += t.size();
    }
    for (const std::vector<uint8_t> &t : texts)
        w.bytes(t.data(), t.size());
    *out = std::move(section);
    return 1;
}

// Makes one text of each line. An empty line is still a text and takes an index, while a comment
// line takes none but is counted for error messages. A final line break adds no extra text.
int text_section_from_source(const std::string &source, std::vector<uint8_t> *out,
                             std::string *error) {
    std::vector<std::vector<uint8_t>> texts;
    size_t at = 0;
    int line_number = 0;
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(at, end - at);
        at = end + 1;
        line_number++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        std::vector<uint8_t> codes;
        std::string why;
        if (!text_encode(line, &codes, &why)) {
            *error = "line " + std::to_string(line_number) + ": " + why;
            return 0;
        }
        texts.push_back(std::move(codes));
    }
    return text_section_pack(texts, out, error);
}

// Reads a packed section back to source and refuses what it cannot reproduce exactly; out is then
// left alone. An empty section gives an empty source and succeeds.
int text_section_to_source(const uint8_t *section, size_t size, std::string *out) {
    std::vector<size_t> offsets;
    if (size > 0) {
        byte_reader r(section, size);
        if (size < 2) return 0;
        // The first text starts right after the table, so its offset is also the table's length: 6
        // means three texts. That is why an odd, zero or too large value is refused.
        size_t first = r.u16_at(0);
        if (first % 2 || first > size || first == 0) return 0;
        for (size_t k = 0; k < first / 2; k++)
            offsets.push_back(r.u16());
    }
    std::string source;
    for (size_t k = 0; k < offsets.size(); k++) {
        size_t start = offsets[k];
        size_t end = k + 1 < offsets.size() ? offsets[k + 1] : size;
        // Offsets must rise, which also rules out empty texts, and stay inside the section. The
        // range tests come first so that the terminator is never looked up outside it.
        if (end <= start || end > size || section[end - 1] != END) return 0;
        // The terminator is held back here because text_encode adds its own.
        source += text_decode(section + start, end - start - 1);
        source += '\n';
    }
    // Only a layout that packs back to the same bytes has a source.
    std::vector<uint8_t> again;
    std::string error;
    if (!text_section_from_source(source, &again, &error) || again.size() != size ||
        (size && memcmp(again.data(), section, size)))
        return 0;
    *out = std::move(source);
    return 1;
}
