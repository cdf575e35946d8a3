// Writers of the sound data: wave format headers, an MS-ADPCM encoder, the effect
// directory and data (audio.fmt with its 750 records, audio.dat), music.idx and WAV
// music files with an optional sampler loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t AUDIO_EFFECT_COUNT = 750;
constexpr int32_t AUDIO_MUSIC_COUNT = 98;

// An 18-byte PCM format header.
std::vector<uint8_t> wave_format_pcm(uint16_t channels, uint32_t rate, uint16_t bits);
// An MS-ADPCM format: 18 bytes, then 32 extra bytes (samples per block, 7 coefficients).
std::vector<uint8_t> wave_format_adpcm(uint16_t channels, uint32_t rate, uint16_t block_align);
uint32_t adpcm_samples_per_block(uint16_t channels, uint16_t block_align);
// Encodes interleaved 16-bit frames into whole blocks; the last block is padded with
// silence.
std::vector<uint8_t> adpcm_encode(const int16_t *samples, size_t frames, uint16_t channels,
                                  uint16_t block_align);
// Interleaved 16-bit little-endian bytes of samples.
std::vector<uint8_t> pcm_bytes(const std::vector<int16_t> &samples);
// A sine tone of frames frames on every channel.
std::vector<int16_t> tone_samples(size_t frames, uint16_t channels, uint32_t rate, double hz,
                                  int16_t amplitude);

struct audio_effect {
    int32_t id = 0;              // 1 to 750
    std::vector<uint8_t> format; // 18 bytes, plus the extra bytes for MS-ADPCM
    std::vector<uint8_t> data;   // bytes in audio.dat
    uint8_t loop = 0;
    uint32_t loop_restart = 0; // PCM: offset inside the effect's data (made absolute)
    uint32_t loop_start = 0;   // MS-ADPCM: bytes of decoded data
    uint32_t loop_end = 0;
    // A nonzero extra-size field written into a PCM record (which the reader skips).
    uint16_t pcm_extra_field = 0;
};

// audio.fmt: 750 records, effects absent from the list have size 0; audio.dat: the
// effects' data one after another, in list order.
void audio_build(const std::vector<audio_effect> &effects, std::vector<uint8_t> *fmt,
                 std::vector<uint8_t> *dat);
// Writes audio.fmt and audio.dat into a host folder; 1 or 0.
int audio_write_files(const std::string &folder, const std::vector<audio_effect> &effects);

// One name a line, ending in a line feed.
std::string music_idx_text(const std::vector<std::string> &names);

struct wav_music {
    std::vector<uint8_t> format; // as above
    std::vector<uint8_t> data;
    int loop = 0;
    uint32_t loop_start = 0; // sample frames
    uint32_t loop_end = 0;
    // Chunks added after the data (and the loop), whole: identifier, size, content.
    std::vector<uint8_t> trailing;
};

// A RIFF WAVE file: "fmt " (16 bytes for PCM, 18 + extra for MS-ADPCM), a "fact"
// chunk for MS-ADPCM, "data", then "smpl" when looping; odd chunks get a pad byte.
std::vector<uint8_t> wav_build(const wav_music &music);
// One whole chunk.
std::vector<uint8_t> riff_chunk(const char id[4], const std::vector<uint8_t> &content);

// A small sound set for the sample data: tones for effects 1 to 4 and 43, a streamed
// effect 60 and a looping MS-ADPCM effect 61 in the sound folder; music.idx naming
// music 1 and 2 and their WAV files (a looping PCM tone, a looping MS-ADPCM tone) in
// the music folder. 1 or 0.
int audio_write_sample(const std::string &sound_folder, const std::string &music_folder);
