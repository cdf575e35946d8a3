// The load screen that opens play: a new game, or a file, a slot and that slot loaded
// into the live state once its CRC has been checked in the buffer.
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "input/pad.h"
#include "main/timer.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_module.h"
#include "menu/popup.h"
#include "menu/save_file.h"
#include "menu/screens/save_slots.h"

#include <atomic>

namespace {

// Runs the opening load screen as a state machine stepped once per call of load_screen_run, with
// its state kept in the one record g. The first call sets the screen up, each running call draws
// the state and then takes input, and the call that ends the fade tears it down. Control goes from
// the prompt to the file grid, through the checking states to the slot list, and on to loading;
// cancel steps back from slots to files and from files to the prompt. Choosing a new game or
// loading a slot starts the fade out, which shuts off input.
enum : int32_t {
    STATE_FILES = 0,
    STATE_SLOTS = 1,
    STATE_CHECKING = 2,
    STATE_CHECKED = 3,
    STATE_LOADING = 4,
    STATE_PROMPT = 7,
};

struct load_screen_record {
    int32_t state;
    int32_t fade_state;
    int32_t fade_level;
    int32_t frame_count;
    // loading_step borrows this record's delay as its own countdown, set to 10 when a slot is
    // confirmed.
    save_check_pass check;
    navigator file_nav;
    slot_list_nav slot_nav;
    int32_t was_scrolling;
    navigator prompt_nav;
    // 0 until load_screen_run has set the screen up, and 0 again once the fade is done, so a later
    // call starts afresh.
    int32_t running;
};
load_screen_record g;

int32_t confirm_pressed(void) {
    return menu_input_pressed(MENU_PAD_CONFIRM, 0);
}
int32_t cancel_pressed(void) {
    return menu_input_pressed(MENU_PAD_CANCEL, 0);
}

// Only the first two files open the way to continue.
bool can_continue(void) {
    return file_status[0] == SAVE_FILE_PRESENT || file_status[1] == SAVE_FILE_PRESENT;
}

void prompt_input(void) {
    if (confirm_pressed()) {
        if (g.prompt_nav.row == 0) {
            menu_play_sound(208);
            new_game_chosen = 1;
            // The choice is recorded at once, but the screen runs on until the fade out ends;
            // input stays closed meanwhile because it needs FADE_ACTIVE.
            g.fade_state = FADE_OUT;
        } else if (can_continue()) {
            menu_play_sound(1);
            navigator_init(&g.file_nav, 0, 0, 5, 2, 0, 0, 5, 2, 0, 0, 1, 1, 0, 0);
            g.state = STATE_FILES;
        } else {
            menu_play_sound(3);
        }
        return;
    }
    navigator_update(&g.prompt_nav);
}

void files_input(void) {
    if (confirm_pressed()) {
        // Five files to a row: row 1, column 2 is file 7.
        const int32_t file = g.file_nav.row * 5 + g.file_nav.column;
        if (file_status[file] != SAVE_FILE_PRESENT) {
            menu_play_sound(3);
            menu_popup_open(save_text(SAVE_TEXT_NO_FILE), 7);
            return;
        }
        const int32_t status = save_read_file(0, file);
        if (status == SAVE_READ_OK) {
            g.state = STATE_CHECKING;
            save_check_start(&g.check, 10);
            slot_nav_reset(&g.slot_nav);
            save_position_rows(last_position, &g.slot_nav.top_row, &g.slot_nav.row);
        } else {
            menu_play_sound(3);
            // Other failures give the refusal sound without a popup.
            if (status == SAVE_READ_NO_MEMORY || status == SAVE_READ_BAD_FILE)
                menu_popup_open(save_text(status == SAVE_READ_NO_MEMORY ? SAVE_TEXT_NO_MEMORY
                                                                        : SAVE_TEXT_INVALID),
                                7);
        }
    } else if (cancel_pressed()) {
        menu_play_sound(4);
        g.state = STATE_PROMPT;
    } else {
        navigator_update(&g.file_nav);
    }
}

void slots_input(void) {
    // Confirm and cancel wait until slot_nav_still returns true, so a slot is not picked from a
    // moving list.
    if (!slot_nav_still(&g.slot_nav, &g.was_scrolling)) return;
    if (confirm_pressed()) {
        if (used_slot_mask & (1u << slot_nav_slot(g.slot_nav))) {
            menu_play_sound(1);
            g.state = STATE_LOADING;
            // The wait lets draw_state show the loading message before the copy is made.
            g.check.delay = 10;
        } else {
            menu_play_sound(3);
        }
    } else if (cancel_pressed()) {
        menu_play_sound(4);
        // The buffer can go, since confirming a file reads it again.
        save_buffer_free();
        g.state = STATE_FILES;
    }
}

// Counts the delay down one frame at a time, then checks and copies in a single call: a delay of
// 10 means ten waiting frames and the load on the eleventh.
void loading_step(void) {
    if (g.check.delay > 0) {
        g.check.delay--;
        return;
    }
    // The flag stays 1 across both the check and the copy, and the store at the end clears it on
    // either outcome, so no return may be added in between.
    std::atomic_ref<uint8_t>(save_copy_pause).store(1);
    const int32_t slot = slot_nav_slot(g.slot_nav);
    // The slot is checked where it lies: a damaged one never reaches the live state.
    if (save_slot_check(slot)) {
        save_slot_to_state(slot);
        menu_play_sound(208);
        // The state stays at STATE_LOADING; with the fade no longer active, load_screen_frame does
        // not call this step again.
        g.fade_state = FADE_OUT;
    } else {
        debug_printf("Save slot %d refused: its CRC does not match\n", (int)slot);
        // The buffer is kept, so another slot of the same file can be tried without reading it
        // again.
        g.state = STATE_SLOTS;
        menu_play_sound(3);
        menu_popup_open(save_text(SAVE_TEXT_DAMAGED), 7);
    }
    std::atomic_ref<uint8_t>(save_copy_pause).store(0);
}

void draw_prompt(void) {
    const save_layout &l = save_layout_current();
    l.text(267, 192, save_text(SAVE_TEXT_NEW_GAME), 7, 0.1f);
    l.text(267, 218, save_text(SAVE_TEXT_CONTINUE), can_continue() ? 7 : 0, 0.1f);
    l.cursor(216, 192 + 26 * g.prompt_nav.row, 0.05f);
    prim_batch *picture = menu_slot_batch(MENU_SLOT_PICTURE);
    if (picture) {
        // In low resolution the viewport's origin is added to the scaled position.
        const int32_t x0 = l.at(185) + (l.lo ? menu_viewport(0) : 0);
        const int32_t y0 = l.at(180) + (l.lo ? menu_viewport(1) : 0);
        const int32_t x1 = l.at(485) + (l.lo ? menu_viewport(0) : 0);
        const int32_t y1 = l.at(501) + (l.lo ? menu_viewport(1) : 0);
        // 0.5859375 * 256 is 150, so the last corner lies at 150, 150 in the texture.
        menu_tex_quad(picture, float(x0), float(y0), float(x1), float(y1), 0.0f, 0.0f,
                      0.5859375f * 256.0f, 0.5859375f * 256.0f, -1, 0.5f);
        app_record *app = app_get();
        menu_select_pass(0, app);
        menu_batch_submit(picture, app);
        menu_batch_empty(picture);
    }
}

void draw_state(void) {
    switch (g.state) {
    case STATE_PROMPT:
        draw_prompt();
        return;
    case STATE_FILES:
        save_draw_title_bar(save_text(SAVE_TEXT_SELECT_FILE), 1, save_text(SAVE_TEXT_LOAD_TITLE));
        save_draw_file_list(g.file_nav, g.frame_count);
        break;
    case STATE_CHECKING:
    case STATE_CHECKED:
        save_draw_title_bar(save_text(SAVE_TEXT_CHECKING), 1, save_text(SAVE_TEXT_LOAD_TITLE));
        save_draw_checking(g.check, g.state == STATE_CHECKED);
        break;
    case STATE_SLOTS:
    case STATE_LOADING:
        // The message goes as soon as the fade out starts, although the state is still
        // STATE_LOADING.
        if (g.state == STATE_LOADING && g.fade_state != FADE_OUT)
            save_draw_message_window(save_text(SAVE_TEXT_LOADING));
        save_layout_current().text(343, 13, save_slot_label(slot_nav_slot(g.slot_nav)), 6, 0.05f);
        save_draw_title_bar(save_text(SAVE_TEXT_SELECT_SLOT), 1, save_text(SAVE_TEXT_LOAD_TITLE));
        save_draw_slot_list(g.slot_nav, g.frame_count, 0);
        break;
    default:
        break;
    }
}

} // namespace

