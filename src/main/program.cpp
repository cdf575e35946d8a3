// The program: the engine's entry with the game's entry, and the run settings that
// let a person or a test see what happened: replayed and recorded input, the fixed
// clock, the engine's debug lines, the saved game state at the end, and an exit
// status that tells a failure from a clean end.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "battle/battle.h"
#include "field/field.h"
#include "graphics/directx.h"
#include "host/host_file.h"
#include "host/host_registry.h"
#include "host/host_replay.h"
#include "host/host_run.h"
#include "host/host_time.h"
#include "host/host_window.h"
#include "main/main.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "wm/wm.h"

namespace {

// The seed of the run-time's random numbers in a fixed-clock run, where the calendar
// time would make two runs differ.
constexpr uint32_t FIXED_CLOCK_SEED = 1;

constexpr int EXIT_FAILED = 1;

void program_entry(void) {
    game_entry();
    app_record *app = app_get();
    if (!app) return;
    // Both routing flags: the engine puts the log flag back into both after its quiet
    // sections, and without a log file the log's text goes to the debugger.
    if (host_debug_requested()) {
        app->debug_output = 1;
        app->log_output = 1;
    }
    if (host_time_fixed_step() && app->random_seed == 0) app->random_seed = FIXED_CLOCK_SEED;
}

// HARROWMERE_STATE_OUT: the saved game state as the run left it. A failed write leaves an
// earlier file whole.
// A signal that finds the program stuck writes the same file itself.
int write_state_out(void) {
    const char *path = getenv("HARROWMERE_STATE_OUT");
    if (!path || !*path) return 1;
    host_signal_state_begin();
    char why[200];
    const int written = host_replace_file(path, game_state, sizeof game_state, why, sizeof why);
    host_signal_state_done();
    if (written) return 1;
    fprintf(stderr, "Could not write the game state to %s (%s)\n", path, why);
    return 0;
}

// Without its settings file the game knows no data folder and would fail at the first
// archive after opening a window; the player is told what was looked for instead.
int settings_file_found(void) {
    host_reg_key key = host_reg_open(HOST_REGISTRY_KEY);
    if (key) {
        host_reg_close(key);
        return 1;
    }
    const char *path = host_reg_file_path();
    char folder[PATH_MAX] = "";
    int relative = path[0] != '/' && getcwd(folder, sizeof folder);
    char line[PATH_MAX * 2 + 160];
    snprintf(line, sizeof line,
             "No settings file at %s%s%s: set HARROWMERE_REGISTRY to one, or start the game "
             "with scripts/play\n",
             folder, relative ? "/" : "", path);
    host_notice(line);
    return 0;
}

constexpr int EXIT_USAGE = 2;

const char USAGE[] =
    "Usage: harrowmere [--help]\n"
    "Plays the game on the data its settings file names. Settings from the environment:\n"
    "  HARROWMERE_REGISTRY        the settings file (default: harrowmere.reg in the working "
    "folder)\n"
    "  HARROWMERE_ROOT            the folder the game's paths resolve in (default: the settings "
    "file's)\n"
    "  HARROWMERE_FRAMES          end after this many frames (0 or unset: no bound)\n"
    "  HARROWMERE_SNAPSHOT        write a presented frame to this PPM file (%d: the frame's "
    "number)\n"
    "  HARROWMERE_SNAPSHOT_FRAME  which presented frames, separated by commas (default: 30)\n"
    "  HARROWMERE_INPUT           replay this input file; live input is then ignored\n"
    "  HARROWMERE_RECORD          record the run's keys and buttons to this file\n"
    "  HARROWMERE_FIXED_CLOCK     milliseconds a frame of a clock that only the frames move on "
    "(0: the wall clock)\n"
    "  HARROWMERE_STATE_OUT       write the saved game state to this file at the end\n"
    "  HARROWMERE_DEBUG           1: the engine's debug lines go to standard error\n"
    "A value that cannot be used ends the program with status 1 before any window opens.\n";

// The program takes no arguments but --help: anything else is refused, so that a mistyped
// option does not start the game as if it had been understood. -1: go on; else the status.
int take_arguments(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            fputs(USAGE, stdout);
            return 0;
        }
    }
    if (argc > 1) {
        fprintf(stderr, "harrowmere: unknown argument \"%s\" (the program takes none but --help)\n",
                argv[1]);
        return EXIT_USAGE;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    if (const int status = take_arguments(argc, argv); status >= 0) return status;
    // A run control that cannot be used (a frame bound that is no number, an input file
    // that cannot be read) would leave a headless run unbounded or undriven: it ends here.
    char refused[600];
    if (!host_run_controls_check(refused, sizeof refused)) {
        host_notice(refused);
        return EXIT_FAILED;
    }
    // First of all, so that a signal during start-up ends play as a later one does.
    host_close_on_signals();
    host_signal_state(game_state, sizeof game_state, getenv("HARROWMERE_STATE_OUT"));
    if (!settings_file_found()) return EXIT_FAILED;
    field_register_module(&field_module);
    wm_register_module(&wm_module);
    battle_register_module(&battle_module);
    menu_register_module(&menu_module);
    host_replay_start();
    int code = app_win_main(program_entry, nullptr);
    host_replay_stop();
    if (!write_state_out() && code == 0) code = EXIT_FAILED;
    int shown = 0;
    if (const char *failure = host_exit_failure(&shown)) {
        if (!shown) {
            fputs(failure, stderr);
            fflush(stderr);
        }
        if (code == 0) code = EXIT_FAILED;
    }
    return code;
}
