// The message popup: growing and shrinking boxes, the shown box and text, time-out and
// dismissal through its own pad read, restart, and closing through the position call.
#include <gtest/gtest.h>

#include "input/input_support.h"
#include "menu/popup.h"
#include "screens_fixture.h"

using namespace screens_test;

namespace {

// Steps the message popup one frame at a time and checks its box, text, state and pad reads at
// each stage. Opening sets state 1, two growing frames lead to the shown state 2, and a time-out
// or a button leads through two shrinking frames in state 3 back to 0. The popup reads the pad
// through a function pointer, which the fixture swaps for a fake that returns a chosen mask and
// counts its calls. The popup's state is global, so set-up and tear-down both close it through the
// position call.
uint32_t g_pad_mask = 0;
int32_t g_pad_reads = 0;
uint32_t fake_pad(void) {
    g_pad_reads++;
    return g_pad_mask;
}

class popup : public screens_fixture {
  protected:
    uint32_t (*saved)(void) = nullptr;
    void SetUp() override {
        screens_fixture::SetUp();
        // Kept for TearDown and for the test that puts the real pad read back.
        saved = menu_popup_read_pad;
        menu_popup_read_pad = fake_pad;
        g_pad_mask = 0;
        g_pad_reads = 0;
        menu_popup_set_position(0, 0, 0);
    }
    void TearDown() override {
        menu_popup_read_pad = saved;
        menu_popup_set_position(0, 0, 0);
        screens_fixture::TearDown();
    }
    // One frame: the popup's window box (bounds of its frame pieces) and its state after.
    box draw() {
        next_frame();
        menu_popup_draw();
        // With no frame pieces drawn the bounds keep their starting values, so x1 = -1e9 is how
        // the tests recognise a closed popup.
        return bounds(quads(menu_textures.win_page_c));
    }
};

class popup_lo : public popup {
  protected:
    popup_lo() {
        resolution = 0;
        display_mode = 0;
    }
    // This hides the base draw and does not override it, so the low-resolution tests reach it
    // through their own fixture type.
    box draw() {
        next_frame();
        menu_popup_draw_lo();
        return bounds(quads(menu_slot_batch(MENU_SLOT_WIN_LO)));
    }
};

// 0xFF ends a text; EMPTY holds nothing else and so has width 0.
const uint8_t TEXT[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0xFF};
const uint8_t EMPTY[] = {0xFF};

TEST_F(popup, CentredPopupOpensShowsTimesOutAndCloses) {
    const int32_t w = menu_text_width(TEXT);
    ASSERT_GT(w, 30);
    menu_popup_open(TEXT, 5);
    EXPECT_EQ(menu_popup_state(), 1);
    // The growing widths are thirds of the text width, cut to whole pixels before doubling: w =
    // 101 gives 33 and 66, not 67. The heights go 17, 34 and then 51 for the full box.
    const float bw1 = float(w / 3), bw2 = float(w / 3 * 2);
    EXPECT_EQ(draw(), (box{300 - float(int(bw1) / 2), 229 - 8, 300 - float(int(bw1) / 2) + bw1,
                           229 - 8 + 17}));
    EXPECT_EQ(draw(), (box{300 - float(int(bw2) / 2), 229 - 17, 300 - float(int(bw2) / 2) + bw2,
                           229 - 17 + 34}));
    EXPECT_EQ(menu_popup_state(), 2);
    // The full box starts 13 pixels left of the text and is 27 wider than it: w = 100 runs from
    // 300 - 50 - 13 = 237 to 364.
    const box shown{float(300 - w / 2 - 13), 202, float(300 - w / 2 - 13 + w + 27), 253};
    int32_t frames = 0;
    // The limit of 100 ends the loop if the popup does not leave state 2.
    while (menu_popup_state() == 2 && frames < 100) {
        EXPECT_EQ(draw(), shown) << "shown frame " << frames;
        std::vector<recorded_quad> text = glyphs_at(float(300 - w / 2), 215);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].palette, 10) << "colour 5";
        frames++;
    }
    EXPECT_EQ(frames, 40) << "closes by itself after 40 shown frames";
    // Frames 21 to 39 make 19 reads; the 40th closes on the time-out without one.
    EXPECT_EQ(g_pad_reads, 19) << "reads the pad from its 21st shown frame until the last";
    EXPECT_EQ(menu_popup_state(), 3);
    draw();
    EXPECT_EQ(menu_popup_state(), 3);
    draw();
    EXPECT_EQ(menu_popup_state(), 0);
    EXPECT_EQ(draw().x1, -1e9f) << "closed: nothing drawn";
}

TEST_F(popup, ButtonDismissesFromTheTwentyFirstShownFrame) {
    menu_popup_open(TEXT, 2);
    draw();
    draw();
    g_pad_mask = 0x20;
    // The two growing frames are done, so these are shown frames 1 to 20. The button is down
    // throughout, yet the pad is not read.
    for (int32_t i = 0; i < 20; i++)
        draw();
    EXPECT_EQ(menu_popup_state(), 2) << "20 shown frames cannot be dismissed";
    EXPECT_EQ(g_pad_reads, 0);
    draw();
    EXPECT_EQ(menu_popup_state(), 3);
    EXPECT_EQ(g_pad_reads, 1);
}

