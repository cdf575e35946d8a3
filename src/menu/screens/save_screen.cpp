// The save screen: a file, then a slot, then a question, and the live state written into
// that slot. Menu screen 10, and the stand-alone screen that field scripts ask for.
#include "menu/game_ops.h"
#include "menu/menu.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/popup.h"
#include "menu/save_file.h"
#include "menu/screens/save_slots.h"
#include "input/pad.h"

namespace {

// Runs saving as a state machine over one static record: pick a file, wait while its slots are
// checked, pick a slot, answer the question, write. Each frame draws the current state first and
// then advances it, so a change shows on the next frame. The menu calls init and frame itself and
// leaves through a transition, while the stand-alone run function wraps the same two calls in a
// fade and cleans up when the fade has ended. The values 1, 2 and 3 must stay as they are, because
// save_check_states uses them as plain numbers.
enum : int32_t {
    STATE_FILES = 0,
    STATE_SLOTS = 1,
    STATE_CHECKING = 2,
    STATE_CHECKED = 3,
    STATE_SAVING = 4,
    STATE_CONFIRM = 7,
};

struct save_screen_record {
    int32_t state;
    int32_t standalone;
    int32_t fade_state;
    int32_t fade_level;
    int32_t frame_count;
    save_check_pass check;
    navigator file_nav;
    slot_list_nav slot_nav;
    int32_t was_scrolling;
    navigator confirm_nav;
    int32_t running;
};
save_screen_record g;

void reset_file_nav(void) {
    navigator_init(&g.file_nav, 0, 0, 5, 2, 0, 0, 5, 2, 0, 0, 1, 1, 0, 0);
}

int32_t confirm_pressed(void) {
    return menu_input_pressed(MENU_PAD_CONFIRM, 0);
}
int32_t cancel_pressed(void) {
    return menu_input_pressed(MENU_PAD_CANCEL, 0);
}

// A stand-alone screen only starts its fade here; save_screen_run calls save_screen_exit once the
// fade is done. Inside the menu the cleanup happens at once.
void leave_screen(void) {
    if (g.standalone) {
        g.fade_state = FADE_OUT;
        return;
    }
    save_screen_exit();
    menu_set_transition(MENU_TRANSITION_CLOSE_OUT, 0);
    menu_set_next_screen(MENU_SCREEN_MAIN);
}

void files_input(void) {
    if (confirm_pressed()) {
        menu_play_sound(1);
        // Five files to a row: row 1, column 3 is file 8. saving_step computes the same number
        // later, which works because file_nav moves only in STATE_FILES.
        const int32_t file = g.file_nav.row * 5 + g.file_nav.column;
        const int32_t status = save_read_file(1, file);
        if (status == SAVE_READ_OK) {
            g.state = STATE_CHECKING;
            save_check_start(&g.check, 60);
            slot_nav_reset(&g.slot_nav);
        } else {
            menu_play_sound(3);
            menu_popup_open(
                save_text(status == SAVE_READ_NO_MEMORY ? SAVE_TEXT_NO_MEMORY : SAVE_TEXT_INVALID),
                7);
        }
    } else if (cancel_pressed()) {
        menu_play_sound(4);
        leave_screen();
    } else {
        navigator_update(&g.file_nav);
    }
}

void slots_input(void) {
    // This call also moves the cursor, so it has to run each frame. Buttons count only when the
    // list is at rest, since top_row changes during a scroll and the chosen slot with it.
    if (!slot_nav_still(&g.slot_nav, &g.was_scrolling)) return;
    if (confirm_pressed()) {
        g.state = STATE_CONFIRM;
        // Set up afresh each time the question opens, so an earlier answer does not carry over.
        navigator_init(&g.confirm_nav, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0);
        menu_play_sound(1);
    } else if (cancel_pressed()) {
        menu_play_sound(4);
        save_buffer_free();
        g.state = STATE_FILES;
    }
}

void confirm_input(void) {
    if (confirm_pressed() && g.confirm_nav.row == 0) {
        menu_play_sound(1);
        g.state = STATE_SAVING;
        // The checking pass is over by now, so its delay counter is free to time the saving
        // message.
        g.check.delay = 10;
    } else if (confirm_pressed() || cancel_pressed()) {
        menu_play_sound(4);
        g.state = STATE_SLOTS;
    } else {
        navigator_update(&g.confirm_nav);
    }
}

// Waits out the ten frames set by confirm_input, so the message is on screen before the write on
// the eleventh. Success and failure both lead back to the slot list.
void saving_step(void) {
    if (g.check.delay > 0) {
        g.check.delay--;
        return;
    }
    g.state = STATE_SLOTS;
    const int32_t file = g.file_nav.row * 5 + g.file_nav.column;
    // The slot takes the low four bits, enough for 0 to 14, and the file the bits above: file 2,
    // slot 5 gives 37. A result of 0 means the slot was written.
    if (save_write_slot(file << 4 | slot_nav_slot(g.slot_nav), g.slot_nav.top_row,
                        g.slot_nav.row) == 0) {
        menu_play_sound(208);
        menu_popup_open(save_text(SAVE_TEXT_SAVED), 7);
    } else {
        menu_play_sound(3);
        menu_popup_open(save_text(SAVE_TEXT_NOT_SAVED), 7);
    }
}

void draw_state(void) {
    const save_layout &l = save_layout_current();
    switch (g.state) {
    case STATE_FILES:
        save_draw_title_bar(save_text(SAVE_TEXT_SELECT_FILE), g.standalone,
                            save_text(SAVE_TEXT_SAVE_TITLE));
        save_draw_file_list(g.file_nav, g.frame_count);
        break;
    case STATE_CHECKING:
    case STATE_CHECKED:
        save_draw_title_bar(save_text(SAVE_TEXT_CHECKING), g.standalone,
                            save_text(SAVE_TEXT_SAVE_TITLE));
        save_draw_checking(g.check, g.state == STATE_CHECKED);
        break;
    case STATE_SLOTS:
    case STATE_CONFIRM:
    case STATE_SAVING:
        // The question lies over the slot list by its smaller depth values, not by drawing order.
        if (g.state == STATE_CONFIRM) {
            l.text(153 + 17, 190 + 13, save_text(SAVE_TEXT_QUESTION), 7, 0.02f);
            l.text(153 + 80, 190 + 41, save_text(SAVE_TEXT_YES), 7, 0.02f);
            l.text(153 + 80, 190 + 66, save_text(SAVE_TEXT_NO), 7, 0.02f);
            l.cursor(153 + 35, 190 + 45 + 26 * g.confirm_nav.row, 0.01f);
            l.window(153, 190, 335, 101, 0.03f);
        }
        if (g.state == STATE_SAVING) save_draw_message_window(save_text(SAVE_TEXT_SAVING));
        l.text(343, 13, save_slot_label(slot_nav_slot(g.slot_nav)), 6, 0.05f);
        save_draw_title_bar(save_text(SAVE_TEXT_SELECT_SLOT), g.standalone,
                            save_text(SAVE_TEXT_SAVE_TITLE));
        // The list's cursor blinks while the question has a cursor of its own.
        save_draw_slot_list(g.slot_nav, g.frame_count, g.state == STATE_CONFIRM);
        break;
    default:
        break;
    }
}

} // namespace

