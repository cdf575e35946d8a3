// Packed battle animations and animation packs.
#include "battle/models/amp.h"

#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "file/file.h"
#include "mem/mem.h"
#include "polygon/anm.h"
#include "polygon/rsd.h"

// Decodes bit-packed animation streams into anim objects, and reads and writes pack files that
// hold several of them. An amp_state carries the bit position and the current frame;
// amp_state_init must succeed before amp_decode_frame is called, and frames must be decoded in
// order because each one after the first is stored as differences. amp_count_frames makes a dry
// run to find the length, and amp_to_anim decodes again to fill the anim. load_anim_pack runs both
// for each usable entry, while the open, append and close functions produce the same layout.
static const char SRC[] = "src/battle/models/amp";

namespace {

// A signed field of n bits (1..16), most significant bit first; past the data the stream
// fails and the field reads 0.
int32_t read_bits(int32_t n, amp_state *s) {
    // The sum is taken in 64 bits so that it cannot wrap before the comparison with the stream's
    // bit count.
    const uint64_t end = uint64_t(s->bit) + uint64_t(n);
    if (s->failed || end > uint64_t(s->size - AMP_HEADER_SIZE) * 8) {
        s->failed = 1;
        return 0;
    }
    const uint8_t *stream = s->data + AMP_HEADER_SIZE;
    uint32_t value = 0;
    for (int32_t i = 0; i < n; i++) {
        const uint32_t p = s->bit + uint32_t(i);
        value = value << 1 | ((stream[p / 8] >> (7 - p % 8)) & 1u);
    }
    s->bit = uint32_t(end);
    // Sign-extend from n bits.
    const uint32_t sign = 1u << (n - 1);
    // Flipping the sign bit and subtracting it maps the upper half to negatives: for n = 7, 127
    // becomes 63 - 64 = -1.
    return int32_t(value ^ sign) - int32_t(sign);
}

// A flag bit picks the width, so a small change costs 8 bits and a full one 17.
int32_t short_delta(amp_state *s) {
    return read_bits(1, s) ? read_bits(16, s) : read_bits(7, s);
}

// A 0 flag means no change. Otherwise k picks the form: 0 is one step down, 7 a plain field of
// full width, and 1-6 a k-bit field whose magnitude is moved out by half, so that no two widths
// cover the same value. For k = 3, half is 4 and the fields -4..3 become -8..-5 and 4..7. Results
// are multiplied by the scale, as the low shift bits are not stored.
int32_t rotation_delta(amp_state *s) {
    const int32_t scale = 1 << s->shift;
    if (!read_bits(1, s)) return 0;
    // read_bits sign-extends, so the mask brings the selector back to 0-7.
    const int32_t k = read_bits(3, s) & 7;
    if (k == 0) return -scale;
    if (k == 7) return read_bits(12 - s->shift, s) * scale;
    const int32_t d = read_bits(k, s);
    const int32_t half = 1 << (k - 1);
    return (d >= 0 ? d + half : d - half) * scale;
}

// Going through unsigned keeps the low 16 bits, so accumulated values wrap: 32767 + 1 becomes
// -32768.
int16_t wrap16(int32_t v) {
    return int16_t(uint16_t(uint32_t(v)));
}

} // namespace

int amp_state_init(int32_t rotation_entries, uint32_t size, const uint8_t *data, amp_state *s) {
    if (!s) return 0;
    memset(s, 0, sizeof *s);
    // Set before the checks, so a refused state also makes amp_decode_frame return 0.
    s->failed = 1;
    if (!data || size < uint32_t(AMP_HEADER_SIZE)) return 0;
    if (rotation_entries < 1 || rotation_entries > AMP_MAX_ROTATIONS) return 0;
    byte_reader r(data, size);
    r.u16();
    s->amp_bytes = r.u16();
    // A shift of at most 11 leaves 12 - shift at 1 or more, the smallest width read_bits can
    // sign-extend.
    s->shift = r.u8();
    // The stream's length is the file's word: it may not claim more than the data holds.
    if (s->shift > 11 || s->amp_bytes > size - uint32_t(AMP_HEADER_SIZE)) return 0;
    s->rotation_entries = rotation_entries;
    s->size = size;
    s->data = data;
    s->failed = 0;
    return 1;
}

