// Packed battle animation encoder and animation packs.
#include "amp_writer.h"

#include "bytes/bytes.h"

namespace {

// Turns animation frames into a packed bit stream and wraps the result into pack entries.
// amp_encode checks each frame, writes the first one as absolute values and every later one as
// differences from the frame before it, all through one bit_writer that fills each byte from its
// top bit down. Differences take variable-length codes, so a frame can only be decoded after those
// before it. amp_pack_entry_of adds the counts a decoder cannot find in the five-byte head, and
// amp_pack_bytes joins the entries.
struct bit_writer {
    std::vector<uint8_t> bytes;
    uint32_t bit = 0;
    void put(int32_t value, int32_t n) {
        for (int32_t i = n - 1; i >= 0; i--) {
            if (bit / 8 >= bytes.size()) bytes.push_back(0);
            if ((uint32_t(value) >> i) & 1u) bytes[bit / 8] |= uint8_t(0x80u >> (bit % 8));
            bit++;
        }
    }
};

// The range of an n-bit two's complement number: 7 bits hold -64 to 63.
bool fits(int32_t value, int32_t bits) {
    return value >= -(1 << (bits - 1)) && value < (1 << (bits - 1));
}

// A flag bit picks the width: 63 costs 8 bits in all, 64 costs 17.
void put_short_delta(int32_t d, bit_writer *w) {
    if (fits(d, 7)) {
        w->put(0, 1);
        w->put(d, 7);
    } else {
        w->put(1, 1);
        w->put(d, 16);
    }
}

// d in units of 2^shift.
bool put_rotation_delta(int32_t d, int32_t bits, bit_writer *w) {
    if (d == 0) {
        w->put(0, 1);
        return true;
    }
    w->put(1, 1);
    // The buckets below leave out -1, since their negative side starts under -half, so it has code
    // 0 to itself.
    if (d == -1) {
        w->put(0, 3);
        return true;
    }
    // Bucket k covers half to 2 * half - 1 and -2 * half to -half - 1. Taking half off the
    // magnitude lets the rest fit k bits, with the top bit as the sign. For d = 5, k is 3 and half
    // is 4, so 1 is written in three bits; for d = -5 it is -1.
    for (int32_t k = 1; k <= 6; k++) {
        const int32_t half = 1 << (k - 1);
        if ((d >= half && d < 2 * half) || (d < -half && d >= -2 * half)) {
            w->put(k, 3);
            w->put(d > 0 ? d - half : d + half, k);
            return true;
        }
    }
    // Reached only outside -64 to 63; code 7 announces the full width.
    if (!fits(d, bits)) return false;
    w->put(7, 3);
    w->put(d, bits);
    return true;
}

} // namespace

int amp_encode(const amp_writer_anim &anim, std::vector<uint8_t> *out, std::string *error) {
    const int32_t shift = anim.shift;
    if (shift < 0 || shift > 11 || anim.frames.empty()) {
        *error = "an animation needs a shift of 0-11 and at least one frame";
        return 0;
    }
    const int32_t bits = 12 - shift;
    const int32_t unit = 1 << shift;
    const size_t rotations = anim.frames[0].rotations.size();
    if (rotations < 1 || rotations > 50) {
        *error = "an animation has 1-50 rotation entries";
        return 0;
    }
    bit_writer w;
    const amp_writer_frame *previous = nullptr;
    for (size_t f = 0; f < anim.frames.size(); f++) {
        const amp_writer_frame &frame = anim.frames[f];
        if (frame.rotations.size() != rotations) {
            *error = "frame " + std::to_string(f) + " has another rotation count";
            return 0;
        }
        for (const auto &r : frame.rotations)
            for (int16_t v : r)
                if (v % unit) {
                    *error = "frame " + std::to_string(f) + ": a rotation is not a multiple of " +
                             std::to_string(unit);
                    return 0;
                }
        if (!previous) {
            for (int16_t t : frame.translation)
                w.put(t, 16);
            for (const auto &r : frame.rotations)
                for (int16_t v : r) {
                    if (!fits(v / unit, bits)) {
                        *error =
                            "frame 0: a rotation does not fit " + std::to_string(bits) + " bits";
                        return 0;
                    }
                    w.put(v / unit, bits);
                }
        } else {
            // The difference wraps to 16 bits, so going from 32767 to -32768 is a step of 1 and a
            // decoder must add with the same wrap.
            for (int c = 0; c < 3; c++)
                put_short_delta(int16_t(uint16_t(frame.translation[c] - previous->translation[c])),
                                &w);
            for (size_t j = 0; j < rotations; j++)
                for (int c = 0; c < 3; c++) {
                    // Both values are multiples of unit, so the division is exact even after the
                    // 16-bit wrap.
                    const int32_t d =
                        int16_t(uint16_t(frame.rotations[j][c] - previous->rotations[j][c])) / unit;
                    if (!put_rotation_delta(d, bits, &w)) {
                        *error = "frame " + std::to_string(f) + ": a rotation step does not fit " +
                                 std::to_string(bits) + " bits";
                        return 0;
                    }
                }
        }
        previous = &frame;
    }
    // The head stores the stream's length in 16 bits. Up to here `out` is untouched, so a failed
    // call leaves it as it was.
    if (w.bytes.size() > 0xFFFF) {
        *error = "the stream is longer than 65535 bytes";
        return 0;
    }
    out->clear();
    byte_writer head(out);
    head.u16(0);
    // Counts the stream alone, without the five bytes of the head.
    head.u16(uint16_t(w.bytes.size()));
    head.u8(uint8_t(shift));
    out->insert(out->end(), w.bytes.begin(), w.bytes.end());
    return 1;
}

int amp_pack_entry_of(const amp_writer_anim &anim, amp_pack_entry *out, std::string *error) {
    if (!amp_encode(anim, &out->data, error)) return 0;
    // amp_encode has already refused an empty frame list, so frames[0] exists.
    out->rotation_entries = int32_t(anim.frames[0].rotations.size());
    out->frames = int32_t(anim.frames.size());
    return 1;
}

std::vector<uint8_t> amp_pack_bytes(const std::vector<amp_pack_entry> &entries) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u32(uint32_t(entries.size()));
    // Entries follow one another without padding or an offset table, so reaching one means walking
    // the sizes of those before it.
    for (const amp_pack_entry &e : entries) {
        w.u32(uint32_t(e.rotation_entries));
        w.u32(uint32_t(e.frames));
        w.u32(uint32_t(e.data.size()));
        w.bytes(e.data.data(), e.data.size());
    }
    return out;
}
