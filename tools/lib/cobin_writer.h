// The arena data file CO.BIN: a compressed-section archive whose section 0 holds the reel
// symbol words (u32, the handicap code in the top byte, the points below), 21 per seed:
// seed s, symbol k (0-2) and fight n (0-6) at word s x 21 + k x 7 + n. Section 1 is
// optional bytes. The writer refuses what the game refuses: ids above 1, sections over
// 32 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t COBIN_SEEDS = 128;
constexpr int32_t COBIN_WORDS = COBIN_SEEDS * 21;
constexpr size_t COBIN_SECTION_LIMIT = 32768;

struct cobin_data {
    std::vector<uint32_t> words; // section 0
    std::vector<uint8_t> extra;  // section 1, left out when empty
};

inline int32_t cobin_word_index(int32_t seed, int32_t symbol, int32_t fight) {
    return seed * 21 + symbol * 7 + fight;
}
inline uint32_t cobin_symbol(int32_t code, uint32_t points) {
    return uint32_t(code) << 24 | (points & 0xFFFFFF);
}

int cobin_pack(const cobin_data &data, std::vector<uint8_t> *out, std::string *error);
int cobin_unpack(const uint8_t *file, size_t size, cobin_data *out, std::string *error);
// Text form: "words COUNT", then "word INDEX CODE POINTS" for every word that is not 0,
// then "extra HEX..." when section 1 is present.
std::string cobin_text(const cobin_data &data);
int cobin_from_text(const std::string &text, cobin_data *out, std::string *error);
