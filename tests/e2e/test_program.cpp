// The real program, run headless without its data as a new user meets it: without a
// settings file it says which file it looked for before any window opens; with one
// but no data, start-up fails at the first archive; with no display it says so and how to
// run headless. All end with a failure status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"
#include "support/test_folder.h"
#include "support/test_paths.h"

namespace {

std::string run_in(const std::string &folder, const std::string &settings, int *code,
                   const std::string &video = "SDL_VIDEODRIVER=offscreen") {
    std::string output;
    *code = run_command("cd " + folder + " && env -u HARROWMERE_REGISTRY -u HARROWMERE_ROOT " +
                            "-u HARROWMERE_DEBUG " + settings + " " + video +
                            " SDL_AUDIODRIVER=dummy HARROWMERE_FRAMES=20 timeout 600 " +
                            HM_PROGRAM_PATH,
                        &output);
    return output;
}

TEST(Program, WithoutSettingsFileNamesTheFileLookedForAndFails) {
    const std::filesystem::path folder = test_folder();
    struct {
        std::string settings;
        std::string looked_for;
    } cases[] = {
        {"", (folder / "harrowmere.reg").string()},
        {"HARROWMERE_REGISTRY=/nonexistent/game.reg", "/nonexistent/game.reg"},
    };
    for (const auto &c : cases) {
        int code = 0;
        std::string output = run_in(folder.string(), c.settings, &code);
        EXPECT_EQ(code, 1) << output;
        EXPECT_EQ(output, "No settings file at " + c.looked_for +
                              ": set HARROWMERE_REGISTRY to one, or start the game with "
                              "scripts/play\n");
    }
}

TEST(Program, WithoutDataSaysWhichArchiveIsMissingAndFails) {
    const std::filesystem::path folder = test_folder();
    std::ofstream(folder / "harrowmere.reg") << "# no paths: the defaults\n";
    int code = 0;
    std::string output = run_in(folder.string(), "", &code);
    EXPECT_EQ(code, 1) << output;
    // The missing sound files are said as start-up meets them; the archive ends it.
    const std::string last = "Failed to load: /kv3/data/moviecam/moviecam.lgp\n";
    ASSERT_GE(output.size(), last.size()) << output;
    EXPECT_EQ(output.substr(output.size() - last.size()), last);
}

// A data path from the settings that cannot serve is named with the settings file: one
// too long for the game's path buffers is replaced by the default (and said), one that
// leads to no folder fails the first archive, saying whose value it was.
TEST(Program, ADataPathThatCannotServeNamesTheSettingsFile) {
    const std::filesystem::path folder = test_folder();
    const std::string reg = (folder / "harrowmere.reg").string();
    struct {
        std::string data_path, said;
        int code;
    } cases[] = {
        {std::string(400, 'y'),
         reg + ": Registry value DataPath is too long (401 bytes), using the default\n", 1},
        {"\\nowhere\\",
         "Failed to load: \\nowhere\\moviecam/moviecam.lgp: DataPath \"\\nowhere\\\" of " + reg +
             " leads to no folder\n",
         1},
    };
    for (const auto &c : cases) {
        std::ofstream(reg) << "DataPath=" << c.data_path << "\n";
        int code = 0;
        std::string output = run_in(folder.string(), "HARROWMERE_REGISTRY=" + reg, &code);
        EXPECT_EQ(code, c.code) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}

// The program takes --help alone: it prints the settings and starts nothing; any other
// argument is refused with status 2 before anything starts, settings file or not.
TEST(Program, HelpPrintsTheSettingsAndAnUnknownArgumentIsRefused) {
    const std::filesystem::path folder = test_folder();
    const std::string program = std::string(HM_PROGRAM_PATH);
    std::string output;
    EXPECT_EQ(run_command("cd " + folder.string() + " && " + program + " --help", &output), 0);
    EXPECT_EQ(output.rfind("Usage: harrowmere [--help]\n", 0), 0u) << output;
    for (const char *name :
         {"HARROWMERE_REGISTRY", "HARROWMERE_ROOT", "HARROWMERE_FRAMES", "HARROWMERE_SNAPSHOT ",
          "HARROWMERE_SNAPSHOT_FRAME", "HARROWMERE_INPUT", "HARROWMERE_RECORD",
          "HARROWMERE_FIXED_CLOCK", "HARROWMERE_STATE_OUT", "HARROWMERE_DEBUG"})
        EXPECT_NE(output.find(name), std::string::npos) << name;
    for (const char *argument : {"--frames=20", "play", "-x"}) {
        EXPECT_EQ(run_command("cd " + folder.string() + " && " + program + " " + argument, &output),
                  2)
            << argument;
        EXPECT_EQ(output, "harrowmere: unknown argument \"" + std::string(argument) +
                              "\" (the program takes none but --help)\n");
    }
}

// A run control that cannot be used ends the program with one line naming it and its value
// and status 1, before the settings file is looked for or a window opens: a headless run
// with a frame bound that is no number would otherwise run until something kills it.
TEST(Program, ARunControlThatCannotBeUsedEndsTheProgram) {
    const std::filesystem::path folder = test_folder();
    const std::string missing = (folder / "none.txt").string();
    const struct {
        std::string setting, said;
    } cases[] = {
        {"HARROWMERE_FRAMES=abc", "HARROWMERE_FRAMES is not a frame count (0 or more): \"abc\"\n"},
        {"HARROWMERE_FRAMES=-5", "HARROWMERE_FRAMES is not a frame count (0 or more): \"-5\"\n"},
        {"HARROWMERE_SNAPSHOT_FRAME=abc",
         "HARROWMERE_SNAPSHOT_FRAME is not a frame number (1 or more) or a list of them separated "
         "by commas: \"abc\"\n"},
        {"HARROWMERE_INPUT=" + missing,
         "HARROWMERE_INPUT: cannot read \"" + missing + "\": No such file or directory\n"},
    };
    for (const auto &c : cases) {
        std::string output;
        // No settings file: the program would say so if it got that far.
        const int code = run_command("cd " + folder.string() +
                                         " && env -u HARROWMERE_REGISTRY -u HARROWMERE_ROOT "
                                         "-u HARROWMERE_FRAMES SDL_VIDEODRIVER=offscreen " +
                                         c.setting + " timeout 600 " + HM_PROGRAM_PATH,
                                     &output);
        EXPECT_EQ(code, 1) << c.setting;
        EXPECT_EQ(output, c.said) << c.setting;
    }
}

} // namespace

// Without a display server the game would otherwise run unseen on a driver that shows
// nothing; a driver asked for by name still runs headless (every other test here).
TEST(Program, WithoutADisplaySaysHowToRunHeadlessAndFails) {
    const std::filesystem::path folder = test_folder();
    std::ofstream(folder / "harrowmere.reg") << "# no paths: the defaults\n";
    int code = 0;
    std::string output =
        run_in(folder.string(), "", &code, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(code, 1) << output;
    // The video library may say what it tried first; the game's line ends it.
    const std::string last =
        "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): start the game in a "
        "desktop session, or set SDL_VIDEODRIVER=offscreen to run it headless\n";
    ASSERT_GE(output.size(), last.size()) << output;
    EXPECT_EQ(output.substr(output.size() - last.size()), last);
}
