// Running the real program headless on a fresh sample data set: the fixture that
// builds the set with mksample, runs the program with more settings and reads back
// what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "menu/game_state.h"
#include "support/process.h"
#include "support/test_folder.h"
#include "support/test_paths.h"
#include "support/test_sample.h"

struct game_run {
    int exit_code; // -1 when the program died of a signal
    std::string output;
};

constexpr int TIMED_OUT = 124;

// A presented frame, read back from the binary PPM snapshot the host writes; empty when
// the file is missing or is not one.
struct snapshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t *p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

inline snapshot read_snapshot(const std::string &path) {
    snapshot s;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> s.width >> s.height >> max;
    in.get();
    if (magic != "P6" || s.width <= 0 || s.height <= 0) return {};
    s.rgb.resize(size_t(s.width) * size_t(s.height) * 3);
    in.read(reinterpret_cast<char *>(s.rgb.data()), std::streamsize(s.rgb.size()));
    if (!in) return {};
    return s;
}

// The largest difference of two colours in steps of 565.
inline int colour_steps_565(uint32_t a, uint32_t b) {
    auto q = [](uint32_t c, int shift, int max) {
        return int(std::lround(double(c >> shift & 255) * max / 255.0));
    };
    int d = 0;
    for (auto [shift, max] : {std::pair{16, 31}, std::pair{8, 63}, std::pair{0, 31}})
        d = std::max(d, std::abs(q(a, shift, max) - q(b, shift, max)));
    return d;
}

// Colour channels of a snapshot pixel; the windows' gradient fill (blue over dark blue)
// and the glyph ink of the text colour white (7).
inline uint8_t red(uint32_t c) {
    return uint8_t(c >> 16);
}
inline uint8_t green(uint32_t c) {
    return uint8_t(c >> 8);
}
inline uint8_t blue(uint32_t c) {
    return uint8_t(c);
}
inline bool fill(uint32_t c) {
    return blue(c) > red(c) + 30 && blue(c) > green(c) + 30;
}
inline bool white(uint32_t c) {
    return red(c) > 200 && green(c) > 200 && blue(c) > 200;
}

// The pixels of a rectangle that pass `test`.
template <typename Test> int count(const snapshot &s, int x, int y, int w, int h, Test test) {
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (test(s.at(i, j))) n++;
    return n;
}

// Two 640x480 frames of the sample field: the pixels more than 2 steps of 565 apart, and
// the lit pixels of the second frame's field rows (16-463), where the background lies.
struct frame_difference {
    int differ = 0;
    int lit = 0;
};

constexpr int FIELD_PIXELS = 640 * 448;

inline frame_difference compare_field_frames(const snapshot &reference, const snapshot &other) {
    frame_difference d;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            if (colour_steps_565(reference.at(x, y), other.at(x, y)) > 2) d.differ++;
            if (y >= 16 && y < 464 && other.at(x, y) != 0) d.lit++;
        }
    return d;
}

// Little-endian fields of a saved state.
inline uint16_t state_u16(const std::vector<uint8_t> &state, size_t at) {
    return uint16_t(state[at] | state[at + 1] << 8);
}
inline uint32_t state_u32(const std::vector<uint8_t> &state, size_t at) {
    return uint32_t(state_u16(state, at)) | uint32_t(state_u16(state, at + 2)) << 16;
}

// Where a saved state puts the player: the location the field stores when the menu opens.
struct location {
    uint16_t map;
    int16_t x, y;
    uint16_t triangle;
};

inline location saved_location(const std::vector<uint8_t> &state) {
    return {state_u16(state, GS_LOC_MAP_ID), int16_t(state_u16(state, GS_LOC_X)),
            int16_t(state_u16(state, GS_LOC_Y)), state_u16(state, GS_LOC_TRIANGLE)};
}

// The display options of the software rasteriser, by the data root's APP.CFG.
constexpr const char *SOFTWARE_RASTERISER = "640 480 np hw nosys full nocaps alpha d3d2 sw";

// A program run longer than this is a hang: a run ends by its frame bound or its input long
// before, however busy the machine.
constexpr int HANG_GUARD_SECONDS = 600;

class SampleRun : public testing::Test {
  protected:
    // Every run has a sample set of its own in the case's folder, and draws on the software
    // rasteriser, at a third of the cost of Direct3D on Mesa's software OpenGL with the same
    // pictures; a test about the Direct3D back end calls use_direct3d(). HM_E2E_DIRECT3D=1
    // runs every test on Direct3D.
    void SetUp() override {
        root = test_folder();
        const std::string copied = copy_sample(root);
        ASSERT_EQ(copied, "");
        const char *direct3d = getenv("HM_E2E_DIRECT3D");
        if (!direct3d || std::string(direct3d) != "1")
            use_display_options("sw.cfg", SOFTWARE_RASTERISER);
    }

    // The default display options: the Direct3D back end, drawn by Mesa in one thread.
    void use_direct3d() {
        taken.clear();
        std::filesystem::remove(root + "/APP.CFG");
        std::filesystem::remove(root + "/sw.cfg");
    }