TEST_F(popup, PositionedPopupWaitsForAButton) {
    menu_popup_set_position(1, 40, 60);
    const int32_t w = menu_text_width(TEXT);
    menu_popup_open(TEXT, 2);
    const float bw = float(w / 3);
    // The popup grows around the middle of the full box: x plus half of the final width, text plus
    // 27.
    const float cx = float(40 + (w + 27) / 2);
    EXPECT_EQ(draw(), (box{cx - float(int(bw) / 2), 86 - 8, cx - float(int(bw) / 2) + bw, 86 + 9}));
    draw();
    // 200 frames is five times the 40 after which a centred popup closes.
    for (int32_t i = 0; i < 200; i++)
        EXPECT_EQ(draw(), (box{40, 60, float(40 + w + 27), 111}));
    EXPECT_EQ(menu_popup_state(), 2) << "no time-out";
    EXPECT_EQ(glyphs_at(53, 73).size(), 1u) << "text at (x + 13, y + 13)";
    g_pad_mask = 0x40;
    draw();
    EXPECT_EQ(menu_popup_state(), 3);
}

TEST_F(popup, OpeningAgainRestartsWithTheNewText) {
    menu_popup_open(TEXT, 2);
    // Two growing and 28 shown frames, so the counter is well below 40 when the second opening
    // resets it.
    for (int32_t i = 0; i < 30; i++)
        draw();
    menu_popup_open(EMPTY, 3);
    EXPECT_EQ(menu_popup_state(), 1);
    EXPECT_EQ(menu_popup_step, 1);
    EXPECT_EQ(menu_popup_counter, 40);
    draw();
    draw();
    const box b = draw();
    EXPECT_EQ(b.x1 - b.x0, 27.0f) << "an empty text: 27 pixels wide";
    // One shown frame has been drawn since the restart; the two growing frames leave the counter
    // alone.
    EXPECT_EQ(menu_popup_counter, 39);
}

TEST_F(popup, PositionCallWithZeroClosesAtOnce) {
    menu_popup_set_position(1, 10, 10);
    menu_popup_open(TEXT, 2);
    draw();
    draw();
    draw();
    menu_popup_set_position(0, 99, 99);
    EXPECT_EQ(menu_popup_state(), 0);
    EXPECT_EQ(menu_popup_x, 10) << "x and y are kept";
    EXPECT_EQ(draw().x1, -1e9f) << "no shrinking frames";
}

TEST_F(popup, BoxUsesItsOwnColoursAndRestoresTheWindowColours) {
    // Copied before opening, to prove that the shared window colours read the same after a box
    // drawn in four colours of its own.
    const uint32_t before[4] = {window_colours[0], window_colours[1], window_colours[2],
                                window_colours[3]};
    menu_popup_open(TEXT, 2);
    draw();
    draw();
    draw();
    std::vector<recorded_quad> fill = quads(menu_textures.gouraud_opaque);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].colour[0], 0x807000B0u);
    EXPECT_EQ(fill[0].colour[1], 0x80700050u);
    EXPECT_EQ(fill[0].colour[2], 0x80700080u);
    EXPECT_EQ(fill[0].colour[3], 0x80700020u);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(window_colours[i], before[i]);
}

TEST_F(popup_lo, LowResBoxes) {
    const int32_t w = menu_text_width_lo(TEXT);
    menu_popup_open(TEXT, 2);
    const float bw = float(w / 3);
    EXPECT_EQ(draw(), (box{150 - float(int(bw) / 2), 115 - 4, 150 - float(int(bw) / 2) + bw, 119}));
    draw();
    // In low resolution the box starts 7 pixels left of the text, is 14 wider than it and 26 high.
    EXPECT_EQ(draw(), (box{float(150 - w / 2 - 7), 101, float(150 - w / 2 - 7 + w + 14), 127}));
    menu_popup_set_position(1, 20, 30);
    menu_popup_open(EMPTY, 2);
    draw();
    draw();
    EXPECT_EQ(draw(), (box{20, 30, 34, 56})) << "empty text: 14 wide";
}

TEST_F(popup, OwnPadReadSeesOnlyWhatIsNewSinceTheFrameRead) {
    menu_popup_read_pad = saved; // the popup's real second pad read
    input_test::reset_host_input();
    pad_init(app);
    pad_set_repeat(200, 0);
    pad_update(app);
    menu_popup_set_position(1, 40, 60);
    menu_popup_open(TEXT, 2);
    // Two growing and 20 shown frames, so the next draw is the first to read the pad. The set
    // position keeps the popup from timing out later in the test.
    for (int32_t i = 0; i < 22; i++)
        draw();
    ASSERT_EQ(menu_popup_state(), 2);

    // Pressed before the frame's own read: held by the time the popup reads the pad.
    host_input_feed_key(input_test::KEY_RETURN, 1);
    pad_update(app);
    draw();
    EXPECT_EQ(menu_popup_state(), 2);
    // The release has to reach the pad through a frame read, or the next key press would not count
    // as new.
    host_input_feed_key(input_test::KEY_RETURN, 0);
    pad_update(app);

    // Pressed after it: the popup's read reports it, takes it and closes.
    host_input_feed_key(input_test::KEY_RETURN, 1);
    draw();
    EXPECT_EQ(menu_popup_state(), 3);
    // Taking the press keeps whatever reads the pad next from acting on it as well, while the key
    // still counts as held.
    EXPECT_EQ(pad_pressed(0xFFFFFFFFu), 0u) << "the dismissing press is taken";
    EXPECT_NE(pad_held(0x20), 0u);
    host_input_feed_key(input_test::KEY_RETURN, 0);
    pad_shutdown();
}

} // namespace
