// The harness's frames: several presented frames taken in one run are, byte for byte, the
// frames that runs ending just after each of them show, on either back end.
#include <gtest/gtest.h>

#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

using Snapshots = SampleRun;

TEST_F(Snapshots, FramesTakenInOneRunAreThoseOfRunsEndingAfterEach) {
    // A walk right, and the main menu sliding in over the field.
    const std::string input = recorded_input().hold(KEY_RIGHT, 5, 30).press(KEY_MENU, 40).lines();
    const int frames[] = {36, 48, 60};
    for (bool direct3d : {false, true}) {
        SCOPED_TRACE(direct3d ? "Direct3D" : "software rasteriser");
        if (direct3d) use_direct3d();
        take_frames(input, {frames[0], frames[1], frames[2]});
        snapshot taken[3];
        for (int i = 0; i < 3; i++)
            taken[i] = frame_of(input, frames[i]);
        EXPECT_NE(taken[0].rgb, taken[2].rgb) << "the menu came in";
        // Choosing the options again drops the frames taken: each is played anew.
        if (direct3d)
            use_direct3d();
        else
            use_display_options("sw.cfg", SOFTWARE_RASTERISER);
        for (int i = 0; i < 3; i++) {
            const snapshot alone = frame_of(input, frames[i]);
            ASSERT_FALSE(alone.rgb.empty());
            EXPECT_EQ(taken[i].rgb, alone.rgb) << "frame " << frames[i];
        }
    }
}

} // namespace
