// The technique reels with recorded input: the sample save file's slot 3 holds Corvin with
// a full limit gauge. The load screen resumes it at the gate; the hall run rolls the
// hall's battle, and Corvin's turn comes first with the limit in place of his first
// command. Confirm there opens the reel window (two reels: techniques 0 and 2), two
// presses stop the reels, a third takes the result. The first technique's reel stops on a
// symbol that chains the technique, a blow on every enemy; nothing else is pressed, so
// the battle is won by the reels' result alone. The reels' symbols are the window page's
// discs: technique 0's strip has one or two, technique 2's none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

constexpr int LOADED = 160; // the load screen's frames before the field is back
// The hall run from the field's return rolls the hall's battle as from any loaded slot:
// at REEL_BATTLE, SHIFT frames before the hall walk from there; every frame below
// stands SHIFT before its place after the walk.
constexpr int REEL_BATTLE = LOADED + spell_cast::SLOT_RUN_BATTLE - spell_cast::LOADED;
constexpr int SHIFT = spell_cast::SLOT_RUN_SHIFT;
constexpr int LIMIT = 765 - SHIFT, FIRST_STOP = 785 - SHIFT, SECOND_STOP = 800 - SHIFT,
              TAKE = 815 - SHIFT;
constexpr int REELS_OPEN = 795 - SHIFT, REELS_CLOSED = 830 - SHIFT;
// The party is back in the field by then, its state as it stays.
constexpr int BATTLE_OVER = 2030 - SHIFT;
constexpr int CORVIN = 2;

class LimitReel : public SampleRun {
  protected:
    void SetUp() override {
        SampleRun::SetUp();
        std::filesystem::create_directories(file("kv3/save"));
        write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    }
};

// Continue, file 1, down to slot 3, load; the hall run from there; the limit and the
// reels' presses.
std::string reel_run(void) {
    recorded_input in;
    in.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60);
    in.press(KEY_DOWN, 100).press(KEY_DOWN, 110).press(KEY_DOWN, 120).press(KEY_CONFIRM, 150);
    hall_run_from(in, LOADED, REEL_BATTLE + 1);
    for (int at : {LIMIT, FIRST_STOP, SECOND_STOP, TAKE})
        in.press(KEY_CONFIRM, at);
    return in.lines();
}

const uint8_t *record(const std::vector<uint8_t> &state, int r) {
    return state.data() + GS_CHARACTERS + CHARACTER_RECORD_SIZE * r;
}
uint16_t field_u16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

TEST_F(LimitReel, TheSlotLoadsWithCorvinsGaugeFull) {
    const std::vector<uint8_t> state = play(reel_run(), LOADED + 60);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(record(state, CORVIN)[CR_LIMIT_GAUGE], 255);
    EXPECT_EQ(field_u16(record(state, CORVIN) + CR_LEARNED_LIMITS), 0x0005);
    EXPECT_EQ(state_u16(state, GS_BATTLE_COUNT), 0);
}

TEST_F(LimitReel, TheReelWindowOpensOnTheLimitAndClosesOnTheResult) {
    // On Direct3D, which these figures were taken from: the software rasteriser draws the
    // frames otherwise (the fade box does not darken there).
    use_direct3d();
    // Two reels: the fade box, 128 wide in the middle of the window, darkens its top rows;
    // the window's fill on either side.
    auto dark_row = [](const snapshot &s) {
        return count(s, 262, 356, 116, 1, [](uint32_t c) { return blue(c) < 40; });
    };
    take_frames(reel_run(), {REELS_OPEN, REELS_CLOSED});
    snapshot open = frame_of(reel_run(), REELS_OPEN);
    ASSERT_EQ(open.width, 640);
    EXPECT_EQ(dark_row(open), 116);
    for (int x : {100, 240, 390, 540}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(fill(open.at(x, 356)));
    }
    // Taken: the reel window is gone, its box with it.
    snapshot closed = frame_of(reel_run(), REELS_CLOSED);
    ASSERT_EQ(closed.width, 640);
    EXPECT_EQ(dark_row(closed), 0);
}

// The reels' columns over the window, x 256-319 (technique 0) and 320-383 (technique 2).
struct reel_columns {
    std::vector<uint32_t> pixels[2];
    int yellow[2] = {0, 0};
};
reel_columns columns_of(const snapshot &s) {
    reel_columns c;
    for (int r = 0; r < 2; r++)
        for (int y = 356; y < 452; y++)
            for (int x = 256 + 64 * r; x < 320 + 64 * r; x++) {
                const uint32_t p = s.at(x, y);
                c.pixels[r].push_back(p);
                if (red(p) > 150 && green(p) > 150 && blue(p) < 100) c.yellow[r]++;
            }
    return c;
}

TEST_F(LimitReel, TheReelsSpinUntilTheyAreStopped) {
    // Before the first stop both reels move; technique 0's strip shows its discs,
    // technique 2's only the blank symbol.
    const std::string input = reel_run();
    take_frames(input, {776 - SHIFT, 779 - SHIFT, 808 - SHIFT, 812 - SHIFT});
    const reel_columns a = columns_of(frame_of(input, 776 - SHIFT)),
                       b = columns_of(frame_of(input, 779 - SHIFT));
    for (int r = 0; r < 2; r++) {
        SCOPED_TRACE(r);
        ASSERT_FALSE(a.pixels[r].empty() || b.pixels[r].empty());
        EXPECT_NE(a.pixels[r], b.pixels[r]) << "the reel turns";
    }
    EXPECT_GT(a.yellow[0], 100);
    EXPECT_EQ(a.yellow[1], 0);
    // After the two stops, before the result is taken, both stand still.
    const reel_columns c = columns_of(frame_of(input, 808 - SHIFT)),
                       d = columns_of(frame_of(input, 812 - SHIFT));
    for (int r = 0; r < 2; r++) {
        SCOPED_TRACE(r);
        EXPECT_EQ(c.pixels[r], d.pixels[r]) << "the reel stands";
    }
    EXPECT_GT(c.yellow[0], 100);
}

TEST_F(LimitReel, TheReelsResultStrikesEveryEnemyAndWinsTheBattle) {
    const std::vector<uint8_t> after = play(reel_run(), BATTLE_OVER);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    const uint8_t *corvin = record(after, CORVIN);
    EXPECT_EQ(corvin[CR_LIMIT_GAUGE], 0) << "the limit was used";
    EXPECT_EQ(field_u16(corvin + CR_LIMIT_LEVEL_COUNTS), 1) << "once, at level 1";
    // The chained technique felled the hall's three enemies: the battle is won (a lost one
    // leaves nobody standing and counts no kills).
    EXPECT_EQ(field_u16(corvin + CR_LIMIT_UNLOCK_COUNT), 3) << "three kills";
    EXPECT_GT(field_u16(corvin + CR_CURRENT_HP), 0);
    EXPECT_EQ(field_u16(record(after, 0) + CR_LIMIT_UNLOCK_COUNT), 0);
}

} // namespace
