// The gate's music (music 1, "gate.wav"): a short tune of the sample's own, so that a
// player hears it start, loop and stop: a two-bar opening played once, then a
// four-bar melody over a bass line that loops back to its first note.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "audio_writer.h"
#include "sample.h"
#include "tool_file.h"

namespace {

constexpr uint32_t RATE = 22050;
constexpr uint32_t BEAT = RATE / 2; // 120 beats a minute
constexpr int REST = -1;

// Semitones from A4 (440 Hz), one a beat; the opening's two bars, then the loop's four.
const int OPENING[] = {-9, -5, -2, 3, 2, -2, -5, REST};
const int MELODY[] = {3, 5, 7, 3, 8, 7, 5, REST, 2, -2, 0, 2, 3, REST, 3, REST};
// The bass a bar (four beats) at a time, an octave and more below.
const int BASS_OPENING[] = {-21, -21};
const int BASS[] = {-21, -16, -14, -21};

double hz(int semitones) {
    return 440.0 * std::pow(2.0, semitones / 12.0);
}

// A plucked note: a quick rise, then a fall over its length; odd harmonics for a reedy sound.
void add_note(std::vector<float> *mix, size_t at, size_t length, int note, float volume) {
    if (note == REST) return;
    const double f = hz(note);
    for (size_t i = 0; i < length && at + i < mix->size(); i++) {
        const double t = double(i) / RATE;
        const double rise = std::min(1.0, double(i) / (RATE * 0.01));
        const double fall = 1.0 - double(i) / double(length);
        const double wave = std::sin(2 * M_PI * f * t) + 0.3 * std::sin(6 * M_PI * f * t) +
                            0.1 * std::sin(10 * M_PI * f * t);
        (*mix)[at + i] += float(volume * rise * fall * fall * wave);
    }
}

template <size_t N, size_t M>
void add_part(std::vector<float> *mix, size_t from, const int (&melody)[N], const int (&bass)[M]) {
    for (size_t k = 0; k < N; k++)
        add_note(mix, from + k * BEAT, BEAT, melody[k], 0.35f);
    for (size_t k = 0; k < M; k++)
        add_note(mix, from + k * 4 * BEAT, 4 * BEAT, bass[k], 0.3f);
}

} // namespace

std::vector<int16_t> sample_gate_tune(uint32_t *loop_start, uint32_t *loop_end) {
    const size_t opening = std::size(OPENING) * BEAT, loop = std::size(MELODY) * BEAT;
    std::vector<float> mix(opening + loop, 0.0f);
    add_part(&mix, 0, OPENING, BASS_OPENING);
    add_part(&mix, opening, MELODY, BASS);
    std::vector<int16_t> stereo(mix.size() * 2);
    for (size_t i = 0; i < mix.size(); i++) {
        const float v = std::fmax(-1.0f, std::fmin(1.0f, mix[i] * 0.5f));
        stereo[2 * i] = stereo[2 * i + 1] = int16_t(std::lround(v * 20000));
    }
    *loop_start = uint32_t(opening);
    *loop_end = uint32_t(opening + loop);
    return stereo;
}

int sample_music_files(const std::string &music_folder, std::string *error) {
    wav_music music;
    music.format = wave_format_pcm(2, RATE, 16);
    music.data = pcm_bytes(sample_gate_tune(&music.loop_start, &music.loop_end));
    music.loop = 1;
    const std::vector<uint8_t> bytes = wav_build(music);
    const std::string idx = music_idx_text({"gate", "tonead"});
    const std::string wav = music_folder + "/gate.wav";
    if (!tool_write_file((music_folder + "/music.idx").c_str(),
                         reinterpret_cast<const uint8_t *>(idx.data()), idx.size()) ||
        !tool_write_file(wav.c_str(), bytes.data(), bytes.size())) {
        *error = music_folder + ": the gate's music could not be written";
        return 0;
    }
    // The held tone the sound writer leaves as music 1 is not the sample's any more.
    std::remove((music_folder + "/tone.wav").c_str());
    return 1;
}
