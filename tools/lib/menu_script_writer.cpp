/*
 * Turns menu scripts from text into bytes and back, one code a line. Packing cuts the source into
 * lines and appends the bytes of each to the caller's vector, stopping at the first bad line with
 * its number. Dumping walks the bytes from the start and writes each code by name where it can,
 * and as .byte where the code is unknown, cut short or a text that would not pack back to the same
 * bytes. Both directions share the code numbers, the button tables and the rule for where a popup
 * text ends, so a change to one of these affects both.
 */
#include "menu_script_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text_writer.h"
#include "tool_text.h"

namespace {

// A wait is followed by two operand bytes and a position by four, low byte first; a text is
// followed by its characters and an end byte. Values not listed here, such as 14 and 15, can only
// be written with .byte.
enum : uint8_t {
    CODE_WAIT = 0,
    CODE_NOP = 1,
    CODE_FIRST_BUTTON = 2,
    CODE_LAST_BUTTON = 13,
    CODE_TEXT = 16,
    CODE_END = 17,
    CODE_POSITION = 18,
};

// Codes 2-13 in order.
const uint16_t BUTTON_MASKS[12] = {0x1000, 0x4000, 0x8000, 0x2000, 0x0010, 0x0040,
                                   0x0080, 0x0020, 0x0008, 0x0002, 0x0004, 0x0001};

// A short name for some of the button codes. The codes without a name are written as "button" with
// their mask.
struct named_button {
    const char *name;
    uint8_t code;
};
const named_button NAMED_BUTTONS[] = {{"up", 2},    {"down", 3},   {"left", 4},
                                      {"right", 5}, {"cancel", 7}, {"confirm", 9}};

// The longest popup text, end byte not counted: the popup skips at most 256 characters.
constexpr size_t TEXT_MAX = 255;
constexpr uint8_t TEXT_END_BYTE = 0xFF;

// These bytes take the next byte as their operand, so a 0xFF after one of them does not end the
// text.
bool takes_operand(uint8_t c) {
    return c >= 0xFA && c <= 0xFE;
}

// The length of a popup text up to and including its end byte as the menu skips it;
// 0 when no end byte lies within TEXT_MAX bytes of the text or of the data.
size_t text_extent(const uint8_t *text, size_t size) {
    // For FA FF 41 FF the result is 4: the first FF is the operand of FA and is stepped over. If
    // the data ends right after such a lead byte, i passes the size and the result is 0.
    size_t i = 0;
    while (i < size && i <= TEXT_MAX) {
        if (text[i] == TEXT_END_BYTE) return i + 1;
        i += takes_operand(text[i]) ? 2 : 1;
    }
    return 0;
}

// Takes decimal, 0x hexadecimal or octal with a leading zero. Trailing characters, overflow,
// negative numbers and values above `max` are refused, so callers can cast the result to bytes.
// `out` is set only on success.
bool parse_number(const std::string &word, long max, long *out) {
    if (word.empty()) return false;
    char *end = nullptr;
    errno = 0;
    long v = strtol(word.c_str(), &end, 0);
    if (errno || *end || v < 0 || v > max) return false;
    *out = v;
    return true;
}

// The operands after the name, split at commas and white space.
std::vector<std::string> operands(const std::string &rest) {
    std::string spaced = rest;
    for (char &c : spaced)
        if (c == ',') c = ' ';
    return tool_words(spaced);
}

// A quoted text with \" and \\; the rest of the line after the closing quote must be
// empty or a comment.
bool parse_quoted(const std::string &rest, std::string *text, std::string *error) {
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        i++;
    if (i == rest.size() || rest[i] != '"') {
        *error = "text takes a quoted text";
        return false;
    }
    text->clear();
    for (i++; i < rest.size(); i++) {
        char c = rest[i];
        // Only a quote or a backslash can be escaped. Before any other character the backslash
        // stays in the text, so \n remains two characters for text_encode.
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            *text += rest[++i];
        } else if (c == '"') {
            if (!tool_line_words(rest.substr(i + 1)).empty()) {
                *error = "text has more after its closing quote";
                return false;
            }
            return true;
        } else {
            *text += c;
        }
    }
    *error = "text has no closing quote";
    return false;
}

