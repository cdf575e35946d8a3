// The screen switcher: the 16 + 1 + 16 frames of a change of screen, the one init call,
// the outgoing screen still drawn while it fades, and closing the menu from a screen.
#include <gtest/gtest.h>

#include "field/field.h"
#include "menu/main_menu.h"
#include "menu/menu_fixture.h"
#include "menu/menu_module.h"
#include "menu/menu_script.h"
#include "menu/menu_switch.h"
#include "wm/wm.h"

namespace {

using menu_test::menu_fixture;
using menu_test::quads;

// How often the switcher called a stub screen's two routines; the tests tell from these counts
// which screen was drawn in which frame.
struct screen_calls {
    int init = 0, frames = 0;
};
screen_calls g_main, g_screen, g_other;

void main_init(int32_t) {
    g_main.init++;
}
// Draws nothing of its own. Like the other two stubs it counts the call and passes on to
// menu_transition_frame.
void main_frame(int32_t) {
    g_main.frames++;
    menu_transition_frame(0);
}
void screen_init(int32_t) {
    g_screen.init++;
}
void screen_frame(int32_t) {
    g_screen.frames++;
    menu_transition_frame(0);
}
void other_init(int32_t) {
    g_other.init++;
}
void other_frame(int32_t) {
    g_other.frames++;
    menu_transition_frame(0);
}

class menu_switch_test : public menu_fixture {
  protected:
    menu_screen saved[MENU_SCREEN_SLOTS];

