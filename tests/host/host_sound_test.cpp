// The host mixer: gains, resampling, cursors, wrapping locks, duplicates, lost buffers,
// and the MS-ADPCM conversion stream against the samples it was encoded from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio_writer.h"
#include "host/host_sound.h"
#include "host/host_time.h"

namespace {

host_wave_format pcm_format(uint16_t channels, uint32_t rate, uint16_t bits) {
    uint16_t align = uint16_t(channels * bits / 8);
    return {HOST_WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

class HostSound : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(host_ds_create(nullptr, &ds), HOST_DS_OK);
        host_sound_set_manual(1);
    }
    void TearDown() override {
        for (host_ds_buffer b : buffers)
            host_ds_buffer_release(b);
        host_sound_set_manual(0);
        host_ds_release(ds);
    }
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
    void fill(host_ds_buffer b, const std::vector<int16_t> &samples) {
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(host_ds_buffer_lock(b, 0, uint32_t(samples.size() * 2), &p1, &n1, &p2, &n2, 0),
                  HOST_DS_OK);
        memcpy(p1, samples.data(), n1);
        host_ds_buffer_unlock(b, p1, n1, p2, n2);
    }
    uint32_t cursor(host_ds_buffer b) {
        uint32_t play = 0;
        EXPECT_EQ(host_ds_buffer_get_position(b, &play, nullptr), HOST_DS_OK);
        return play;
    }
    std::vector<int16_t> step(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        host_sound_step(frames, out.data());
        return out;
    }
    host_dsound ds = nullptr;
    std::vector<host_ds_buffer> buffers;
};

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
    EXPECT_NEAR(out[0], 501, 2);
    EXPECT_NEAR(out[1], 5012, 2);
    // Out-of-range controls are refused and change nothing.
    EXPECT_EQ(host_ds_buffer_set_volume(b, 1), HOST_DSERR_INVALIDPARAM);
    EXPECT_EQ(host_ds_buffer_set_pan(b, 10001), HOST_DSERR_INVALIDPARAM);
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
    EXPECT_EQ(step(1)[0], 32767);
}

TEST_F(HostSound, ResamplesLinearlyAndTheCursorFollowsTheRate) {
    // A ramp at half the output rate: every second output sample lies half-way.
    std::vector<int16_t> ramp(22050);
    for (size_t i = 0; i < ramp.size(); i++)
        ramp[i] = int16_t(i * 100 % 30000);
    host_ds_buffer b = make_mono(ramp, 22050);
    host_ds_buffer_play(b, HOST_DSBPLAY_LOOPING);
    std::vector<int16_t> out = step(4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 50);
    EXPECT_EQ(out[4], 100);
    EXPECT_EQ(out[6], 150);
    EXPECT_EQ(cursor(b), 4u); // two source frames of 2 bytes
    step(4410 - 4);
    EXPECT_EQ(cursor(b), 4410u);
    ASSERT_EQ(host_ds_buffer_set_frequency(b, 44100), HOST_DS_OK);
    step(4410);
    EXPECT_EQ(cursor(b), 4410u + 8820u);
    uint32_t f = 0;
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
    EXPECT_EQ(host_ds_buffer_set_position(loop, 882), HOST_DSERR_INVALIDPARAM);
}

TEST_F(HostSound, LockWrapsIntoTwoParts) {
    host_ds_buffer b = make(1000, pcm_format(2, 44100, 16));
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(host_ds_buffer_lock(b, 800, 400, &p1, &n1, &p2, &n2, 0), HOST_DS_OK);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(n2, 200u);
    EXPECT_EQ(static_cast<uint8_t *>(p1) - static_cast<uint8_t *>(p2), 800);
    EXPECT_EQ(host_ds_buffer_unlock(b, p1, n1, p2, n2), HOST_DS_OK);
    ASSERT_EQ(host_ds_buffer_lock(b, 0, 1000, &p1, &n1, &p2, &n2, 0), HOST_DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(host_ds_buffer_lock(b, 0, 1001, &p1, &n1, &p2, &n2, 0), HOST_DSERR_INVALIDPARAM);
    EXPECT_EQ(host_ds_buffer_lock(b, 1000, 4, &p1, &n1, &p2, &n2, 0), HOST_DSERR_INVALIDPARAM);
}

TEST_F(HostSound, RefusesBadFormatsAndSizes) {
    host_ds_buffer b = nullptr;
    host_wave_format adpcm = {HOST_WAVE_FORMAT_ADPCM, 1, 22050, 11155, 512, 4, 32};
    host_ds_buffer_desc desc = {sizeof desc, 0x100EA, 1000, 0, &adpcm};
    EXPECT_EQ(host_ds_create_buffer(ds, &desc, &b), HOST_DSERR_BADFORMAT);
    host_wave_format odd = pcm_format(2, 44100, 16);
    odd.block_align = 3;
    desc.format = &odd;
    EXPECT_EQ(host_ds_create_buffer(ds, &desc, &b), HOST_DSERR_BADFORMAT);
    host_wave_format pcm = pcm_format(1, 22050, 8);
    desc.format = &pcm;
    desc.buffer_bytes = 2;
    EXPECT_EQ(host_ds_create_buffer(ds, &desc, &b), HOST_DSERR_INVALIDPARAM);
    EXPECT_EQ(b, nullptr);
}

TEST_F(HostSound, EightBitSamplesAreCentred) {
    host_ds_buffer b = make(100, pcm_format(1, 44100, 8));
    void *p1, *p2;
    uint32_t n1, n2;
    host_ds_buffer_lock(b, 0, 100, &p1, &n1, &p2, &n2, 0);
    memset(p1, 192, n1);
    host_ds_buffer_play(b, 0);
    EXPECT_EQ(step(1)[0], 64 << 8);
}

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
    EXPECT_EQ(cursor(d), 20u);
    EXPECT_EQ(cursor(a), 0u);
    host_ds_buffer_play(a, 0);
    EXPECT_EQ(step(1)[0], 3000 + 300);
    // The copy outlives the original.
    host_ds_buffer_release(a);
    buffers.erase(buffers.begin());
    EXPECT_EQ(step(1)[0], 3000);
}

