// A fresh data root with a sound folder (audio.fmt, audio.dat) and a music folder
// (music.idx, WAV files) made by the writers; the host mixer and the stream timers are
// driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_writer.h"
#include "host/host_file.h"
#include "host/host_sound.h"
#include "host/host_window.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "tool_file.h"
#include "support/test_folder.h"

class sound_test : public testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        std::filesystem::create_directories(root + "/sound");
        std::filesystem::create_directories(root + "/music");
        host_set_data_root(root.c_str());
        setenv("HARROWMERE_REGISTRY", (root + "/none.reg").c_str(), 1);
        sound_manual_timers = 1;
        host_sound_set_manual(1);
        host_set_debugger_attached(1); // failure lines are debugger-bound
    }
    void TearDown() override {
        sound_shutdown();
        sound_manual_timers = 0;
        host_sound_set_manual(0);
        unsetenv("HARROWMERE_REGISTRY");
        host_set_data_root(nullptr);
    }
    // Effect 2 is always present: its rate becomes the channels' base frequency.
    void write_effects(std::vector<audio_effect> effects) {
        bool has2 = false;
        for (const audio_effect &e : effects)
            has2 |= e.id == 2;
        if (!has2) effects.push_back(pcm_effect(2, std::vector<int16_t>(2205, 100), 1, 22050));
        ASSERT_TRUE(audio_write_files(root + "/sound", effects));
    }
    void write_music(const std::vector<std::string> &names) {
        std::ofstream(root + "/music/music.idx", std::ios::binary) << music_idx_text(names);
    }
    void write_wav(const std::string &name, const wav_music &music) {
        std::vector<uint8_t> bytes = wav_build(music);
        ASSERT_TRUE(tool_write_file((root + "/music/" + name + ".wav").c_str(), bytes.data(),
                                    bytes.size()));
    }
    int start(void) { return sound_init("\\sound", "\\music", nullptr); }

    static audio_effect pcm_effect(int32_t id, const std::vector<int16_t> &samples,
                                   uint16_t channels, uint32_t rate) {
        audio_effect e;
        e.id = id;
        e.format = wave_format_pcm(channels, rate, 16);
        e.data = pcm_bytes(samples);
        return e;
    }
    static audio_effect adpcm_effect(int32_t id, const std::vector<int16_t> &samples,
                                     uint16_t channels, uint16_t align) {
        audio_effect e;
        e.id = id;
        e.format = wave_format_adpcm(channels, 22050, align);
        e.data = adpcm_encode(samples.data(), samples.size() / channels, channels, align);
        return e;
    }
    // A pattern that tells every byte position apart.
    static std::vector<int16_t> pattern_samples(size_t count) {
        std::vector<int16_t> s(count);
        for (size_t i = 0; i < count; i++)
            s[i] = int16_t(i * 7 + 1);
        return s;
    }
    // The ring's bytes.
    static std::vector<uint8_t> ring_bytes(host_ds_buffer buffer, uint32_t size) {
        void *p1, *p2;
        uint32_t n1, n2;
        std::vector<uint8_t> out(size);
        EXPECT_EQ(host_ds_buffer_lock(buffer, 0, size, &p1, &n1, &p2, &n2, 0), HOST_DS_OK);
        memcpy(out.data(), p1, n1);
        return out;
    }
    // Plays frames of output, then runs one tick of the effect timer.
    static void tick(uint32_t frames) {
        host_sound_step(frames, nullptr);
        sound_effect_timer_proc(0, 0);
    }
    std::string root;
};
