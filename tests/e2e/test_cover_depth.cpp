// The arch's curtain on the gate is a cover: its tiles lie at the curtain's own depth, and
// the player's figure, which the field draws through the same projection, is drawn over
// them while it stands in front of the curtain and hidden by them once it stands behind.
// The figure's blue tunic is the one blue on the curtain and the arch around it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/sample_run.h"

namespace {

// Where the curtain hangs on the screen while the camera follows the player up to it.
constexpr int CURTAIN_X0 = 262, CURTAIN_Y0 = 86, CURTAIN_X1 = 358, CURTAIN_Y1 = 176;
constexpr int WALK_FROM = 5;

int tunic_pixels_on_the_curtain(const snapshot &s) {
    int n = 0;
    for (int y = CURTAIN_Y0; y < CURTAIN_Y1; y++)
        for (int x = CURTAIN_X0; x < CURTAIN_X1; x++) {
            const uint32_t c = s.at(x, y);
            const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
            if (b > r + 40 && b > g + 40) n++;
        }
    return n;
}

class CoverDepth : public SampleRun {
  protected:
    // Up held from WALK_FROM to `stop`; frame `frame` kept.
    snapshot walked(const std::string &name, int stop, int frame) {
        write_text(file(name + ".txt"), std::to_string(WALK_FROM) + " key 0xC8 down\n" +
                                            std::to_string(stop) + " key 0xC8 up\n");
        game_run r =
            run(frame + 5, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file(name + ".txt") +
                               " HARROWMERE_SNAPSHOT=" + file(name + ".ppm") +
                               " HARROWMERE_SNAPSHOT_FRAME=" + std::to_string(frame));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return read_snapshot(file(name + ".ppm"));
    }
};

TEST_F(CoverDepth, TheFigureBeforeTheCurtainIsDrawnOverItAndHiddenBehindIt) {
    // Walking 4 units a frame from the start (y -611), the figure stops at about y -711,
    // -723 and -735: each in front of the curtain (y -752), its head and tunic over its
    // tiles.
    for (int stop : {30, 33, 36}) {
        SCOPED_TRACE(stop);
        const snapshot front = walked("front" + std::to_string(stop), stop, 45);
        ASSERT_EQ(front.width, 640);
        EXPECT_GT(tunic_pixels_on_the_curtain(front), 300);
    }
    // Held on, the figure passes behind the curtain, which hides it.
    const snapshot behind = walked("behind", 60, 46);
    ASSERT_EQ(behind.width, 640);
    EXPECT_EQ(tunic_pixels_on_the_curtain(behind), 0);
}

} // namespace
