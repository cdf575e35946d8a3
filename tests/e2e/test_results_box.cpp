// The results screen of a battle in which a member levels up: save slot 0 holds the start
// state with Aren five points of experience short of his next level; the hall's battle is
// fought by Attack, and the count of the experience page raises his level. The level-up
// box stands over his row at (58, row + 64), 128 by 43, with its text inside; the other
// rows show none, and his new level stays readable beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "bytes/bytes.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"
#include "save_writer.h"

namespace {

using spell_cast::keep_confirming;
using spell_cast::slot_hall_run;

// The first command window opens by this frame of the hall run from slot 0; the experience
// page is in place by BEFORE_COUNT and its count done, the box shown, by LEVELLED. Each
// stands SLOT_RUN_SHIFT before its place after the slot's hall walk.
constexpr int SLOT_TURN = spell_cast::FIRST_TURN + spell_cast::LOADED - spell_cast::SLOT_RUN_SHIFT;
constexpr int BEFORE_COUNT = 1250 - spell_cast::SLOT_RUN_SHIFT,
              LEVELLED = 1270 - spell_cast::SLOT_RUN_SHIFT;
// The experience page's rows: row i's window from y = 120 (i + 1).
constexpr int ROW_HEIGHT = 120;

uint8_t *record(std::vector<uint8_t> &state, int character) {
    return state.data() + GS_CHARACTERS + CHARACTER_RECORD_SIZE * character;
}

// The level-up text's colour (the menu's yellow) and the frame pieces' light grey and white.
bool yellow(uint32_t c) {
    return red(c) > 160 && green(c) > 130 && blue(c) < 110;
}
bool frame_light(uint32_t c) {
    return red(c) > 130 && green(c) > 130 && blue(c) > 140 && blue(c) - red(c) < 30;
}

class ResultsBox : public SampleRun {
  protected:
    void SetUp() override {
        SampleRun::SetUp();
        const std::vector<uint8_t> saves = read(file("kv3/sample_save00.kv3"));
        ASSERT_EQ(saves.size(), SAVE_WRITER_FILE_SIZE);
        const auto at =
            saves.begin() + long(saves.size() - SAVE_WRITER_SLOTS * SAVE_WRITER_SLOT_SIZE + 4);
        state.assign(at, at + GAME_STATE_SIZE);
        uint8_t *aren = record(state, 0);
        put_le32(aren + CR_EXPERIENCE,
                 le32(aren + CR_EXPERIENCE) + le32(aren + CR_EXP_TO_NEXT) - 5);
        put_le32(aren + CR_EXP_TO_NEXT, 5);
        save_file_spec spec;
        spec.slots[0] = save_slot_make(state);
        std::filesystem::create_directories(file("kv3/save"));
        write(file("kv3/save/save00.kv3"), save_file_make(spec));
    }
    std::vector<uint8_t> state;
};

TEST_F(ResultsBox, TheLevelUpBoxStandsOverTheRowOfTheMemberWhoLevelled) {
    recorded_input in = slot_hall_run(0);
    const std::string input = keep_confirming(in, SLOT_TURN, LEVELLED).lines();
    const std::vector<uint8_t> after = take_frames(input, {BEFORE_COUNT, LEVELLED});
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[GS_CHARACTERS + CR_LEVEL], state[GS_CHARACTERS + CR_LEVEL] + 1);

    const snapshot before = frame_of(input, BEFORE_COUNT), shown = frame_of(input, LEVELLED);
    const int top = ROW_HEIGHT + 64, left = 58, width = 128, height = 43;
    EXPECT_EQ(count(before, left, top, width, height, yellow), 0) << "no box before the count";
    // The frame: its light edges inside the box's rectangle, the row window's fill just
    // outside it.
    const int mid_y = top + height / 2, mid_x = left + width / 2;
    for (auto [x, y, inside] : {std::tuple{left + 1, mid_y, true},
                                {left - 2, mid_y, false},
                                {left + width - 2, mid_y, true},
                                {left + width, mid_y, false},
                                {mid_x, top + 1, true},
                                {mid_x, top - 2, false},
                                {mid_x, top + height - 2, true},
                                {mid_x, top + height, false}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(frame_light(shown.at(x, y)), inside);
    }
    EXPECT_GT(count(shown, left, top, width, height, yellow), 100) << "the level-up text";
    for (int row : {1, 2})
        EXPECT_EQ(count(shown, 0, ROW_HEIGHT * (row + 1), 640, ROW_HEIGHT, yellow), 0)
            << "row " << row;
    // The new level's digits at (240, row + 77), clear of the box.
    EXPECT_GT(count(shown, 240, ROW_HEIGHT + 77, 30, 20, white), 20);
}

} // namespace
