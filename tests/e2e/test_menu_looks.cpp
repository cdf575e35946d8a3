// The menu screens draw what they hold, with the real program on the sample and recorded
// input: the orbs in their slot strips (Orbs, Equip, Status) and the labels clear of the
// party panel; the gauges' frames; the sliders' thumbs and the colour editor's; the
// technique screen's frame; the shop's commands inside their window and the buy list's
// bar saying what the entry is; the load screen's picture with its scene in the part the
// screen shows. Each screen is kept as a PNG under the build folder's snapshots/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

constexpr int KEY_PAGE_DOWN = 0xD1;

// The main menu's command `downs` rows below Items, chosen, then the leader chosen.
recorded_input open_screen(int downs) {
    recorded_input in;
    in.press(KEY_MENU, 10);
    int at = 70;
    for (int i = 0; i < downs; i++, at += 8)
        in.press(KEY_DOWN, at);
    in.press(KEY_CONFIRM, at).press(KEY_CONFIRM, at + 8);
    return in;
}

// Saturated pixels: an orb's coloured face, not the grey frames and tracks.
bool saturated(uint32_t c) {
    const int hi = std::max({red(c), green(c), blue(c)}),
              lo = std::min({red(c), green(c), blue(c)});
    return hi - lo > 110 && hi > 150;
}
// The label colour (5) of the menus' texts.
bool cyan(uint32_t c) {
    return red(c) < 130 && green(c) > 150 && blue(c) > 150;
}
// The frames' light rim.
bool light(uint32_t c) {
    return red(c) > 170 && green(c) > 170 && blue(c) > 180;
}
// The picture's sun, warmer than the texts' white.
bool sun(uint32_t c) {
    return red(c) > 235 && green(c) > 220 && blue(c) > 160 && blue(c) < 220;
}

class MenuLooks : public SampleRun {};

TEST_F(MenuLooks, OrbsShowInTheSlotStripsOfTheOrbEquipAndStatusScreens) {
    const recorded_input orbs = open_screen(2), equip = open_screen(3), status = open_screen(4);
    snapshot o = frame_of(orbs.lines(), 170);
    snapshot e = frame_of(equip.lines(), 170);
    snapshot s = frame_of(status.lines(), 170);
    ASSERT_FALSE(o.rgb.empty() || e.rgb.empty() || s.rgb.empty());
    keep_snapshot(o, "orbs");
    keep_snapshot(e, "equip");
    keep_snapshot(s, "status");
    // The leader's six weapon orbs and three armour orbs in their colours.
    EXPECT_GT(count(o, 357, 59, 226, 32, saturated), 6 * 100) << "weapon orbs";
    EXPECT_GT(count(o, 357, 109, 226, 32, saturated), 3 * 100) << "armour orbs";
    EXPECT_GT(count(s, 360, 345, 220, 32, saturated), 6 * 100) << "status: weapon orbs";
    // The equipment screen's strip: the sockets' rims over the track.
    EXPECT_GT(count(e, 150, 180, 226, 32, light), 120) << "equip: the sockets";
    // The stock's first orb in the list and the detail's stars.
    EXPECT_GT(count(o, 392, 214, 32, 32, saturated), 100) << "the stock's orb icon";
    EXPECT_GT(count(o, 207, 212, 75, 32, saturated), 150) << "the stars";
    // The row labels stand right of the party panel: nothing cyan over the MP digits.
    EXPECT_LT(count(o, 212, 84, 40, 26, cyan), 10) << "a label over the MP digits";
    EXPECT_GT(count(o, 262, 84, 45, 26, cyan), 40) << "the armour row's label";
}