// Returns 1 while more of the stream remains. A 0 means either that the last frame was decoded or
// that the data ran out, so callers must look at s->failed to tell them apart.
int amp_decode_frame(amp_state *s) {
    if (!s || s->failed) return 0;
    amp_frame &f = s->frame;
    const int32_t bits = 12 - s->shift;
    const int32_t scale = 1 << s->shift;
    // Bit position 0 marks the first frame, which holds absolute values; later frames add to what
    // s->frame still holds.
    if (s->bit == 0) {
        for (int16_t &t : f.translation)
            t = wrap16(read_bits(16, s));
        for (int32_t j = 0; j < s->rotation_entries; j++)
            for (int16_t &r : f.rotation[j])
                r = wrap16(read_bits(bits, s) * scale);
    } else {
        for (int16_t &t : f.translation)
            t = wrap16(t + short_delta(s));
        for (int32_t j = 0; j < s->rotation_entries; j++)
            for (int16_t &r : f.rotation[j])
                r = wrap16(r + rotation_delta(s));
    }
    if (s->failed) return 0;
    // Partly used bytes count as used: after 17 bits this is 3, and a stream of 3 bytes is
    // finished.
    const uint16_t used = uint16_t((s->bit + 7) / 8);
    return used < uint16_t(s->amp_bytes) ? 1 : 0;
}

// Counts by decoding to the end, the last frame included; a stream that fails anywhere counts as
// 0.
int32_t amp_count_frames(int32_t rotation_entries, uint32_t size, const uint8_t *data) {
    amp_state s;
    if (!amp_state_init(rotation_entries, size, data, &s)) return 0;
    int32_t frames = 0;
    int more = 1;
    while (more) {
        more = amp_decode_frame(&s);
        if (s.failed) return 0;
        frames++;
    }
    return frames;
}

// A full turn is 4096 units, so 1024 gives 90 degrees.
float amp_angle_degrees(int32_t angle) {
    return float(angle) / 4096.0f * 360.0f;
}

// Negative angles get one turn added: -1024 becomes 3072, or 270 degrees.
static float normalised_degrees(int16_t raw) {
    return amp_angle_degrees(raw < 0 ? raw + 4096 : raw);
}

// Entry 0 of each frame is the root's rotation and the others are bones, hence rotation_entries -
// 1 bones. negate flips the root's vertical movement alone. The caller owns the result and
// releases it with anim_free.
anim *amp_to_anim(int negate, int32_t rotation_entries, int32_t frames, uint32_t data_bytes,
                  const uint8_t *data) {
    amp_state s;
    if (frames < 1 || !amp_state_init(rotation_entries, data_bytes, data, &s)) {
        debug_printf("ERROR: AMP ANIMATION REFUSED: %d ROTATIONS, %d FRAMES, %u BYTES\n",
                     rotation_entries, frames, data_bytes);
        return nullptr;
    }
    static const uint8_t ORDER[4] = {1, 0, 2, 0};
    anim *a = anim_create(frames, rotation_entries - 1, ORDER);
    if (!a) return nullptr;
    int more = 1;
    // Stops at the stream's last frame even when more frames were asked for, which is why
    // load_anim_pack compares the counts beforehand.
    for (int32_t frame = 0; frame < frames && more; frame++) {
        more = amp_decode_frame(&s);
        if (s.failed) {
            debug_printf("ERROR: AMP ANIMATION ENDS INSIDE FRAME %d\n", frame);
            anim_free(a);
            return nullptr;
        }
        const amp_frame &f = s.frame;
        anim_root root;
        root.rot_x = normalised_degrees(f.rotation[0][0]);
        root.rot_y = normalised_degrees(f.rotation[0][1]);
        root.rot_z = normalised_degrees(f.rotation[0][2]);
        root.move_x = float(f.translation[0]);
        root.move_y = negate ? -float(f.translation[1]) : float(f.translation[1]);
        root.move_z = float(f.translation[2]);
        anim_set_root_value(ANIM_ROOT_ALL, frame, &root, a);
        for (int32_t j = 1; j < rotation_entries; j++) {
            float_vector3 v = {normalised_degrees(f.rotation[j][0]),
                               normalised_degrees(f.rotation[j][1]),
                               normalised_degrees(f.rotation[j][2])};
            anim_set_bone_value(ANIM_BONE_RX, frame, j - 1, &v, a);
            anim_set_bone_value(ANIM_BONE_RY, frame, j - 1, &v, a);
            anim_set_bone_value(ANIM_BONE_RZ, frame, j - 1, &v, a);
        }
    }
    return a;
}

// out_frames is written even when the decode fails; a count of 0 then makes amp_to_anim refuse the
// data.
anim *decode_amp_anim(int32_t *out_frames, int negate, int32_t rotation_entries,
                      uint32_t data_bytes, const uint8_t *data) {
    const int32_t frames = amp_count_frames(rotation_entries, data_bytes, data);
    if (out_frames) *out_frames = frames;
    return amp_to_anim(negate, rotation_entries, frames, data_bytes, data);
}

