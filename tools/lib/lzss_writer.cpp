// LZSS encoder: greedy longest matches found through hash chains over the window's
// history (4078 zero bytes, then the data).
#include "lzss_writer.h"

#include <algorithm>

#include "bytes/bytes.h"

namespace {

constexpr int WINDOW = 4096;
constexpr int START = 0xFEE;
constexpr int MIN_MATCH = 3;
// The length is stored less MIN_MATCH in four bits, so 3 + 15 = 18 is the longest match an item
// can hold.
constexpr int MAX_MATCH = 18;
constexpr int HASH_SIZE = 1 << 14;
constexpr int CHAIN_LIMIT = 256;

uint32_t hash3(const uint8_t *p) {
    return ((p[0] << 6) ^ (p[1] << 3) ^ p[2]) & (HASH_SIZE - 1);
}

} // namespace

// Data byte 0 sits at index START of the history, so the low 12 bits of a history index are its
// window position.
std::vector<uint8_t> lzss_pack(const uint8_t *data, size_t size) {
    // History: the zero-filled window before the write position, then the data.
    std::vector<uint8_t> h(START + size);
    std::copy(data, data + size, h.begin() + START);
    std::vector<int64_t> head(HASH_SIZE, -1);
    // `head` holds the newest position for a hash and `prev` links each position to the one before
    // it with the same hash; -1 ends a chain.
    std::vector<int64_t> prev(h.size(), -1);
    auto insert = [&](size_t at) {
        // The hash reads three bytes, so the last two positions are left out.
        if (at + MIN_MATCH > h.size()) return;
        uint32_t k = hash3(&h[at]);
        prev[at] = head[k];
        head[k] = int64_t(at);
    };
    // Entering the zero bytes lets data that begins with zeros match them from its first byte.
    for (size_t at = 0; at < START; at++)
        insert(at);

    std::vector<uint8_t> stream;
    size_t flag_at = 0;
    int items = 8;
    // Eight items share one flag byte, lowest bit first, with 1 for a literal. Starting `items` at
    // 8 makes the first item open a flag byte. `flag_at` is an index because the stream may move
    // as it grows.
    auto begin_item = [&](bool literal) {
        if (items == 8) {
            flag_at = stream.size();
            stream.push_back(0);
            items = 0;
        }
        if (literal) stream[flag_at] |= uint8_t(1u << items);
        items++;
    };

    size_t i = START;
    while (i < h.size()) {
        size_t limit = std::min<size_t>(MAX_MATCH, h.size() - i);
        size_t best_len = 0, best_at = 0;
        if (limit >= MIN_MATCH) {
            int steps = 0;
            // The chain runs from the newest position back, so once one is too far away the rest
            // are too. Of equally long matches the nearest is kept.
            for (int64_t j = head[hash3(&h[i])]; j >= 0 && steps < CHAIN_LIMIT;
                 j = prev[size_t(j)], steps++) {
                // A distance of at most 4096 reads what the window still holds.
                if (i - size_t(j) > WINDOW) break;
                size_t len = 0;
                // A match may run past i into the bytes it is coding: in a run of one value, the
                // position just before i matches up to the limit.
                while (len < limit && h[size_t(j) + len] == h[i + len])
                    len++;
                if (len > best_len) {
                    best_len = len;
                    best_at = size_t(j);
                    if (len == limit) break;
                }
            }
        }
        size_t step;
        if (best_len >= MIN_MATCH) {
            begin_item(false);
            // Position 0xFEE with length 5 gives the bytes 0xEE and 0xF2: the low eight bits, then
            // the top four bits beside length - 3.
            uint32_t p = uint32_t(best_at) & (WINDOW - 1);
            stream.push_back(uint8_t(p & 0xFF));
            stream.push_back(uint8_t(((p >> 4) & 0xF0) | (best_len - MIN_MATCH)));
            step = best_len;
        } else {
            begin_item(true);
            stream.push_back(h[i]);
            step = 1;
        }
        // Positions inside a match are entered too, so later matches can start there. This comes
        // after the search, so i cannot find itself.
        for (size_t k = 0; k < step; k++)
            insert(i + k);
        i += step;
    }
    stream.push_back(0); // the pad byte

    // Empty input gives five bytes: a length of 1 and the pad byte.
    std::vector<uint8_t> out;
    out.reserve(4 + stream.size());
    byte_writer w(&out);
    w.u32(uint32_t(stream.size()));
    w.bytes(stream.data(), stream.size());
    return out;
}
