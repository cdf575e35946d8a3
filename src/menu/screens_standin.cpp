// Stands in for the menu screens that are not built yet: each screen of the normal menu
// is entered, draws the switcher's frame and goes back to the main menu on cancel.
#include "input/pad.h"
#include "menu/menu.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/navigator.h"
#include "sound/sound.h"

int32_t menu_all_faces_flag;

// --- screens of the normal menu ---------------------------------------------------------

static void screen_init(int32_t) {
    menu_set_clear_flag(0);
}

static void screen_frame(int32_t) {
    if (menu_low_res)
        menu_transition_frame_lo(0);
    else
        menu_transition_frame(0);
    if (menu_transition_state() != MENU_TRANSITION_SCREEN) return;
    if (!pad_pressed(MENU_PAD_CANCEL)) return;
    sound_play_ui(4);
    menu_set_transition(MENU_TRANSITION_CLOSE_OUT, 0);
    menu_set_next_screen(MENU_SCREEN_MAIN);
}

#define STANDIN_SCREEN(name)                                                                       \
    void name##_init(int32_t ignored) {                                                            \
        screen_init(ignored);                                                                      \
    }                                                                                              \
    void name##_frame(int32_t frame) {                                                             \
        screen_frame(frame);                                                                       \
    }

STANDIN_SCREEN(item_screen)
STANDIN_SCREEN(screen2)
STANDIN_SCREEN(orb_screen)
STANDIN_SCREEN(equipment_screen)
STANDIN_SCREEN(status_screen)
STANDIN_SCREEN(placeholder_screen)
STANDIN_SCREEN(screen7)
STANDIN_SCREEN(config_screen)

// --- the party's special tables ---------------------------------------------------------

void party_fill_special_tables(void) {}