// Returns how many animations were decoded, or -1 when the arguments are missing or the file does
// not load. Slots must be initialised beforehand, because the old animation in a slot is freed
// when it is replaced.
int32_t load_anim_pack(int negate, int32_t number, int32_t capacity, anim **anims,
                       const file_mode *mode, const char *name) {
    if (!name || !anims) return -1;
    char path[FILE_PATH_MAX];
    file_name_numbered('A', number, name, path);
    int32_t size = 0;
    auto *data = static_cast<uint8_t *>(file_load_mode(mode, &size, path));
    if (!data) return -1;
    data_file_reading reading(path);
    byte_reader r(data, size_t(size));
    const uint32_t count = r.u32();
    int32_t read = 0;
    // A negative capacity would turn into a huge unsigned number, so it counts as no room.
    const uint32_t room = capacity > 0 ? uint32_t(capacity) : 0;
    if (!r.ok())
        debug_printf("ERROR: ANIMATION PACK %s HAS NO COUNT\n", path);
    else if (count > room)
        // Only what the list has room for is read.
        debug_printf("ERROR: ANIMATION PACK %s HOLDS %u ANIMATIONS FOR %d ENTRIES\n", path, count,
                     capacity);
    const uint32_t usable = count < room ? count : room;
    for (uint32_t i = 0; i < usable; i++) {
        const int32_t rotations = r.i32();
        const int32_t frames = r.i32();
        const uint32_t bytes = r.u32();
        // The length is checked against the bytes left before the stream is used. On failure the
        // loop ends, since the next entry's position is unknown.
        const uint8_t *stream = r.ok() && bytes <= r.left() ? r.data + r.pos : nullptr;
        if (!stream) {
            debug_printf("ERROR: ANIMATION PACK %s ENDS INSIDE ENTRY %u\n", path, i);
            break;
        }
        // Skipping before the frame check leaves the reader on the next entry's header when this
        // one is passed over.
        r.skip(bytes);
        // The stored frame count must be what the stream holds, or the decode would stop
        // short or run over the record.
        const int32_t held = amp_count_frames(rotations, bytes, stream);
        if (held != frames) {
            debug_printf("ERROR: ANIMATION PACK %s ENTRY %u: %d FRAMES STORED, %d IN ITS DATA\n",
                         path, i, frames, held);
            continue;
        }
        // An entry that decodes to nothing is stored empty: no animation of an earlier load
        // stays in its place.
        anim *a = amp_to_anim(negate, rotations, frames, bytes, stream);
        anim_free(anims[i]);
        anims[i] = a;
        if (a) read++;
    }
    mem_free(data, SRC, __LINE__);
    return read;
}

// A self-test no code calls: it converts a packed animation file of 42 rotation entries.
int amp_self_test(const char *amp_path, const char *anim_path) {
    if (!amp_path || !anim_path) return 0;
    int32_t size = 0;
    auto *data = static_cast<uint8_t *>(file_load(&size, amp_path));
    if (!data) return 0;
    int32_t frames = 0;
    anim *a = decode_amp_anim(&frames, 0, 42, uint32_t(size), data);
    mem_free(data, SRC, __LINE__);
    if (!a) return 0;
    // The convert mode outlives this call, so the earlier value is put back after writing.
    const int32_t mode = rsd_get_convert_mode();
    rsd_set_convert_mode(1);
    const int written = anim_write(a, anim_path);
    rsd_set_convert_mode(mode);
    anim_free(a);
    return written;
}

// The count goes in first, so the caller must know it before appending entries. A null result
// leaves no file open.
file_handle *open_anim_pack(int32_t number, int32_t count, const char *name) {
    if (!name) return nullptr;
    char path[FILE_PATH_MAX];
    file_name_numbered('A', number, name, path);
    file_handle *f = file_open(FILE_MODE_CREATE, path);
    if (!f) return nullptr;
    uint8_t word[4];
    put_le32(word, uint32_t(count));
    if (!file_write(4, word, f)) {
        file_close(f);
        return nullptr;
    }
    return f;
}

// The header is three words in the order load_anim_pack reads them: rotations, frames, bytes. The
// first two are swapped relative to the parameters.
void append_anim_pack(int32_t frames, int32_t rotation_entries, int32_t data_bytes,
                      const uint8_t *data, file_handle *file) {
    if (!file || data_bytes < 0 || (data_bytes > 0 && !data)) return;
    uint8_t head[AMP_PACK_ENTRY_SIZE];
    put_le32(head, uint32_t(rotation_entries));
    put_le32(head + 4, uint32_t(frames));
    put_le32(head + 8, uint32_t(data_bytes));
    // The data follows only a header that was written; the caller gets no result.
    if (file_write(AMP_PACK_ENTRY_SIZE, head, file) && data_bytes > 0)
        file_write(data_bytes, data, file);
}

void close_anim_pack(file_handle *file) {
    file_close(file);
}