void load_screen_init(void) {
    new_game_chosen = 0;
    g.state = STATE_PROMPT;
    g.was_scrolling = 0;
    uint32_t corner[4];
    menu_pack_colour(&corner[0], 0, 0, 176);
    menu_pack_colour(&corner[1], 0, 0, 128);
    menu_pack_colour(&corner[2], 0, 0, 80);
    menu_pack_colour(&corner[3], 0, 0, 32);
    menu_window_colours_set(corner[0], corner[1], corner[2], corner[3]);
    navigator_init(&g.prompt_nav, 0, 1, 1, 2, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0);
    menu_load_faces(0);
    menu_all_faces_flag = 1;
    menu_load_picture();
    save_scan_files(0);
}

int32_t load_screen_frame(void) {
    standalone_fade_frame(&g.fade_state, &g.fade_level, 15);
    // Drawing comes before input, so a state changed below is first seen in the next frame.
    draw_state();
    if (save_check_states(&g.state, &g.check)) return new_game_chosen;
    // Loading goes on whether or not a popup is open; the other states take input only with none
    // open.
    if (g.state == STATE_LOADING) {
        if (g.fade_state == FADE_ACTIVE) loading_step();
    } else if (menu_popup_state() == 0 && g.fade_state == FADE_ACTIVE) {
        switch (g.state) {
        case STATE_PROMPT:
            prompt_input();
            break;
        case STATE_FILES:
            files_input();
            break;
        case STATE_SLOTS:
            slots_input();
            break;
        default:
            break;
        }
    }
    return new_game_chosen;
}

void load_screen_exit(void) {
    party_faces_reorder();
    save_buffer_free();
    menu_all_faces_flag = 0;
}

int32_t load_screen_run(void) {
    if (!g.running) {
        g.fade_state = FADE_IN;
        g.fade_level = 255;
        g.frame_count = 0;
        load_screen_init();
        pad_set_repeat(200, 50);
        g.running = 1;
    }
    int32_t result = new_game_chosen;
    if (g.fade_state != FADE_DONE) {
        if (menu_low_res)
            menu_popup_draw_lo();
        else
            menu_popup_draw();
        result = load_screen_frame();
        if (g.fade_state == FADE_DONE) g.running = 0;
        g.frame_count++;
    }
    if (!g.running) {
        load_screen_exit();
        // A loaded slot has replaced the live state by now, so the party's figures are worked out
        // again before the menu is left.
        party_recompute_all();
        menu_leave_request = 1;
    }
    return result;
}
