// Host sound: a mixer of our own on one SDL audio device (44100 Hz, 16-bit stereo)
// behind DirectSound-shaped objects (device, primary and secondary buffers, duplicates
// sharing data), and an MS-ADPCM to PCM conversion stream with the sizes of a
// compression-manager stream. Calls return 0 or a DirectSound- or multimedia-numbered
// error. Buffers may be driven from any thread.
#pragma once

#include <cstdint>

#include "host/host_window.h"

// DirectSound-numbered results.
enum : uint32_t {
    HOST_DS_OK = 0,
    HOST_DSERR_GENERIC = 0x80004005u,
    HOST_DSERR_OUTOFMEMORY = 0x8007000Eu,
    HOST_DSERR_INVALIDPARAM = 0x80070057u,
    HOST_DSERR_INVALIDCALL = 0x88780032u,
    HOST_DSERR_BADFORMAT = 0x88780064u,
    HOST_DSERR_NODRIVER = 0x88780078u,
    HOST_DSERR_BUFFERLOST = 0x88780096u,
};

// Buffer description flags.
enum : uint32_t {
    HOST_DSBCAPS_PRIMARYBUFFER = 0x1,
    HOST_DSBCAPS_STATIC = 0x2,
    HOST_DSBCAPS_LOCSOFTWARE = 0x8,
    HOST_DSBCAPS_CTRLFREQUENCY = 0x20,
    HOST_DSBCAPS_CTRLPAN = 0x40,
    HOST_DSBCAPS_CTRLVOLUME = 0x80,
    HOST_DSBCAPS_GETCURRENTPOSITION2 = 0x10000,
};
enum : uint32_t { HOST_DSBPLAY_LOOPING = 1 };
enum : uint32_t {
    HOST_DSBSTATUS_PLAYING = 1,
    HOST_DSBSTATUS_BUFFERLOST = 2,
    HOST_DSBSTATUS_LOOPING = 4,
};
enum : uint32_t { HOST_DSSCL_NORMAL = 1, HOST_DSSCL_PRIORITY = 2, HOST_DSSCL_EXCLUSIVE = 3 };

// Limits of the buffer controls.
constexpr int32_t HOST_DSBVOLUME_MIN = -10000;
constexpr int32_t HOST_DSBVOLUME_MAX = 0;
constexpr int32_t HOST_DSBPAN_LEFT = -10000;
constexpr int32_t HOST_DSBPAN_RIGHT = 10000;
constexpr uint32_t HOST_DSBFREQUENCY_MIN = 100;
constexpr uint32_t HOST_DSBFREQUENCY_MAX = 100000;
constexpr uint32_t HOST_SOUND_RATE = 44100;

// The 18-byte wave format header; MS-ADPCM's extra bytes follow it in memory.
#pragma pack(push, 1)
struct host_wave_format {
    uint16_t format_tag; // 1 PCM, 2 MS-ADPCM
    uint16_t channels;
    uint32_t samples_per_sec;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
};
#pragma pack(pop)
static_assert(sizeof(host_wave_format) == 18);
constexpr uint16_t HOST_WAVE_FORMAT_PCM = 1;
constexpr uint16_t HOST_WAVE_FORMAT_ADPCM = 2;

using host_dsound = struct host_dsound_rec *;
using host_ds_buffer = struct host_ds_buffer_rec *;

struct host_ds_buffer_desc {
    uint32_t size; // of this record
    uint32_t flags;
    uint32_t buffer_bytes; // 0 for the primary buffer
    uint32_t reserved;
    const host_wave_format *format; // null for the primary buffer
};

// The device: there is one, whatever guid names it (null: the default device). The SDL audio
// device opens with the first object and closes with the last.
uint32_t host_ds_create(const uint8_t *guid, host_dsound *out);
uint32_t host_ds_set_cooperative_level(host_dsound ds, host_window window, uint32_t level);
void host_ds_release(host_dsound ds);

uint32_t host_ds_create_buffer(host_dsound ds, const host_ds_buffer_desc *desc,
                               host_ds_buffer *out);
// The copy shares the sound data and starts stopped at position 0 with the original's
// volume, pan and frequency.
uint32_t host_ds_duplicate(host_dsound ds, host_ds_buffer original, host_ds_buffer *out);
uint32_t host_ds_buffer_release(host_ds_buffer buffer);
// Primary buffer only.
uint32_t host_ds_buffer_set_format(host_ds_buffer buffer, const host_wave_format *format);
// Locks bytes from offset; a region that runs past the end continues at the start, in
// the second part (null, 0 when it does not wrap).
uint32_t host_ds_buffer_lock(host_ds_buffer buffer, uint32_t offset, uint32_t bytes, void **part1,
                             uint32_t *bytes1, void **part2, uint32_t *bytes2, uint32_t flags);
