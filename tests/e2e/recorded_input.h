// Recorded input for the real program: the keys the default bindings give the pad, and
// an input file built by frames.
#pragma once

#include <cstdio>
#include <string>

// Scan codes of the keys the default bindings give the pad.
constexpr int KEY_UP = 0xC8, KEY_DOWN = 0xD0, KEY_LEFT = 0xCB, KEY_RIGHT = 0xCD;
constexpr int KEY_CONFIRM = 0x1C, KEY_MENU = 0x2A, KEY_RUN = 0x1D, KEY_Q = 0x10;
// Frames from the menu key to the main menu's cancel (the menu has slid in), and from
// the cancel to Ctrl+Q (the field is back), with some to spare.
constexpr int MENU_OPEN_FRAMES = 50, MENU_CLOSE_FRAMES = 70;

// A recorded input file built by frames: keys held over frame ranges, then the menu,
// its cancel and Ctrl+Q.
class recorded_input {
  public:
    recorded_input &hold(int key, int from, int to) {
        line(from, key, "down");
        line(to, key, "up");
        return *this;
    }
    recorded_input &press(int key, int at) { return hold(key, at, at + 2); }
    // The file as it stands, for a run that the frame bound ends.
    const std::string &lines(void) const { return text; }
    // The menu at `at` stores the location; cancel (the run key) closes it, and Ctrl+Q
    // once the field is back ends play.
    std::string finish(int at) {
        press(KEY_MENU, at);
        press(KEY_RUN, at + MENU_OPEN_FRAMES);
        int quit = at + MENU_OPEN_FRAMES + MENU_CLOSE_FRAMES;
        line(quit, KEY_RUN, "down");
        line(quit + 1, KEY_Q, "down");
        line(quit + 3, KEY_Q, "up");
        return text;
    }

  private:
    void line(int frame, int key, const char *how) {
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%d key 0x%02X %s\n", frame, key, how);
        text += buffer;
    }
    std::string text;
};

// The gate's way out: south to the wall (y 0), then west along it (the pad's right) over
// the line at x -256; play ends there through the closing movie.
inline recorded_input way_out_walk(void) {
    recorded_input in;
    in.hold(KEY_DOWN, 5, 200).hold(KEY_RIGHT, 200, 400);
    return in;
}

// The hall walk from frame `o` on: up through the gateway (from o + 33, so that the
// gateway is reached at o + 77), then up and down the hall, 90 frames each way, and the
// last leg south held from o + 416 until `release`.
inline recorded_input &hall_walk_from(recorded_input &in, int o, int release) {
    in.hold(KEY_UP, 33 + o, 105 + o)
        .hold(KEY_UP, 140 + o, 230 + o)
        .hold(KEY_DOWN, 232 + o, 322 + o);
    in.hold(KEY_UP, 324 + o, 414 + o).hold(KEY_DOWN, 416 + o, release);
    return in;
}

// The hall walk from the start. With the fixed clock the 18th step of its last leg rolls
// the hall's battle: released at 434 the battle begins at 433, released at 433 nothing
// rolls.
inline recorded_input hall_walk(int release) {
    recorded_input in;
    return hall_walk_from(in, 0, release);
}

// The hall run from frame `o` on: up to the gateway at a run (from o + 33), then up and
// down the hall at a run, 22 frames each way with two between, the last leg held until
// `release`. A run adds to the danger of an encounter four times what a walk adds, so the
// hall's battle rolls some 230 frames sooner than on the walk, and the same battle plays:
// a test that judges the battle and not the way there takes the run.
inline recorded_input &hall_run_from(recorded_input &in, int o, int release) {
    in.hold(KEY_UP, 33 + o, 48 + o).hold(KEY_RUN, 33 + o, 48 + o);
    int from = 78 + o, key = KEY_UP;
    for (; from + 22 < release; from += 24, key = key == KEY_UP ? KEY_DOWN : KEY_UP)
        in.hold(key, from, from + 22).hold(KEY_RUN, from, from + 22);
    return in.hold(key, from, release).hold(KEY_RUN, from, release);
}

// The hall run from the start. With the fixed clock the hall's battle rolls on its sixth
// leg: released at RUN_BATTLE + 1 the battle begins at RUN_BATTLE (226 frames before the
// walk's), released at RUN_BATTLE nothing rolls.
constexpr int RUN_BATTLE = 207;
inline recorded_input hall_run(int release) {
    recorded_input in;
    return hall_run_from(in, 0, release);
}
