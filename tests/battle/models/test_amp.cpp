// Packed battle animations: the decoder against hand-made bit streams and the encoder,
// and the animation packs with their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "amp_writer.h"
#include "battle/models/amp.h"
#include "file/file.h"
#include "file/file_fixture.h"
#include "polygon/anm.h"
#include "polygon/rsd.h"
#include "support/capture.h"

namespace {

// An AMP stream written bit by bit: the 5-byte head (amp_bytes patched at the end) and
// fields most significant bit first.
struct bits {
    std::vector<uint8_t> stream;
    // The index of the next free bit, counted over the whole stream: bit 13 is in byte 1 under the
    // mask 0x80 >> 5.
    uint32_t at = 0;
    int shift = 0;
    // Writes the low n bits of value, highest first, and returns the writer so that fields can be
    // chained. Negative values go in as two's complement cut to n bits: put(-1024, 12) writes
    // 0xC00.
    bits &put(int32_t value, int n) {
        for (int i = n - 1; i >= 0; i--, at++) {
            // A byte is added, as zero, only when the cursor first steps onto it. Bits that are 0
            // then need no write, and the unused tail of the last byte stays 0.
            if (at / 8 >= stream.size()) stream.push_back(0);
            if ((uint32_t(value) >> i) & 1u) stream[at / 8] |= uint8_t(0x80 >> (at % 8));
        }
        return *this;
    }
    // Puts the head before the stream. By default amp_bytes is the stream's true length; another
    // value changes only the claim in the head, and all the stream's bytes still follow it.
    std::vector<uint8_t> data(int amp_bytes = -1) const {
        const int n = amp_bytes < 0 ? int(stream.size()) : amp_bytes;
        std::vector<uint8_t> out = {0, 0, uint8_t(n), uint8_t(n >> 8), uint8_t(shift)};
        out.insert(out.end(), stream.begin(), stream.end());
        return out;
    }
};

// A first frame of one rotation entry: translation, then x, y, z at 12 - shift bits.
bits first_frame(int shift, int16_t tx, int16_t ty, int16_t tz, int32_t rx, int32_t ry,
                 int32_t rz) {
    bits b;
    // The shift must match the width used for the rotations below, because the head is what tells
    // the decoder how many bits to take. The rotations passed in are in units of 2^shift.
    b.shift = shift;
    b.put(tx, 16).put(ty, 16).put(tz, 16);
    for (int32_t r : {rx, ry, rz})
        b.put(r, 12 - shift);
    return b;
}

// The root's raw x rotation after each frame.
std::vector<int32_t> root_x_rotations(const std::vector<uint8_t> &data) {
    amp_state s;
    std::vector<int32_t> out;
    // A refused start gives an empty list, as a failed frame does below, so a caller that checks
    // the list's size catches both.
    if (!amp_state_init(1, uint32_t(data.size()), data.data(), &s)) return out;
    int more = 1;
    while (more) {
        // The decoder returns 0 together with the last good frame, not after it, so the frame is
        // recorded before the loop looks at `more`.
        more = amp_decode_frame(&s);
        if (s.failed) return {};
        out.push_back(s.frame.rotation[0][0]);
    }
    return out;
}

// Each row becomes a stream of two frames with one rotation entry, so the second value read back
// shows the effect of that one code.
TEST(amp, first_frame_and_rotation_delta_codes) {
    // Each row: a later frame whose x delta is coded by `code` (bits, count) on a root
    // that starts at 100; y and z do not change.
    struct row {
        const char *what;
        int shift;
        int32_t code, code_bits;
        int32_t expected;
    };
    // A code is a flag bit, three bits of k, then k signed bits that are pushed away from zero by
    // 2^(k-1). For k 3, 011 is 3 and gives 3 + 4 = 7, while 100 is -4 and gives -4 - 4 = -8. A k
    // of 0 stands for minus one unit and a k of 7 for a whole value of 12 - shift bits.
    const row rows[] = {
        {"bit 0: no change", 0, 0b0, 1, 100},
        {"k 0 subtracts one unit", 0, 0b1000, 4, 99},
        {"k 0 at shift 2 subtracts 4", 2, 0b1000, 4, 96},
        {"k 3 with 011 adds 7", 0, 0b1011011, 7, 107},
        {"k 3 with 100 adds -8", 0, 0b1011100, 7, 92},
        {"k 1 with 0 adds 1", 0, 0b10010, 5, 101},
        {"k 7 takes 12 bits whole", 0, (0b1111 << 12) | 0x800, 16, 100 - 2048},
        {"k 7 at shift 4 takes 8 bits, scaled", 4, (0b1111 << 8) | 0x03, 12, 100 + 48},
    };
    for (const row &r : rows) {
        // 100 is not a multiple of 16, so at shift 4 the root really starts at 6 << 4 = 96. The
        // last check of the loop takes that difference of 4 off the expected value: 148 - 4 = 144,
        // which is 96 + 48.
        const int32_t start = 100 >> r.shift;
        bits b = first_frame(r.shift, 0, 0, 0, start, 0, 0);
        b.put(0, 8).put(0, 8).put(0, 8); // translation deltas of 0
        b.put(r.code, r.code_bits).put(0, 1).put(0, 1);
        const std::vector<int32_t> got = root_x_rotations(b.data());
        // Two frames and no more: the fewer than eight padding bits after the last code must not
        // be taken for a third frame.
        ASSERT_EQ(got.size(), 2u) << r.what;
        EXPECT_EQ(got[0], start << r.shift) << r.what;
        EXPECT_EQ(got[1], r.expected - (100 - (start << r.shift))) << r.what;
    }
}

// Covers both forms of a translation delta, eight bits in all for a short one and seventeen for a
// long one, and the two ways in which the stream's length ends the decoding.
TEST(amp, short_deltas_and_the_end_of_the_stream) {
    bits b = first_frame(0, 10, 20, 30, 0, 0, 0);
    b.put(0b01111111, 8);            // flag 0 and seven 1 bits: -1
    b.put(1, 1).put(0x1234, 16);     // flag 1: the 16 bits whole
    b.put(0, 8);                     // 0
    b.put(0, 1).put(0, 1).put(0, 1); // no rotation change
    amp_state s;
    const std::vector<uint8_t> data = b.data();
    ASSERT_EQ(amp_state_init(1, uint32_t(data.size()), data.data(), &s), 1);
    EXPECT_EQ(amp_decode_frame(&s), 1);
    // The return value 0 says that no frame follows. The frame just decoded is still valid, which
    // is why its translation is checked after this call.
    EXPECT_EQ(amp_decode_frame(&s), 0); // the stream's bytes are used up
    EXPECT_FALSE(s.failed);
    EXPECT_EQ(s.frame.translation[0], 9);
    EXPECT_EQ(s.frame.translation[1], 20 + 0x1234);
    EXPECT_EQ(s.frame.translation[2], 30);

    // amp_bytes reached inside the first frame: exactly one frame.
    const std::vector<uint8_t> early = b.data(3);
    // The first frame takes 48 + 36 = 84 bits, so 11 bytes, while the head claims 3. It is still
    // decoded whole, and the delta frame that lies behind it in the data is not counted.
    EXPECT_EQ(amp_count_frames(1, uint32_t(early.size()), early.data()), 1);
}

TEST(amp, animation_values_in_degrees_and_negated_height) {
    // A full turn is 4096 units, so -1024 is -90 degrees and comes back as 270, and 1024 comes
    // back as 90. Of the translation only the height changes sign, from 100 to -100.
    bits b = first_frame(0, 5, 100, -7, -1024, 1024, 0);
    const std::vector<uint8_t> data = b.data();
    int32_t frames = 0;
    anim *a = decode_amp_anim(&frames, 1, 1, uint32_t(data.size()), data.data());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(frames, 1);
    // The first rotation entry belongs to the root, so an animation has one bone fewer than it has
    // entries: here 1 - 1 = 0.
    EXPECT_EQ(a->bone_count, 0);
    EXPECT_EQ(a->rotation_order[0], 1);
    EXPECT_EQ(a->rotation_order[1], 0);
    EXPECT_EQ(a->rotation_order[2], 2);
    const anim_root *root = a->frame_index[0].root;
    EXPECT_FLOAT_EQ(root->rot_x, 270.0f);
    EXPECT_FLOAT_EQ(root->rot_y, 90.0f);
    EXPECT_FLOAT_EQ(root->move_x, 5.0f);
    EXPECT_FLOAT_EQ(root->move_y, -100.0f);
    EXPECT_FLOAT_EQ(root->move_z, -7.0f);
    anim_free(a);
}

// Builds a repeatable animation for the encoder. The values depend only on the arguments, so a
// test can make the same one again or compare the decoded frames with it.
amp_writer_anim sample_anim(int shift, int rotations, int frames) {
    amp_writer_anim a;
    a.shift = shift;
    // Each rotation below is a multiple of this unit. The stream drops the low `shift` bits, so
    // other values would not survive the round trip unchanged.
    const int unit = 1 << shift;
    for (int f = 0; f < frames; f++) {
        amp_writer_frame frame;
        frame.translation[0] = int16_t(f * 3 - 40);
        // Frame 1 goes from 12 to -400. That step of -412 does not fit the seven bits of a short
        // delta, so the long form is used; the steps of 3 and -1 on the other axes use the short
        // one.
        frame.translation[1] = int16_t(f % 2 ? -900 + f * 500 : 12); // 16-bit deltas too
        frame.translation[2] = int16_t(-f);
        // Values in units of 2^shift, within the first frame's 12 - shift bits, with steps
        // of every size the codes know: 0, -1, small, medium and long.
        const int limit = 1 << (11 - shift);
        for (int j = 0; j < rotations; j++) {
            // The steps are taken from the entry's base, not from the frame before, so the coded
            // delta is the difference of two steps. Entry 0 goes from -1 in frame 1 to 3 in frame
            // 2, a delta of 4.
            const int step[] = {0, -1, 3, -13, 40, -200, 700};
            const int base = (j * 37) % limit - limit / 2;
            // The base lies between -limit / 2 and limit / 2 - 1, so the clamped step keeps their
            // sum between 1 - limit and limit - 2. At shift 4 the limit is 128 and a step of 700
            // becomes 63.
            const int s = std::clamp(step[(f + j) % 7], 1 - limit / 2, limit / 2 - 1);
            // Frame 0 holds the bare base, because the first frame is stored as whole values and
            // has no delta to try out.
            const int v = base + s * (f > 0);
            frame.rotations.push_back(
                {int16_t(v * unit), int16_t(-v / 2 * unit), int16_t((f * j % 5) * unit)});
        }
        a.frames.push_back(frame);
    }
    return a;
}

// Encodes and decodes for each pair of shift and entry count and compares the raw values exactly.
// Fifty is the largest count the decoder takes; the next test shows 51 refused.
TEST(amp, encoder_round_trip) {
    for (int shift : {0, 2, 4})
        for (int rotations : {1, 7, 50}) {
            const amp_writer_anim a = sample_anim(shift, rotations, 9);
            std::vector<uint8_t> data;
            std::string error;
            ASSERT_TRUE(amp_encode(a, &data, &error)) << error;
            amp_state s;
            ASSERT_EQ(amp_state_init(rotations, uint32_t(data.size()), data.data(), &s), 1);
            for (size_t f = 0; f < a.frames.size(); f++) {
                const int more = amp_decode_frame(&s);
                ASSERT_FALSE(s.failed);
                EXPECT_EQ(more, f + 1 < a.frames.size() ? 1 : 0) << f;
                for (int c = 0; c < 3; c++)
                    EXPECT_EQ(s.frame.translation[c], a.frames[f].translation[c]);
                for (int j = 0; j < rotations; j++)
                    for (int c = 0; c < 3; c++)
                        ASSERT_EQ(s.frame.rotation[j][c], a.frames[f].rotations[j][c])
                            << "shift " << shift << " frame " << f << " entry " << j;
            }
        }
}

TEST(amp, damaged_streams_are_refused) {
    // The sound stream takes 84 bits, so amp_bytes is 11 and the data 16 bytes with its head. Each
    // damaged row differs from it in one respect or is read with another number of entries.
    const std::vector<uint8_t> good = first_frame(0, 1, 2, 3, 4, 5, 6).data();
    struct row {
        const char *what;
        int32_t rotations;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> long_claim = good;
    long_claim[2] = 200; // amp_bytes past the data
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() - 2); // amp_bytes still says the whole stream
    std::vector<uint8_t> shift = good;
    // A shift of 12 would leave 12 - 12 = 0 bits for each rotation of the first frame.
    shift[4] = 12;
    const row rows[] = {
        {"no rotation entry", 0, good},
        {"51 rotation entries", 51, good},
        {"amp_bytes past the data", 1, long_claim},
        {"data cut inside the stream", 1, cut},
        {"shift past 11", 1, shift},
        {"more rotations than the stream holds", 4, good},
        {"shorter than the head", 1, {0, 0, 1}},
    };
    for (const row &r : rows) {
        // Starts at -1 so that the 0 expected below can only have been written by the decoder.
        int32_t frames = -1;
        anim *a = nullptr;
        const std::string lines = capture_debug([&] {
            a = decode_amp_anim(&frames, 0, r.rotations, uint32_t(r.data.size()), r.data.data());
        });
        EXPECT_EQ(a, nullptr) << r.what;
        EXPECT_EQ(frames, 0) << r.what;
        EXPECT_NE(lines.find("ERROR: AMP ANIMATION REFUSED"), std::string::npos) << r.what;
    }
}

class anim_pack_test : public data_root_test {};

TEST_F(anim_pack_test, pack_written_and_read) {
    // Entry i has 1 + i rotation entries and 4 + i frames. No two are alike, so an entry loaded
    // into the wrong slot shows in its frame and bone counts.
    std::vector<amp_pack_entry> entries(3);
    std::string error;
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(amp_pack_entry_of(sample_anim(0, 1 + i, 4 + i), &entries[size_t(i)], &error));
    const std::vector<uint8_t> pack = amp_pack_bytes(entries);

    // The engine's own writer gives the same file.
    file_handle *f = open_anim_pack(0, 3, "MODEL.DAT");
    ASSERT_NE(f, nullptr);
    for (const amp_pack_entry &e : entries)
        append_anim_pack(e.frames, e.rotation_entries, int32_t(e.data.size()), e.data.data(), f);
    // The pack must be closed before its bytes are read back, so that everything written is in the
    // file.
    close_anim_pack(f);
    std::vector<uint8_t> written;
    ASSERT_TRUE(tool_read_file(host("MODEL.A00").c_str(), &written));
    EXPECT_EQ(written, pack);

    file_mode disk;
    file_mode_init(FILE_MODE_READ, &disk);
    anim *anims[3] = {};
    EXPECT_EQ(load_anim_pack(0, 0, 3, anims, &disk, "MODEL.DAT"), 3);
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(anims[i], nullptr);
        EXPECT_EQ(anims[i]->frame_count, 4 + i);
        EXPECT_EQ(anims[i]->bone_count, i);
        anim_free(anims[i]);
    }
}

