// The host mixer: gains, resampling, cursors, wrapping locks, duplicates, lost buffers,
// and the MS-ADPCM conversion stream, sample for sample against the media library's
// own decoder on blocks from the library's encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "audio_writer.h"
#include "bytes/bytes.h"
#include "host/host_sound.h"
#include "host/host_time.h"

namespace {

// Two parts of the host sound layer are tested: the mixer behind the sound buffers and the stream
// that turns MS-ADPCM blocks into 16-bit PCM. For the mixer, the fixture switches to manual
// stepping, so a test fills and plays buffers, asks for a number of output frames and then checks
// samples, cursors and status. For the stream, blocks come from libavcodec's encoder or the tools'
// own, run through open, prepare, convert, unprepare and close, and are compared with libavcodec's
// decode or with the original signal. pcm_format() supplies the PCM side of both.
host_wave_format pcm_format(uint16_t channels, uint32_t rate, uint16_t bits) {
    // Bytes in one frame over all channels: 2 channels of 16 bits give 4. The average byte rate
    // below is this times the sample rate.
    uint16_t align = uint16_t(channels * bits / 8);
    return {HOST_WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

class HostSound : public testing::Test {
  protected:
    // With manual mode on, cursors move by host_sound_step() and not with the clock, which makes
    // exact cursor values testable.
    void SetUp() override {
        ASSERT_EQ(host_ds_create(nullptr, &ds), HOST_DS_OK);
        host_sound_set_manual(1);
    }
    // Buffers go before the device that made them. Manual mode is not tied to a device, so it is
    // switched off here and does not carry over into the next test.
    void TearDown() override {
        for (host_ds_buffer b : buffers)
            host_ds_buffer_release(b);
        host_sound_set_manual(0);
        host_ds_release(ds);
    }
    // The buffer joins the list that TearDown releases. A test that releases one itself must also
    // take it off the list, or it would be released twice.
    host_ds_buffer make(uint32_t bytes, const host_wave_format &format) {
        host_ds_buffer_desc desc = {sizeof desc, 0x100EA, bytes, 0, &format};
        host_ds_buffer b = nullptr;
        EXPECT_EQ(host_ds_create_buffer(ds, &desc, &b), HOST_DS_OK);
        buffers.push_back(b);
        return b;
    }
    // A mono 16-bit buffer holding the samples.
    host_ds_buffer make_mono(const std::vector<int16_t> &samples, uint32_t rate) {
        host_ds_buffer b = make(uint32_t(samples.size() * 2), pcm_format(1, rate, 16));
        fill(b, samples);
        return b;
    }
    // A lock from offset 0 that is no longer than the buffer cannot wrap, so the first part holds
    // all the samples and the second needs no copy.
    void fill(host_ds_buffer b, const std::vector<int16_t> &samples) {
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(host_ds_buffer_lock(b, 0, uint32_t(samples.size() * 2), &p1, &n1, &p2, &n2, 0),
                  HOST_DS_OK);
        memcpy(p1, samples.data(), n1);
        host_ds_buffer_unlock(b, p1, n1, p2, n2);
    }
    // The play cursor is a byte offset into the buffer, not a frame number; the write cursor is
    // not asked for.
    uint32_t cursor(host_ds_buffer b) {
        uint32_t play = 0;
        EXPECT_EQ(host_ds_buffer_get_position(b, &play, nullptr), HOST_DS_OK);
        return play;
    }
    // Output is interleaved stereo whatever the buffers hold: frame i has its left sample at 2i
    // and its right one at 2i + 1.
    std::vector<int16_t> step(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        host_sound_step(frames, out.data());
        return out;
    }
    host_dsound ds = nullptr;
    std::vector<host_ds_buffer> buffers;
};

// Volume and pan are hundredths of a decibel, so the gain is 10^(value / 2000): -2000 gives 0.1. A
// positive pan lowers the left side and a negative one the right, on top of the volume. Volume
// -1000 with pan 1000 leaves -2000 on the left (0.1) and -1000 on the right (0.316).
TEST(HostSoundGains, VolumeIsDecibelsAndPanAttenuatesTheOtherSide) {
    struct {
        int32_t volume, pan;
        float left, right;
    } cases[] = {
        {0, 0, 1.0f, 1.0f},           {-2000, 0, 0.1f, 0.1f},      {-10000, 0, 0.0f, 0.0f},
        {0, 2000, 0.1f, 1.0f},        {0, -4000, 1.0f, 0.01f},     {0, 10000, 0.0f, 1.0f},
        {-600, -10000, 0.501f, 0.0f}, {-1000, 1000, 0.1f, 0.316f},
    };
    for (const auto &c : cases) {
        float l, r;
        host_sound_gains(c.volume, c.pan, &l, &r);
        EXPECT_NEAR(l, c.left, 0.001f) << c.volume << " " << c.pan;
        EXPECT_NEAR(r, c.right, 0.001f) << c.volume << " " << c.pan;
    }
}

TEST_F(HostSound, MixesWithVolumeAndPan) {
    host_ds_buffer b = make_mono(std::vector<int16_t>(4410, 10000), 44100);
    ASSERT_EQ(host_ds_buffer_set_volume(b, -600), HOST_DS_OK);
    ASSERT_EQ(host_ds_buffer_set_pan(b, 2000), HOST_DS_OK);
    ASSERT_EQ(host_ds_buffer_play(b, HOST_DSBPLAY_LOOPING), HOST_DS_OK);
    std::vector<int16_t> out = step(100);
    // Volume -600 is a gain of 0.501, so the right side carries 10000 x 0.501 = 5012; the pan
    // takes the left down by another factor of ten, to 501.
    EXPECT_NEAR(out[0], 501, 2);
    EXPECT_NEAR(out[1], 5012, 2);
    // Out-of-range controls are refused and change nothing.
    EXPECT_EQ(host_ds_buffer_set_volume(b, 1), HOST_DSERR_INVALIDPARAM);
    EXPECT_EQ(host_ds_buffer_set_pan(b, 10001), HOST_DSERR_INVALIDPARAM);
    // 99 and 100001 lie one step outside the accepted range of 100 to 100000 Hz.
    EXPECT_EQ(host_ds_buffer_set_frequency(b, 99), HOST_DSERR_INVALIDPARAM);
    EXPECT_EQ(host_ds_buffer_set_frequency(b, 100001), HOST_DSERR_INVALIDPARAM);
    out = step(1);
    EXPECT_NEAR(out[1], 5012, 2);
}

TEST_F(HostSound, TwoBuffersAddAndClip) {
    host_ds_buffer a = make_mono(std::vector<int16_t>(100, 20000), 44100);
    host_ds_buffer b = make_mono(std::vector<int16_t>(100, 20000), 44100);
    host_ds_buffer_play(a, 0);
    host_ds_buffer_play(b, 0);
    // The sum of 40000 is held at the 16-bit maximum and does not wrap round to a negative sample.
    EXPECT_EQ(step(1)[0], 32767);
}

TEST_F(HostSound, ResamplesLinearlyAndTheCursorFollowsTheRate) {
    // A ramp at half the output rate: every second output sample lies half-way.
    std::vector<int16_t> ramp(22050);
    for (size_t i = 0; i < ramp.size(); i++)
        ramp[i] = int16_t(i * 100 % 30000);
    host_ds_buffer b = make_mono(ramp, 22050);
    host_ds_buffer_play(b, HOST_DSBPLAY_LOOPING);
    // Left samples are at the even places. The source moves half a frame per output frame, so the
    // ramp 0, 100 is read as 0, 50, 100, 150.
    std::vector<int16_t> out = step(4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 50);
    EXPECT_EQ(out[4], 100);
    EXPECT_EQ(out[6], 150);
    EXPECT_EQ(cursor(b), 4u); // two source frames of 2 bytes
    // 4410 output frames in all are 2205 source frames of 2 bytes, which puts the cursor at 4410.
    step(4410 - 4);
    EXPECT_EQ(cursor(b), 4410u);
    // At the new rate source and output run frame for frame, so the next 4410 frames add 8820
    // bytes. The buffer has 44100 bytes, and the cursor does not wrap.
    ASSERT_EQ(host_ds_buffer_set_frequency(b, 44100), HOST_DS_OK);
    step(4410);
    EXPECT_EQ(cursor(b), 4410u + 8820u);
    uint32_t f = 0;
    // Frequency 0 stands for the rate of the buffer's own format, here 22050.
    host_ds_buffer_set_frequency(b, 0);
    host_ds_buffer_get_frequency(b, &f);
    EXPECT_EQ(f, 22050u);
}

TEST_F(HostSound, OnceStopsAtTheEndLoopWraps) {
    host_ds_buffer once = make_mono(std::vector<int16_t>(441, 1000), 44100);
    host_ds_buffer loop = make_mono(std::vector<int16_t>(441, 1000), 44100);
    host_ds_buffer_play(once, 0);
    host_ds_buffer_play(loop, HOST_DSBPLAY_LOOPING);
    uint32_t status = 0;
    host_ds_buffer_get_status(loop, &status);
    EXPECT_EQ(status, HOST_DSBSTATUS_PLAYING | HOST_DSBSTATUS_LOOPING);
    // 500 frames run past the 441 in each buffer. The one played once stops with its cursor back
    // at 0; the looping one carries on 59 frames into its second round, at byte 118.
    step(500);
    host_ds_buffer_get_status(once, &status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(cursor(once), 0u);
    host_ds_buffer_get_status(loop, &status);
    EXPECT_EQ(status & HOST_DSBSTATUS_PLAYING, 1u);
    EXPECT_EQ(cursor(loop), (500u - 441u) * 2);
    // A stopped buffer keeps its place; set_position moves it.
    host_ds_buffer_stop(loop);
    step(100);
    EXPECT_EQ(cursor(loop), (500u - 441u) * 2);
    EXPECT_EQ(host_ds_buffer_set_position(loop, 801), HOST_DS_OK);
    EXPECT_EQ(cursor(loop), 800u); // whole frames
    // Offset 882 is the buffer's size, 441 x 2, and so the first one past the end.
    EXPECT_EQ(host_ds_buffer_set_position(loop, 882), HOST_DSERR_INVALIDPARAM);
}

// A step with no output array must leave cursors and status exactly as a mixing step does. The
// same steps run twice from the same start, first mixed and then with a null output, and the
// states are compared after each one.
TEST_F(HostSound, StepsWithoutOutputMoveBuffersAsMixingDoes) {
    // Rates that do and do not divide the output's, short buffers passed many times in
    // one step, a stereo 8-bit one, looping and not.
    struct shape {
        uint32_t frames, rate;
        uint16_t channels, bits;
        bool looping;
    };
    const shape shapes[] = {{441, 44100, 1, 16, true},  {441, 44100, 1, 16, false},
                            {37, 22050, 2, 8, true},    {2, 11025, 1, 16, true},
                            {300, 48000, 2, 16, false}, {5, 100000, 1, 8, true}};
    // The step of 2000 takes the 2-frame buffer at 11025 Hz through 500 source frames, or 250
    // rounds. Both buffers that play once end within the step of 441, so the stopped state is
    // compared as well.
    const uint32_t steps[] = {1, 100, 441, 2000, 7};
    std::vector<host_ds_buffer> made;
    for (const shape &s : shapes) {
        const host_wave_format f = pcm_format(s.channels, s.rate, s.bits);
        made.push_back(make(s.frames * f.block_align, f));
    }
    // Position and play state are set again for each run. The buffers played once have stopped by
    // the end of the first run and would otherwise not move in the second.
    auto play_all = [&] {
        for (size_t i = 0; i < made.size(); i++) {
            host_ds_buffer_set_position(made[i], 0);
            host_ds_buffer_play(made[i], shapes[i].looping ? uint32_t(HOST_DSBPLAY_LOOPING) : 0u);
        }
    };
    // Two numbers a buffer, cursor then status, in the order of shapes.
    auto state = [&] {
        std::vector<uint32_t> seen;
        for (host_ds_buffer b : made) {
            uint32_t status = 0;
            host_ds_buffer_get_status(b, &status);
            seen.push_back(cursor(b));
            seen.push_back(status);
        }
        return seen;
    };
    play_all();
    std::vector<std::vector<uint32_t>> mixed;
    for (uint32_t frames : steps) {
        step(frames);
        mixed.push_back(state());
    }
    play_all();
    for (size_t i = 0; i < std::size(steps); i++) {
        host_sound_step(steps[i], nullptr);
        EXPECT_EQ(state(), mixed[i]) << "after step " << i;
    }
}

TEST_F(HostSound, LockWrapsIntoTwoParts) {
    host_ds_buffer b = make(1000, pcm_format(2, 44100, 16));
    void *p1, *p2;
    uint32_t n1, n2;
    // 800 + 400 runs 200 bytes past the end of a 1000-byte buffer, so the lock comes back as the
    // last 200 bytes and the first 200. The pointer difference of 800 shows that the second part
    // begins at the buffer's start.
    ASSERT_EQ(host_ds_buffer_lock(b, 800, 400, &p1, &n1, &p2, &n2, 0), HOST_DS_OK);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(n2, 200u);
    EXPECT_EQ(static_cast<uint8_t *>(p1) - static_cast<uint8_t *>(p2), 800);
    EXPECT_EQ(host_ds_buffer_unlock(b, p1, n1, p2, n2), HOST_DS_OK);
    ASSERT_EQ(host_ds_buffer_lock(b, 0, 1000, &p1, &n1, &p2, &n2, 0), HOST_DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    // A lock may cover the whole buffer but not one byte more, and an offset equal to the size is
    // already outside.
    EXPECT_EQ(host_ds_buffer_lock(b, 0, 1001, &p1, &n1, &p2, &n2, 0), HOST_DSERR_INVALIDPARAM);
    EXPECT_EQ(host_ds_buffer_lock(b, 1000, 4, &p1, &n1, &p2, &n2, 0), HOST_DSERR_INVALIDPARAM);
}

TEST_F(HostSound, RefusesBadFormatsAndSizes) {
    host_ds_buffer b = nullptr;
    // The format itself is well formed, but sound buffers take PCM; ADPCM has to go through the
    // conversion stream first.
    host_wave_format adpcm = {HOST_WAVE_FORMAT_ADPCM, 1, 22050, 11155, 512, 4, 32};
    host_ds_buffer_desc desc = {sizeof desc, 0x100EA, 1000, 0, &adpcm};
    EXPECT_EQ(host_ds_create_buffer(ds, &desc, &b), HOST_DSERR_BADFORMAT);
    host_wave_format odd = pcm_format(2, 44100, 16);
    // Two channels of 16 bits need a block align of 4.
    odd.block_align = 3;
    desc.format = &odd;
    EXPECT_EQ(host_ds_create_buffer(ds, &desc, &b), HOST_DSERR_BADFORMAT);
    host_wave_format pcm = pcm_format(1, 22050, 8);
    desc.format = &pcm;
    desc.buffer_bytes = 2;
    EXPECT_EQ(host_ds_create_buffer(ds, &desc, &b), HOST_DSERR_INVALIDPARAM);
    // None of the refused calls has written a buffer to the pointer.
    EXPECT_EQ(b, nullptr);
}

TEST_F(HostSound, EightBitSamplesAreCentred) {
    host_ds_buffer b = make(100, pcm_format(1, 44100, 8));
    void *p1, *p2;
    uint32_t n1, n2;
    host_ds_buffer_lock(b, 0, 100, &p1, &n1, &p2, &n2, 0);
    memset(p1, 192, n1);
    host_ds_buffer_play(b, 0);
    // 8-bit samples are unsigned with silence at 128: 192 is 64 above it and is scaled by 256 to
    // 16 bits.
    EXPECT_EQ(step(1)[0], 64 << 8);
}

// A duplicate starts with the original's volume, after which each has its own. The sample data
// stays common to both.
TEST_F(HostSound, DuplicatesShareDataWithTheirOwnCursorAndVolume) {
    host_ds_buffer a = make_mono(std::vector<int16_t>(4410, 1000), 44100);
    host_ds_buffer_set_volume(a, -2000);
    host_ds_buffer d = nullptr;
    ASSERT_EQ(host_ds_duplicate(ds, a, &d), HOST_DS_OK);
    buffers.push_back(d);
    int32_t volume = 0;
    host_ds_buffer_get_volume(d, &volume);
    EXPECT_EQ(volume, -2000);
    host_ds_buffer_set_volume(d, 0);
    // Data written through the original is heard through the copy.
    fill(a, std::vector<int16_t>(4410, 3000));
    host_ds_buffer_play(d, 0);
    EXPECT_EQ(step(10)[0], 3000);
    // Ten frames of 2 bytes moved the copy's cursor, while the original, which was not playing,
    // stayed at 0.
    EXPECT_EQ(cursor(d), 20u);
    EXPECT_EQ(cursor(a), 0u);
    host_ds_buffer_play(a, 0);
    // The copy at full volume gives 3000 and the original at a gain of 0.1 adds 300.
    EXPECT_EQ(step(1)[0], 3000 + 300);
    // The copy outlives the original.
    host_ds_buffer_release(a);
    // The original was made first and is the front of the list; it is taken off because it has
    // just been released.
    buffers.erase(buffers.begin());
    EXPECT_EQ(step(1)[0], 3000);
}

TEST_F(HostSound, LostBuffersRefuseLockAndPlayUntilRestored) {
    host_ds_buffer b = make_mono(std::vector<int16_t>(100, 1000), 44100);
    host_ds_buffer_play(b, HOST_DSBPLAY_LOOPING);
    host_ds_buffer_lose(b);
    uint32_t status = 0;
    host_ds_buffer_get_status(b, &status);
    // The status is the lost flag alone: losing the buffer also ended its looping playback.
    EXPECT_EQ(status, HOST_DSBSTATUS_BUFFERLOST);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(host_ds_buffer_lock(b, 0, 10, &p1, &n1, &p2, &n2, 0), HOST_DSERR_BUFFERLOST);
    EXPECT_EQ(host_ds_buffer_play(b, 0), HOST_DSERR_BUFFERLOST);
    EXPECT_EQ(host_ds_buffer_restore(b), HOST_DS_OK);
    EXPECT_EQ(host_ds_buffer_play(b, 0), HOST_DS_OK);
}

// Manual mode is switched off here, so the cursor has to move with no call to step().
TEST_F(HostSound, TheDeviceMovesTheCursorByItself) {
    host_sound_set_manual(0);
    host_ds_buffer b = make_mono(std::vector<int16_t>(44100, 0), 44100);
    host_ds_buffer_play(b, HOST_DSBPLAY_LOOPING);
    uint32_t first = cursor(b), now = first;
    // The wait ends at the first movement and gives up after 200 sleeps of 10 ms, about two
    // seconds. Looping keeps the buffer playing however slowly the test runs.
    for (int i = 0; i < 200 && now == first; i++) {
        host_sleep_ms(10);
        now = cursor(b);
    }
    EXPECT_NE(now, first);
}

// --- MS-ADPCM ---------------------------------------------------------------------------

struct adpcm_fixture {
    std::vector<uint8_t> format; // 18 + 32 bytes
    std::vector<int16_t> samples;
    std::vector<uint8_t> blocks;
    // A view into the format bytes, good until that vector is changed or destroyed.
    const host_wave_format *wave() const {
        return reinterpret_cast<const host_wave_format *>(format.data());
    }
};

// The right channel is halved so that swapped or merged channels would show up in the comparison
// with the samples.
adpcm_fixture make_adpcm(uint16_t channels, uint16_t align, size_t frames) {
    adpcm_fixture f;
    f.format = wave_format_adpcm(channels, 22050, align);
    f.samples = tone_samples(frames, channels, 22050, 440.0, 12000);
    if (channels == 2)
        for (size_t i = 0; i < frames; i++)
            f.samples[i * 2 + 1] /= 2;
    f.blocks = adpcm_encode(f.samples.data(), frames, channels, align);
    return f;
}

std::vector<int16_t> decode_all(const adpcm_fixture &f, uint32_t flags, uint32_t src_bytes) {
    host_wave_format pcm = pcm_format(f.wave()->channels, 22050, 16);
    host_acm_stream s = nullptr;
    EXPECT_EQ(host_acm_open(&s, f.wave(), &pcm, 0), HOST_MMSYSERR_NOERROR);
    // A block byte holds at most two 4-bit samples, so four 16-bit places for each byte are more
    // than enough, even with the two whole samples in each block header.
    std::vector<int16_t> out(f.blocks.size() * 4 + 64);
    host_acm_header h = {};
    h.size = sizeof h;
    h.src = const_cast<uint8_t *>(f.blocks.data());
    h.src_length = src_bytes;
    h.dst = reinterpret_cast<uint8_t *>(out.data());
    h.dst_length = uint32_t(out.size() * 2);
    EXPECT_EQ(host_acm_prepare(s, &h), HOST_MMSYSERR_NOERROR);
    EXPECT_EQ(host_acm_convert(s, &h, flags), HOST_MMSYSERR_NOERROR);
    EXPECT_EQ(host_acm_unprepare(s, &h), HOST_MMSYSERR_NOERROR);
    host_acm_close(s);
    // The array is cut to what the stream reports as written; the count is in bytes, two to a
    // sample.
    out.resize(h.dst_length_used / 2);
    return out;
}

// --- blocks from the media library's encoder, decoded by the library itself ------------

// MS-ADPCM made by the library's encoder: the wave format (18 bytes and the extra
// bytes the encoder writes) and the blocks, one packet each.
struct library_blocks {
    std::vector<uint8_t> format;
    std::vector<std::vector<uint8_t>> packets;
    uint16_t align = 0;
    uint32_t samples_per_block = 0;
    const host_wave_format *wave() const {
        return reinterpret_cast<const host_wave_format *>(format.data());
    }
    // The stream takes blocks end to end with nothing between them, in packet order.
    std::vector<uint8_t> joined() const {
        std::vector<uint8_t> all;
        for (const auto &p : packets)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

library_blocks library_encode(const std::vector<int16_t> &samples, uint16_t channels,
                              int block_size) {
    library_blocks out;
    const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_ADPCM_MS);
    if (!encoder) {
        // ASSERT macros need a function returning void, so a failure is recorded and the empty
        // result returned.
        ADD_FAILURE() << "no MS-ADPCM encoder";
        return out;
    }
    AVCodecContext *c = avcodec_alloc_context3(encoder);
    c->sample_rate = 22050;
    av_channel_layout_default(&c->ch_layout, channels);
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    // The block size has to be set before the encoder opens, because opening derives the samples
    // per block and the extra format bytes from it.
    av_opt_set_int(c->priv_data, "block_size", block_size, 0);
    if (avcodec_open2(c, encoder, nullptr) < 0) {
        ADD_FAILURE() << "encoder does not open";
        avcodec_free_context(&c);
        return out;
    }
    out.align = uint16_t(c->block_align);
    out.samples_per_block = uint32_t(c->frame_size);
    byte_writer w(&out.format);
    w.u16(HOST_WAVE_FORMAT_ADPCM);
    w.u16(channels);
    w.u32(22050);
    // Average bytes a second, rounded down: mono blocks of 512 bytes hold 1012 samples, so 22050 x
    // 512 / 1012 gives 11155.
    w.u32(uint32_t(22050ull * out.align / out.samples_per_block));
    w.u16(out.align);
    w.u16(4);
    w.u16(uint16_t(c->extradata_size));
    w.bytes(c->extradata, size_t(c->extradata_size));
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    size_t frames = samples.size() / channels;
    // One frame sent can yield no packet or several, so packets are taken until the encoder has
    // none ready. The bytes are copied out first, since unref gives up the packet's data.
    auto drain = [&] {
        while (avcodec_receive_packet(c, packet) == 0) {
            out.packets.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (size_t at = 0; at < frames; at += out.samples_per_block) {
        // Sample count, format and channel layout must be set before av_frame_get_buffer, which
        // works out the buffer size from them.
        frame->nb_samples = c->frame_size;
        frame->format = c->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
        auto *dst = reinterpret_cast<int16_t *>(frame->data[0]);
        for (size_t i = 0; i < size_t(c->frame_size) * channels; i++) {
            size_t k = at * channels + i;
            // The last frame is filled up with silence, so each block is a full one and the joined
            // bytes divide evenly by the block align.
            dst[i] = k < samples.size() ? samples[k] : 0;
        }
        EXPECT_EQ(avcodec_send_frame(c, frame), 0);
        av_frame_unref(frame);
        drain();
    }
    // A null frame tells the encoder that the input has ended; the second drain collects whatever
    // it still held back.
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return out;
}

// The library's own decode of each packet, interleaved.
std::vector<int16_t> library_decode(const library_blocks &b,
                                    const std::vector<std::vector<uint8_t>> &packets) {
    std::vector<int16_t> out;
    const AVCodec *decoder = avcodec_find_decoder(AV_CODEC_ID_ADPCM_MS);
    AVCodecContext *c = avcodec_alloc_context3(decoder);
    c->sample_rate = 22050;
    av_channel_layout_default(&c->ch_layout, b.wave()->channels);
    // Raw packets carry neither channel count nor block size, so the decoder has to be told both
    // before it opens.
    c->block_align = b.align;
    EXPECT_EQ(avcodec_open2(c, decoder, nullptr), 0);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (const auto &p : packets) {
        std::vector<uint8_t> padded(p);
        // libavcodec may read beyond the end of a packet and asks for zeroed padding there. The
        // size given below leaves the padding out.
        padded.resize(p.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet->data = padded.data();
        packet->size = int(p.size());
        EXPECT_EQ(avcodec_send_packet(c, packet), 0);
        while (avcodec_receive_frame(c, frame) == 0) {
            // Reading data[0] as one interleaved run is right for this sample format; a planar one
            // would keep each channel apart.
            EXPECT_EQ(frame->format, AV_SAMPLE_FMT_S16);
            auto *s = reinterpret_cast<const int16_t *>(frame->data[0]);
            out.insert(out.end(), s, s + size_t(frame->nb_samples) * b.wave()->channels);
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&c);
    return out;
}

// Samples decoded and source bytes taken. The two are checked separately, since a call may take
// bytes that yield no samples.
struct conversion {
    std::vector<int16_t> samples;
    uint32_t src_used = 0;
};

// One conversion through the host stream of src_bytes of the blocks into room bytes.
conversion host_convert(const host_wave_format *format, const std::vector<uint8_t> &blocks,
                        uint32_t src_bytes, uint32_t flags, uint32_t room) {
    conversion c;
    host_wave_format pcm = pcm_format(format->channels, format->samples_per_sec, 16);
    host_acm_stream s = nullptr;
    EXPECT_EQ(host_acm_open(&s, format, &pcm, 0), HOST_MMSYSERR_NOERROR);
    if (!s) return c;
    // The extra sample covers an odd room and keeps the pointer valid when room is 0. The stream
    // is told of room bytes and not of the spare place.
    c.samples.assign(room / 2 + 1, 0);
    host_acm_header h = {};
    h.size = sizeof h;
    h.src = const_cast<uint8_t *>(blocks.data());
    h.src_length = src_bytes;
    h.dst = reinterpret_cast<uint8_t *>(c.samples.data());
    h.dst_length = room;
    EXPECT_EQ(host_acm_prepare(s, &h), HOST_MMSYSERR_NOERROR);
    EXPECT_EQ(host_acm_convert(s, &h, flags), HOST_MMSYSERR_NOERROR);
    EXPECT_EQ(host_acm_unprepare(s, &h), HOST_MMSYSERR_NOERROR);
    EXPECT_EQ(host_acm_close(s), HOST_MMSYSERR_NOERROR);
    c.samples.resize(h.dst_length_used / 2);
    c.src_used = h.src_length_used;
    return c;
}

// A tone, a sweep up to the clipping edge and seeded noise: every predictor and the
// clamp get their turn. The second channel differs from the first.
std::vector<int16_t> test_signal(size_t frames, uint16_t channels) {
    std::vector<int16_t> s(frames * channels);
    // A fixed seed gives the same noise on each run, so a mismatch can be repeated.
    uint32_t seed = 12345;
    for (size_t i = 0; i < frames; i++) {
        double t = double(i) / 22050.0;
        double tone = 9000.0 * std::sin(2 * M_PI * 440.0 * t);
        double sweep = 22000.0 * std::sin(2 * M_PI * (50.0 + 4000.0 * t) * t);
        seed = seed * 214013u + 2531011u;
        // Fifteen bits of the generator, 0 to 32767, are centred and halved to about -8192 to
        // 8191.
        double noise = double(int32_t(seed >> 16 & 0x7FFF) - 16384) / 2.0;
        double v = i < frames / 3 ? tone : i < 2 * frames / 3 ? sweep : noise + tone / 3;
        for (uint16_t k = 0; k < channels; k++) {
            double x = k == 0 ? v : -0.7 * v + 300.0;
            // The clamp comes before the cast because converting a double outside the range of
            // int16_t is undefined.
            s[i * channels + k] = int16_t(std::clamp(x, -32768.0, 32767.0));
        }
    }
    return s;
}

TEST(HostAdpcm, DecodesTheLibraryEncodersBlocksExactlyAsTheLibraryDoes) {
    struct {
        uint16_t channels;
        int block_size;
    } cases[] = {{1, 512}, {2, 1024}, {1, 256}, {2, 2048}};
    for (const auto &c : cases) {
        library_blocks b = library_encode(test_signal(30000, c.channels), c.channels, c.block_size);
        ASSERT_GT(b.packets.size(), 10u) << c.channels << " " << c.block_size;
        // The stream finds block borders by the align alone, so one packet of another size would
        // shift all the blocks after it.
        for (const auto &p : b.packets)
            ASSERT_EQ(p.size(), b.align);
        std::vector<uint8_t> all = b.joined();
        std::vector<int16_t> expected = library_decode(b, b.packets);
        ASSERT_EQ(expected.size(), b.packets.size() * b.samples_per_block * c.channels);
        // The output room is exactly the expected size, which also checks that the last block is
        // decoded when it just fits.
        conversion got =
            host_convert(b.wave(), all, uint32_t(all.size()), 0, uint32_t(expected.size() * 2));
        EXPECT_EQ(got.src_used, all.size());
        ASSERT_EQ(got.samples.size(), expected.size());
        // Differences are counted and reported once, not sample by sample, as a wrong predictor
        // would spoil thousands.
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); i++)
            differ += got.samples[i] != expected[i];
        EXPECT_EQ(differ, 0u) << c.channels << " channels, blocks of " << c.block_size;
    }
}

// The library's encoder always takes the first predictor, whose coefficients divide
// exactly; blocks from the tools' encoder use the others too, where a decoder that
// rounds the prediction differently from the library's parts from it at once.
TEST(HostAdpcm, BlocksOfOtherPredictorsDecodeAsTheLibraryDecodesThem) {
    for (uint16_t channels : {1, 2}) {
        uint16_t align = uint16_t(512 * channels);
        std::vector<int16_t> signal = test_signal(30000, channels);
        library_blocks b;
        b.format = wave_format_adpcm(channels, 22050, align);
        b.align = align;
        b.samples_per_block = adpcm_samples_per_block(channels, align);
        std::vector<uint8_t> all = adpcm_encode(signal.data(), 30000, channels, align);
        // One bit for each predictor seen. A block's first byte is its first channel's predictor,
        // and clearing bit 0 leaves the predictors beyond the first; with none of those this test
        // would add nothing to the one before.
        int predictors = 0;
        for (size_t at = 0; at < all.size(); at += align) {
            b.packets.emplace_back(all.begin() + at, all.begin() + at + align);
            predictors |= 1 << all[at];
        }
        EXPECT_NE(predictors & ~1, 0) << "predictors other than the first in use";
        std::vector<int16_t> expected = library_decode(b, b.packets);
        conversion got =
            host_convert(b.wave(), all, uint32_t(all.size()), 0, uint32_t(expected.size() * 2));
        ASSERT_EQ(got.samples.size(), expected.size());
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); i++)
            differ += got.samples[i] != expected[i];
        EXPECT_EQ(differ, 0u) << channels << " channels";
    }
}

TEST(HostAdpcm, PartialAndShortBlocksFollowTheBlockRules) {
    for (uint16_t channels : {1, 2}) {
        library_blocks b = library_encode(test_signal(6000, channels), channels, 512);
        std::vector<uint8_t> all = b.joined();
        uint32_t block_bytes = b.samples_per_block * channels * 2;
        // A partial last block of odd length decodes as the library decodes that piece.
        uint32_t part = 7 * channels + 13;
        std::vector<std::vector<uint8_t>> cut = {b.packets[0], b.packets[1]};
        cut.push_back(std::vector<uint8_t>(b.packets[2].begin(), b.packets[2].begin() + part));
        std::vector<int16_t> expected = library_decode(b, cut);
        conversion plain = host_convert(b.wave(), all, 2 * b.align + part, 0, 4 * block_bytes);
        EXPECT_EQ(plain.src_used, 2u * b.align + part);
        EXPECT_EQ(plain.samples, expected) << channels;
        // With the block-align flag the piece stays for the next call.
        conversion aligned = host_convert(b.wave(), all, 2 * b.align + part,
                                          HOST_ACM_STREAMCONVERTF_BLOCKALIGN, 4 * block_bytes);
        // Whole blocks alone are taken, and src_used tells the caller where the next call has to
        // begin.
        EXPECT_EQ(aligned.src_used, 2u * b.align);
        EXPECT_EQ(aligned.samples.size(), 2u * block_bytes / 2);
        // A piece shorter than a block header is taken but yields nothing.
        conversion header =
            host_convert(b.wave(), all, b.align + 7 * channels - 1, 0, 4 * block_bytes);
        // One byte short of a header, the piece counts as used, yet the output is the first
        // block's and no more.
        EXPECT_EQ(header.src_used, b.align + 7u * channels - 1);
        EXPECT_EQ(header.samples.size(), block_bytes / 2u);
        // A whole block goes only where all of its output fits.
        conversion room = host_convert(b.wave(), all, 3 * b.align, 0, 2 * block_bytes + 100);
        // The 100 spare bytes are not filled with part of the third block; it stays unread and can
        // be converted in a later call.
        EXPECT_EQ(room.src_used, 2u * b.align);
        EXPECT_EQ(room.samples.size(), 2u * block_bytes / 2);
    }
}

TEST(HostAdpcm, ABlockWithAnUnknownPredictorIsSilenceOfItsLength) {
    library_blocks b = library_encode(test_signal(4000, 1), 1, 512);
    std::vector<int16_t> expected = library_decode(b, b.packets);
    std::vector<uint8_t> all = b.joined();
    // Valid predictors are 0 to 6. The change is made in the joined copy, so the packets decoded
    // for comparison keep the good block.
    all[b.align] = 7; // the second block's predictor
    conversion got =
        host_convert(b.wave(), all, uint32_t(all.size()), 0, uint32_t(expected.size() * 2));
    ASSERT_EQ(got.samples.size(), expected.size());
    uint32_t spb = b.samples_per_block;
    for (size_t i = 0; i < expected.size(); i++) {
        // The silence has the full length of the block, which keeps later blocks at their places.
        // They decode as before because each header sets up the decoder afresh.
        int16_t want = i >= spb && i < 2 * spb ? 0 : expected[i];
        ASSERT_EQ(got.samples[i], want) << i;
    }
}

TEST(HostAdpcm, DecodesWhatTheEncoderMadeWithinATolerance) {
    for (uint16_t channels : {1, 2}) {
        uint16_t align = uint16_t(512 * channels);
        adpcm_fixture f = make_adpcm(channels, align, 10000);
        std::vector<int16_t> out = decode_all(f, 0, uint32_t(f.blocks.size()));
        uint32_t spb = adpcm_samples_per_block(channels, align);
        ASSERT_EQ(out.size(), f.blocks.size() / align * spb * channels);
        double error = 0, power = 0;
        // The loop runs over the original samples, as the last block can decode to more: 10000
        // frames need ten blocks of 1012, which is 10120.
        for (size_t i = 0; i < f.samples.size(); i++) {
            error += double(out[i] - f.samples[i]) * (out[i] - f.samples[i]);
            power += double(f.samples[i]) * f.samples[i];
        }
        // Better than 30 dB signal to noise; the header samples come out exact.
        EXPECT_LT(error / power, 0.001) << channels;
        // Each block header stores its first samples uncompressed, so the start of the first and
        // of the second block must match exactly.
        EXPECT_EQ(out[0], f.samples[0]);
        EXPECT_EQ(out[spb * channels], f.samples[spb * channels]);
    }
}

TEST(HostAdpcm, SizesCountWholeBlocks) {
    adpcm_fixture f = make_adpcm(1, 512, 5000);
    host_wave_format pcm = pcm_format(1, 22050, 16);
    host_acm_stream s = nullptr;
    ASSERT_EQ(host_acm_open(&s, f.wave(), &pcm, 0), HOST_MMSYSERR_NOERROR);
    // 1012 samples a block: 2024 decoded bytes.
    struct {
        uint32_t flags, input, output, result;
    } cases[] = {
        {HOST_ACM_STREAMSIZEF_SOURCE, 512 * 3 + 100, 2024 * 3, 0},
        {HOST_ACM_STREAMSIZEF_SOURCE, 512, 2024, 0},
        {HOST_ACM_STREAMSIZEF_SOURCE, 511, 0, HOST_ACMERR_NOTPOSSIBLE},
        {HOST_ACM_STREAMSIZEF_DESTINATION, 22528, 512 * 11, 0},
        {HOST_ACM_STREAMSIZEF_DESTINATION, 2024, 512, 0},
        {HOST_ACM_STREAMSIZEF_DESTINATION, 2023, 0, HOST_ACMERR_NOTPOSSIBLE},
    };
    for (const auto &c : cases) {
        uint32_t out = 0;
        EXPECT_EQ(host_acm_size(s, c.input, &out, c.flags), c.result) << c.input;
        if (c.result == 0) {
            EXPECT_EQ(out, c.output) << c.input;
        }
    }
    host_acm_close(s);
}

TEST(HostAdpcm, RefusesFormatsItCannotDecode) {
    adpcm_fixture f = make_adpcm(1, 512, 100);
    host_wave_format pcm = pcm_format(1, 22050, 16);
    host_acm_stream s = nullptr;
    std::vector<uint8_t> bad = f.format;
    // The extra bytes follow the 18-byte format and start with the samples per block, low byte
    // first. 0x7FFF is 32767, where 512 bytes hold 1012.
    bad[18] = 0xFF; // more samples a block than it holds
    bad[19] = 0x7F;
    EXPECT_EQ(host_acm_open(&s, reinterpret_cast<host_wave_format *>(bad.data()), &pcm, 0),
              HOST_ACMERR_NOTPOSSIBLE);
    host_wave_format stereo = pcm_format(2, 22050, 16);
    // The stream does not change the channel count, so mono blocks cannot go to a stereo format.
    EXPECT_EQ(host_acm_open(&s, f.wave(), &stereo, 0), HOST_ACMERR_NOTPOSSIBLE);
    // Coefficients other than the seven standard pairs, or fewer of them.
    std::vector<uint8_t> coef = f.format;
    // Offset 22 is the low byte of the first coefficient, after the samples per block at 18 and
    // the number of pairs at 20.
    coef[22] ^= 1;
    EXPECT_EQ(host_acm_open(&s, reinterpret_cast<host_wave_format *>(coef.data()), &pcm, 0),
              HOST_ACMERR_NOTPOSSIBLE);
    std::vector<uint8_t> count = f.format;
    count[20] = 6;
    EXPECT_EQ(host_acm_open(&s, reinterpret_cast<host_wave_format *>(count.data()), &pcm, 0),
              HOST_ACMERR_NOTPOSSIBLE);
    // A refused open leaves the stream pointer null, here after four refusals in a row.
    EXPECT_EQ(s, nullptr);
    // An unprepared header is not converted.
    ASSERT_EQ(host_acm_open(&s, f.wave(), &pcm, 0), HOST_MMSYSERR_NOERROR);
    host_acm_header h = {};
    // The stream itself is good this time; the refusal comes from the header, which has not been
    // through host_acm_prepare.
    EXPECT_EQ(host_acm_convert(s, &h, 0), HOST_ACMERR_UNPREPARED);
    host_acm_close(s);
}

} // namespace
