// The limit screen and the loading of the active limits.
#include "menu/screens/limit_screen.h"

#include <cstring>

#include "battle/battle.h"
#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "graphics/dx_dbg.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/party.h"
#include "menu/popup.h"
#include "menu/menu_module.h"
#include "menu/screens/screen_kit.h"
#include "menu/screens/status_screen.h"

// Lets the player set a character's limit level or look through the learned limits, and copies the
// active level's attack records into the party's runtime data. limit_screen_init prepares the
// shared record, then limit_screen_main draws and handles input each frame. The state number is
// also the index of the navigator in use, so the two must stay matched. limit_load_level does the
// copying, both when the player confirms a level and when party_fill_special_tables goes through
// the party.
limit_screen_record limit_screen;
// The table itself is battle data: the kernel's limit section fills it.
static_assert(LIMIT_RECORD_COUNT == KERNEL_LIMIT_RECORD_COUNT &&
              LIMIT_RECORD_SIZE == ATTACK_RECORD_SIZE);

namespace {

// Each entry is x, y, width and height, for the top, help, list and question windows in that
// order. The help window ends at 171 and the list starts at 163, so they overlap by 8.
constexpr menu_rect WINDOWS_HI[4] = {
    {0, 0, 640, 120}, {0, 120, 640, 51}, {0, 163, 640, 317}, {163, 62, 315, 178}};
constexpr menu_rect WINDOWS_LO[4] = {
    {0, 0, 320, 60}, {0, 60, 320, 26}, {0, 81, 320, 159}, {81, 31, 158, 89}};
const char *const LEVELS[4] = {"Level 1", "Level 2", "Level 3", "Level 4"};
const char *const COMMANDS[2] = {"Set", "Check"};
const char *const HELP_SET = "Choose the limit level to use.";
const char *const HELP_CHECK = "Choose a level to look at.";
const char *const QUESTION[3] = {"The limit gauge empties", "when the level changes.",
                                 "Change the level?"};
const char *const ANSWERS[2] = {"Yes", "No"};
const char *const DONE = "The limit level was set.";
const char *const LABEL = "Limit";

// The index is 3 * level + position, 0 to 11, and the result is the limit's id. Without the battle
// module's function, 127 is returned for every index.
int32_t limit_table_entry(int32_t character, int32_t k) {
    if (!battle_module.get_member_stat_byte) return 127;
    return battle_module.get_member_stat_byte(character, k);
}

// Learned limits are bits of a 16-bit mask, three per level: the second limit of level index 1 is
// bit 4. A character without a record has learned none.
bool learned(int32_t character, int32_t index) {
    const uint8_t *rec = character_record_for_id(character);
    return rec && ((le16(rec + CR_LEARNED_LIMITS) >> index) & 1);
}

// Turns the 2 by 2 grid into a level index from 0 to 3: column 1, row 0 gives 1. The character
// record stores this value plus one.
int32_t level_of(const navigator &n) {
    return n.column + 2 * n.row;
}

// The k-th learned limit of a level (k counted over the learned ones), or -1.
int32_t nth_learned(int32_t character, int32_t level, int32_t k) {
    // k drops only on learned entries, because the && skips the decrement for the others. With
    // positions 0 and 2 learned and k = 1, position 0 lowers k to 0 and position 2 is returned.
    for (int32_t j = 0; j < 3; j++)
        if (learned(character, 3 * level + j) && k-- == 0) return j;
    return -1;
}

// Handles one press per frame for the current state. The matching navigator has already moved, and
// a state change here takes effect at the next draw.
void input(void) {
    limit_screen_record &s = limit_screen;
    const int32_t character = party_slot_id(s.slot);
    switch (s.state) {
    case LIMIT_STATE_COMMANDS:
        if (menu_input_pressed1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            screen_return_to_main();
        } else if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
            if (s.nav[1].column == 0) {
                navigator_init(&s.nav[0], 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0);
                s.state = LIMIT_STATE_SET;
            } else {
                navigator_init(&s.nav[2], 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0);
                s.state = LIMIT_STATE_CHECK;
            }
        } else {
            // Paging between members is offered only in this state, so the character stays the
            // same while a level is being chosen.
            party_slot_page(s.slot);
        }
        break;
    case LIMIT_STATE_SET:
        if (menu_input_pressed1(MENU_PAD_CANCEL)) {
            s.state = LIMIT_STATE_COMMANDS;
        } else if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
            // A level can be set once at least one of its three limits is learned.
            if (limit_level_learned(character, level_of(s.nav[0]))) {
                navigator_init(&s.nav[4], 0, 1, 1, 2, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0);
                s.state = LIMIT_STATE_QUESTION;
            } else {
                menu_play_sound(3);
            }
        }
        break;
    case LIMIT_STATE_QUESTION:
        if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
            menu_play_sound(1);
            if (s.nav[4].row == 0) {
                const int32_t level = level_of(s.nav[0]);
                uint8_t *rec = party_character_record(s.slot);
                if (rec) {
                    // The gauge is emptied on every Yes, even when the chosen level is the one
                    // already active.
                    rec[CR_LIMIT_GAUGE] = 0;
                    // The runtime records are replaced at once, so they agree with the level saved
                    // on the next line.
                    limit_load_level(s.slot, level);
                    rec[CR_LIMIT_LEVEL] = uint8_t(level + 1);
                }
                menu_popup_open(kit::fixed(DONE), 7);
                s.state = LIMIT_STATE_COMMANDS;
            } else {
                // The level navigator is not reset on the way back, so the cursor still stands on
                // the level that was asked about.
                s.state = LIMIT_STATE_SET;
            }
        } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            s.state = LIMIT_STATE_SET;
        }
        break;
    case LIMIT_STATE_CHECK:
        if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
            const int32_t n = limit_level_count(character, level_of(s.nav[2]));
            if (n > 0) {
                // The list has one row per learned limit, so its row counts learned entries and
                // not positions within the level. nth_learned converts it when drawing.
                navigator_init(&s.nav[3], 0, 0, 1, n, 0, 0, 1, n, 0, 0, 0, 1, 0, 0);
                s.state = LIMIT_STATE_LIST;
            } else {
                menu_play_sound(3);
            }
        } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            s.state = LIMIT_STATE_COMMANDS;
        }
        break;
    case LIMIT_STATE_LIST:
        if (menu_input_pressed1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            s.state = LIMIT_STATE_CHECK;
        }
        break;
    }
}

