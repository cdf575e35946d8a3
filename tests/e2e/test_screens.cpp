// The menu's member screens with the real program and recorded input: from the field's
// main menu a healing item on the hurt leader, the items sorted by code, another weapon
// for the second member and an orb from the stock into its first slot, a faster message
// speed and a redder window corner, then a save at the keeper; the saved state holds
// each change. Snapshots show the item list, the equipment comparison and the status
// pages with their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

// Keys a few frames apart, each a fresh press within the pad's first repeat delay.
class key_script {
  public:
    explicit key_script(int start) : at(start) {}
    key_script &key(int k, int gap = 8) {
        in.press(k, at);
        at += gap;
        return *this;
    }
    key_script &keys(int k, int n) {
        for (int i = 0; i < n; i++)
            key(k);
        return *this;
    }
    key_script &hold(int k, int frames) {
        in.hold(k, at, at + frames);
        at += frames + 6;
        return *this;
    }
    recorded_input in;
    int at;
};

// A screen that returns to the main menu leaves the menu its slide back before it takes
// keys again.
constexpr int SCREEN_OPENS = 40, MAIN_MENU_BACK = 110;

struct screens_walk {
    std::string input;
    int item_list = 0;  // the item list shown
    int comparison = 0; // the equipment screen's candidate beside the worn weapon
};

screens_walk walk(void) {
    key_script s(10);
    s.key(KEY_MENU, MENU_OPEN_FRAMES + 10);
    screens_walk w;
    // Items: the first (a remedy) on the leader, then the arrange order by code.
    s.key(KEY_CONFIRM, SCREEN_OPENS);
    w.item_list = s.at;
    s.key(KEY_CONFIRM).key(KEY_CONFIRM).key(KEY_RUN).key(KEY_RUN).key(KEY_RIGHT).key(KEY_CONFIRM);
    s.keys(KEY_DOWN, 4).key(KEY_CONFIRM).key(KEY_RUN, MAIN_MENU_BACK);
    // Equip for the second member: its spare weapon; cancel hands over to the orb screen,
    // where the first weapon slot takes the stock's first orb.
    s.keys(KEY_DOWN, 3).key(KEY_CONFIRM).key(KEY_DOWN).key(KEY_CONFIRM, SCREEN_OPENS);
    s.key(KEY_CONFIRM);
    w.comparison = s.at - 2;
    s.key(KEY_CONFIRM).key(KEY_RUN, SCREEN_OPENS + 5);
    s.key(KEY_CONFIRM).key(KEY_CONFIRM).key(KEY_RUN, MAIN_MENU_BACK);
    // Config (the main menu is back on the orb command): the message speed, then the
    // top-left corner's red.
    s.keys(KEY_DOWN, 5).key(KEY_CONFIRM, SCREEN_OPENS);
    s.keys(KEY_DOWN, 7).hold(KEY_RIGHT, 20).keys(KEY_UP, 7);
    s.key(KEY_CONFIRM).key(KEY_CONFIRM).hold(KEY_RIGHT, 30);
    s.key(KEY_RUN).key(KEY_RUN).key(KEY_RUN, MAIN_MENU_BACK);
    s.key(KEY_RUN, 80); // the menu closes
    // The keeper's save screen: file 1, slot 3, yes.
    const int b = s.at;
    s.in.hold(KEY_UP, b + 5, b + 45).hold(KEY_LEFT, b + 50, b + 85).press(KEY_CONFIRM, b + 95);
    s.in.press(KEY_CONFIRM, b + 155);
    s.in.press(KEY_DOWN, b + 265).press(KEY_DOWN, b + 275);
    s.in.press(KEY_CONFIRM, b + 290).press(KEY_CONFIRM, b + 305);
    s.in.press(KEY_RUN, b + 365).press(KEY_RUN, b + 385).press(KEY_RUN, b + 405);
    const int quit = b + 485;
    s.in.hold(KEY_RUN, quit, quit + 4).press(KEY_Q, quit + 1);
    w.input = s.in.lines();
    return w;
}

size_t record_at(int index, int field) {
    return size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * index + field);
}
uint16_t entry(int code, int count) {
    return uint16_t(code | count << 9);
}
uint32_t orb(int id, uint32_t points) {
    return uint32_t(id) | points << 8;
}

class Screens : public SampleRun {};

