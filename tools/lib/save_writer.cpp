// Save files, written and dumped.
#include "save_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bytes/bytes.h"
#include "text_writer.h"
#include "tool_file.h"
#include "tool_text.h"

namespace {

// The magic takes 4 bytes, the position 1 and the mask 4, so slot 0 begins at byte 9 and its words
// are not aligned.
constexpr size_t HEADER = 9;
// These offsets count from the start of the game state, which is 4 bytes into a slot, behind the
// check word.
constexpr size_t PREVIEW_NAME = 4, PREVIEW_HP = 20, PREVIEW_MONEY = 28, PREVIEW_SECONDS = 32,
                 PREVIEW_LOCATION = 36;

// The text ends at the first 0xFF or at the end of the field, so a name that fills its field needs
// no end code.
std::string text_field(const uint8_t *codes, size_t size) {
    size_t n = 0;
    while (n < size && codes[n] != 0xFF)
        n++;
    return text_decode(codes, n);
}

// Base 0 makes "0x10" 16 and "010" 8. Trailing characters, negative numbers and values over max
// are refused, and then *out keeps its old value.
bool number(const std::string &word, long max, long *out) {
    char *end = nullptr;
    long v = strtol(word.c_str(), &end, 0);
    if (word.empty() || *end || v < 0 || v > max) return false;
    *out = v;
    return true;
}

} // namespace

// Bits go in from the highest of each byte, and the register is inverted at the end, so no bytes
// at all give 0x0000.
uint16_t save_writer_crc(const uint8_t *bytes, size_t count) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; i++)
        for (int bit = 7; bit >= 0; bit--) {
            // The register's top bit has to be compared with the data bit before the shift pushes
            // it out.
            const bool top = ((crc >> 15) & 1) != ((bytes[i] >> bit) & 1);
            crc = uint16_t(crc << 1);
            if (top) crc ^= 0x1021;
        }
    return uint16_t(~crc);
}

// A shorter state is filled up with zeros and a longer one is cut. The check word covers all 4336
// bytes, filling included, so it must be computed after the copy. The CRC has 16 bits, which
// leaves the upper half of the word zero.
std::vector<uint8_t> save_slot_make(const std::vector<uint8_t> &state) {
    std::vector<uint8_t> slot(SAVE_WRITER_SLOT_SIZE, 0);
    memcpy(slot.data() + 4, state.data(), std::min(state.size(), SAVE_WRITER_STATE_SIZE));
    put_le32(slot.data(), save_writer_crc(slot.data() + 4, SAVE_WRITER_STATE_SIZE));
    return slot;
}

std::vector<uint8_t> save_file_make(const save_file_spec &spec) {
    std::vector<uint8_t> file(SAVE_WRITER_FILE_SIZE, 0);
    uint32_t mask = 0;
    for (size_t i = 0; i < SAVE_WRITER_SLOTS && i < spec.slots.size(); i++) {
        const std::vector<uint8_t> &slot = spec.slots[i];
        // A slot of another size, the empty default among them, stays zeros and gets no mask bit,
        // so it counts as unused.
        if (slot.size() != SAVE_WRITER_SLOT_SIZE) continue;
        uint8_t *at = file.data() + HEADER + i * SAVE_WRITER_SLOT_SIZE;
        memcpy(at, slot.data(), SAVE_WRITER_SLOT_SIZE);
        // The change is made in the file's copy, 2000 bytes into the state, and leaves the check
        // word alone. XOR with a nonzero value always changes the byte. An unused slot never gets
        // here, so marking it damaged has no effect.
        if (spec.damaged & (1u << i)) at[4 + 2000] ^= 0x5A;
        mask |= 1u << i;
    }
    put_le32(file.data(), SAVE_WRITER_MAGIC);
    file[4] = spec.position;
    put_le32(file.data() + 5, mask);
    return file;
}

