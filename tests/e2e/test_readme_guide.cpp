// The README's guide to the sample, played as it reads: each place it names is reached by
// its directions however long a key is held within reason; the trigger line's tour opens
// with Enter in front of the line and not once it is crossed, until the player steps back
// and walks up to it again; the sample save file's SLOT 4, as the load screen numbers it,
// is the start with Corvin's limit gauge full.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

constexpr size_t BANK1 = GS_SCRIPT_BANKS;
constexpr size_t TOUR_OPENED = BANK1 + 123, LINE_CROSSED = BANK1 + 121;
// What the gate's scripts note as each place is reached.
constexpr size_t SCRIBE_TALKED = BANK1 + 125, ARENA = BANK1 + 127, RITES = BANK1 + 128,
                 RAINY_FIELD = BANK1 + 129, NOTICES_READ = BANK1 + 130;

class ReadmeGuide : public SampleRun {};

TEST_F(ReadmeGuide, EnterInFrontOfTheTriggerLineOpensTheTour) {
    struct walk {
        const char *what;
        recorded_input in;
        uint8_t opened, crossed;
    };
    walk walks[3] = {{"stopped just before the line", {}, 1, 0},
                     {"stepped over the line", {}, 0, 1},
                     {"stepped back and up to it again", {}, 1, 1}};
    walks[0].in.hold(KEY_UP, 5, 10);
    walks[1].in.hold(KEY_UP, 5, 20);
    walks[2].in.hold(KEY_UP, 5, 20).hold(KEY_DOWN, 30, 40).hold(KEY_UP, 45, 47);
    for (walk &w : walks) {
        SCOPED_TRACE(w.what);
        w.in.press(KEY_CONFIRM, 90);
        const std::vector<uint8_t> state = play(w.in.lines(), 120);
        ASSERT_FALSE(state.empty());
        EXPECT_EQ(state[TOUR_OPENED], w.opened);
        EXPECT_EQ(state[LINE_CROSSED], w.crossed);
    }
}

// Each direction of the guide played with a short and a long hold of its keys, as a person
// would walk it: "until the edge stops you" held well past the edge, "a step", "about a
// second" and "a short step" over the range a person might mean.
TEST_F(ReadmeGuide, EachPlaceIsReachedByItsDirections) {
    struct route {
        const char *what;
        recorded_input in;
        int frames;
        size_t noted;
    };
    auto walk = [](std::initializer_list<std::pair<int, int>> legs) {
        recorded_input in;
        int at = 5;
        for (auto [key, frames] : legs) {
            in.hold(key, at, at + frames);
            at += frames + 4;
        }
        return in;
    };
    // Down to the edge, then Enter.
    auto notices = [&](int down) {
        recorded_input in = walk({{KEY_DOWN, down}});
        in.press(KEY_CONFIRM, down + 14);
        return in;
    };
    // Up until level with the scribe, right until he stops you, then Enter.
    auto scribe = [&](int up) {
        recorded_input in = walk({{KEY_UP, up}, {KEY_RIGHT, 60}});
        in.press(KEY_CONFIRM, up + 74);
        return in;
    };
    route routes[] = {
        {"the notice board, down to the edge", notices(160), 200, NOTICES_READ},
        {"the notice board, down held long", notices(260), 300, NOTICES_READ},
        {"the scribe, a short step up", scribe(16), 120, SCRIBE_TALKED},
        {"the scribe, a longer step up", scribe(30), 130, SCRIBE_TALKED},
        {"the arena, down under a second", walk({{KEY_DOWN, 45}, {KEY_RIGHT, 200}}), 200, ARENA},
        {"the arena, down over a second", walk({{KEY_DOWN, 90}, {KEY_RIGHT, 200}}), 240, ARENA},
        {"the rainy field, a quarter second down",
         walk({{KEY_DOWN, 16}, {KEY_RIGHT, 160}, {KEY_UP, 160}}), 320, RAINY_FIELD},
        {"the rainy field, half a second down",
         walk({{KEY_DOWN, 30}, {KEY_RIGHT, 160}, {KEY_UP, 160}}), 340, RAINY_FIELD},
        {"the rites, left to the edge", walk({{KEY_LEFT, 90}, {KEY_UP, 160}}), 260, RITES},
        {"the rites, left held long", walk({{KEY_LEFT, 160}, {KEY_UP, 160}}), 330, RITES},
    };
    for (route &r : routes) {
        SCOPED_TRACE(r.what);
        const std::vector<uint8_t> state = play(r.in.lines(), r.frames);
        ASSERT_FALSE(state.empty());
        EXPECT_EQ(state[r.noted], 1);
    }
    // The world map: left to the terrace's edge and down along it; its greeting closed, the
    // menu opened there stores the world map as the location.
    recorded_input world = walk({{KEY_LEFT, 110}, {KEY_DOWN, 200}});
    world.press(KEY_CONFIRM, 400).press(KEY_MENU, 420);
    const std::vector<uint8_t> state = play(world.lines(), 470);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(saved_location(state).map, 1) << "the world map";
}

TEST_F(ReadmeGuide, TheLoadScreensSlot4IsTheStartWithCorvinsGaugeFull) {
    std::filesystem::create_directories(file("kv3/save"));
    write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    // Continue, file 1, three rows down to SLOT 4, load.
    recorded_input in;
    in.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60);
    in.press(KEY_DOWN, 110).press(KEY_DOWN, 118).press(KEY_DOWN, 126);
    const int chosen = 140;
    in.press(KEY_CONFIRM, 150);
    std::vector<uint8_t> state = take_frames(in.lines(), {chosen}, 260);
    keep_snapshot(frame_of(in.lines(), chosen), "load_slot_4");
    ASSERT_FALSE(state.empty());
    const size_t corvin = GS_CHARACTERS + 2 * CHARACTER_RECORD_SIZE;
    EXPECT_EQ(state[corvin + CR_LIMIT_GAUGE], 255) << "Corvin's gauge";
    EXPECT_EQ(state[GS_CHARACTERS + CR_LIMIT_GAUGE], 0) << "the leader's gauge as at the start";
}

} // namespace
