// The placeholder screens 6 and 12.
#include "menu/screens/placeholder_screen.h"

#include "menu/screens/config_screen.h"
#include "menu/menu_module.h"
#include "menu/screens/screen_kit.h"

// Two menu screens share the same pair of helpers, and each has a record of its own, so moving the
// cursor on one leaves the other alone. The init function resets the navigators that the frame
// function then draws from and updates.
placeholder_screen_record placeholder_screen, placeholder12_screen;

namespace {

void start(placeholder_screen_record &p) {
    p.state = 0;
    navigator_init(&p.nav[0], 0, 0, 1, 3, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0);
    navigator_init(&p.nav[1], 0, 0, 1, 3, 0, 0, 1, 9, 0, 0, 0, 0, 0, 0);
}

void frame_of(placeholder_screen_record &p, const char *title) {
    kit::switcher_frame();
    if (p.state == 0) kit::cursor(0, 51 + 32 + 64 * p.nav[0].row, 0.1f);
    kit::text(16, 11, kit::fixed(title), 7, 0.2f);
    kit::window(0, 0, 640, 51, 0.3f);
    kit::window(0, 51, 640, 429, 0.3f);
    // The drawing is already done at this point, so the screen stays visible during a transition
    // or under a popup; only its input waits.
    if (!screen_input_open()) return;
    // The mask keeps the index within the two navigators.
    navigator_update(&p.nav[p.state & 1]);
    menu_input_pressed1(MENU_PAD_CONFIRM); // read and ignored
    if (menu_input_repeat1(MENU_PAD_CANCEL)) screen_return_to_main();
}

} // namespace

void placeholder_screen_init(int32_t) {
    start(placeholder_screen);
}

void placeholder_screen_main(int32_t frame) {
    (void)frame;
    frame_of(placeholder_screen, "Not in use.");
}

void placeholder12_init(int32_t) {
    start(placeholder12_screen);
}

void placeholder12_main(int32_t frame) {
    (void)frame;
    frame_of(placeholder12_screen, "Not in use.");
}
