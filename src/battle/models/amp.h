// Packed battle animations: the bit-packed form (an absolute first frame, then deltas of
// the root translation and of every rotation) decoded into animations, and the
// animation packs that hold one model's animations one after another.
#pragma once

#include <cstdint>

struct anim;
struct file_handle;
struct file_mode;

// Rotation entries of the decode state: the root and 49 bones.
constexpr int32_t AMP_MAX_ROTATIONS = 50;
// Bytes before the bit stream: a word not read, amp_bytes, shift.
constexpr int32_t AMP_HEADER_SIZE = 5;
// A pack entry's header: rotation entries, frame count, data bytes.
constexpr int32_t AMP_PACK_ENTRY_SIZE = 12;

// One decoded frame in its raw units (4096 a full turn, rotations normalised to 0..4095).
struct amp_frame {
    int16_t translation[3];
    int16_t rotation[AMP_MAX_ROTATIONS][3];
};

// The stream's decode state.
struct amp_state {
    int32_t rotation_entries;
    int32_t shift;
    uint32_t amp_bytes;
    uint32_t size; // bytes of data the caller has, which the stream may not pass
    const uint8_t *data;
    uint32_t bit;   // position in the stream, counted from byte 5
    int32_t failed; // the stream ran past its bytes or its header is impossible
    amp_frame frame;
};

// 1 when the header is sound (R 1..50, shift 0..11, amp_bytes within `size`).
int amp_state_init(int32_t rotation_entries, uint32_t size, const uint8_t *data, amp_state *state);
// Decodes the next frame into state->frame; 1 while more frames follow, 0 after the last
// (or on a failed stream, with state->failed set).
int amp_decode_frame(amp_state *state);
// Frames in a stream, 0 for a bad one.
int32_t amp_count_frames(int32_t rotation_entries, uint32_t size, const uint8_t *data);

// Raw angle (0..4095) in degrees.
float amp_angle_degrees(int32_t angle);

anim *decode_amp_anim(int32_t *out_frames, int negate, int32_t rotation_entries,
                      uint32_t data_bytes, const uint8_t *data);
anim *amp_to_anim(int negate, int32_t rotation_entries, int32_t frames, uint32_t data_bytes,
                  const uint8_t *data);

// Fills anims[0 .. count-1] from the name's pack (extension "A" and the two-digit number);
// entries past `capacity` are refused. Returns the number of entries read, -1 when the
// pack is missing or damaged (the array is then left as it was, apart from entries read).
int32_t load_anim_pack(int negate, int32_t number, int32_t capacity, anim **anims,
                       const file_mode *mode, const char *name);

// The converter check no code calls: one packed animation of 42 rotation entries read from
// `amp_path` and written, not negated, as a binary animation file to `anim_path` (with the
// convert mode on for the write and restored after it). 1 when it was written.
int amp_self_test(const char *amp_path, const char *anim_path);

// The converters' pack writer.
file_handle *open_anim_pack(int32_t number, int32_t count, const char *name);
void append_anim_pack(int32_t frames, int32_t rotation_entries, int32_t data_bytes,
                      const uint8_t *data, file_handle *file);
void close_anim_pack(file_handle *file);