TEST_F(Screens, TheMemberScreensChangesReachTheSavedState) {
    const screens_walk w = walk();
    std::vector<uint8_t> state = play(w.input, 0);
    ASSERT_FALSE(state.empty());
    // The remedy healed the leader by 100 and one of the twelve is gone.
    EXPECT_EQ(state_u16(state, record_at(0, CR_CURRENT_HP)), 740);
    EXPECT_EQ(state_u16(state, GS_INVENTORY), entry(0, 11));
    // Sorted by code, with the second member's old weapon (12) back where its new one was.
    const uint16_t tail[] = {entry(130, 1), entry(140, 1), entry(257, 1),
                             entry(258, 1), entry(291, 1), 0xFFFF};
    for (size_t i = 0; i < 6; i++)
        EXPECT_EQ(state_u16(state, GS_INVENTORY + 2 * (7 + i)), tail[i]) << "entry " << 7 + i;
    EXPECT_EQ(state[record_at(1, CR_WEAPON)], 13);
    // The stock's first orb in the first weapon slot; the slot's orb in the stock.
    const uint32_t was = state_u32(state, GS_ORB_STOCK);
    EXPECT_EQ(state_u32(state, record_at(1, CR_WEAPON_ORBS)), orb(2, 500));
    EXPECT_NE(was, orb(2, 500));
    EXPECT_NE(was, 0xFFFFFFFFu);
    // The options: message speed from 128 up by the 20 frames held; the window colours as
    // the save stored them, corner 0's red raised by the 30 frames held.
    EXPECT_EQ(state[GS_MESSAGE_SPEED], 148);
    EXPECT_EQ(state[SP_WINDOW_COLOURS + 0], 30);
    EXPECT_EQ(state[SP_WINDOW_COLOURS + 1], 88);
    EXPECT_EQ(state[SP_WINDOW_COLOURS + 2], 176);
}

TEST_F(Screens, TheItemListAndTheEquipmentComparisonShowTheirTexts) {
    const screens_walk w = walk();
    take_frames(w.input, {w.item_list + 2, w.comparison});
    snapshot items = frame_of(w.input, w.item_list + 2);
    ASSERT_FALSE(items.rgb.empty());
    // Ten rows of names and counts in white in the list, the party beside it.
    int rows = 0;
    for (int r = 0; r < 10; r++)
        rows += count(items, 373, 116 + 37 * r, 150, 24, white) > 40;
    EXPECT_EQ(rows, 10);
    EXPECT_GT(count(items, 550, 116, 60, 360, white), 150) << "the counts";
    EXPECT_GT(count(items, 133, 126, 150, 300, white), 300) << "the party's panels";

    snapshot equip = frame_of(w.input, w.comparison);
    ASSERT_FALSE(equip.rgb.empty());
    // The candidate's name in its list, and the statistics with the candidate's column.
    EXPECT_GT(count(equip, 427, 193, 200, 24, white), 60) << "the candidate";
    EXPECT_GT(count(equip, 200, 283, 40, 180, white), 150) << "the worn values";
    EXPECT_GT(count(equip, 270, 283, 40, 180, white), 150) << "the candidate's values";
    EXPECT_GT(count(equip, 393, 163, 247, 317, fill), 247 * 317 / 2) << "the candidate window";
}

TEST_F(Screens, TheStatusPagesShowTheirTexts) {
    // Status for the leader; confirm turns the page.
    key_script s(10);
    s.key(KEY_MENU, MENU_OPEN_FRAMES + 10).keys(KEY_DOWN, 4).key(KEY_CONFIRM).key(KEY_CONFIRM, 48);
    const int first = s.at;
    s.key(KEY_CONFIRM, 10).key(KEY_CONFIRM, 10);
    const int third = s.at;
    take_frames(s.in.lines(), {first - 2, third});
    snapshot stats = frame_of(s.in.lines(), first - 2);
    snapshot statuses = frame_of(s.in.lines(), third);
    ASSERT_FALSE(stats.rgb.empty() || statuses.rgb.empty());
    // Page 0: the six statistics and the seven derived values in white digits, the
    // equipment names.
    EXPECT_GT(count(stats, 200, 120, 40, 150, white), 150) << "statistics";
    EXPECT_GT(count(stats, 200, 296, 40, 170, white), 150) << "derived values";
    EXPECT_GT(count(stats, 360, 313, 200, 24, white), 60) << "the weapon's name";
    // Page 2: the status names flow over both rows, the statistics are gone.
    EXPECT_GT(count(statuses, 90, 184, 500, 120, [](uint32_t c) { return red(c) > 120; }), 1000);
    EXPECT_LT(count(statuses, 200, 296, 40, 170, white), 20);
}

} // namespace
