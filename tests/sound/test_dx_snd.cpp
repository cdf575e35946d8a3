// The DirectSound and conversion wrappers: range checks, null buffers, lost buffers,
// and the PCM form of a compressed format.
#include <gtest/gtest.h>

#include "audio_writer.h"
#include "sound/acm.h"
#include "sound/dx_snd.h"
#include "support/capture.h"

namespace {

// Checks the sound wrappers against the emulated host: which control values they pass on, what
// they answer for null or lost buffers, and what they print on failure. Each fixture test gets a
// fresh sound object and one 4000-byte stereo buffer, and the buffer is released before the
// object. The conversion test stands apart and needs no sound object, only a format built by the
// writer.
class DxSound : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(dx_sound_create(nullptr, nullptr), 1);
        buffer = dx_sound_buffer_create(4000, &format);
        ASSERT_NE(buffer, nullptr);
    }
    void TearDown() override {
        // This runs even when an ASSERT in SetUp failed. The buffer is then still null, and
        // releasing null just gives 0.
        dx_sound_buffer_release(buffer);
        dx_sound_release();
    }
    // The sizes must agree: 2 channels of 16 bits make 4 bytes a frame, and 22050 frames make
    // 88200 bytes a second.
    host_wave_format format = {HOST_WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    host_ds_buffer buffer = nullptr;
};

TEST_F(DxSound, ControlsOutsideTheirRangesAreNotSent) {
    struct {
        int (*set)(host_ds_buffer, int32_t);
        int32_t value;
        int result;
    } cases[] = {
        {dx_sound_buffer_set_volume, 1, 0},      {dx_sound_buffer_set_volume, -10001, 0},
        {dx_sound_buffer_set_volume, -10000, 1}, {dx_sound_buffer_set_volume, 0, 1},
        {dx_sound_buffer_set_pan, 10001, 0},     {dx_sound_buffer_set_pan, -10001, 0},
        {dx_sound_buffer_set_pan, 10000, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.set(buffer, c.value), c.result) << c.value;
    // Starts at a value no buffer can hold, so a read that fails to fill it cannot pass. The 0
    // expected is the last volume accepted above.
    int32_t volume = 1;
    host_ds_buffer_get_volume(buffer, &volume);
    EXPECT_EQ(volume, 0);
    // Both ends of the range, 100 and 100000, are accepted; one step outside either is refused.
    EXPECT_EQ(dx_sound_buffer_set_frequency(buffer, 99), 0);
    EXPECT_EQ(dx_sound_buffer_set_frequency(buffer, 100001), 0);
    EXPECT_EQ(dx_sound_buffer_set_frequency(buffer, 100), 1);
    EXPECT_EQ(dx_sound_buffer_set_frequency(buffer, 100000), 1);
}

TEST_F(DxSound, NullBuffersGiveZero) {
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(dx_sound_buffer_duplicate(nullptr), nullptr);
    EXPECT_EQ(dx_sound_buffer_release(nullptr), 0);
    EXPECT_EQ(dx_sound_buffer_lock(nullptr, 4, &p1, &n1, &p2, &n2, 0), 0);
    EXPECT_EQ(dx_sound_buffer_unlock(nullptr, p1, 4, nullptr, 0), 0);
    EXPECT_EQ(dx_sound_buffer_set_position(nullptr, 0), 0);
    EXPECT_EQ(dx_sound_buffer_get_position(nullptr), 0u);
    EXPECT_EQ(dx_sound_buffer_play(nullptr, 0), 0);
    EXPECT_EQ(dx_sound_buffer_stop(nullptr), 0);
    EXPECT_EQ(dx_sound_buffer_set_volume(nullptr, 0), 0);
    EXPECT_EQ(dx_sound_buffer_set_pan(nullptr, 0), 0);
    EXPECT_EQ(dx_sound_buffer_set_frequency(nullptr, 22050), 0);
}

TEST_F(DxSound, LostBuffers) {
    host_ds_buffer_lose(buffer);
    // A lost buffer gives -1, which callers can tell from the 0 for a null one.
    EXPECT_EQ(dx_sound_buffer_play(buffer, 0), -1);
    EXPECT_FALSE(dx_sound_buffer_playing(buffer));
    // Lost again so that the lock below starts from a lost buffer, whatever the play call did to
    // it.
    host_ds_buffer_lose(buffer);
    // A lock restores the buffer and tries once more.
    void *p1, *p2;
    uint32_t n1, n2;
    // 400 bytes from offset 3800 run past the end of the 4000-byte ring: 200 lie before the end
    // and 200 at the start. Both parts must go back to unlock.
    EXPECT_EQ(dx_sound_buffer_lock(buffer, 400, &p1, &n1, &p2, &n2, 3800), 1);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(n2, 200u);
    EXPECT_EQ(dx_sound_buffer_unlock(buffer, p1, n1, p2, n2), 1);
    EXPECT_EQ(dx_sound_buffer_play(buffer, HOST_DSBPLAY_LOOPING), 1);
}

TEST_F(DxSound, FailuresPrintTheirTextAndPlace) {
    std::string text = capture_debug([&] {
        host_wave_format adpcm = {HOST_WAVE_FORMAT_ADPCM, 1, 22050, 11155, 512, 4, 0};
        EXPECT_EQ(dx_sound_buffer_create(4000, &adpcm), nullptr);
    });
    EXPECT_NE(text.find("The specified wave format is not supported. in FILE lib/src/sound/dx_snd"),
              std::string::npos)
        << text;
}

TEST(Acm, PcmFormAndModes) {
    // src points into this vector, so it must outlive every use of src.
    std::vector<uint8_t> f = wave_format_adpcm(2, 22050, 1024);
    const auto *src = reinterpret_cast<const host_wave_format *>(f.data());
    host_wave_format pcm;
    acm_pcm_format(src, &pcm);
    EXPECT_EQ(pcm.format_tag, 1);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.bits_per_sample, 16);
    EXPECT_EQ(pcm.block_align, 4);
    EXPECT_EQ(pcm.avg_bytes_per_sec, 88200u);
    EXPECT_EQ(pcm.extra_size, 0);
    host_acm_stream s = nullptr;
    // Mode 2 is refused for this pair and leaves the handle null; mode 1 opens the stream.
    EXPECT_EQ(acm_open(&s, src, &pcm, 2), 0);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(acm_open(&s, src, &pcm, 1), 1);
    // A 1024-byte stereo block has 14 header bytes that hold 2 frames, and each of the other 1010
    // bytes gives one more: 1012 frames of 4 bytes.
    EXPECT_EQ(acm_output_size(s, 1024), 1012u * 4);
    EXPECT_EQ(acm_input_size(s, 1012 * 4), 1024u);
    // 100 bytes do not fill one 1024-byte block, so the size is 0 and the error is printed.
    std::string text = capture_debug([&] { EXPECT_EQ(acm_output_size(s, 100), 0u); });
    EXPECT_NE(text.find("MULTIMEDIA ERROR: The requested operation cannot be performed."),
              std::string::npos)
        << text;
    EXPECT_EQ(acm_close(s), 1);
    EXPECT_EQ(acm_stream_callback(nullptr, 7, 1, 2, 3), 7u);
}

} // namespace