void draw(int32_t frame) {
    const limit_screen_record &s = limit_screen;
    const menu_rect *w = s.windows ? s.windows : WINDOWS_HI;
    const int32_t character = party_slot_id(s.slot);
    // Text and cursor positions come from the high resolution layout in both modes. Only the
    // window boxes use the layout chosen at init.
    const int32_t ly = WINDOWS_HI[2].y, hy = WINDOWS_HI[1].y;
    limit_draw_top(frame);
    for (int32_t level = 0; level < 4; level++) {
        const int32_t c = level % 2, r = level / 2;
        const int32_t colour = limit_level_learned(character, level) ? 7 : 0;
        kit::text(56 + 292 * c, ly + 30 + 137 * r, kit::fixed(LEVELS[level]), colour, 0.2f);
        for (int32_t k = 0; k < 3; k++) {
            // An unlearned limit leaves its line empty instead of moving the later ones up, so k
            // stays tied to the screen position.
            if (!learned(character, 3 * level + k)) continue;
            const int32_t id = limit_table_entry(character, 3 * level + k);
            kit::text(75 + 293 * c, ly + 56 + 137 * r + 34 * k, get_game_text(3, id, 8), colour,
                      0.2f);
        }
    }
    for (int32_t i = 0; i < 2; i++)
        kit::text(360 + 120 * i, 94, kit::fixed(COMMANDS[i]), 7, 0.2f);
    // The command cursor is steady while commands are chosen, flickers two frames on and two off
    // in the deeper states, and is hidden during the question.
    if (s.state == LIMIT_STATE_COMMANDS || (s.state != LIMIT_STATE_QUESTION && (frame & 2)))
        kit::cursor(330 + 120 * s.nav[1].column, 98, 0.1f);
    if (s.state == LIMIT_STATE_SET || s.state == LIMIT_STATE_CHECK) {
        // This relies on the set and check states being numbered like their navigators, 0 and 2.
        const navigator &n = s.nav[s.state];
        kit::cursor(292 * n.column, hy + 81 + 137 * n.row, 0.1f);
        kit::text(16, hy + 13, kit::fixed(s.state == LIMIT_STATE_SET ? HELP_SET : HELP_CHECK), 7,
                  0.2f);
    } else if (s.state == LIMIT_STATE_LIST) {
        const int32_t level = level_of(s.nav[2]);
        const int32_t k = nth_learned(character, level, s.nav[3].row);
        if (k >= 0) {
            kit::cursor(45 + 293 * (level % 2), ly + 60 + 137 * (level / 2) + 34 * k, 0.1f);
            // Text kind 0 of the limit goes in the help window, while the list above uses kind 8.
            kit::text(16, hy + 13, get_game_text(3, limit_table_entry(character, 3 * level + k), 0),
                      7, 0.2f);
        }
    } else if (s.state == LIMIT_STATE_QUESTION) {
        // The question's text, cursor and box use depths 0.04 to 0.06, smaller than the rest of
        // the screen, to place them in front of it.
        const menu_rect &q = WINDOWS_HI[3];
        for (int32_t i = 0; i < 3; i++)
            kit::text(q.x + 20, q.y + 16 + 34 * i, kit::fixed(QUESTION[i]), 7, 0.05f);
        for (int32_t i = 0; i < 2; i++)
            kit::text(q.x + 118, q.y + 116 + 26 * i, kit::fixed(ANSWERS[i]), 7, 0.05f);
        kit::cursor(q.x + 88, q.y + 120 + 26 * s.nav[4].row, 0.04f);
        kit::box(w[3], 0.06f);
    }
    for (int32_t i = 0; i < 3; i++)
        kit::box(w[i], 0.3f);
}

} // namespace

