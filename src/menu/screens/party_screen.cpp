// The party screen: the three party slots beside a 3 x 3 grid of the available
// characters who are not in the party; a picked character swaps places with the one it
// is dropped on, and dropped on itself shows its information. Menu screen 9, and a
// stand-alone run that demands a party size.
#include "menu/screens/party_screen.h"

#include <cstring>

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "input/pad.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/screens/save_slots.h"
#include "menu/status_panels.h"

// Edits the party in place: a pick remembers the address of a party byte in the game state or of a
// reserve cell, and a drop swaps the two bytes, then recomputes the stats of the occupied party
// slots. Both routes share `party_screen`, `draw` and `party_screen_input`. The menu calls
// `party_screen_init` and then `party_screen_frame`, while the stand-alone route calls
// `party_screen_run` repeatedly, which sets itself up on its first call and fades in and out by
// itself. `party_screen_start` must run before any drawing or input, because it fills the reserve
// grid and resets the cursors.
party_screen_record party_screen;

namespace {

constexpr uint32_t PAD_START = 0x0800;
// Marks a vacant place in the party slots and the reserve cells alike, so a swap can move it
// between them without conversion.
constexpr uint8_t EMPTY = 0xFF;
int32_t g_fade_level;
int32_t g_frame_count;
// Nonzero between the first call of `party_screen_run` and the end of its fade-out; it keeps later
// calls from setting the screen up again.
int32_t g_running;

// Returns an address, not an id, so the caller can write through it. Any focus but the party one
// gives a reserve cell: column 2, row 1 is cell 5. The information focus never gets here from the
// input code, which returns early for it.
uint8_t *place_of(int32_t focus, int32_t cursor, int32_t col, int32_t row) {
    if (focus == PARTY_FOCUS_PARTY) return game_state + GS_PARTY_SLOTS + cursor;
    return &party_screen.reserve[row * 3 + col];
}

uint8_t *current_place(void) {
    const party_screen_record &p = party_screen;
    return place_of(p.party_focus, p.party_cursor, p.reserve_col, p.reserve_row);
}

// The lock mask is indexed by character id. The bound keeps the shift small and makes an empty
// place (0xFF) count as unlocked, so it can be picked or dropped on.
bool locked(uint8_t id) {
    return id < 16 && ((gs_party_lock() >> id) & 1);
}

int32_t occupied_slots(void) {
    int32_t n = 0;
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
        n += party_slot_id(s) != EMPTY;
    return n;
}

void rebuild_party(void) {
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
        if (party_slot_id(s) != EMPTY) party_recompute_stats(s);
}

void pick_or_drop(void) {
    party_screen_record &p = party_screen;
    uint8_t *place = current_place();
    const uint8_t id = *place;
    // Tested on the pick and on the drop alike. A refused drop leaves `holding` set, so the player
    // can still choose another place.
    if (locked(id)) {
        menu_play_sound(3);
        return;
    }
    if (!p.holding) {
        // Nothing moves on a pick; only the address and the id are kept. Cancelling therefore has
        // nothing to put back.
        p.picked_place = place;
        p.picked_id = id;
        p.holding = 1;
        return;
    }
    p.holding = 0;
    // Dropping a member on its own place opens the information view. Two empty places also have
    // equal ids, hence the second test. The swap below still runs, but changes nothing when both
    // addresses are the same.
    if (id == p.picked_id && id != EMPTY) {
        p.viewed_character = id;
        p.party_prev_focus = p.party_focus;
        p.party_focus = PARTY_FOCUS_INFO;
    }
    // Either address may be a party slot, so this can write straight into the game state; the
    // stats are recomputed afterwards to match the new members.
    const uint8_t held = *p.picked_place;
    *p.picked_place = *place;
    *place = held;
    rebuild_party();
}

// Refuses to leave until the number of occupied slots is exactly right: all the party slots from
// the menu, `required_count` in a stand-alone run. With a count of 2, a party of three is turned
// down just like a party of one.
void try_leave(void) {
    party_screen_record &p = party_screen;
    const int32_t needed = p.party_standalone ? p.required_count : PARTY_SLOT_COUNT;
    if (occupied_slots() != needed) {
        menu_play_sound(3);
        return;
    }
    if (p.party_standalone) {
        menu_play_sound(1);
        // Only starts the fade; `party_screen_run` does the closing work once the fade is done.
        p.fade_state = FADE_OUT;
        return;
    }
    party_reload_faces();
    menu_set_transition(MENU_TRANSITION_CLOSE_OUT, 0);
    menu_set_next_screen(MENU_SCREEN_MAIN);
    menu_play_sound(4);
}

// The values index `TEXT`, so both lists must keep the same order. The first seven are also what
// `party_prompt_text` returns, and its callers see them as the plain numbers 0 to 6.
enum prompt_id : int32_t {
    PROMPT_USUAL,
    PROMPT_COUNT_1,
    PROMPT_COUNT_2,
    PROMPT_COUNT_3,
    PROMPT_COUNT_OTHER,
    PROMPT_FEW,
    PROMPT_MANY,
    LABEL_WEAPON,
    LABEL_ARMOUR,
    LABEL_ACCESSORY,
    LABEL_LEVEL,
    LABEL_EXP,
    LABEL_NEXT,
    LABEL_TITLE,
    TEXT_COUNT
};
const char *const TEXT[TEXT_COUNT] = {"Choose your party.",
                                      "Choose one member.",
                                      "Choose two members.",
                                      "Choose three members.",
                                      "Choose your members.",
                                      "Someone must stay behind.",
                                      "Choose who goes on.",
                                      "Wpn.",
                                      "Arm.",
                                      "Acc.",
                                      "Level",
                                      "Exp",
                                      "Next",
                                      "Party"};

font_texts<TEXT_COUNT> text(TEXT);

// The information view of the viewed character: gear with its orb slots, the level bar
// and the experience.
void draw_information(const save_layout &l, const uint8_t *rec) {
    constexpr int32_t X = 396;
    const uint8_t weapon = rec[CR_WEAPON], armour = rec[CR_ARMOUR], accessory = rec[CR_ACCESSORY];
    l.text(X, 76, text(LABEL_WEAPON), 5, 0.2f);
    // Weapons, armour and accessories share one range of item names, starting at 128, 256 and 288,
    // so armour 3 is name 259.
    l.text(X + 56, 76, item_name_text(128 + weapon), 7, 0.2f);
    const uint8_t *weapon_rec = kernel_weapon_record(weapon);
    uint32_t orbs[CR_ORB_SLOT_COUNT];
    // Words 0 to 7 belong to the weapon and the next eight to the armour, which is why the second
    // strip below starts at `orbs + 8`.
    for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++)
        orbs[k] = cr_orb_word(k, rec);
    save_draw_slot_strip(l, X + 8, 108, weapon_rec ? weapon_rec + 28 : nullptr, orbs, 28, 0.2f);
    l.text(X, 150, text(LABEL_ARMOUR), 5, 0.2f);
    l.text(X + 56, 150, item_name_text(256 + armour), 7, 0.2f);
    const uint8_t *armour_rec = armour_record(armour);
    save_draw_slot_strip(l, X + 8, 182, armour_rec ? armour_rec + 9 : nullptr, orbs + 8, 28, 0.2f);
    l.text(X, 224, text(LABEL_ACCESSORY), 5, 0.2f);
    if (accessory != 0xFF) l.text(X + 56, 224, item_name_text(288 + accessory), 7, 0.2f);
    l.text(X, 270, text(LABEL_LEVEL), 5, 0.2f);
    // Two pixels for each unit of the stored value: 30 draws a bar 60 wide.
    l.bar(X + 80, 276, 2 * rec[CR_EXPERIENCE_BAR], 8, 0x90802020u, 0.2f);
    l.text(X, 310, text(LABEL_EXP), 5, 0.2f);
    l.number(X + 80, 310, le32(rec + CR_EXPERIENCE), 10, 7, 0.2f);
    l.text(X, 344, text(LABEL_NEXT), 5, 0.2f);
    l.number(X + 80, 344, le32(rec + CR_EXP_TO_NEXT), 10, 7, 0.2f);
}

