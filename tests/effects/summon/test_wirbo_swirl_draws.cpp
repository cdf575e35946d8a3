// SUMMON/wirbo's swirl spawner: what each draw of the generator becomes, in the order the
// spawner draws them (a swapped pair of draws gives a swirl another tilt).
#include <gtest/gtest.h>

#include <cstring>

#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "effects/summon/wirbo.h"
#include "host/host_rand.h"

namespace {

// The swirl's own bytes: its spawn frame, position, fall speed, then its angle bytes x, y, z.
constexpr size_t SWIRL_ANGLE_BYTES = 10;

TEST(WirboSwirl, DrawsItsAngleBytesXThenZThenY) {
    fx_harness::begin();
    const int16_t spawner = add_effect_task(fx_wirbo_swirl_spawner);
    ASSERT_GE(spawner, 0);
    // Frame 0 spawns nothing (rate 128 of 256); frame 1 spawns one swirl.
    fx_harness::frame();
    ASSERT_EQ(effect_tasks.live, 1);
    const uint32_t seed = 4242;
    host_srand(seed);
    int draws[8];
    for (int &d : draws)
        d = host_rand();
    host_srand(seed);
    fx_harness::frame();
    int swirl = -1;
    for (int i = 0; i < EFFECT_TASK_SLOTS; i++)
        if (effect_tasks.routine[i] && i != spawner) swirl = i;
    ASSERT_GE(swirl, 0);
    uint8_t angle[3];
    memcpy(angle, effect_tasks.slot[swirl].bytes + SWIRL_ANGLE_BYTES, 3);
    const auto tilt = [](int v) { return uint8_t(((v & 0x3f) - 32) >> 4); };
    ASSERT_NE(tilt(draws[4]), tilt(draws[5])) << "a seed whose x and z tilts differ";
    // Draws 0-3 place the swirl and give its fall; 4, 5 and 6 are the angle bytes x, z, y.
    EXPECT_EQ(angle[0], tilt(draws[4]));
    EXPECT_EQ(angle[2], tilt(draws[5]));
    // The swirl ran once in the frame it was added: its y byte turned by 16.
    EXPECT_EQ(angle[1], uint8_t((draws[6] & 0xff) + 16));
    fx_harness::end();
}

} // namespace
