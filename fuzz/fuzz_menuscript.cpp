// Scripted menu input of any bytes: the stream drives the normal menu, its screens and
// popups frame by frame (without batches: the layout still runs, on the frames that can
// show something new; the slides and fades cut to their last steps), the popups
// dismissed now and then as a player would; and its readable form packs back to the same
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "field/field.h"
#include "input/pad.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/menu_script.h"
#include "menu/menu_switch.h"
#include "menu/popup.h"
#include "menu/screens/config_screen.h"
#include "menu/screens/equipment_screen.h"
#include "menu/screens/item_screen.h"
#include "menu/screens/limit_screen.h"
#include "menu/screens/magic_screen.h"
#include "menu/screens/orb_screen.h"
#include "menu/screens/party_screen.h"
#include "menu/screens/placeholder_screen.h"
#include "menu/screens/status_screen.h"
#include "menu_script_writer.h"
#include "wm/wm.h"

namespace {

// Enough for a script to open every screen; a stuck one costs no more than this.
constexpr int FRAMES = 600;
// A script's own wait longer than this is cut to it: a waiting menu draws the same
// frame again (a slide does not wait for it).
constexpr int32_t LONGEST_WAIT = 8;
// The wait after a button, a text or a position is cut to this: the menu takes the
// button in the frame it comes, and the next code waits anyway while a screen slides
// or a popup is up.
constexpr int32_t CODE_WAIT = 1;
// Frames after the script's end: the main menu's closing slide (cut to two frames below)
// and a few more. A screen does not close without the player's buttons: a script that
// ends in one stops a few frames after it.
constexpr int AFTER_END = 6, AFTER_END_IN_SCREEN = 3;
// Drawing is most of a frame's cost, and a frame after one that changed nothing the menu
// shows draws what that one did (but for a slide's or a blink's step): such frames are
// drawn only one in this many.
constexpr int DRAW_EVERY = 16;

// What a frame can change that the menu shows: its state, the transition, the screens,
// the popup and where the script stands (a button moves it on).
struct shown {
    int32_t state, transition, screen, previous;
    uint8_t popup;
    const uint8_t *at;
    bool operator==(const shown &) const = default;
};

// What a run leaves that the next would start from: the main menu's focus and picks, the
// popup, the script's popup place, the pad and the screens' own records go back to what
// the program starts with, so that each run depends on its input alone.
void reset_menu() {
    menu_entered = 0;
    menu_focus = MAIN_MENU_FOCUS_COMMANDS;
    menu_pick_held = 0;
    menu_pick_row = 0;
    menu_selected_member = 0;
    menu_popup_state_byte = 0;
    menu_popup_step = 0;
    menu_popup_counter = 0;
    menu_popup_text = nullptr;
    menu_popup_colour = 2;
    menu_popup_positioned = 0;
    menu_popup_x = 180;
    menu_popup_y = 104;
    menu_script_popup_x = menu_script_popup_y = 0;
    menu_script_popup_pending = 0;
    menu_script_wait = 0;
    menu_script_ptr = nullptr;
    pad_set_held_pressed(0, 0);
    item_screen = {};
    equipment_screen = {};
    magic_screen = {};
    limit_screen = {};
    orb_screen = {};
    orb_exchange = {};
    party_screen = {};
    status_screen = {};
    config_screen = {};
    keymap_screen = {};
    placeholder_screen = {};
    placeholder12_screen = {};
}

// The main menu's slides and the switcher's fades run from one or two steps before their
// end: the frames between take no input and only move the windows, yet were half of a
// run's frames. The opening ends a frame after its first, the closing two frames after
// it starts, a fade out or in a frame or two after it starts.
void skip_slides() {
    if (menu_state == MENU_STATE_OPENING) menu_slide = std::min<int16_t>(menu_slide, 12);
    if (menu_state == MENU_STATE_CLOSING) menu_slide = std::max<int16_t>(menu_slide, 67);
    switch (menu_transition) {
    case MENU_TRANSITION_OPEN_OUT:
    case MENU_TRANSITION_SWAP_OUT:
    case MENU_TRANSITION_CLOSE_OUT:
        menu_slide_counter = std::min(menu_slide_counter, 1);
        break;
    case MENU_TRANSITION_IN:
    case MENU_TRANSITION_GROW:
        menu_slide_counter = std::max(menu_slide_counter, 14);
        break;
    default:
        break;
    }
}

shown now_shown() {
    return {menu_state,           menu_transition_state(), menu_current_screen,
            menu_previous_screen, menu_popup_state(),      menu_script_ptr};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1024) return 0;
    // The stream lies in its own block, so that a read past its end is a read past the data.
    std::vector<uint8_t> stream(data, data + size);

    std::vector<uint8_t> packed;
    std::string error;
    if (!menu_script_pack(menu_script_dump(stream.data(), stream.size()), &packed, &error) ||
        packed != stream)
        abort();

    game_state_clear();
    gs_set_u8(GS_PARTY_SLOTS, 0);
    gs_set_u8(GS_PARTY_SLOTS + 1, 1);
    gs_set_u8(GS_PARTY_SLOTS + 2, 0xFF);
    gs_set_u16(GS_MENU_SHOWN_MASK, 0xFFFF);
    world_map_active = 0;
    field_request = {};
    field_request.reason = REASON_MAIN_MENU;
    field_request.parameter = 1;
    menu_setup_done = 0;
    menu_leave_request = 0;
    reset_menu();
    const uint8_t *begin = stream.data(), *end = begin + stream.size();
    int ended = -1;
    shown last{};
    int unchanged = 0;
    for (int frame = 0; frame < FRAMES && !menu_leave_request; frame++) {
        menu_set_draw_enabled(frame % DRAW_EVERY == 0 || unchanged == 0);
        const uint8_t *at = menu_script_ptr;
        menu_frame(begin, end);
        if (at && at != menu_script_ptr)
            menu_script_wait =
                std::min(menu_script_wait, *at == MENU_SCRIPT_WAIT ? LONGEST_WAIT : CODE_WAIT);
        // The start's wait lasts as long as the opening slide.
        if (frame == 0) menu_script_wait = std::min(menu_script_wait, CODE_WAIT);
        skip_slides();
        const shown now = now_shown();
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
        if (menu_script_popup_pending && frame % 7 == 0) menu_popup_set_position(0, 0, 0);
        if (menu_script_active) continue;
        // Once the script has ended, the player closes the menu: from the main menu as a
        // cancel on its commands does, from a screen by asking for the close.
        if (ended < 0) ended = frame;
        const bool in_screen = menu_transition_state() == MENU_TRANSITION_SCREEN;
        if (frame - ended > (in_screen ? AFTER_END_IN_SCREEN : AFTER_END)) break;
        if (menu_state != MENU_STATE_OPEN) continue;
        if (menu_transition_state() == MENU_TRANSITION_MAIN) {
            menu_state = MENU_STATE_CLOSING;
            menu_slide_step = 3;
        } else {
            menu_request_close();
        }
    }
    menu_popup_set_position(0, 0, 0);
    menu_set_draw_enabled(1);
    menu_script_active = 0;
    menu_setup_done = 0;
    menu_leave_request = 0;
    return 0;
}