int save_file_from_text(const std::string &text, const std::string &folder,
                        std::vector<uint8_t> *out, std::string *error) {
    save_file_spec spec;
    size_t start = 0;
    int line_number = 0;
    // The <= lets the empty piece after a final newline through as a blank line. Without a final
    // newline, start becomes size + 1 after the last line and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        line_number++;
        std::vector<std::string> w = tool_line_words(line);
        if (w.empty()) continue;
        long n = 0;
        const std::string where = "line " + std::to_string(line_number) + ": ";
        // A number out of range fails its branch and falls through to the general error at the end
        // of the chain.
        if (w[0] == "position" && w.size() == 2 && number(w[1], 255, &n)) {
            spec.position = uint8_t(n);
        } else if (w[0] == "damage" && w.size() == 2 && number(w[1], 14, &n)) {
            spec.damaged = uint16_t(spec.damaged | (1u << n));
        } else if (w[0] == "slot" && w.size() == 3 && number(w[1], 14, &n)) {
            std::vector<uint8_t> bytes;
            const std::string path = w[2][0] == '/' ? w[2] : folder + "/" + w[2];
            if (!tool_read_file(path.c_str(), &bytes)) {
                *error = where + "cannot read " + path;
                return 0;
            }
            // The size alone tells the two kinds apart. A state gets a fresh check word, while a
            // slot file keeps the one it has, right or wrong. A second line for the same slot
            // replaces the first.
            if (bytes.size() == SAVE_WRITER_STATE_SIZE) {
                spec.slots[size_t(n)] = save_slot_make(bytes);
            } else if (bytes.size() == SAVE_WRITER_SLOT_SIZE) {
                spec.slots[size_t(n)] = bytes;
            } else {
                *error = where + path + " is neither a game state nor a slot";
                return 0;
            }
        } else {
            *error = where + "expected position N, slot N FILE or damage N";
            return 0;
        }
    }
    *out = save_file_make(spec);
    return 1;
}

int save_file_dump(const std::vector<uint8_t> &bytes, std::string *out, std::string *error) {
    if (bytes.size() < 4 || le32(bytes.data()) != SAVE_WRITER_MAGIC) {
        *error = "not a save file: wrong magic";
        return 0;
    }
    // As the game reads it: a file of another size is read as far as it goes, the rest zeros.
    std::vector<uint8_t> file = bytes;
    // This both cuts a longer file and fills a shorter one, so every slot read below lies inside
    // the buffer.
    file.resize(SAVE_WRITER_FILE_SIZE, 0);
    const uint16_t mask = uint16_t(le32(file.data() + 5));
    char line[256];
    *out = "";
    if (bytes.size() != SAVE_WRITER_FILE_SIZE)
        *out = "file of " + std::to_string(bytes.size()) + " bytes, not " +
               std::to_string(SAVE_WRITER_FILE_SIZE) + ": what it lacks reads as zeros\n";
    // The position byte holds two 4-bit numbers: 0x23 prints as top 2 row 3.
    snprintf(line, sizeof line, "position top %d row %d\nused slots 0x%04X\n", file[4] >> 4,
             file[4] & 15, mask);
    *out += line;
    int failed = 0;
    for (size_t i = 0; i < SAVE_WRITER_SLOTS; i++) {
        if (!(mask & (1u << i))) continue;
        const uint8_t *slot = file.data() + HEADER + i * SAVE_WRITER_SLOT_SIZE;
        const uint8_t *p = slot + 4;
        // The whole 32-bit word is compared, so anything in its upper half fails the check too.
        const bool ok = le32(slot) == save_writer_crc(p, SAVE_WRITER_STATE_SIZE);
        failed += !ok;
        // For example, 3725 seconds print as 1:02:05.
        const uint32_t seconds = le32(p + PREVIEW_SECONDS);
        snprintf(
            line, sizeof line,
            "slot %zu: %s level %d party %d %d %d hp %d/%d mp %d/%d money %u time %u:%02u:%02u%s\n",
            i, text_field(p + PREVIEW_NAME, 16).c_str(), p[0], p[1] == 0xFF ? -1 : p[1],
            p[2] == 0xFF ? -1 : p[2], p[3] == 0xFF ? -1 : p[3], le16(p + PREVIEW_HP),
            le16(p + PREVIEW_HP + 2), le16(p + PREVIEW_HP + 4), le16(p + PREVIEW_HP + 6),
            le32(p + PREVIEW_MONEY), seconds / 3600, seconds / 60 % 60, seconds % 60,
            ok ? "" : " CRC FAILS");
        *out += line;
        *out += "  location " + text_field(p + PREVIEW_LOCATION, 24) + "\n";
    }
    if (failed) *out += std::to_string(failed) + " used slot(s) fail their CRC\n";
    // Slots that fail their CRC are reported in the text and do not make the dump itself fail.
    return 1;
}
