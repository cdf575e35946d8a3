// The real program on a machine without a working OpenGL: the offscreen video driver is
// given no EGL library, so no OpenGL window or context can be made. The software
// rasteriser still plays and shows the field as the OpenGL-presented Direct3D frame
// does; the Direct3D back end fails its start-up with a line that says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

using NoOpenGL = SampleRun;

const char NO_OPENGL[] = "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1"
                         " __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json";
// The field's pose follows the clock: the fixed one shows both runs the same pose.
const char FIELD_FRAME[] = " HARROWMERE_FIXED_CLOCK=17 HARROWMERE_SNAPSHOT_FRAME=30";

// Without OpenGL the Direct3D back end has no device: start-up fails with the reason,
// so the environment really takes OpenGL away.
TEST_F(NoOpenGL, TheDirect3DBackEndFailsItsStartUpAndSaysWhy) {
    use_direct3d();
    game_run r = run(40, NO_OPENGL);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("no OpenGL 3.3 context"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Failed to initialize DirectDraw and Direct3D\n"), std::string::npos)
        << r.output;
}

// The software rasteriser's frame, shown without OpenGL, matches the Direct3D frame that
// OpenGL drew and presented within 2 steps of 565 per channel on all but 3% of the
// pixels (the rasteriser takes whole-pixel vertices where OpenGL samples pixel centres).
TEST_F(NoOpenGL, TheSoftwareRasteriserPlaysAndShowsTheSameField) {
    std::string hw = root + "/hw.ppm", sw = root + "/sw.ppm";
    use_direct3d();
    game_run a = run(40, "HARROWMERE_SNAPSHOT=" + hw + FIELD_FRAME);
    ASSERT_EQ(a.exit_code, 0) << a.output;
    use_display_options("sw.cfg", "640 480 np hw nosys full nocaps alpha d3d2 sw");
    game_run b = run(40, std::string(NO_OPENGL) + " HARROWMERE_SNAPSHOT=" + sw + FIELD_FRAME);
    ASSERT_EQ(b.exit_code, 0) << b.output;
    EXPECT_EQ(b.output, "") << "a run without OpenGL has nothing to report";
    snapshot d3d = read_snapshot(hw), soft = read_snapshot(sw);
    ASSERT_EQ(soft.width, 640);
    ASSERT_EQ(soft.height, 480);
    ASSERT_EQ(d3d.width, 640);
    frame_difference d = compare_field_frames(d3d, soft);
    EXPECT_GT(d.lit, FIELD_PIXELS * 98 / 100);
    EXPECT_LE(d.differ, 640 * 480 * 3 / 100);

    // The gate's way out ends play through the closing movie, shown the same way.
    write_text(file("out.txt"), way_out_walk().lines());
    game_run whole = run(3000, std::string(NO_OPENGL) + " HARROWMERE_INPUT=" + file("out.txt"));
    EXPECT_EQ(whole.exit_code, 0) << whole.output;
}

// The files a running program has mapped, read once it has presented frame 30; then it is
// ended as a window close would end it. Empty when it ended first.
std::string mapped_while_running(const std::string &environment, const std::string &folder) {
    const std::string shot = folder + "/maps-frame.ppm", maps = folder + "/maps.txt";
    std::remove(shot.c_str());
    std::remove(maps.c_str());
    // The frame bound ends the program if the snapshot never comes.
    const std::string command = "env -u HARROWMERE_INPUT -u HARROWMERE_RECORD -u HARROWMERE_DEBUG"
                                " -u HARROWMERE_FIXED_CLOCK HARROWMERE_FRAMES=3000"
                                " HARROWMERE_SNAPSHOT=" +
                                shot + " " + environment + " " + std::string(HM_PROGRAM_PATH) +
                                " & pid=$!; while [ ! -e " + shot +
                                " ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done;"
                                " cat /proc/$pid/maps > " +
                                maps + " 2>/dev/null; kill -TERM $pid 2>/dev/null; wait $pid";
    std::string output;
    EXPECT_EQ(run_command(command, &output), 0) << output;
    std::ifstream in(maps);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The libraries of OpenGL and of Mesa's drivers, as the loader maps them.
const char *const GL_LIBRARIES[] = {"/libGL.",   "/libGLX",     "/libEGL", "/libGLdispatch",
                                    "/libglapi", "/libgallium", "_dri.so", "/libOpenGL"};

std::vector<std::string> gl_libraries_in(const std::string &maps) {
    std::vector<std::string> found;
    for (const char *name : GL_LIBRARIES)
        if (maps.find(name) != std::string::npos) found.push_back(name);
    return found;
}

using MappedLibraries = SampleRun;

// On a machine where OpenGL works, the software rasteriser's start-up still loads none of
// it; the Direct3D back end's does, which shows that the probe sees them.
TEST_F(MappedLibraries, OnlyTheDirect3DBackEndLoadsOpenGL) {
    use_display_options("sw.cfg", SOFTWARE_RASTERISER);
    const std::string sw_maps = mapped_while_running(base_environment(), root);
    ASSERT_NE(sw_maps.find("harrowmere"), std::string::npos) << "the program's maps were not read";
    EXPECT_EQ(gl_libraries_in(sw_maps), std::vector<std::string>());
    use_direct3d();
    const std::string d3d_maps = mapped_while_running(base_environment(), root);
    ASSERT_NE(d3d_maps.find("harrowmere"), std::string::npos) << "the program's maps were not read";
    EXPECT_NE(d3d_maps.find("/libEGL"), std::string::npos) << "no EGL library mapped on Direct3D";
}

} // namespace