uint32_t host_ds_buffer_unlock(host_ds_buffer buffer, void *part1, uint32_t bytes1, void *part2,
                               uint32_t bytes2);
uint32_t host_ds_buffer_set_position(host_ds_buffer buffer, uint32_t offset);
// The play cursor in bytes; the write cursor a little ahead of it (either may be null).
uint32_t host_ds_buffer_get_position(host_ds_buffer buffer, uint32_t *play, uint32_t *write);
uint32_t host_ds_buffer_play(host_ds_buffer buffer, uint32_t flags);
uint32_t host_ds_buffer_stop(host_ds_buffer buffer);
uint32_t host_ds_buffer_get_status(host_ds_buffer buffer, uint32_t *status);
uint32_t host_ds_buffer_set_volume(host_ds_buffer buffer, int32_t volume);
uint32_t host_ds_buffer_set_pan(host_ds_buffer buffer, int32_t pan);
// 0 restores the format's own rate.
uint32_t host_ds_buffer_set_frequency(host_ds_buffer buffer, uint32_t frequency);
uint32_t host_ds_buffer_get_volume(host_ds_buffer buffer, int32_t *volume);
uint32_t host_ds_buffer_get_pan(host_ds_buffer buffer, int32_t *pan);
uint32_t host_ds_buffer_get_frequency(host_ds_buffer buffer, uint32_t *frequency);
uint32_t host_ds_buffer_restore(host_ds_buffer buffer);

// Left and right gains of a volume and pan (1/100 dB): 10^(dB/2000), pan attenuating
// the opposite side; -10000 is silence.
void host_sound_gains(int32_t volume, int32_t pan, float *left, float *right);

// Test hooks. Manual mode: the device plays silence and buffers move only when
// host_sound_step mixes frames (44100 a second, stereo, into out when it is not null).
void host_sound_set_manual(int on);
void host_sound_step(uint32_t frames, int16_t *out);
// Marks a buffer lost (stopped); locks and plays then fail until it is restored.
void host_ds_buffer_lose(host_ds_buffer buffer);

// --- conversion streams (MS-ADPCM to 16-bit PCM) ---------------------------------------

enum : uint32_t {
    HOST_MMSYSERR_NOERROR = 0,
    HOST_MMSYSERR_INVALHANDLE = 5,
    HOST_MMSYSERR_NOMEM = 7,
    HOST_MMSYSERR_INVALFLAG = 10,
    HOST_MMSYSERR_INVALPARAM = 11,
    HOST_ACMERR_NOTPOSSIBLE = 512,
    HOST_ACMERR_UNPREPARED = 514,
};
enum : uint32_t { HOST_ACM_STREAMOPENF_ASYNC = 0x2 };
enum : uint32_t { HOST_ACM_STREAMSIZEF_SOURCE = 0x0, HOST_ACM_STREAMSIZEF_DESTINATION = 0x1 };
enum : uint32_t { HOST_ACM_STREAMCONVERTF_BLOCKALIGN = 0x4 };
enum : uint32_t {
    HOST_ACMSTREAMHEADER_STATUSF_DONE = 0x10000,
    HOST_ACMSTREAMHEADER_STATUSF_PREPARED = 0x20000,
};

using host_acm_stream = struct host_acm_stream_rec *;

// The stream header (84 bytes with 32-bit pointers).
struct host_acm_header {
    uint32_t size;
    uint32_t status;
    uintptr_t user;
    uint8_t *src;
    uint32_t src_length;
    uint32_t src_length_used;
    uintptr_t src_user;
    uint8_t *dst;
    uint32_t dst_length;
    uint32_t dst_length_used;
    uintptr_t dst_user;
    uint32_t reserved_driver[10];
};

// The source format is followed by its extra bytes (samples per block, coefficient
// count and pairs: the seven standard pairs, the only ones the decoder knows); the
// destination must be 16-bit PCM of the same rate and channels.
uint32_t host_acm_open(host_acm_stream *out, const host_wave_format *src,
                       const host_wave_format *dst, uint32_t flags);
uint32_t host_acm_close(host_acm_stream stream);
// Source to output bytes: whole blocks only. Output to source bytes: the whole blocks
// whose output fits. Fewer than one block is not possible.
uint32_t host_acm_size(host_acm_stream stream, uint32_t input, uint32_t *output, uint32_t flags);
uint32_t host_acm_prepare(host_acm_stream stream, host_acm_header *header);
uint32_t host_acm_unprepare(host_acm_stream stream, host_acm_header *header);
// Decodes whole blocks that fit the destination; without the block-align flag a last
// partial block is decoded as far as it goes (nothing when it is shorter than its
// header). A block with a predictor beyond the seven decodes as silence.
uint32_t host_acm_convert(host_acm_stream stream, host_acm_header *header, uint32_t flags);