// Packs one line and appends its bytes to `out`; a blank or comment line appends nothing and
// succeeds. On failure it returns 0 with the reason and without a line number, which
// menu_script_pack adds.
int pack_line(const std::string &line, std::vector<uint8_t> *out, std::string *error) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') return 1;
    size_t name_end = line.find_first_of(" \t\r", start);
    const std::string name =
        line.substr(start, name_end == std::string::npos ? std::string::npos : name_end - start);
    const std::string rest = name_end == std::string::npos ? "" : line.substr(name_end);

    // Text is handled before the comment is cut off, because a # inside the quotes belongs to the
    // text.
    if (name == "text") {
        std::string readable;
        if (!parse_quoted(rest, &readable, error)) return 0;
        std::vector<uint8_t> codes;
        // The codes count their end byte: 255 text bytes and the end byte give an extent of 256
        // and pass, while one more byte gives 0 and is refused as too long.
        if (!text_encode(readable, &codes, error)) return 0;
        // The popup stops at the first end byte that is no operand: it must be the last.
        if (text_extent(codes.data(), codes.size()) != codes.size()) {
            *error = codes.size() - 1 > TEXT_MAX
                         ? "text is longer than " + std::to_string(TEXT_MAX) + " bytes"
                         : "text holds an end byte before its end";
            return 0;
        }
        out->push_back(CODE_TEXT);
        out->insert(out->end(), codes.begin(), codes.end());
        return 1;
    }

    std::vector<std::string> ops = operands(rest.substr(0, rest.find('#')));
    auto want = [&](size_t n) {
        if (ops.size() == n) return true;
        *error = name + " takes " + std::to_string(n) + (n == 1 ? " operand" : " operands");
        return false;
    };
    long a = 0, b = 0;
    if (name == "wait") {
        if (!want(1)) return 0;
        if (!parse_number(ops[0], 0xFFFF, &a)) {
            *error = "wait takes a frame count 0-65535";
            return 0;
        }
        // wait 300 is 0x012C and becomes the bytes 00 2C 01.
        out->insert(out->end(), {CODE_WAIT, uint8_t(a), uint8_t(a >> 8)});
        return 1;
    }
    if (name == "position") {
        if (!want(2)) return 0;
        if (!parse_number(ops[0], 0xFFFF, &a) || !parse_number(ops[1], 0xFFFF, &b)) {
            *error = "position takes x and y 0-65535";
            return 0;
        }
        out->insert(out->end(),
                    {CODE_POSITION, uint8_t(a), uint8_t(a >> 8), uint8_t(b), uint8_t(b >> 8)});
        return 1;
    }
    if (name == "button") {
        if (!want(1)) return 0;
        // The place of the mask in the table gives the code: 0x4000 is at index 1 and becomes code
        // 3. A word that is no number and a mask that is not in the table get the same message.
        if (parse_number(ops[0], 0xFFFF, &a))
            for (int k = 0; k < 12; k++)
                if (BUTTON_MASKS[k] == a) {
                    out->push_back(uint8_t(CODE_FIRST_BUTTON + k));
                    return 1;
                }
        *error = "button takes one of the twelve button masks, not " + ops[0];
        return 0;
    }
    if (name == ".byte") {
        if (ops.empty()) {
            *error = ".byte takes one or more bytes";
            return 0;
        }
        // The bytes go out as they are, without a look at what code they form. Those before a bad
        // one have already been added when it fails.
        for (const std::string &w : ops) {
            if (!parse_number(w, 0xFF, &a)) {
                *error = ".byte takes bytes 0-255, not " + w;
                return 0;
            }
            out->push_back(uint8_t(a));
        }
        return 1;
    }
    uint8_t code = 0;
    bool known = false;
    if (name == "nop") {
        code = CODE_NOP;
        known = true;
    } else if (name == "end") {
        code = CODE_END;
        known = true;
    }
    for (const named_button &nb : NAMED_BUTTONS)
        if (name == nb.name) {
            code = nb.code;
            known = true;
        }
    if (!known) {
        *error = "unknown code " + name;
        return 0;
    }
    // Tested after the name, so an unknown name is reported as such even when operands follow it.
    if (!want(0)) return 0;
    out->push_back(code);
    return 1;
}

