// The README's guide to the sample, played as it reads: the trigger line's tour opens with
// Enter in front of the line and not once it is crossed, until the player steps back and
// walks up to it again; the sample save file's SLOT 4, as the load screen numbers it, is
// the start with Corvin's limit gauge full.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

constexpr size_t BANK1 = GS_SCRIPT_BANKS;
constexpr size_t TOUR_OPENED = BANK1 + 123, LINE_CROSSED = BANK1 + 121;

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