    void SetUp() override {
        menu_fixture::SetUp();
        if (HasFatalFailure()) return;
        // Must come before the three writes below, or the stubs themselves would be saved and
        // later put back as the real screens.
        std::copy(menu_screen_table, menu_screen_table + MENU_SCREEN_SLOTS, saved);
        menu_screen_table[0] = {main_init, main_frame};
        menu_screen_table[1] = {screen_init, screen_frame};
        menu_screen_table[2] = {other_init, other_frame};
        g_main = g_screen = g_other = {};
        // Makes the frame() below run the set-up, which calls main_init once. Tests therefore
        // start with g_main at one init and one frame.
        menu_setup_done = 0;
        menu_leave_request = 0;
        world_map_active = 0;
        menu_slide_counter = 16;
        field_request.reason = REASON_MAIN_MENU;
        frame(); // the set-up
        // Set directly, so the tests start from a menu that is already open.
        menu_state = MENU_STATE_OPEN;
    }
    void TearDown() override {
        std::copy(saved, saved + MENU_SCREEN_SLOTS, menu_screen_table);
        menu_setup_done = 0;
        menu_leave_request = 0;
        menu_script_active = 0;
        menu_fixture::TearDown();
    }
    void frame(void) {
        next_frame();
        menu_frame(nullptr, nullptr);
    }
    // The alpha of the fade drawn this frame, -1 for none.
    int fade_alpha(void) {
        auto q = quads(menu_textures.menu_fade_batch);
        if (q.empty()) return -1;
        // Takes the quad queued last and the top byte of its first corner: 0xFF000000 gives 255,
        // fully black.
        return int(q.back().colour[0] >> 24);
    }
    // From the main menu to screen 1 with row 3 as its title, up to its first shown frame.
    void open_screen(void) {
        // The second argument is the title's row plus one, which leaves 0 to mean no row, as the
        // ways back to the main menu pass it.
        menu_set_transition(MENU_TRANSITION_OPEN_OUT, 3 + 1);
        menu_set_next_screen(1);
        // 16 frames of fade-out, one for the init and 16 of fade-in, 33 in all.
        for (int i = 0; i < 16 + 1 + 16; i++)
            frame();
        ASSERT_EQ(menu_transition, MENU_TRANSITION_SCREEN);
    }
};

TEST_F(menu_switch_test, first_call_sets_up_the_main_menu_once) {
    EXPECT_EQ(g_main.init, 1);
    EXPECT_EQ(g_main.frames, 1);
    EXPECT_EQ(menu_transition, MENU_TRANSITION_MAIN);
    EXPECT_EQ(menu_slide, 70);
    EXPECT_EQ(menu_slide_step, -3);
    EXPECT_EQ(menu_frame_count, 1);
    frame();
    EXPECT_EQ(g_main.init, 1);
    EXPECT_EQ(menu_frame_count, 2);
}

TEST_F(menu_switch_test, main_menu_to_screen_takes_16_frames_out_the_init_then_16_in) {
    menu_set_transition(MENU_TRANSITION_OPEN_OUT, 3 + 1);
    menu_set_next_screen(1);
    for (int i = 0; i < 16; i++) {
        frame();
        EXPECT_EQ(menu_slide_counter, 15 - i);
        EXPECT_EQ(fade_alpha(), 255 - 16 * (15 - i)) << i; // the first already at alpha 15
        // The window shrinks in integer steps: at i = 0 it is 15 * 260 / 16 + 51 = 243 + 51 = 294,
        // and at i = 15 only the 51 of the title bar is left.
        EXPECT_EQ(menu_command_height, (15 - i) * 260 / 16 + 51);
    }
    EXPECT_EQ(g_screen.init, 0);
    EXPECT_EQ(g_screen.frames, 0);
    // Taken after the fade-out, so the checks below can show that the main menu draws just one
    // more frame, the one with the init.
    const int main_frames = g_main.frames;
    frame(); // counter at 0: the init, while the main menu still draws
    EXPECT_EQ(g_screen.init, 1);
    EXPECT_EQ(g_main.frames, main_frames + 1);
    EXPECT_EQ(g_screen.frames, 0);
    EXPECT_EQ(menu_transition, MENU_TRANSITION_IN);
    for (int i = 0; i < 16; i++) {
        // Checked before each frame, so a fade-in that ended early would fail at the frame where
        // it did.
        ASSERT_EQ(menu_transition, MENU_TRANSITION_IN) << i;
        frame();
    }
    EXPECT_EQ(menu_transition, MENU_TRANSITION_SCREEN);
    EXPECT_EQ(g_screen.init, 1);
    EXPECT_EQ(g_screen.frames, 16);
    EXPECT_EQ(g_main.frames, main_frames + 1);
    EXPECT_EQ(menu_clear_flag, 0);
    frame();
    EXPECT_EQ(fade_alpha(), -1); // steady: no fade
    EXPECT_EQ(menu_command_height, 51);
}

TEST_F(menu_switch_test, screen_to_screen_keeps_the_title_bar_height) {
    open_screen();
    menu_set_transition(MENU_TRANSITION_SWAP_OUT, 5 + 1);
    menu_set_next_screen(2);
    // Already set by the two calls above, before a frame has run: it is the row that open_screen()
    // gave as title.
    EXPECT_EQ(menu_previous_row, 3);
    for (int i = 0; i < 16 + 1 + 16; i++) {
        frame();
        EXPECT_EQ(menu_command_height, 51) << i;
    }
    EXPECT_EQ(menu_transition, MENU_TRANSITION_SCREEN);
    EXPECT_EQ(g_other.init, 1);
    // 16 frames of its own fade-in, 16 of fade-out and the one in which the other screen is
    // initialised.
    EXPECT_EQ(g_screen.frames, 16 + 16 + 1); // the outgoing screen drew its fade-out
}

TEST_F(menu_switch_test, back_to_the_main_menu_grows_the_command_window) {
    open_screen();
    menu_set_transition(MENU_TRANSITION_CLOSE_OUT, 0);
    menu_set_next_screen(0);
    for (int i = 0; i < 16; i++)
        frame();
    // The counter has reached 0 but the state has not moved on yet; that takes the extra frame
    // below.
    EXPECT_EQ(menu_transition, MENU_TRANSITION_CLOSE_OUT);
    frame(); // one frame at 0
    EXPECT_EQ(menu_transition, MENU_TRANSITION_GROW);
    for (int i = 0; i < 16; i++) {
        ASSERT_EQ(menu_transition, MENU_TRANSITION_GROW) << i;
        frame();
        // Grows from 51 at i = 0 to 15 * 235 / 16 + 51 = 220 + 51 = 271 at i = 15.
        EXPECT_EQ(menu_command_height, i * 235 / 16 + 51);
    }
    EXPECT_EQ(menu_transition, MENU_TRANSITION_MAIN);
    EXPECT_EQ(menu_clear_flag, 1);
    EXPECT_EQ(menu_command_nav.row, 3); // the row of the screen left
    // Going back to the main menu is not leaving the menu. The next test makes the same transition
    // after a close request, and there the flag is set.
    EXPECT_EQ(menu_leave_request, 0);
}

TEST_F(menu_switch_test, closing_from_a_screen_ends_black_without_the_main_menu) {
    open_screen();
    const int main_frames = g_main.frames;
    // The only difference from the way back to the main menu: the transition set below is the
    // same, but it now ends in the leave.
    menu_request_close();
    menu_set_transition(MENU_TRANSITION_CLOSE_OUT, 0);
    menu_set_next_screen(0);
    for (int i = 0; i < 15; i++) {
        frame();
        ASSERT_EQ(menu_leave_request, 0);
    }
    // The 16th frame, where the fade is complete: the leave is requested on a fully black picture,
    // and the set-up flag is cleared so that the next visit sets up again.
    frame();
    EXPECT_EQ(menu_state, MENU_STATE_CLOSED);
    EXPECT_EQ(fade_alpha(), 255);
    EXPECT_EQ(menu_leave_request, 1);
    EXPECT_EQ(menu_setup_done, 0);
    // Cleared when the field's menu closes; the world map's menu below keeps its reason.
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_EQ(g_main.frames, main_frames);
}

TEST_F(menu_switch_test, world_map_menu_keeps_the_reason_when_it_closes) {
    world_map_active = 1;
    // Set directly, without a fade-out, so that one frame is enough to reach the leave.
    menu_state = MENU_STATE_CLOSED;
    frame();
    EXPECT_EQ(menu_leave_request, 1);
    EXPECT_EQ(field_request.reason, REASON_MAIN_MENU);
    // The counter still holds its start value: the closing frame is black.
    EXPECT_EQ(fade_alpha(), 255);
    // TearDown() in this class does not reset it, so the test does.
    world_map_active = 0;
}

} // namespace
