// The readable form of field message texts.
#include "message_text.h"

#include <cstdio>
#include <cstdlib>

#include "char_code.h"
#include "tool_text.h"

namespace {

// The codes on this line stand alone as one byte; 0xFE opens the longer ones, and the three values
// after it on the next line count only as the byte behind it.
constexpr uint8_t NEW_LINE = 0xE7, NEW_PAGE = 0xE8, NAME = 0xEA, PARTY = 0xF3, BUTTON = 0xF6;
constexpr uint8_t EXTENDED = 0xFE, COLOUR = 0xD2, WAIT = 0xDD, VAR = 0xE2;

// A code without a parameter: its bytes (one, or 0xFE and a second).
struct plain_code {
    const char *name;
    uint8_t first, second;
    bool extended;
};

// Encoder and decoder both walk this table, so a row added here works in both directions. The
// second byte is looked at only in the rows marked extended.
const plain_code PLAIN[] = {
    {"nl", NEW_LINE, 0, false},       {"page", NEW_PAGE, 0, false},
    {"flash", EXTENDED, 0xDA, true},  {"rainbow", EXTENDED, 0xDB, true},
    {"fixed", EXTENDED, 0xE9, true},  {"pause", EXTENDED, 0xDC, true},
    {"num", EXTENDED, 0xDE, true},    {"hex", EXTENDED, 0xDF, true},
    {"numpad", EXTENDED, 0xE1, true}, {"scrollpage", EXTENDED, 0xE0, true},
};

// A code of one byte plus N: its first byte and the last N.
struct counted_code {
    const char *name;
    uint8_t base;
    int last;
    bool extended; // 0xFE, then base + N
};

// The ranges lie edge to edge: name ends at 0xF2, party runs 0xF3-0xF5, button starts at 0xF6, and
// colour ends at 0xD9, just below flash. A larger last number would take over the neighbour's
// codes.
const counted_code COUNTED[] = {
    {"name", NAME, 8, false},
    {"party", PARTY, 2, false},
    {"button", BUTTON, 3, false},
    {"colour", COLOUR, 7, true},
};

// Takes plain decimal digits, no sign or blank. The limit of five digits keeps strtol from
// overflowing, and the range check comes after it: 70000 gets through to the last line and is
// refused there, with *out already set, so callers must go by the result.
int parse_number(const std::string &word, long max, long *out) {
    if (word.empty() || word.size() > 5) return 0;
    for (char c : word)
        if (c < '0' || c > '9') return 0;
    *out = strtol(word.c_str(), nullptr, 10);
    return *out <= max;
}

int is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void put_word(std::vector<uint8_t> *out, long v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

// Handles the text between the braces. Each branch checks its whole escape before it appends, so a
// refused one sets the error and leaves no half-written code in out.
int encode_escape(const std::string &inside, std::vector<uint8_t> *out, std::string *error) {
    const std::vector<std::string> w = tool_words(inside);
    auto bad = [&](const std::string &why) {
        *error = "{" + inside + "}: " + why;
        return 0;
    };
    if (w.empty()) return bad("empty escape");
    // A raw byte may also spell a named code: {xE7} and {nl} give the same byte.
    if (w.size() == 1 && w[0].size() == 3 && w[0][0] == 'x') {
        // Both digits are checked first because strtol would quietly stop at a bad one and return
        // what it had.
        if (!is_hex(w[0][1]) || !is_hex(w[0][2])) return bad("expected two hex digits");
        out->push_back(uint8_t(strtol(w[0].c_str() + 1, nullptr, 16)));
        return 1;
    }
    for (const plain_code &c : PLAIN) {
        if (w[0] != c.name) continue;
        if (w.size() != 1) return bad("takes no number");
        out->push_back(c.first);
        if (c.extended) out->push_back(c.second);
        return 1;
    }
    for (const counted_code &c : COUNTED) {
        if (w[0] != c.name) continue;
        long n = 0;
        if (w.size() != 2 || !parse_number(w[1], c.last, &n))
            return bad("expected a number 0-" + std::to_string(c.last));
        // {party 2} becomes 0xF3 + 2 = 0xF5; {colour 3} becomes 0xFE 0xD5.
        if (c.extended) out->push_back(EXTENDED);
        out->push_back(uint8_t(c.base + n));
        return 1;
    }
    if (w[0] == "wait") {
        long frames = 0;
        if (w.size() != 2 || !parse_number(w[1], 0xFFFF, &frames))
            return bad("expected {wait FRAMES}, 0-65535");
        out->push_back(EXTENDED);
        out->push_back(WAIT);
        put_word(out, frames);
        return 1;
    }
    if (w[0] == "var") {
        long offset = 0, length = 0;
        if (w.size() != 3 || !parse_number(w[1], 0xFFFF, &offset) ||
            !parse_number(w[2], 0xFFFF, &length))
            return bad("expected {var OFFSET LENGTH}, each 0-65535");
        // The two numbers follow low byte first: {var 256 2} gives FE E2 00 01 02 00.
        out->push_back(EXTENDED);
        out->push_back(VAR);
        put_word(out, offset);
        put_word(out, length);
        return 1;
    }
    return bad("unknown escape");
}

void put_hex(std::string *text, uint8_t b) {
    char buf[8];
    snprintf(buf, sizeof buf, "{x%02X}", b);
    *text += buf;
}

// The name of the code at bytes[i], with its length; 0 when none fits in the bytes.
size_t decode_code(const uint8_t *bytes, size_t size, size_t i, std::string *text) {
    // Text is appended only together with a length other than 0, so after a 0 the caller can write
    // the byte in its own way.
    const uint8_t b = bytes[i];
    const bool has_second = i + 1 < size;
    for (const plain_code &c : PLAIN)
        if (b == c.first && (!c.extended || (has_second && bytes[i + 1] == c.second))) {
            *text += std::string("{") + c.name + "}";
            return c.extended ? 2 : 1;
        }
    for (const counted_code &c : COUNTED) {
        uint8_t v = b;
        if (c.extended) {
            // A 0xFE that ends the text has no second byte to test and is passed over here.
            if (b != EXTENDED || !has_second) continue;
            v = bytes[i + 1];
        }
        if (v < c.base || v > c.base + c.last) continue;
        *text += "{" + std::string(c.name) + " " + std::to_string(v - c.base) + "}";
        return c.extended ? 2 : 1;
    }
    // All four bytes must be there. A wait cut short falls through to 0 and is dumped byte by
    // byte, which still packs back to the same bytes.
    if (b == EXTENDED && has_second && bytes[i + 1] == WAIT && i + 3 < size) {
        *text += "{wait " + std::to_string(bytes[i + 2] | bytes[i + 3] << 8) + "}";
        return 4;
    }
    if (b == EXTENDED && has_second && bytes[i + 1] == VAR && i + 5 < size) {
        *text += "{var " + std::to_string(bytes[i + 2] | bytes[i + 3] << 8) + " " +
                 std::to_string(bytes[i + 4] | bytes[i + 5] << 8) + "}";
        return 6;
    }
    return 0;
}

} // namespace

int message_text_encode(const std::string &readable, std::vector<uint8_t> *out,
                        std::string *error) {
    return char_code_encode(readable, encode_escape, "a printable ASCII character, {nl} or {xNN}",
                            out, error);
}

// Tries a whole named code at each place first, then a page prefix with its glyph, then a single
// character. That order matters for 0xFE, which begins named codes and is also a page prefix.
std::string message_text_decode(const uint8_t *bytes, size_t size) {
    std::string text;
    size_t i = 0;
    while (i < size) {
        const size_t n = decode_code(bytes, size, i, &text);
        if (n) {
            i += n;
            continue;
        }
        const uint8_t b = bytes[i];
        if (b >= 0xFA && b <= 0xFE) {
            // A page prefix: its glyph is no character of the base page.
            put_hex(&text, b);
            // The glyph byte is written in hex even if its value has a character on the base page,
            // since that character would be the wrong one to show. A prefix at the very end stands
            // alone; i then passes size and the loop ends.
            if (i + 1 < size) put_hex(&text, bytes[i + 1]);
            i += 2;
            continue;
        }
        const int ch = char_code_char(b);
        // A single brace would be read as the start of an escape when the text is packed again, so
        // it is doubled.
        if (ch == '{')
            text += "{{";
        else if (ch >= 0)
            text += char(ch);
        else
            put_hex(&text, b);
        i++;
    }
    return text;
}
