// Scripted menu input of any bytes: the stream drives the normal menu, its screens and
// popups frame by frame (without batches: the layout still runs), the popups dismissed
// now and then as a player would; and its readable form packs back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "field/field.h"
#include "menu/game_state.h"
#include "menu/menu_module.h"
#include "menu/menu_script.h"
#include "menu/menu_switch.h"
#include "menu/popup.h"
#include "menu_script_writer.h"
#include "wm/wm.h"

namespace {

// Enough for a script to open every screen; a stuck one costs no more than this.
constexpr int FRAMES = 600;
// A wait longer than this is cut to it: past the transitions and the blinking's whole
// cycle, a waiting menu draws the same frame again.
constexpr int32_t LONGEST_WAIT = 64;
// Frames after the script's end: the menu's closing slide or a screen's close-out and
// a few idle frames; past them nothing new is drawn.
constexpr int AFTER_END = 40;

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
    const uint8_t *begin = stream.data(), *end = begin + stream.size();
    int ended = -1;
    for (int frame = 0; frame < FRAMES && !menu_leave_request; frame++) {
        menu_frame(begin, end);
        if (menu_script_wait > LONGEST_WAIT) menu_script_wait = LONGEST_WAIT;
        if (menu_script_popup_pending && frame % 7 == 0) menu_popup_set_position(0, 0, 0);
        if (menu_script_active) continue;
        // Once the script has ended, the player closes the menu.
        if (ended < 0) ended = frame;
        if (frame - ended > AFTER_END) break;
        if (menu_state == MENU_STATE_OPEN) menu_request_close();
    }
    menu_popup_set_position(0, 0, 0);
    menu_script_active = 0;
    menu_setup_done = 0;
    menu_leave_request = 0;
    return 0;
}
