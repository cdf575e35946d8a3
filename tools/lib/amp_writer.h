// Packed battle animation encoder: frames of raw values (translations, rotations in
// 4096ths of a turn) into the bit stream (an absolute first frame, then deltas), and the
// animation pack that holds a model's animations one after another.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct amp_writer_frame {
    int16_t translation[3];
    std::vector<std::array<int16_t, 3>> rotations; // the root, then each bone
};

struct amp_writer_anim {
    int32_t shift = 0; // rotations are multiples of 2^shift held in 12 - shift bits
    std::vector<amp_writer_frame> frames;
};

// The AMP data (5-byte head and stream); 0 with the reason in `error` when a frame's
// rotation count differs from the first's, a rotation is not a multiple of 2^shift, or a
// first-frame rotation or a rotation step does not fit 12 - shift bits.
int amp_encode(const amp_writer_anim &anim, std::vector<uint8_t> *out, std::string *error);

struct amp_pack_entry {
    int32_t rotation_entries;
    int32_t frames;
    std::vector<uint8_t> data; // AMP data
};
std::vector<uint8_t> amp_pack_bytes(const std::vector<amp_pack_entry> &entries);
// An entry from an animation: its counts and its encoded data.
int amp_pack_entry_of(const amp_writer_anim &anim, amp_pack_entry *out, std::string *error);
