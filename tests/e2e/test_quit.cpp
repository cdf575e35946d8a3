// Ctrl+Q ends play at once wherever play is: the field, the main menu, the save screen a
// field script opens, a battle, the world map and a movie. No frame is presented after it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

class Quit : public SampleRun {};

struct quit_case {
    const char *where;
    recorded_input input;
    int quit;
};

recorded_input walk(int key, int from, int to) {
    recorded_input in;
    in.hold(key, from, to);
    return in;
}

TEST_F(Quit, CtrlQEndsPlayFromEveryModule) {
    recorded_input menu, keeper;
    menu.press(KEY_MENU, 10);
    keeper.hold(KEY_UP, 5, 45).hold(KEY_LEFT, 50, 85).press(KEY_CONFIRM, 95);
    recorded_input world_map;
    world_map.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225).press(KEY_CONFIRM, 335);
    quit_case cases[] = {
        {"field", walk(KEY_UP, 5, 20), 30}, {"main menu", menu, 70},
        {"save screen", keeper, 200},       {"battle", hall_run(RUN_BATTLE + 1), RUN_BATTLE + 87},
        {"world map", world_map, 360},      {"closing movie", way_out_walk(), 320},
    };
    for (quit_case &c : cases) {
        SCOPED_TRACE(c.where);
        c.input.hold(KEY_RUN, c.quit, c.quit + 4).press(KEY_Q, c.quit + 1);
        const int before = c.quit - 2, after = c.quit + 30;
        play(c.input.lines(), after + 200,
             "HARROWMERE_SNAPSHOT_FRAME=" + std::to_string(before) + "," + std::to_string(after) +
                 " HARROWMERE_SNAPSHOT=" + file("shot-%d.ppm"));
        EXPECT_EQ(read_snapshot(file("shot-" + std::to_string(before) + ".ppm")).width, 640);
        EXPECT_EQ(read_snapshot(file("shot-" + std::to_string(after) + ".ppm")).width, 0)
            << "a frame presented after Ctrl+Q";
        std::remove(file("shot-" + std::to_string(before) + ".ppm").c_str());
        std::remove(file("shot-" + std::to_string(after) + ".ppm").c_str());
    }
}

} // namespace