// Only the level and command navigators are set here. Those for checking, the list and the
// question are set on entering their states.
void limit_screen_init(int32_t) {
    limit_screen_record &s = limit_screen;
    navigator_init(&s.nav[0], 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0);
    navigator_init(&s.nav[1], 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0);
    s.state = LIMIT_STATE_COMMANDS;
    // A selection outside the three party slots falls back to slot 0.
    s.slot = menu_selected_member >= 0 && menu_selected_member < 3 ? menu_selected_member : 0;
    s.windows = menu_low_res ? WINDOWS_LO : WINDOWS_HI;
    menu_set_clear_flag(0);
}

void limit_screen_main(int32_t frame) {
    limit_screen_record &s = limit_screen;
    kit::switcher_frame();
    draw(frame);
    // Drawing has already happened, so the screen stays visible while input is closed.
    if (!screen_input_open()) return;
    // The state must be from 0 to 4 before it is used as an index into the navigators on the next
    // line.
    if (s.state < 0 || s.state > 4) s.state = LIMIT_STATE_COMMANDS;
    navigator_update(&s.nav[s.state]);
    input();
}

void limit_draw_top(int32_t frame) {
    const int32_t slot = limit_screen.slot;
    const uint8_t *rec = party_character_record(slot);
    kit::panel(109, 20, slot, 0.2f);
    kit::face(18, 9, slot, 0.2f);
    // An empty slot has no gauge or level to read, so only the panel and face calls are made for
    // it.
    if (!rec) return;
    kit::text(327, 19, kit::fixed(LABEL), 5, 0.2f);
    const int32_t gauge = rec[CR_LIMIT_GAUGE];
    // The gauge byte is scaled to a 116 wide bar: 128 gives 58, and the full 255 gives 115.
    kit::bar(341, 45, gauge * 116 / 256, 11, status_gauge_colour(gauge, rec[CR_STATUS], frame),
             0.2f);
    kit::gauge_frame(337, 43, 0.15f);
    kit::number(420, 23, rec[CR_LIMIT_LEVEL], 1, 7, 0.2f);
}

int32_t limit_level_learned(int32_t character, int32_t level) {
    return limit_level_count(character, level) > 0;
}

// Adds up three learned bits, so the result is 0 to 3. With bits 3 and 5 set, level index 1 counts
// 2. A level outside 0 to 3 counts 0.
int32_t limit_level_count(int32_t character, int32_t level) {
    if (level < 0 || level > 3) return 0;
    int32_t n = 0;
    for (int32_t k = 0; k < 3; k++)
        n += learned(character, 3 * level + k);
    return n;
}

// Takes a level index from 0 to 3 and fills all three entries, whether or not the limits are
// learned. With no runtime record or a level out of range, the old contents stay.
void limit_load_level(int32_t slot, int32_t level) {
    party_runtime_record *r = party_runtime_ptr(slot);
    if (!r || level < 0 || level > 3) return;
    const int32_t character = party_slot_id(slot);
    for (int32_t k = 0; k < 3; k++) {
        const int32_t id = limit_table_entry(character, 3 * level + k);
        uint8_t *record = r->special_tables + LIMIT_TABLE_RECORDS + LIMIT_RECORD_SIZE * k;
        // A damaged growth table can name no limit record: the slot keeps no limit.
        if (id < 0 || id >= LIMIT_RECORD_COUNT) {
            // The id 0xFF marks the entry as empty, and the record is zeroed so that nothing from
            // the previous level remains.
            r->special_tables[LIMIT_TABLE_IDS + k] = 0xFF;
            memset(record, 0, LIMIT_RECORD_SIZE);
            continue;
        }
        r->special_tables[LIMIT_TABLE_IDS + k] = uint8_t(id);
        // This is a copy, so later changes to the limit table reach the slot only when its level
        // is loaded again.
        memcpy(record, limit_record_table[id], LIMIT_RECORD_SIZE);
    }
}

// Rebuilds the runtime limits of each occupied slot from its saved level. The limit table must be
// filled before this runs, since its records are copied here.
void party_fill_special_tables(void) {
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        const uint8_t *rec = party_character_record(slot);
        if (!rec) continue;
        const int32_t level = rec[CR_LIMIT_LEVEL];
        // A saved level outside 1-4 would index past the limit table.
        if (level < 1 || level > 4) {
            debug_printf("ERROR: LIMIT LEVEL %d OF PARTY SLOT %d\n", level, (int)slot);
            continue;
        }
        // The saved level counts from 1 and the loader from 0: saved level 3 becomes index 2 and
        // loads table entries 6 to 8.
        limit_load_level(slot, level - 1);
    }
}
