// The party menus with recorded input: the menu key opens the main menu over the field,
// the order command rearranges the party, cancel gives the field back where it was, and
// the gate's trigger line opens the menu on a tour that drives it with no key pressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

// The main menu at 640x480 once slid in: the party window and its rows, the time and
// money window, the command window and the hand cursor's column.
constexpr int PARTY_X = 0, PARTY_Y = 24, PARTY_W = 520, PARTY_H = 422;
constexpr int row_y(int i) {
    return 120 * i + 36;
}
constexpr int FACE_X = PARTY_X + 35, FACE_DY = 11, FACE_W = 84, FACE_H = 96;
constexpr int PANEL_X = PARTY_X + 172, PANEL_DY = 13;
constexpr int TIME_MONEY_X = 783 - 307;
constexpr int HAND_X = 454;
constexpr int hand_y(int row) {
    return 26 * row + 18;
}
constexpr int ORDER_ROW = 5;

// The share of a rectangle's pixels that pass `test`.
template <typename Test> double share(const snapshot &s, int x, int y, int w, int h, Test test) {
    return double(count(s, x, y, w, h, test)) / (w * h);
}

// Pixels that differ from their right neighbour: a face is a picture with outlines, the
// window's gradient fill around it has none.
int edges(const snapshot &s, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w - 1; i++)
            if (colour_steps_565(s.at(i, j), s.at(i + 1, j)) > 3) n++;
    return n;
}

// The command row the hand points at (its white glove left of the command window), or
// -1 when no row shows it.
int hand_row(const snapshot &s) {
    int row = -1, most = 60; // the party window's frame alone gives about 20 on row 0
    for (int r = 0; r < 10; r++) {
        const int n = count(s, HAND_X, hand_y(r), 22, 24, white);
        if (n > most) {
            most = n;
            row = r;
        }
    }
    return row;
}

bool lit(uint32_t c) {
    return c != 0;
}

bool party_window_shows(const snapshot &s) {
    return share(s, PARTY_X, PARTY_Y, PARTY_W, PARTY_H, fill) > 0.6;
}

// Each member's saved record.
size_t record_at(int id, int field) {
    return size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * id + field);
}

class Menu : public SampleRun {};

TEST_F(Menu, TheMenuKeyOpensTheMainMenuOverTheField) {
    const int open = 10, shot = open + MENU_OPEN_FRAMES;
    snapshot field = frame_of(recorded_input().lines(), shot);
    snapshot menu = frame_of(recorded_input().press(KEY_MENU, open).lines(), shot);
    ASSERT_FALSE(field.rgb.empty() || menu.rgb.empty());

    // The windows have slid in over the field: the party window, the command column and
    // the time and money window, each filled; the field shows none of that fill.
    EXPECT_FALSE(party_window_shows(field));
    EXPECT_TRUE(party_window_shows(menu));
    EXPECT_GT(share(menu, 476, 0, 164, 286, fill), 0.6);
    EXPECT_GT(share(menu, TIME_MONEY_X - 4, 348, 168, 72, fill), 0.5);
    // The play time and the money are written in it.
    EXPECT_GT(count(menu, TIME_MONEY_X, 356, 164, 28, white), 100);
    EXPECT_GT(count(menu, TIME_MONEY_X, 386, 164, 28, white), 100);

    // Each member's row: the face at x + 35 (the sample's members stand with the row flag
    // set), the fill right of it, and the panel's name line.
    for (int i = 0; i < PARTY_SLOT_COUNT; i++) {
        const int face_y = row_y(i) + FACE_DY;
        EXPECT_GT(edges(menu, FACE_X, face_y, FACE_W, FACE_H), 100) << "face " << i;
        EXPECT_LT(edges(menu, FACE_X + FACE_W + 2, face_y, 48, FACE_H), 10) << "face " << i;
        EXPECT_GT(count(menu, PANEL_X, row_y(i) + PANEL_DY, 140, 24, white), 50) << "row " << i;
    }
    EXPECT_EQ(hand_row(menu), 0);
}

// The order command from a freshly opened menu: down to its row and confirm, then pick
// the order rows `first` and `second` (the order cursor moved down to each), and cancel
// out of the order mode and the menu. The keys come 6 frames apart, each a fresh press
// well within the pad's first repeat delay.
std::string order(int first, int second) {
    recorded_input in;
    in.press(KEY_MENU, 10);
    int at = 10 + MENU_OPEN_FRAMES + 10;
    auto key = [&](int k) {
        in.press(k, at);
        at += 6;
    };
    for (int r = 0; r < ORDER_ROW; r++)
        key(KEY_DOWN);
    key(KEY_CONFIRM);
    for (int r = 0; r < first; r++)
        key(KEY_DOWN);
    key(KEY_CONFIRM);
    for (int r = first; r < second; r++)
        key(KEY_DOWN);
    key(KEY_CONFIRM);
    key(KEY_RUN);
    key(KEY_RUN);
    return in.lines();
}

