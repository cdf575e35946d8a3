// The gate's tune: an opening played once, then a loop that ends where the data ends and
// starts on a note, so that the music is heard to start and to loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sample.h"

namespace {

double loudness(const std::vector<int16_t> &stereo, size_t from, size_t frames) {
    double power = 0;
    for (size_t i = from; i < from + frames; i++)
        power += double(stereo[2 * i]) * stereo[2 * i];
    return std::sqrt(power / double(frames));
}

TEST(sample_music, the_gate_tune_loops_after_its_opening) {
    uint32_t start = 0, end = 0;
    const std::vector<int16_t> tune = sample_gate_tune(&start, &end);
    ASSERT_GT(start, 0u) << "an opening before the loop";
    EXPECT_EQ(size_t(end) * 2, tune.size()) << "the loop ends with the data";
    EXPECT_GT(end - start, start) << "the loop is the longer part";
    // The loop's first beat sounds a note; the opening's last beat is a rest.
    EXPECT_GT(loudness(tune, start, 2000), 1000.0);
    EXPECT_LT(loudness(tune, start - 2000, 2000), 300.0);
    for (size_t i = 0; i < tune.size(); i += 2)
        ASSERT_EQ(tune[i], tune[i + 1]) << "both channels the same";
}

} // namespace