    // The settings every run has: headless, on the sample set.
    // In the sanitizer build the leak checker leaves dynamic TLS untracked in the program: the
    // loader lays out the GL driver's blocks in a way its tracker can misread, whose tracer then
    // faults at exit. The blocks are still reached through the heap, so no leak goes unseen.
    std::string base_environment() const {
        return "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1"
               " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0\""
               " HARROWMERE_REGISTRY=" +
               root + "/harrowmere.reg HARROWMERE_ROOT=" + root;
    }
    // `frames` 0: no frame bound; nothing but the input (the way out, Ctrl+Q) ends play then.
    // `extra`: more variables.
    game_run run(long frames, const std::string &extra = "") {
        std::string command = "env -u HARROWMERE_INPUT -u HARROWMERE_RECORD"
                              " -u HARROWMERE_FIXED_CLOCK -u HARROWMERE_DEBUG"
                              " -u HARROWMERE_STATE_OUT -u HARROWMERE_FRAMES";
        if (frames) command += " HARROWMERE_FRAMES=" + std::to_string(frames);
        if (!extra.empty()) command += " " + extra;
        command +=
            " " + base_environment() + " " + hang_guard() + " " + std::string(HM_PROGRAM_PATH);
        game_run result;
        result.exit_code = run_command(command, &result.output);
        if (result.exit_code == TIMED_OUT) result.output += hang_guard_fired();
        return result;
    }
    // The command that runs a program under the hang guard, and the line its firing adds.
    static std::string hang_guard() {
        return "timeout -k 10 " + std::to_string(HANG_GUARD_SECONDS);
    }
    static std::string hang_guard_fired() {
        return "\nhang guard: the program ran " + std::to_string(HANG_GUARD_SECONDS) +
               " s of wall time and was stopped; its frame bound or its input should have ended "
               "it long before\n";
    }
    // Chooses the display options by the data root's APP.CFG, which names the option file.
    void use_display_options(const std::string &file_name, const std::string &words) {
        taken.clear();
        write_text(root + "/APP.CFG", file_name + "\n");
        write_text(root + "/" + file_name, words + "\n");
    }
    std::string data(const std::string &name) const { return root + "/kv3/data/" + name; }
    std::string file(const std::string &name) const { return root + "/" + name; }
    void write(const std::string &path, const std::vector<uint8_t> &bytes) {
        taken.clear();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    void write_text(const std::string &path, const std::string &text) {
        if (path != file("play.txt")) taken.clear();
        std::ofstream out(path, std::ios::trunc);
        out << text;
    }
    // Plays the recorded input with the fixed clock for at most `frames` frames; the saved
    // state at the end, empty when the run failed.
    std::vector<uint8_t> play(const std::string &input, long frames,
                              const std::string &extra = "") {
        write_text(file("play.txt"), input);
        std::remove(file("play.state").c_str());
        game_run r = run(frames, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file("play.txt") +
                                     " HARROWMERE_STATE_OUT=" + file("play.state") + " " + extra);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        std::vector<uint8_t> state = read(file("play.state"));
        EXPECT_EQ(state.size(), size_t(GAME_STATE_SIZE)) << r.output;
        return state.size() == size_t(GAME_STATE_SIZE) ? state : std::vector<uint8_t>();
    }
    // The settings that write presented frame `frame` to the file `name`.
    std::string snapshot_at(int frame, const std::string &name) const {
        return "HARROWMERE_SNAPSHOT_FRAME=" + std::to_string(frame) +
               " HARROWMERE_SNAPSHOT=" + file(name);
    }
    // Takes presented frames `frames` of the recorded input's run in one run, which ends just
    // after the last, for frame_of to hand out: a test that judges many frames of one input
    // names them first and plays it once. Each frame is the one a run ending after it shows
    // (the fixed clock repeats a run exactly). Writing a file through the fixture (but the
    // play input) or choosing the display options drops what was taken. With `until` the run
    // goes on to that frame; the saved state it ends with is returned.
    std::vector<uint8_t> take_frames(const std::string &input, const std::vector<int> &frames,
                                     long until = 0) {
        std::string list;
        int last = 0;
        for (int f : frames) {
            list += (list.empty() ? "" : ",") + std::to_string(f);
            last = std::max(last, f);
            std::remove(taken_file(f).c_str());
        }
        std::vector<uint8_t> state = play(input, std::max(until, long(last) + 2),
                                          "HARROWMERE_SNAPSHOT_FRAME=" + list +
                                              " HARROWMERE_SNAPSHOT=" + file("taken-%d.ppm"));
        for (int f : frames) {
            taken[{input, f}] = read_snapshot(taken_file(f));
            std::remove(taken_file(f).c_str());
        }
        return state;
    }
    // Presented frame `frame` of the recorded input's run, which ends just after it.
    snapshot frame_of(const std::string &input, int frame) {
        auto was_taken = taken.find({input, frame});
        if (was_taken != taken.end()) {
            EXPECT_EQ(was_taken->second.width, 640) << "frame " << frame;
            return was_taken->second;
        }
        std::remove(file("frame.ppm").c_str());
        play(input, frame + 2, snapshot_at(frame, "frame.ppm"));
        snapshot s = read_snapshot(file("frame.ppm"));
        EXPECT_EQ(s.width, 640) << "frame " << frame;
        return s;
    }
    static std::vector<uint8_t> read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::string root;

  private:
    std::string taken_file(int frame) const {
        return file("taken-" + std::to_string(frame) + ".ppm");
    }
    std::map<std::pair<std::string, int>, snapshot> taken;
};
