// The gate's music as a player hears it: the program's sound goes to SDL's disk driver, a
// raw file of the mixed 44.1 kHz stereo output, while the gate's director starts music 1.
// What plays is a tune: notes of several pitches one after another, where the sample once
// held one tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/sample_run.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

class GateMusic : public SampleRun {
  protected:
    // The left channel of the first `seconds` of what the program played with no input.
    std::vector<int16_t> heard(double seconds) {
        const std::string raw = file("heard.raw");
        const std::string command =
            "env -u HARROWMERE_INPUT -u HARROWMERE_RECORD -u HARROWMERE_STATE_OUT " +
            base_environment() + " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw +
            " HARROWMERE_FIXED_CLOCK=17 HARROWMERE_FRAMES=3000 " + hang_guard() + " " +
            std::string(HM_PROGRAM_PATH);
        std::string output;
        EXPECT_EQ(run_command(command, &output), 0) << output;
        const std::vector<uint8_t> bytes = read(raw);
        std::vector<int16_t> left;
        const size_t frames = std::min(bytes.size() / 4, size_t(seconds * 44100));
        for (size_t i = 0; i < frames; i++)
            left.push_back(int16_t(bytes[4 * i] | bytes[4 * i + 1] << 8));
        return left;
    }
};

// The pitch of a stretch by its zero crossings, in hertz; 0 for near silence.
int pitch_of(const int16_t *s, size_t n) {
    double power = 0;
    int crossings = 0;
    for (size_t i = 0; i < n; i++) {
        power += double(s[i]) * s[i];
        if (i && (s[i - 1] < 0) != (s[i] < 0)) crossings++;
    }
    if (std::sqrt(power / double(n)) < 300) return 0;
    return int(std::lround(crossings * 44100.0 / double(n) / 2));
}

TEST_F(GateMusic, TheGatePlaysATuneOfSeveralNotes) {
    const std::vector<int16_t> left = heard(2.5);
    ASSERT_GE(left.size(), size_t(44100 * 3 / 2)) << "the music did not start";
    // Quarter-second stretches, each within a note of the 120-beat tune.
    std::vector<int> pitches;
    for (size_t at = 0; at + 11025 <= left.size(); at += 11025)
        if (const int p = pitch_of(&left[at], 11025)) pitches.push_back(p);
    ASSERT_GE(pitches.size(), 4u) << "the music is heard";
    const auto [low, high] = std::minmax_element(pitches.begin(), pitches.end());
    EXPECT_GE(*high - *low, 80) << "one held tone";
}

} // namespace
