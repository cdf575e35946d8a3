// The real program, headless, on the sample data set that mksample builds into a fresh
// folder: play runs through the hub's modules until the player ends it (the gate's way
// out plays the closing movie), or the frame bound closes the window; a missing archive ends the
// program with a failure and the line that says what was missing; a damaged kernel.bin never hangs
// the start-up. A hang shows as the time-out's status, a crash as a signal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

using Game = SampleRun;

// Walking over the gate's way out ends play through the closing movie, long before the
// frame bound, which only catches a run that does not end.
TEST_F(Game, TheWayOutEndsPlayThroughTheClosingMovie) {
    write_text(file("out.txt"), way_out_walk().lines());
    game_run r = run(3000, "HARROWMERE_DEBUG=1 HARROWMERE_INPUT=" + file("out.txt"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Opening movie: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("demo.avi"), std::string::npos) << r.output;
}

TEST_F(Game, ABoundedRunClosesTheWindowInTheFieldAndExitsCleanly) {
    game_run r = run(20);
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The fixed clock shows every run the same pose of the player's figure.
const char FIELD_FRAME[] = "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_SNAPSHOT_FRAME=30";

// The field frame: the gate's background lies over the whole field.
TEST_F(Game, TheFieldShowsTheBackgroundOverTheWholeField) {
    std::string shot = root + "/field.ppm";
    game_run r = run(40, "HARROWMERE_SNAPSHOT=" + shot + " " + FIELD_FRAME);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    snapshot s = read_snapshot(shot);
    ASSERT_EQ(s.width, 640);
    ASSERT_EQ(s.height, 480);
    frame_difference d = compare_field_frames(s, s);
    EXPECT_GT(d.lit, FIELD_PIXELS * 98 / 100);
    EXPECT_EQ(s.at(5, 5), 0u) << "the rows above the field stay clear";
}

// The same field frame with the software rasteriser chosen by the display option file:
// it matches the Direct3D frame within 2 steps of 565 per channel on all but 3% of the
// pixels (the rasteriser takes whole-pixel vertices where OpenGL samples pixel centres,
// so slanted edges differ by a pixel here and there).
TEST_F(Game, TheSoftwareRasteriserShowsTheSameField) {
    std::string hw = root + "/hw.ppm", sw = root + "/sw.ppm";
    use_direct3d();
    game_run a = run(40, "HARROWMERE_SNAPSHOT=" + hw + " " + FIELD_FRAME);
    ASSERT_EQ(a.exit_code, 0) << a.output;
    use_display_options("sw.cfg", "640 480 np hw nosys full nocaps alpha d3d2 sw");
    game_run b = run(40, "HARROWMERE_SNAPSHOT=" + sw + " " + FIELD_FRAME);
    ASSERT_EQ(b.exit_code, 0) << b.output;
    snapshot d3d = read_snapshot(hw), soft = read_snapshot(sw);
    ASSERT_EQ(soft.width, 640);
    ASSERT_EQ(soft.height, 480);
    ASSERT_EQ(d3d.width, 640);
    frame_difference d = compare_field_frames(d3d, soft);
    EXPECT_GT(d.lit, FIELD_PIXELS * 98 / 100);
    EXPECT_LE(d.differ, 640 * 480 * 3 / 100);
}

// The same field frame on the first Direct3D device (execute buffers), chosen by the
// display option file: the same within the same allowance.
TEST_F(Game, TheExecuteBufferFlavourShowsTheSameField) {
    std::string second = root + "/d3d2.ppm", first = root + "/d3d1.ppm";
    use_direct3d();
    game_run a = run(40, "HARROWMERE_SNAPSHOT=" + second + " " + FIELD_FRAME);
    ASSERT_EQ(a.exit_code, 0) << a.output;
    use_display_options("d3d1.cfg", "640 480 np hw nosys full nocaps alpha nod3d2 dx");
    game_run b = run(40, "HARROWMERE_SNAPSHOT=" + first + " " + FIELD_FRAME);
    ASSERT_EQ(b.exit_code, 0) << b.output;
    snapshot d3d2 = read_snapshot(second), d3d1 = read_snapshot(first);
    ASSERT_EQ(d3d1.width, 640);
    ASSERT_EQ(d3d1.height, 480);
    ASSERT_EQ(d3d2.width, 640);
    frame_difference d = compare_field_frames(d3d2, d3d1);
    EXPECT_GT(d.lit, FIELD_PIXELS * 98 / 100);
    EXPECT_LE(d.differ, 640 * 480 * 3 / 100);
}

// The archive's debug line is the one line on standard error, and the debug setting
// shows it among the engine's other debug lines.
TEST_F(Game, AMissingArchiveEndsTheProgramWithAFailureAndSaysWhichOne) {
    for (const char *archive : {"moviecam/moviecam.lgp", "field/fdemo.lgp", "wm/world_us.lgp"}) {
        SCOPED_TRACE(archive);
        std::filesystem::rename(data(archive), data(archive) + ".gone");
        // The game's own path: the data path of the settings file and the archive's name.
        const std::string line_text = std::string("Failed to load: \\kv3\\data\\") + archive + "\n";
        game_run r = run(600);
        EXPECT_NE(r.exit_code, 0) << r.output;
        EXPECT_NE(r.exit_code, TIMED_OUT) << "hang";
        EXPECT_EQ(r.output, line_text);

        game_run debug = run(600, "HARROWMERE_DEBUG=1");
        EXPECT_NE(debug.exit_code, 0) << debug.output;
        EXPECT_NE(debug.output.find("INITIALIZE DD/D3D START \n"), std::string::npos)
            << debug.output;
        size_t line = debug.output.find(line_text);
        EXPECT_NE(line, std::string::npos) << debug.output;
        EXPECT_EQ(debug.output.find("Failed to load", line + 1), std::string::npos)
            << "shown twice";
        std::filesystem::rename(data(archive) + ".gone", data(archive));
    }
}

TEST_F(Game, ADamagedKernelNeverHangsTheStartUp) {
    std::vector<uint8_t> kernel = read(data("kernel/kernel.bin"));
    ASSERT_GT(kernel.size(), 100u);
    std::vector<uint8_t> truncated(kernel.begin(), kernel.begin() + kernel.size() / 2);
    // A first section whose packed length runs far past the file, and one whose member is
    // not a gzip member at all.
    std::vector<uint8_t> oversized = {0xF0, 0xFF, 0x00, 0x10, 0x01, 0x00, 0x1F, 0x8B, 0x08};
    std::vector<uint8_t> garbage(600);
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] = uint8_t(i * 37 + 11);
    garbage[0] = 0x40;
    garbage[1] = 0x00;
    for (const std::vector<uint8_t> *damaged : {&truncated, &oversized, &garbage}) {
        write(data("kernel/kernel.bin"), *damaged);
        // The clock the frames move: the bound is 300 frames of work, not of waiting.
        game_run r = run(300, "HARROWMERE_FIXED_CLOCK=17");
        EXPECT_NE(r.exit_code, TIMED_OUT) << "hang";
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }
}

} // namespace