// A stream made by the encoder is converted to the binary animation file and read back with the
// ordinary reader. The sample needs 42 rotation entries: amp_self_test is given no count, and the
// result has 41 bones.
TEST_F(anim_pack_test, self_test_writes_the_binary_animation) {
    amp_writer_anim a = sample_anim(0, 42, 3);
    std::vector<uint8_t> data;
    std::string error;
    ASSERT_TRUE(amp_encode(a, &data, &error)) << error;
    put("TEST.AMP", std::string(data.begin(), data.end()));
    // Kept so that the check after the call can show that the self test leaves the global convert
    // mode as it found it.
    const int32_t mode = rsd_get_convert_mode();
    ASSERT_EQ(amp_self_test("TEST.AMP", "TEST.A"), 1);
    EXPECT_EQ(rsd_get_convert_mode(), mode);
    file_mode disk;
    file_mode_init(FILE_MODE_READ, &disk);
    anim *read = anim_read(&disk, "TEST.A");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->frame_count, 3);
    EXPECT_EQ(read->bone_count, 41);
    // Not negated.
    EXPECT_FLOAT_EQ(read->frame_index[1].root->move_y, float(a.frames[1].translation[1]));
    anim_free(read);
    EXPECT_EQ(amp_self_test("NONE.AMP", "X.A"), 0);
}