TEST_F(HostSound, LostBuffersRefuseLockAndPlayUntilRestored) {
    host_ds_buffer b = make_mono(std::vector<int16_t>(100, 1000), 44100);
    host_ds_buffer_play(b, HOST_DSBPLAY_LOOPING);
    host_ds_buffer_lose(b);
    uint32_t status = 0;
    host_ds_buffer_get_status(b, &status);
    EXPECT_EQ(status, HOST_DSBSTATUS_BUFFERLOST);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(host_ds_buffer_lock(b, 0, 10, &p1, &n1, &p2, &n2, 0), HOST_DSERR_BUFFERLOST);
    EXPECT_EQ(host_ds_buffer_play(b, 0), HOST_DSERR_BUFFERLOST);
    EXPECT_EQ(host_ds_buffer_restore(b), HOST_DS_OK);
    EXPECT_EQ(host_ds_buffer_play(b, 0), HOST_DS_OK);
}

TEST_F(HostSound, TheDeviceMovesTheCursorByItself) {
    host_sound_set_manual(0);
    host_ds_buffer b = make_mono(std::vector<int16_t>(44100, 0), 44100);
    host_ds_buffer_play(b, HOST_DSBPLAY_LOOPING);
    uint32_t first = cursor(b), now = first;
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
    const host_wave_format *wave() const {
        return reinterpret_cast<const host_wave_format *>(format.data());
    }
};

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
    out.resize(h.dst_length_used / 2);
    return out;
}

TEST(HostAdpcm, DecodesWhatTheEncoderMadeWithinATolerance) {
    for (uint16_t channels : {1, 2}) {
        uint16_t align = uint16_t(512 * channels);
        adpcm_fixture f = make_adpcm(channels, align, 10000);
        std::vector<int16_t> out = decode_all(f, 0, uint32_t(f.blocks.size()));
        uint32_t spb = adpcm_samples_per_block(channels, align);
        ASSERT_EQ(out.size(), f.blocks.size() / align * spb * channels);
        double error = 0, power = 0;
        for (size_t i = 0; i < f.samples.size(); i++) {
            error += double(out[i] - f.samples[i]) * (out[i] - f.samples[i]);
            power += double(f.samples[i]) * f.samples[i];
        }
        // Better than 30 dB signal to noise; the header samples come out exact.
        EXPECT_LT(error / power, 0.001) << channels;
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

TEST(HostAdpcm, BlockAlignedConversionLeavesAPartialBlock) {
    adpcm_fixture f = make_adpcm(1, 512, 3000);
    uint32_t src = 512 * 2 + 7 + 10; // two blocks, a header and 20 nibbles
    std::vector<int16_t> aligned = decode_all(f, HOST_ACM_STREAMCONVERTF_BLOCKALIGN, src);
    EXPECT_EQ(aligned.size(), 2u * 1012);
    std::vector<int16_t> plain = decode_all(f, 0, src);
    EXPECT_EQ(plain.size(), 2u * 1012 + 22);
}

// A damaged block whose nibbles keep raising the step: the step stops growing and the
// samples stay at the end of the range, as libavcodec decodes it.
TEST(HostAdpcm, AStepThatKeepsGrowingIsHeld) {
    adpcm_fixture f = make_adpcm(1, 512, 1012);
    f.blocks.assign(512, 0);
    f.blocks[1] = 0xFF, f.blocks[2] = 0x7F; // predictor 0, step 32767, samples 0
    for (int i = 7; i < 17; i++)
        f.blocks[i] = 0x88; // twenty steps of -8, each raising the step threefold
    f.blocks[17] = 0x77;    // then +7 with the held step
    std::vector<int16_t> out = decode_all(f, 0, 512);
    ASSERT_EQ(out.size(), 1012u);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(out[21], -32768);
    EXPECT_EQ(out[22], 32767);
}

TEST(HostAdpcm, RefusesFormatsItCannotDecode) {
    adpcm_fixture f = make_adpcm(1, 512, 100);
    host_wave_format pcm = pcm_format(1, 22050, 16);
    host_acm_stream s = nullptr;
    std::vector<uint8_t> bad = f.format;
    bad[18] = 0xFF; // more samples a block than it holds
    bad[19] = 0x7F;
    EXPECT_EQ(host_acm_open(&s, reinterpret_cast<host_wave_format *>(bad.data()), &pcm, 0),
              HOST_ACMERR_NOTPOSSIBLE);
    host_wave_format stereo = pcm_format(2, 22050, 16);
    EXPECT_EQ(host_acm_open(&s, f.wave(), &stereo, 0), HOST_ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(s, nullptr);
    // An unprepared header is not converted.
    ASSERT_EQ(host_acm_open(&s, f.wave(), &pcm, 0), HOST_MMSYSERR_NOERROR);
    host_acm_header h = {};
    EXPECT_EQ(host_acm_convert(s, &h, 0), HOST_ACMERR_UNPREPARED);
    host_acm_close(s);
}

} // namespace