void draw(void) {
    const save_layout &l = save_layout_current();
    const party_screen_record &p = party_screen;
    save_draw_title_bar(text(party_prompt_text()), p.party_standalone, text(LABEL_TITLE));
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++) {
        const uint8_t id = party_slot_id(s);
        if (id == EMPTY) continue;
        if (id < MENU_FACE_SLOTS) l.face(24, 68 + 137 * s, 80, 96, id, 0.2f);
        // The panel functions take final screen coordinates, so the low-resolution variant needs
        // them converted with `l.at`; the layout's own methods are given the unconverted ones.
        if (l.lo)
            menu_draw_party_panel_lo(l.at(120), l.at(76 + 137 * s), s, 0.2f);
        else
            menu_draw_party_panel(120, 76 + 137 * s, s, 0.2f);
    }
    // The information view takes the place of the grid, and no focus cursor is drawn while it is
    // open.
    if (p.party_focus != PARTY_FOCUS_INFO) {
        for (int32_t i = 0; i < 9; i++) {
            const uint8_t id = p.reserve[i];
            if (id < MENU_FACE_SLOTS)
                l.face(410 + 77 * (i % 3), 80 + 99 * (i / 3), 67, 80, id, 0.2f);
        }
        const uint8_t under = p.reserve[p.reserve_row * 3 + p.reserve_col];
        if (p.party_focus == PARTY_FOCUS_RESERVE && under != EMPTY) {
            const int32_t record = character_record_index(under);
            if (l.lo)
                menu_draw_char_panel_lo(l.at(396), l.at(392), record, 0.2f);
            else
                menu_draw_char_panel(396, 392, record, 0.2f);
        }
    } else if (const uint8_t *rec = character_record_for_id(p.viewed_character)) {
        draw_information(l, rec);
    }
    if (p.party_focus == PARTY_FOCUS_PARTY)
        l.cursor(8, 110 + 137 * p.party_cursor, 0.05f);
    else if (p.party_focus == PARTY_FOCUS_RESERVE)
        l.cursor(394 + 77 * p.reserve_col, 112 + 99 * p.reserve_row, 0.05f);
    // The mark on the picked place blinks, two frames on and two off. It sits 4 pixels right of
    // and below the normal cursor position, so both can be seen on the same place.
    if (p.holding && (g_frame_count & 2)) {
        const ptrdiff_t at = p.picked_place - party_screen.reserve;
        // A cell index splits back into column and row: 5 is column 2, row 1, which puts the mark
        // at x 552, y 215.
        if (at >= 0 && at < 9)
            l.cursor(398 + 77 * int32_t(at % 3), 116 + 99 * int32_t(at / 3), 0.04f);
        else
            l.cursor(12, 114 + 137 * int32_t(p.picked_place - (game_state + GS_PARTY_SLOTS)),
                     0.04f);
    }
    l.window(0, 51, 380, 429, 0.3f);
    l.window(380, 51, 260, 429, 0.3f);
}

} // namespace