void save_screen_init(int32_t standalone) {
    g.standalone = standalone;
    g.state = STATE_FILES;
    g.was_scrolling = 0;
    reset_file_nav();
    menu_load_faces(0);
    menu_all_faces_flag = 1;
    save_scan_files(1);
}

// Undoes save_screen_init: the file buffer is released and the faces flag cleared.
void save_screen_exit(void) {
    party_faces_reorder();
    save_buffer_free();
    menu_all_faces_flag = 0;
}

void save_screen_frame(int32_t frame_count) {
    g.frame_count = frame_count;
    if (g.standalone)
        standalone_fade_frame(&g.fade_state, &g.fade_level, 15);
    else if (menu_low_res) {
        menu_transition_frame_lo(0);
    } else {
        menu_transition_frame(0);
    }
    draw_state();
    const int32_t takes_input = menu_popup_state() == 0 &&
                                (g.standalone ? g.fade_state == FADE_ACTIVE
                                              : menu_transition_state() == MENU_TRANSITION_SCREEN);
    // Checking and saving go on regardless of takes_input; only the states that read buttons wait
    // for popups and transitions.
    if (save_check_states(&g.state, &g.check)) return;
    if (g.state == STATE_SAVING) {
        saving_step();
        return;
    }
    if (!takes_input) return;
    switch (g.state) {
    case STATE_FILES:
        files_input();
        break;
    case STATE_SLOTS:
        slots_input();
        break;
    case STATE_CONFIRM:
        confirm_input();
        break;
    default:
        break;
    }
}

void save_screen_run(void) {
    if (!g.running) {
        // Fade state and level are set here because save_screen_init leaves them alone; 255 starts
        // the screen fully black.
        g.fade_state = FADE_IN;
        g.fade_level = 255;
        g.frame_count = 0;
        save_screen_init(1);
        pad_set_repeat(200, 50);
        g.running = 1;
    }
    if (menu_low_res)
        menu_popup_draw_lo();
    else
        menu_popup_draw();
    save_screen_frame(g.frame_count);
    // The fade reaches FADE_DONE only after a fully black frame was drawn, so the cleanup below is
    // not seen.
    if (g.fade_state == FADE_DONE) g.running = 0;
    g.frame_count++;
    if (!g.running) {
        save_screen_exit();
        menu_leave_request = 1;
    }
}