TEST_F(anim_pack_test, damaged_packs_keep_what_is_sound) {
    std::vector<amp_pack_entry> entries(2);
    std::string error;
    for (int i = 0; i < 2; i++)
        ASSERT_TRUE(amp_pack_entry_of(sample_anim(0, 2, 5), &entries[size_t(i)], &error));
    file_mode disk;
    file_mode_init(FILE_MODE_READ, &disk);

    // More animations than the list: only the list's entries are filled.
    put("MORE.A00", std::string(reinterpret_cast<const char *>(amp_pack_bytes(entries).data()),
                                amp_pack_bytes(entries).size()));
    anim *one[1] = {};
    std::string lines =
        capture_debug([&] { EXPECT_EQ(load_anim_pack(0, 0, 1, one, &disk, "MORE"), 1); });
    EXPECT_NE(lines.find("HOLDS 2 ANIMATIONS FOR 1 ENTRIES"), std::string::npos) << lines;
    anim_free(one[0]);

    // A stored frame count the stream does not hold, and an entry cut short.
    std::vector<amp_pack_entry> wrong = entries;
    // The stored count of 60 disagrees with the 5 frames in the stream, which costs entry 0 its
    // slot. Cutting three bytes off the end of the file then shortens entry 1, the last one, so
    // nothing is loaded.
    wrong[0].frames = 60;
    std::vector<uint8_t> bytes = amp_pack_bytes(wrong);
    bytes.resize(bytes.size() - 3);
    put("BAD.A00", std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    anim *two[2] = {};
    lines = capture_debug([&] { EXPECT_EQ(load_anim_pack(0, 0, 2, two, &disk, "BAD"), 0); });
    EXPECT_EQ(two[0], nullptr);
    EXPECT_EQ(two[1], nullptr);
    EXPECT_NE(lines.find("60 FRAMES STORED, 5 IN ITS DATA"), std::string::npos) << lines;
    EXPECT_NE(lines.find("ENDS INSIDE ENTRY 1"), std::string::npos) << lines;

    // An entry that decodes to nothing (more rotation entries than a frame holds) leaves
    // its slot empty, where an earlier load had put an animation.
    std::vector<amp_pack_entry> refused = entries;
    refused[1].rotation_entries = 51;
    // A refused decode reports 0 frames, so the stored count is made 0 to agree with it.
    refused[1].frames = 0;
    put("REFUSED.A00", std::string(reinterpret_cast<const char *>(amp_pack_bytes(refused).data()),
                                   amp_pack_bytes(refused).size()));
    EXPECT_EQ(load_anim_pack(0, 0, 2, two, &disk, "MORE"), 2);
    ASSERT_NE(two[1], nullptr);
    lines = capture_debug([&] { EXPECT_EQ(load_anim_pack(0, 0, 2, two, &disk, "REFUSED"), 1); });
    EXPECT_NE(two[0], nullptr);
    EXPECT_EQ(two[1], nullptr);
    EXPECT_NE(lines.find("AMP ANIMATION REFUSED"), std::string::npos) << lines;
    anim_free(two[0]);

    // No pack: the list stays as it was.
    two[0] = nullptr;
    // A result of -1 means that there is no pack, which sets it apart from the 0 above, where a
    // pack was read but none of its entries could be used.
    EXPECT_EQ(load_anim_pack(0, 0, 2, two, &disk, "NONE"), -1);
}

} // namespace