std::string hex_mask(uint16_t mask) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%04X", mask);
    return buf;
}

// The commas are turned into spaces by operands() when the line is packed again.
std::string byte_line(const uint8_t *bytes, size_t n) {
    std::string line = ".byte ";
    for (size_t i = 0; i < n; i++) {
        char buf[8];
        snprintf(buf, sizeof buf, "%s0x%02X", i ? ", " : "", bytes[i]);
        line += buf;
    }
    return line + "\n";
}

// Escapes the same two characters that parse_quoted restores: a"b becomes "a\"b".
std::string quoted(const std::string &text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

} // namespace

// Appends to `out` without clearing it, so after a failure it still holds the codes of the lines
// before the bad one. `error` must not be null.
int menu_script_pack(const std::string &source, std::vector<uint8_t> *out, std::string *error) {
    size_t at = 0;
    // With <= the last line is packed even without a newline after it; `at` then becomes size + 1
    // and ends the loop. An empty source is one blank line and succeeds.
    for (int number = 1; at <= source.size(); number++) {
        size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        std::string message;
        if (!pack_line(source.substr(at, end - at), out, &message)) {
            *error = "line " + std::to_string(number) + ": " + message;
            return 0;
        }
        at = end + 1;
    }
    return 1;
}

// Each branch moves i on by at least one byte, so the walk ends. An end code does not stop it;
// what follows is dumped as well.
std::string menu_script_dump(const uint8_t *bytes, size_t size) {
    std::string text;
    size_t i = 0;
    while (i < size) {
        const uint8_t c = bytes[i];
        const size_t left = size - i;
        // A wait with fewer than its three bytes left falls through to the .byte line at the
        // bottom, one byte at a time. A position cut short does the same.
        if (c == CODE_WAIT && left >= 3) {
            text += "wait " + std::to_string(bytes[i + 1] | bytes[i + 2] << 8) + "\n";
            i += 3;
        } else if (c == CODE_POSITION && left >= 5) {
            text += "position " + std::to_string(bytes[i + 1] | bytes[i + 2] << 8) + ", " +
                    std::to_string(bytes[i + 3] | bytes[i + 4] << 8) + "\n";
            i += 5;
        } else if (c == CODE_NOP || c == CODE_END) {
            text += c == CODE_NOP ? "nop\n" : "end\n";
            i++;
        } else if (c >= CODE_FIRST_BUTTON && c <= CODE_LAST_BUTTON) {
            const char *name = nullptr;
            for (const named_button &nb : NAMED_BUTTONS)
                if (nb.code == c) name = nb.name;
            text += name ? std::string(name) + "\n"
                         : "button " + hex_mask(BUTTON_MASKS[c - CODE_FIRST_BUTTON]) + "\n";
            i++;
        } else if (c == CODE_TEXT) {
            const size_t n = text_extent(bytes + i + 1, left - 1);
            std::string readable;
            std::vector<uint8_t> again;
            std::string error;
            bool named = n > 0;
            if (named) {
                // Only a text whose readable form packs back to the same bytes is named.
                readable = text_decode(bytes + i + 1, n - 1);
                // The sizes are compared before memcmp, which keeps it from reading past the
                // shorter of the two.
                named = text_encode(readable, &again, &error) && again.size() == n &&
                        !memcmp(again.data(), bytes + i + 1, n);
            }
            if (named) {
                text += "text " + quoted(readable) + "\n";
                i += 1 + n;
            } else {
                // The popup would skip its whole text: keep the bytes together.
                const size_t span = n ? 1 + n : (left < 1 + TEXT_MAX + 1 ? left : 1 + TEXT_MAX + 1);
                // With an end byte the span is the code and the whole text; without one it is what
                // is left, at most 257 bytes: the code and 256 more.
                text += byte_line(bytes + i, span);
                i += span;
            }
        } else {
            text += byte_line(bytes + i, 1);
            i++;
        }
    }
    return text;
}