TEST_F(Menu, TheOrderCommandSwapsTwoMembersOrTogglesOnesRow) {
    struct picks {
        int first, second;
        uint8_t slots[3];
        int toggled; // the member whose row flag flips, -1 none
    };
    // The sample's party is 0, 1, 2, all with the row flag set.
    const picks cases[] = {{0, 1, {1, 0, 2}, -1}, {1, 1, {0, 1, 2}, 1}};
    for (const picks &c : cases) {
        SCOPED_TRACE(testing::Message() << "picks " << c.first << ", " << c.second);
        std::vector<uint8_t> state = play(order(c.first, c.second), 220);
        ASSERT_FALSE(state.empty());
        for (int s = 0; s < PARTY_SLOT_COUNT; s++)
            EXPECT_EQ(state[size_t(GS_PARTY_SLOTS + s)], c.slots[s]) << "slot " << s;
        for (int id = 0; id < PARTY_SLOT_COUNT; id++)
            EXPECT_EQ(state[record_at(id, CR_ROW)] & 1, id == c.toggled ? 0 : 1) << "member " << id;
    }
}

TEST_F(Menu, CancelReturnsToTheFieldWhereThePlayerStood) {
    // South for 25 frames, then the menu, which stores where the player stands.
    recorded_input walked;
    walked.hold(KEY_DOWN, 5, 30);
    std::vector<uint8_t> state = play(walked.finish(40), 4000);
    ASSERT_FALSE(state.empty());
    const location stood = saved_location(state);

    // The same walk, the menu opened and cancelled, then 20 frames further south (4 units
    // a frame) once the field is back: the walk goes on from where the menu opened.
    recorded_input on;
    on.hold(KEY_DOWN, 5, 30).press(KEY_MENU, 40).press(KEY_RUN, 40 + MENU_OPEN_FRAMES);
    const int back = 40 + MENU_OPEN_FRAMES + MENU_CLOSE_FRAMES;
    on.hold(KEY_DOWN, back, back + 20);
    state = play(on.finish(back + 30), 4000);
    ASSERT_FALSE(state.empty());
    const location after = saved_location(state);
    EXPECT_EQ(after.map, stood.map);
    EXPECT_EQ(after.x, stood.x);
    EXPECT_EQ(after.y, stood.y + 80);
}

// The gate's tour: walk north until 13 units short of the trigger line (y -644), facing
// it, and press confirm: the line's action opens the menu on the tour by frame 40. No key
// follows; the tour presses its buttons 21 frames apart. By frame 210 it has moved the
// hand down two rows, while its label blinks on; by 390 its confirm on Items has opened
// the item screen; by 880 it has swapped the first two members with the order command
// and opened its closing popup, which waits for a button.
constexpr int TOUR_STEPPED = 210, TOUR_SCREEN = 390, TOUR_WAITS = 990;

recorded_input tour(void) {
    recorded_input in;
    in.hold(KEY_UP, 5, 10).press(KEY_CONFIRM, 38);
    return in;
}

TEST_F(Menu, TheTriggerLinesTourDrivesTheMenuWithoutAKey) {
    take_frames(tour().lines(), {TOUR_STEPPED, TOUR_SCREEN});
    snapshot stepped = frame_of(tour().lines(), TOUR_STEPPED);
    snapshot screen = frame_of(tour().lines(), TOUR_SCREEN);
    ASSERT_FALSE(stepped.rgb.empty() || screen.rgb.empty());

    EXPECT_TRUE(party_window_shows(stepped));
    EXPECT_EQ(hand_row(stepped), 2) << "the tour's down codes move the command cursor";
    // The tour's label window below the party window, where the menu shows nothing else.
    EXPECT_GT(share(stepped, 56, 448, 94, 18, fill), 0.5);

    // On the item screen: the command window shrunk to its title, and the item list in
    // white where the main menu's command column stood.
    EXPECT_GT(share(screen, 476, 0, 164, 51, fill), 0.5);
    EXPECT_GT(count(screen, 373, 110, 240, 360, white), 2000);
}

TEST_F(Menu, TheToursPopupWaitsForAButtonThenTheFieldGoesOn) {
    // Long after the tour's last button the popup still waits over the open menu.
    std::vector<uint8_t> state =
        play(tour().lines(), TOUR_WAITS + 2, snapshot_at(TOUR_WAITS, "waits.ppm"));
    ASSERT_FALSE(state.empty());
    snapshot popup = read_snapshot(file("waits.ppm"));
    ASSERT_EQ(popup.width, 640);
    EXPECT_TRUE(party_window_shows(popup));
    EXPECT_GT(count(popup, 48, 390, 260, 28, white), 300) << "the popup's text";
    EXPECT_LT(share(popup, 48, 390, 260, 28, fill), 0.5) << "the popup's box";
    // The line's action ran, and the tour's order command swapped the first two members.
    EXPECT_EQ(state[GS_SCRIPT_BANKS + 123], 1);
    EXPECT_EQ(state[GS_PARTY_SLOTS + 0], 1);
    EXPECT_EQ(state[GS_PARTY_SLOTS + 1], 0);
    EXPECT_EQ(state[GS_PARTY_SLOTS + 2], 2);

    // A button closes the popup; the tour's cancel then closes the menu, and the field is
    // back.
    snapshot field = frame_of(tour().press(KEY_CONFIRM, TOUR_WAITS + 10).lines(), TOUR_WAITS + 100);
    ASSERT_FALSE(field.rgb.empty());
    EXPECT_LT(share(field, PARTY_X, PARTY_Y, PARTY_W, PARTY_H, fill), 0.2);
    EXPECT_GT(share(field, PARTY_X, PARTY_Y, PARTY_W, PARTY_H, lit), 0.9);
}

} // namespace