int32_t party_prompt_text(void) {
    const party_screen_record &p = party_screen;
    if (!p.party_standalone) return PROMPT_USUAL;
    // Swaps between two messages every 128 frames. The demand for a member count shows while the
    // bit is set, the `party_prompt` variant or the usual text while it is clear.
    if (g_frame_count & 0x80) {
        switch (p.required_count) {
        case 1:
            return PROMPT_COUNT_1;
        case 2:
            return PROMPT_COUNT_2;
        case 3:
            return PROMPT_COUNT_3;
        default:
            return PROMPT_COUNT_OTHER;
        }
    }
    if (p.party_prompt) return p.party_prompt <= 5 ? PROMPT_FEW : PROMPT_MANY;
    return PROMPT_USUAL;
}

// Leaves `required_count`, `party_prompt` and `fade_state` alone, so the stand-alone caller may
// set them before or after this call.
void party_screen_start(int32_t standalone) {
    party_screen_record &p = party_screen;
    // Every record's derived values, through party slot 0.
    const uint8_t first = party_slot_id(0);
    for (uint8_t id = 0; id < CHARACTER_RECORD_COUNT; id++) {
        // This overwrites the real first member for the length of the loop. It has to be restored
        // before the reserve is built below, since that scan reads the party slots.
        set_party_slot_id(0, id);
        party_recompute_stats(0);
    }
    set_party_slot_id(0, first);
    party_recompute_stats(0);
    p.party_standalone = standalone;
    p.holding = 0;
    p.picked_place = nullptr;
    p.party_focus = PARTY_FOCUS_PARTY;
    p.party_prev_focus = PARTY_FOCUS_PARTY;
    p.party_cursor = p.reserve_col = p.reserve_row = 0;
    memset(p.reserve, EMPTY, sizeof p.reserve);
    int32_t n = 0;
    for (uint8_t id = 0; id < CHARACTER_RECORD_COUNT; id++) {
        bool in_party = false;
        for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
            in_party = in_party || party_slot_id(s) == id;
        // Available characters outside the party are packed from cell 0 in id order. With 0, 1 and
        // 4 in the party and 0 to 5 available, the grid starts 2, 3, 5 and the remaining cells
        // stay empty.
        if (!in_party && ((gs_party_mask() >> id) & 1)) p.reserve[n++] = id;
    }
    menu_load_faces(0);
}