TEST_F(MenuLooks, GaugesWearTheirFramesOnTheStatusAndTechniqueScreens) {
    recorded_input techniques = open_screen(6);
    // The third member, whose reels are learned.
    techniques.press(KEY_PAGE_DOWN, 180).press(KEY_PAGE_DOWN, 190);
    snapshot s = frame_of(open_screen(4).lines(), 170);
    snapshot t = frame_of(techniques.lines(), 220);
    ASSERT_FALSE(s.rgb.empty() || t.rgb.empty());
    keep_snapshot(s, "status");
    keep_snapshot(t, "techniques");
    // The frame's top and bottom rims along each 128-pixel gauge.
    for (auto [shot, x, y, what] :
         {std::tuple{&s, 328, 42, "level"}, std::tuple{&s, 403, 90, "limit"},
          std::tuple{&t, 337, 43, "techniques' limit"}}) {
        EXPECT_GT(count(*shot, x + 4, y, 120, 2, light), 200) << what << ": top rim";
        EXPECT_GT(count(*shot, x + 4, y + 14, 120, 2, light), 200) << what << ": bottom rim";
    }
    // The member's level 1 techniques are listed under their level.
    EXPECT_GT(count(t, 75, 219, 200, 24, white), 60) << "a technique's name";
}

// On Direct3D: the software rasteriser does not yet draw the rectangles' render group.
TEST_F(MenuLooks, SlidersAndTheColourEditorsBarsShowTheirThumbs) {
    use_direct3d();
    recorded_input config = open_screen(7);
    snapshot rows = frame_of(config.lines(), 170);
    // The window colours: a corner chosen, its components' bars.
    config.press(KEY_CONFIRM, 186).press(KEY_CONFIRM, 196);
    std::vector<uint8_t> state = take_frames(config.lines(), {210});
    snapshot editor = frame_of(config.lines(), 210);
    ASSERT_FALSE(rows.rgb.empty() || editor.rgb.empty());
    keep_snapshot(rows, "config");
    keep_snapshot(editor, "colour_editor");
    // Battle speed, battle message and field message at 128: a thumb at x 422 on each.
    for (int r = 5; r <= 7; r++)
        EXPECT_GT(count(rows, 420, 77 + 40 * r, 17, 22, light), 150) << "row " << r;
    EXPECT_LT(count(rows, 300, 77 + 40 * 5, 100, 22, light), 20) << "the track itself";
    // The corner's red, green and blue thumbs at 0, 88 and 176 from x 354.
    for (auto [c, value] : {std::pair{0, 0}, std::pair{1, 88}, std::pair{2, 176}})
        EXPECT_GT(count(editor, 354 + value, 70 + 26 * c, 13, 20, light), 100) << "component " << c;
    // Nothing was changed: the colours are as saved.
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[SP_WINDOW_COLOURS + 1], 88);
}

// The stand-alone screens on Direct3D: the software rasteriser leaves them half faded.
TEST_F(MenuLooks, TheShopsCommandsFitTheirWindowAndTheBuyBarNamesTheEntry) {
    use_direct3d();
    recorded_input in;
    in.hold(KEY_DOWN, 5, 45).hold(KEY_LEFT, 50, 85).press(KEY_CONFIRM, 95);
    const std::string commands = in.lines();
    in.press(KEY_CONFIRM, 200);
    std::vector<uint8_t> state = take_frames(in.lines(), {240});
    snapshot buy = frame_of(in.lines(), 240);
    snapshot menu = frame_of(commands, 190);
    ASSERT_FALSE(menu.rgb.empty() || buy.rgb.empty());
    keep_snapshot(menu, "shop");
    keep_snapshot(buy, "shop_buy");
    // "Leave" ends inside the command window's frame (x 632 on).
    EXPECT_GT(count(menu, 560, 62, 60, 28, white), 60) << "Leave";
    EXPECT_LT(count(menu, 620, 62, 10, 28, white), 5) << "text over the frame";
    // The bar under the title says what the entry under the cursor is.
    EXPECT_GT(count(buy, 16, 60, 300, 32, white), 60) << "the buy bar";
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state_u32(state, GS_MONEY), 2500u) << "nothing bought";
}

TEST_F(MenuLooks, TheLoadScreensPictureShowsItsSceneWhereTheScreenCutsIt) {
    use_direct3d();
    std::filesystem::create_directories(file("kv3/save"));
    write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    snapshot s = frame_of("", 40);
    ASSERT_FALSE(s.rgb.empty());
    keep_snapshot(s, "load");
    // The picture's sun, inside the quad the screen draws it in and above its lower edge.
    EXPECT_GT(count(s, 185, 180, 300, 300, sun), 150) << "the sun";
    EXPECT_EQ(count(s, 0, 180, 184, 300, sun) + count(s, 486, 180, 154, 300, sun), 0);
}

} // namespace
