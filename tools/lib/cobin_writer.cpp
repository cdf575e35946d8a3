// CO.BIN writer and reader, and its text form.
#include "cobin_writer.h"

#include <cstdio>
#include <sstream>

#include "kernel_writer.h"

namespace {

// Shared by the packer and the unpacker, so both hold to the same limits; a section of exactly
// 32768 bytes passes.
int check_section(size_t id, size_t bytes, std::string *error) {
    if (id > 1) {
        *error = "section id " + std::to_string(id) + " above 1";
        return 0;
    }
    if (bytes > COBIN_SECTION_LIMIT) {
        *error = "section " + std::to_string(id) + " holds " + std::to_string(bytes) +
                 " bytes, more than 32768";
        return 0;
    }
    return 1;
}

} // namespace

int cobin_pack(const cobin_data &data, std::vector<uint8_t> *out, std::string *error) {
    // Section 0 goes in even when there are no words; section 1 depends on extra.
    std::vector<kernel_section> sections(1);
    sections[0].id = 0;
    // Words go out low byte first: code 5 with 100 points is 0x05000064, stored as 64 00 00 05.
    for (uint32_t w : data.words)
        for (int b = 0; b < 4; b++)
            sections[0].data.push_back(uint8_t(w >> (8 * b)));
    if (!data.extra.empty()) sections.push_back({1, data.extra});
    // Runs before the packing, so a refused section leaves out as it was.
    for (const kernel_section &s : sections)
        if (!check_section(s.id, s.data.size(), error)) return 0;
    return kernel_archive_pack(sections, out, error);
}

int cobin_unpack(const uint8_t *file, size_t size, cobin_data *out, std::string *error) {
    std::vector<kernel_section> sections;
    // out is cleared once the archive has unpacked; a failure after that can leave it empty or
    // partly filled.
    if (!kernel_archive_unpack(file, size, &sections, error)) return 0;
    *out = {};
    for (const kernel_section &s : sections) {
        if (!check_section(s.id, s.data.size(), error)) return 0;
        if (s.id == 1) {
            out->extra = s.data;
            continue;
        }
        if (s.data.size() % 4) {
            *error = "section 0 holds " + std::to_string(s.data.size()) +
                     " bytes, not a whole number of words";
            return 0;
        }
        // Zeroed first because the loop below ORs each byte into its place.
        out->words.assign(s.data.size() / 4, 0);
        for (size_t i = 0; i < out->words.size(); i++)
            for (int b = 0; b < 4; b++)
                out->words[i] |= uint32_t(s.data[4 * i + size_t(b)]) << (8 * b);
    }
    return 1;
}

std::string cobin_text(const cobin_data &data) {
    std::string out = "words " + std::to_string(data.words.size()) + "\n";
    char line[64];
    for (size_t i = 0; i < data.words.size(); i++) {
        const uint32_t w = data.words[i];
        // Left out because the reader starts every word at 0; the count on the words line keeps
        // zeros at the end.
        if (!w) continue;
        // 0x05000064 at index 3 becomes "word 3 5 100".
        snprintf(line, sizeof line, "word %zu %u %u\n", i, unsigned(w >> 24),
                 unsigned(w & 0xFFFFFF));
        out += line;
    }
    if (!data.extra.empty()) {
        out += "extra ";
        for (uint8_t b : data.extra) {
            snprintf(line, sizeof line, "%02x", unsigned(b));
            out += line;
        }
        out += "\n";
    }
    return out;
}

int cobin_from_text(const std::string &text, cobin_data *out, std::string *error) {
    *out = {};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Set by the words line. A word line before it is refused, since there is no count to check
    // its index against.
    bool sized = false;
    while (std::getline(lines, line)) {
        number++;
        const std::string where = "line " + std::to_string(number) + ": ";
        std::istringstream in(line);
        std::string key;
        if (!(in >> key) || key[0] == '#') continue;
        if (key == "words") {
            long long n = -1;
            if (!(in >> n) || n < 0 || size_t(n) * 4 > COBIN_SECTION_LIMIT) {
                *error = where + "words needs a count of 0-8192";
                return 0;
            }
            // A second words line starts over with all words 0.
            out->words.assign(size_t(n), 0);
            sized = true;
        } else if (key == "word") {
            long long index = -1, code = -1, points = -1;
            if (!sized || !(in >> index >> code >> points) || index < 0 ||
                size_t(index) >= out->words.size() || code < 0 || code > 255 || points < 0 ||
                points > 0xFFFFFF) {
                *error = where + "word needs INDEX below the count, CODE 0-255 and POINTS "
                                 "below 16777216";
                return 0;
            }
            out->words[size_t(index)] = cobin_symbol(int32_t(code), uint32_t(points));
        } else if (key == "extra") {
            // Stays empty when nothing follows the key, which leaves section 1 out.
            std::string hex;
            in >> hex;
            if (hex.size() % 2 || hex.size() / 2 > COBIN_SECTION_LIMIT) {
                *error = where + "extra needs an even number of hex digits, at most 32768 bytes";
                return 0;
            }
            out->extra.clear();
            for (size_t i = 0; i < hex.size(); i += 2) {
                unsigned v = 0;
                // The %2x conversion alone would take a sign with one digit, such as "+5", so both
                // characters are also tested by themselves.
                if (sscanf(hex.c_str() + i, "%2x", &v) != 1 || !isxdigit(hex[i]) ||
                    !isxdigit(hex[i + 1])) {
                    *error = where + "extra holds a character that is not a hex digit";
                    return 0;
                }
                out->extra.push_back(uint8_t(v));
            }
        } else {
            *error = where + "unknown key " + key;
            return 0;
        }
        // Reached after each accepted key: a '#' comment may follow the values, anything else is
        // refused.
        std::string rest;
        if (in >> rest && rest[0] != '#') {
            *error = where + "more than the key needs";
            return 0;
        }
    }
    // "words 0" is enough to pass; an empty text is not.
    if (!sized) {
        *error = "no words line";
        return 0;
    }
    return 1;
}