void party_screen_input(void) {
    party_screen_record &p = party_screen;
    // The information view takes all input: confirm or cancel returns to the focus it was opened
    // from, and nothing else has an effect.
    if (p.party_focus == PARTY_FOCUS_INFO) {
        if (menu_input_pressed(MENU_PAD_CONFIRM | MENU_PAD_CANCEL, 0)) {
            menu_play_sound(4);
            p.party_focus = p.party_prev_focus;
        }
        return;
    }
    if (menu_input_pressed(MENU_PAD_CONFIRM, 0)) {
        menu_play_sound(1);
        pick_or_drop();
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0) && p.holding) {
        p.holding = 0;
        if (p.party_focus == PARTY_FOCUS_PARTY) menu_play_sound(4);
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0) ||
               (p.party_standalone && menu_input_pressed(PAD_START, 0))) {
        try_leave();
    } else if (menu_input_repeat(MENU_PAD_UP, MENU_POINTER_UP)) {
        if (p.party_focus == PARTY_FOCUS_PARTY) {
            // The party cursor wraps, adding 2 instead of subtracting 1 to stay non-negative: 0
            // goes to 2. The reserve rows stop at the edges instead.
            p.party_cursor = (p.party_cursor + 2) % 3;
            menu_play_sound(1);
        } else if (p.reserve_row > 0) {
            p.reserve_row--;
            menu_play_sound(1);
        }
    } else if (menu_input_repeat(MENU_PAD_DOWN, MENU_POINTER_DOWN)) {
        if (p.party_focus == PARTY_FOCUS_PARTY) {
            p.party_cursor = (p.party_cursor + 1) % 3;
            menu_play_sound(1);
        } else if (p.reserve_row < 2) {
            p.reserve_row++;
            menu_play_sound(1);
        }
    } else if (menu_input_repeat(MENU_PAD_RIGHT, MENU_POINTER_RIGHT)) {
        if (p.party_focus == PARTY_FOCUS_PARTY) {
            // The reserve column and row are kept while the focus is on the party, so the cursor
            // comes back to the cell it left.
            p.party_focus = PARTY_FOCUS_RESERVE;
            menu_play_sound(1);
        } else if (p.reserve_col < 2) {
            p.reserve_col++;
            menu_play_sound(1);
        }
    } else if (menu_input_repeat(MENU_PAD_LEFT, MENU_POINTER_LEFT)) {
        if (p.party_focus == PARTY_FOCUS_RESERVE) {
            if (p.reserve_col > 0)
                p.reserve_col--;
            else
                p.party_focus = PARTY_FOCUS_PARTY;
            menu_play_sound(1);
        }
    }
}

void party_screen_init(int32_t) {
    menu_set_clear_flag(0);
    party_screen_start(0);
}

void party_screen_frame(int32_t frame) {
    // Drives the blinking mark; the stand-alone run counts its own frames in the same variable.
    g_frame_count = frame;
    if (menu_low_res)
        menu_transition_frame_lo(0);
    else
        menu_transition_frame(0);
    draw();
    // Input is held back during the opening and closing transitions, although the screen is drawn
    // throughout.
    if (menu_transition_state() == MENU_TRANSITION_SCREEN) party_screen_input();
}

void party_screen_run(int32_t n) {
    party_screen_record &p = party_screen;
    // `n` matters only on the call that starts a run. Values 1 to 3 demand that many members, 4 to
    // 7 demand three with a different prompt, and 8 demands two; zero or less means three with the
    // usual prompt.
    if (!g_running) {
        p.required_count = 3;
        p.party_prompt = 0;
        if (n >= 1 && n <= 3) {
            p.required_count = n;
        } else if (n >= 4 && n <= 7) {
            p.party_prompt = n;
        } else if (n == 8) {
            p.required_count = 2;
            p.party_prompt = 8;
        } else if (n > 8) {
            p.party_prompt = n;
            p.required_count = n;
        }
        party_screen_start(1);
        menu_all_faces_flag = 1;
        pad_set_repeat(200, 50);
        p.fade_state = FADE_IN;
        g_fade_level = 255;
        g_frame_count = 0;
        g_running = 1;
    }
    standalone_fade_frame(&p.fade_state, &g_fade_level, 15);
    draw();
    // Input waits until the fade-in has finished and stops once `try_leave` starts the fade-out.
    if (p.fade_state == FADE_ACTIVE) party_screen_input();
    g_frame_count++;
    if (p.fade_state == FADE_DONE) {
        // Clearing this lets the next call begin a fresh run. The stats, faces and slot tables are
        // brought up to date with the final party before the request to leave is raised.
        g_running = 0;
        rebuild_party();
        party_reload_faces();
        party_rebuild_slot_tables();
        menu_all_faces_flag = 0;
        menu_leave_request = 1;
    }
}
