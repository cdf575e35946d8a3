// hmdata audio: the sound data (audio.fmt and audio.dat, music.idx, WAV music).
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio_writer.h"
#include "bytes/bytes.h"
#include "tool_file.h"

// Makes the sound files: a whole sample set, one WAV from raw samples, or a music index from a
// list of names. run_audio picks the action and hands the WAV case, with its optional arguments,
// to run_wav. The WAV and the index are built in memory and written in one go, so bad arguments
// leave no output behind.
static int run_audio(int argc, char **argv);

HMDATA_COMMAND(audio_command, "audio",
               "audio sample SOUND_FOLDER MUSIC_FOLDER\n"
               "audio wav IN.pcm OUT.wav CHANNELS RATE [adpcm] [LOOP_START LOOP_END]\n"
               "audio idx OUT NAME...\n",
               run_audio);

// A WAV file from raw 16-bit little-endian samples, PCM or MS-ADPCM, with an optional
// loop in sample frames.
static int run_wav(int argc, char **argv) {
    if (argc < 6) return hmdata_usage(&audio_command, nullptr);
    std::vector<uint8_t> in;
    if (!tool_read_file(argv[2], &in)) {
        fprintf(stderr, "hmdata audio: cannot read %s\n", argv[2]);
        return 1;
    }
    int channels = atoi(argv[4]);
    long rate = atol(argv[5]);
    // Checked before the channel count is narrowed to 16 bits and used as a divisor below.
    if ((channels != 1 && channels != 2) || rate < 100 || rate > 100000)
        return hmdata_usage(&audio_command, "channels must be 1 or 2, rate 100 to 100000");
    // Index of the first optional argument; it moves past "adpcm" when that is there. What follows
    // must be both loop points or nothing: in "wav I O 2 22050 adpcm 0 1000" argc is 9 and at is
    // 7, so a loop is set, while a single extra number gets the usage.
    int at = 6;
    int adpcm = argc > at && !strcmp(argv[at], "adpcm");
    if (adpcm) at++;
    wav_music music;
    if (argc == at + 2) {
        music.loop = 1;
        music.loop_start = uint32_t(strtoul(argv[at], nullptr, 10));
        music.loop_end = uint32_t(strtoul(argv[at + 1], nullptr, 10));
    } else if (argc != at) {
        return hmdata_usage(&audio_command, nullptr);
    }
    if (adpcm) {
        // The block size grows with the channels: 512 bytes for mono, 1024 for stereo.
        uint16_t align = uint16_t(512 * channels);
        // An odd last byte is dropped. The encoder gets its length in sample frames: 4000 bytes of
        // stereo are 2000 samples and 1000 frames.
        std::vector<int16_t> samples(in.size() / 2);
        byte_reader r(in.data(), in.size());
        for (int16_t &sample : samples)
            sample = r.i16();
        music.format = wave_format_adpcm(uint16_t(channels), uint32_t(rate), align);
        music.data =
            adpcm_encode(samples.data(), samples.size() / channels, uint16_t(channels), align);
    } else {
        music.format = wave_format_pcm(uint16_t(channels), uint32_t(rate), 16);
        music.data = in;
    }
    std::vector<uint8_t> out = wav_build(music);
    if (!tool_write_file(argv[3], out.data(), out.size())) {
        fprintf(stderr, "hmdata audio: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

static int run_audio(int argc, char **argv) {
    if (argc >= 2 && !strcmp(argv[1], "sample") && argc == 4) {
        if (!audio_write_sample(argv[2], argv[3])) {
            fprintf(stderr, "hmdata audio: cannot write the sample sounds\n");
            return 1;
        }
        return 0;
    }
    if (argc >= 2 && !strcmp(argv[1], "wav")) return run_wav(argc, argv);
    if (argc >= 3 && !strcmp(argv[1], "idx")) {
        // The names start at argv[3]. With none given the list is empty and the index is still
        // written.
        std::string text = music_idx_text(std::vector<std::string>(argv + 3, argv + argc));
        if (!tool_write_file(argv[2], reinterpret_cast<const uint8_t *>(text.data()),
                             text.size())) {
            fprintf(stderr, "hmdata audio: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return hmdata_usage(&audio_command, nullptr);
}
