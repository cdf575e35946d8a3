// The rasteriser threads chosen for Mesa's software OpenGL: one for the game's frame
// whatever the machine, more only for a larger frame on a machine with cores to spare.
#include <gtest/gtest.h>

#include "host/host_display.h"

namespace {

TEST(HostGlThreads, OneThreadForTheGamesFrameMoreOnlyForLargerFramesAndSpareCores) {
    struct {
        int cores, width, height, threads;
    } const cases[] = {
        {1, 640, 480, 1},      {2, 640, 480, 1},
        {11, 640, 480, 1},     {64, 640, 480, 1},
        {0, 640, 480, 1},      {-3, 640, 480, 1},
        {16, 0, 0, 1},         {16, -640, 480, 1},
        {16, 641, 480, 2},     {16, 1280, 960, 4},
        {8, 1280, 960, 2},     {3, 1920, 1080, 1},
        {256, 8192, 8192, 16}, {256, 1 << 30, 1 << 30, 16},
    };
    for (const auto &c : cases)
        EXPECT_EQ(host_gl_raster_threads(c.cores, c.width, c.height), c.threads)
            << c.cores << " cores, " << c.width << "x" << c.height;
}

} // namespace
