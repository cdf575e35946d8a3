// The orb screen: slots, the stock, the orb detail, check mode and the arrange menu.
#include "menu/screens/orb_screen.h"

#include <cstring>

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "main/orbs.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/party.h"
#include "menu/popup.h"
#include "menu/screens/screen_kit.h"

// Draws the orb screen and carries out its input as a state machine. orb_screen.state selects the
// input handler and is also the index of that state's navigator in nav, so the two numberings must
// stay in step. Each frame orb_screen_main draws first, then moves the current navigator, then
// lets the handler act on the new position. The handlers swap words between a character's slots
// and the stock and rebuild the member afterwards, since the command matrix and ability lists are
// read from party_runtime. Exchange mode is handed over to its own draw and frame functions.
orb_screen_record orb_screen;

namespace {

// Both tables share one index: 0 and 1 are drawn in all the states that draw() handles, 2 and 3
// with the stock, 4 with the command matrix, 5 with the arrange menu and 6 with the discard
// question.
constexpr menu_rect WINDOWS_HI[11] = {{0, 0, 640, 146},     {0, 146, 640, 51},  {0, 189, 387, 291},
                                      {380, 189, 260, 291}, {0, 189, 640, 291}, {247, 36, 127, 120},
                                      {93, 26, 373, 109},   {0, 0, 532, 51},    {0, 51, 640, 51},
                                      {380, 103, 260, 377}, {348, 103, 32, 377}};
constexpr menu_rect WINDOWS_LO[11] = {{0, 0, 320, 73},     {0, 73, 320, 26},  {0, 94, 194, 146},
                                      {190, 94, 130, 146}, {0, 94, 320, 146}, {123, 18, 64, 60},
                                      {47, 13, 187, 55},   {0, 0, 266, 26},   {0, 26, 320, 26},
                                      {190, 51, 130, 189}, {174, 51, 16, 189}};
// Indexed by the column count less one, which orb_matrix_columns keeps within 0 to 3.
constexpr int32_t MATRIX_WIDTH[4] = {100, 173, 253, 320};

const char *const COMMANDS[2] = {"Check", "Arrange"};
const char *const ROW_LABELS[2] = {"Wpn.", "Arm."};
const char *const ARRANGE[4] = {"Arrange", "Exchange", "Remove all", "Trash"};
const char *const DISCARD_QUESTION = "Throw this orb away?";
const char *const ANSWERS[2] = {"Yes", "No"};
const char *const LOCKED_TEXT = "The orbs cannot be changed now.";
const char *const MASTERED = "MASTER";

// Bit 0 of the flags blocks taking, placing and arranging orbs; looking at them still works.
bool locked(void) {
    return gs_get_u8(GS_ORB_MENU_FLAGS) & 1;
}

// There is no range check, so the index must come from a stock navigator or the sort.
uint32_t stock_get(int32_t i) {
    return gs_get_u32(GS_ORB_STOCK + 4 * i);
}
void stock_set(int32_t i, uint32_t v) {
    gs_set_u32(GS_ORB_STOCK + 4 * i, v);
}

// Compares instead of subtracting, because an unsigned difference would wrap for a < b.
int32_t sign(uint32_t a, uint32_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// The sort hands over positions, not words, so both callbacks fetch the words from the game state
// themselves.
int32_t stock_compare(uint32_t x, uint32_t y, void *) {
    return orb_stock_compare(stock_get(int32_t(x)), stock_get(int32_t(y)));
}
void stock_swap(uint32_t x, uint32_t y, void *) {
    const uint32_t a = stock_get(int32_t(x));
    stock_set(int32_t(x), stock_get(int32_t(y)));
    stock_set(int32_t(y), a);
}

uint8_t *member_record(void) {
    return party_character_record(orb_screen.slot);
}

// Gives 0 to 7 for the weapon row and 8 to 15 for the armour row: row 1, column 3 is 11.
int32_t slot_index(const navigator &n) {
    return 8 * (n.row & 1) + (n.column & 7);
}

// Opens the message only when the lock is on and the slot's id is 10. Other refusals are told by
// the sound alone, which the caller plays.
void popup_locked(void) {
    if (locked() && party_slot_id(orb_screen.slot) == 10)
        menu_popup_open(kit::fixed(LOCKED_TEXT), 7);
}

int32_t stock_row(const navigator &n) {
    return n.top_row + n.row;
}

// The navigator's width depends on the member shown. It is set on each entry to the matrix, and
// that is enough because the member cannot be changed in the matrix or its lists.
void setup_matrix_nav(void) {
    const int32_t c = orb_matrix_columns(orb_screen.slot);
    navigator_init(&orb_screen.nav[4], 0, 0, c, 4, 0, 0, c, 4, 0, 0, 1, 1, 0, 0);
}

bool hidden(int32_t column, int32_t row) {
    const party_command_entry *e = orb_matrix_cell(orb_screen.slot, column, row);
    return !e || e->command == 0xFF;
}

// The matrix cursor never rests on a hidden cell: it moves on by the step it took, or
// goes home when it did not move.
void matrix_skip(int32_t column_before, int32_t row_before) {
    navigator &n = orb_screen.nav[4];
    const int32_t columns = orb_matrix_columns(orb_screen.slot);
    // Recovers the direction of the last move even across a wrap. From column 0 to column 3 of
    // four the difference is 3, which counts as one step back; from row 3 to row 0 it is 1, one
    // step on. The second remainder is there because % keeps the sign of a negative number.
    const int32_t dc = ((n.column - column_before) % columns + columns) % columns;
    const int32_t dr = ((n.row - row_before) % 4 + 4) % 4;
    const int32_t step_c = dc == 0 ? 0 : dc == 1 ? 1 : -1;
    const int32_t step_r = dr == 0 ? 0 : dr == 1 ? 1 : -1;
    // Goes on in the same direction past hidden cells. The limit ends the search when the whole
    // line is hidden.
    for (int32_t tries = 0; tries < 16 && hidden(n.column, n.row); tries++) {
        if (!step_c && !step_r) break;
        n.column = ((n.column + step_c) % columns + columns) % columns;
        n.row = ((n.row + step_r) % 4 + 4) % 4;
    }
    if (hidden(n.column, n.row)) {
        n.column = 0;
        n.row = 0;
    }
}

// The two commands lie beside the weapon and armour rows, so going right carries the row over to
// the slots.
void input_commands(void) {
    orb_screen_record &s = orb_screen;
    if (menu_input_repeat1(MENU_PAD_CANCEL) ||
        menu_input_pressed(MENU_PAD_RIGHT, MENU_POINTER_RIGHT)) {
        s.nav[1].row = s.nav[0].row;
        s.state = ORB_STATE_SLOTS;
    } else if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        if (s.nav[0].row == 1) {
            if (locked()) {
                menu_play_sound(3);
                return;
            }
            menu_play_sound(1);
            menu_set_clear_flag(1);
            // The arrange menu and its discard list start afresh on each entry from here. Coming
            // back from discard or exchange leaves the menu's cursor where it was.
            navigator_init(&s.nav[8], 0, 0, 1, 4, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0);
            navigator_init(&s.nav[9], 0, 0, 1, 10, 0, 0, 1, 200, 0, 0, 0, 0, 0, 0);
            s.state = ORB_STATE_ARRANGE;
        } else {
            menu_play_sound(1);
            setup_matrix_nav();
            s.state = ORB_STATE_MATRIX;
        }
    }
}

void input_slots(int32_t column_before) {
    orb_screen_record &s = orb_screen;
    navigator &n = s.nav[1];
    uint8_t *rec = member_record();
    const bool exists = rec && orb_slot_exists(rec, n.row, n.column);
    // Left goes to the commands only if the cursor stood in column 0 before navigator_update as
    // well. Without column_before, the press that moves from column 1 to 0 would also leave the
    // slots.
    if (column_before == 0 && n.column == 0 &&
        menu_input_pressed(MENU_PAD_LEFT, MENU_POINTER_LEFT)) {
        s.nav[0].row = n.row;
        s.state = ORB_STATE_COMMANDS;
    } else if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        if (exists && !locked()) {
            menu_play_sound(1);
            s.state = ORB_STATE_FILL;
        } else {
            popup_locked();
            menu_play_sound(3);
        }
    } else if (menu_input_pressed1(0x10)) {
        const int32_t k = slot_index(n);
        const uint32_t orb = rec ? cr_orb_word(k, rec) : ORB_STOCK_EMPTY;
        // The stock is changed by the last test, so the checks for a real, unlocked and filled
        // slot must come before it. Any other answer than ORB_STOCK_EMPTY leaves the orb in its
        // slot.
        if (exists && !locked() && orb != ORB_STOCK_EMPTY &&
            orb_stock_add(orb) == ORB_STOCK_EMPTY) {
            menu_play_sound(447);
            cr_set_orb_word(k, ORB_STOCK_EMPTY, rec);
            member_rebuild(s.slot);
        } else {
            popup_locked();
            menu_play_sound(3);
        }
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        screen_return_to_main();
    } else if (menu_input_pressed1(0x80)) {
        menu_play_sound(1);
        // Hands the member over, so that the equipment screen can open on the same one.
        menu_selected_member = s.slot;
        screen_switch_to(MENU_SCREEN_EQUIPMENT);
    }
}

void input_fill(void) {
    orb_screen_record &s = orb_screen;
    // While the list scrolls, no press is taken, so the stock row is read only when the list is at
    // rest.
    if (s.nav[3].scroll_state) return;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        menu_play_sound(447);
        uint8_t *rec = member_record();
        if (rec) {
            const int32_t k = slot_index(s.nav[1]), i = stock_row(s.nav[3]);
            // Slot and stock use the same word for empty, so one swap covers placing, exchanging
            // and removing: choosing an empty stock row puts the slot's orb there.
            const uint32_t held = cr_orb_word(k, rec);
            cr_set_orb_word(k, stock_get(i), rec);
            stock_set(i, held);
            // The new orb may change the member's commands and abilities, so the derived record is
            // made again at once.
            member_rebuild(s.slot);
        }
        s.state = ORB_STATE_SLOTS;
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.state = ORB_STATE_SLOTS;
    }
}

void input_matrix(void) {
    orb_screen_record &s = orb_screen;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        menu_play_sound(1);
        const party_command_entry *e = orb_matrix_cell(s.slot, s.nav[4].column, s.nav[4].row);
        // The command's byte0 chooses the list: 1 or 8 magic, 2 or 9 summons, 4 enemy skills.
        // Other commands have no list and the matrix stays open.
        const int32_t kind = e ? e->byte0 : 0;
        if (kind == 1 || kind == 8) {
            magic_list_clear_first_counts();
            // Three columns by 18 rows are the 54 entries that draw_ability_list counts for magic.
            navigator_init(&s.nav[5], 0, 0, 3, 3, 0, 0, 3, 18, 0, 0, 2, 0, 0, 1);
            s.state = ORB_STATE_MAGIC;
        } else if (kind == 2 || kind == 9) {
            navigator_init(&s.nav[6], 0, 0, 1, 3, 0, 0, 1, 16, 0, 0, 0, 0, 0, 1);
            s.state = ORB_STATE_SUMMONS;
        } else if (kind == 4) {
            navigator_init(&s.nav[7], 0, 0, 2, 3, 0, 0, 2, 12, 0, 0, 2, 0, 0, 1);
            s.state = ORB_STATE_ENEMY_SKILLS;
        }
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.state = ORB_STATE_COMMANDS;
    }
}

void input_arrange(void) {
    orb_screen_record &s = orb_screen;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        switch (s.nav[8].row) {
        case 0:
            menu_play_sound(1);
            orb_stock_sort();
            break;
        case 1:
            menu_play_sound(1);
            // The exchange record must be ready before the state changes, since the next frame
            // draws from it.
            orb_exchange_begin();
            s.exchange = 1;
            s.state = ORB_STATE_EXCHANGE;
            break;
        case 2: {
            menu_play_sound(447);
            uint8_t *rec = member_record();
            for (int32_t i = 0; rec && i < 8; i++)
                for (int32_t k : {i, 8 + i}) {
                    const uint32_t orb = cr_orb_word(k, rec);
                    if (orb != ORB_STOCK_EMPTY && orb_stock_add(orb) == ORB_STOCK_EMPTY)
                        cr_set_orb_word(k, ORB_STOCK_EMPTY, rec);
                }
            member_rebuild(s.slot);
            break;
        }
        case 3:
            menu_play_sound(1);
            s.state = ORB_STATE_DISCARD;
            break;
        }
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.state = ORB_STATE_COMMANDS;
    }
}

void input_discard(void) {
    orb_screen_record &s = orb_screen;
    if (s.nav[9].scroll_state) return;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        if (stock_get(stock_row(s.nav[9])) == ORB_STOCK_EMPTY) {
            menu_play_sound(3);
            return;
        }
        menu_play_sound(1);
        // The cursor starts on No, so pressing confirm twice does not throw the orb away.
        navigator_init(&s.nav[10], 0, 1, 1, 2, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0);
        s.state = ORB_STATE_DISCARD_ANSWER;
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.state = ORB_STATE_ARRANGE;
    }
}

void input_discard_answer(void) {
    orb_screen_record &s = orb_screen;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        menu_play_sound(1);
        // nav[9] does not move while the question is open and still points at the chosen orb. The
        // stock is not closed up afterwards: the row simply becomes empty.
        if (s.nav[10].row == 0) stock_set(stock_row(s.nav[9]), ORB_STOCK_EMPTY);
        s.state = ORB_STATE_DISCARD;
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.state = ORB_STATE_DISCARD;
    }
}

// --- drawing -----------------------------------------------------------------------------

void draw_stock(const navigator &n, bool show_cursor) {
    kit::clip(0, 197, 640, 277);
    // One more row is drawn during a scroll, to fill the space that opens at the edge. Empty rows
    // are skipped but keep their place, so screen rows match stock positions.
    const int32_t rows = 10 + (n.scroll_state ? 1 : 0);
    for (int32_t r = 0; r < rows; r++) {
        const int32_t i = n.top_row + r;
        if (i >= ORB_STOCK_COUNT) break;
        const uint32_t orb = stock_get(i);
        if (orb == ORB_STOCK_EMPTY) continue;
        const int32_t y = 214 + 26 * r + 6 * n.row_scroll;
        kit::sprite(392, y, 128, 32, 16, 16, orb_kind_category(orb_word_id(orb)), 0.2f);
        kit::text(418, y, orb_name_text(orb_word_id(orb)), 7, 0.2f);
    }
    kit::unclip();
    kit::scrollbar(10, ORB_STOCK_COUNT, n.top_row, 618, 197, 17, 277, 0.2f);
    if (show_cursor) kit::cursor(362, 214 + 26 * n.row, 0.1f);
}

// Draws whichever of the three lists the state names. They lie in one abilities array, each with
// its own start, length and column count.
void draw_ability_list(int32_t state, int32_t frame) {
    const orb_screen_record &s = orb_screen;
    const party_runtime_record &r = party_runtime[s.slot];
    const navigator &n = s.nav[state];
    const int32_t columns = state == ORB_STATE_MAGIC ? 3 : state == ORB_STATE_SUMMONS ? 1 : 2;
    const int32_t first = state == ORB_STATE_MAGIC     ? 0
                          : state == ORB_STATE_SUMMONS ? PARTY_SUMMON_FIRST
                                                       : PARTY_ENEMY_SKILL_FIRST;
    const int32_t count = state == ORB_STATE_MAGIC     ? 54
                          : state == ORB_STATE_SUMMONS ? PARTY_SUMMON_COUNT
                                                       : PARTY_ENEMY_SKILL_COUNT;
    // Relies on the three list states being consecutive: magic gives 0, summons 1 and enemy skills
    // 2, the kinds that get_game_text is asked for.
    const int32_t kind = state - ORB_STATE_MAGIC;
    kit::clip(47, 343, 418, 120);
    const int32_t rows = 3 + (n.scroll_state ? 1 : 0);
    for (int32_t row = 0; row < rows; row++)
        for (int32_t c = 0; c < columns; c++) {
            const int32_t i = (n.top_row + row) * columns + c;
            if (i >= count) continue;
            const party_ability_entry &e = r.abilities[first + i];
            if (e.id == 0xFF) continue;
            const int32_t x = 77 + 130 * c, y = 352 + 26 * row + 6 * n.row_scroll;
            kit::text(x, y, get_game_text(kind, e.id, 8), 7, 0.2f);
            // The mark after the name needs both 0x0C bits and at least one nonzero count.
            if ((e.value1 || e.value2) && (e.attack_byte_12 & 0x0C) == 0x0C)
                kit::symbol(x + kit::text_width(get_game_text(kind, e.id, 8)) + 2, y, 211, 7, 0.2f);
        }
    kit::unclip();
    kit::scrollbar(3, n.total_rows, n.top_row, 440, 343, 17, 120, 0.2f);
    kit::cursor(47 + 130 * n.column, 357 + 26 * n.row, 0.1f);
    // The cost box.
    const int32_t at = (n.top_row + n.row) * columns + n.column;
    if (at < count) {
        const party_ability_entry &e = r.abilities[first + at];
        if (e.id != 0xFF) {
            kit::text(16, 170, get_game_text(kind, e.id, 0), 7, 0.2f);
            kit::number(500, 360, e.attack_byte_4, 3, 7, 0.2f);
            kit::number(560, 360, uint32_t(r.current_mp), 3, 7, 0.2f);
            // value2 is shown for magic and summons, value1 for magic alone.
            if (kind != 2 && e.value2) kit::number(560, 386, e.value2, 2, 7, 0.2f);
            if (kind == 0 && e.value1) kit::number(560, 412, e.value1, 2, 7, 0.2f);
        }
    }
    kit::window(470, 343, 115, 120, 0.3f);
    (void)frame;
}

// Builds one frame for all states except exchange: the member's two slot rows on top, and below
// them either the stock or the command matrix. It changes nothing but the detail buffer.
void draw(int32_t frame) {
    const orb_screen_record &s = orb_screen;
    const menu_rect *w = s.windows ? s.windows : WINDOWS_HI;
    const uint8_t *rec = member_record();
    // 0xFF means not filled in. orb_draw_detail depends on this, because it does not clear the
    // buffer itself and treats what remains 0xFF as absent.
    memset(orb_screen.detail, 0xFF, sizeof orb_screen.detail);
    // Top window.
    kit::panel(110, 17, s.slot, 0.2f);
    kit::face(17, 9, s.slot, 0.2f);
    for (int32_t row = 0; row < 2; row++) {
        kit::text(280, 60 + 51 * row, kit::fixed(COMMANDS[row]), row == 1 && locked() ? 0 : 7,
                  0.2f);
        if (!rec) continue;
        // Weapon and armour numbers are offsets into one item numbering: weapon 5 is item 133,
        // armour 5 is item 261.
        kit::text(320, 32 + 52 * row,
                  item_name_text(row == 0 ? 128 + rec[CR_WEAPON] : 256 + rec[CR_ARMOUR]), 7, 0.2f);
        kit::text(262, 32 + 52 * row, kit::fixed(ROW_LABELS[row]), 5, 0.2f);
        uint32_t orbs[8];
        orb_row_read(rec, row, orbs);
        orb_draw_slots(357, 59 + 50 * row,
                       slot_layout(row, row == 0 ? rec[CR_WEAPON] : rec[CR_ARMOUR]), orbs);
    }
    const int32_t st = s.state;
    if (st == ORB_STATE_COMMANDS) kit::cursor(240, 62 + 51 * s.nav[0].row, 0.1f);
    // The slot being filled blinks while the steady cursor is in the stock.
    if (st == ORB_STATE_SLOTS || (st == ORB_STATE_FILL && (frame & 2)))
        kit::cursor(317 + 28 * s.nav[1].column, 62 + 51 * s.nav[1].row, 0.1f);
    const bool stock_view = st == ORB_STATE_SLOTS || st == ORB_STATE_FILL ||
                            st == ORB_STATE_ARRANGE || st == ORB_STATE_DISCARD ||
                            st == ORB_STATE_DISCARD_ANSWER ||
                            (st == ORB_STATE_COMMANDS && s.nav[0].row == 1);
    if (stock_view) {
        // Discarding scrolls a list of its own, so the place used for filling slots is kept.
        const navigator &list = st >= ORB_STATE_DISCARD ? s.nav[9] : s.nav[3];
        draw_stock(list, st == ORB_STATE_FILL || st == ORB_STATE_DISCARD);
        uint32_t shown = ORB_STOCK_EMPTY;
        if ((st == ORB_STATE_SLOTS || st == ORB_STATE_FILL) && rec)
            shown = st == ORB_STATE_FILL ? gs_get_u32(GS_ORB_STOCK + 4 * stock_row(s.nav[3]))
                                         : cr_orb_word(slot_index(s.nav[1]), rec);
        if (st == ORB_STATE_DISCARD || st == ORB_STATE_DISCARD_ANSWER)
            shown = gs_get_u32(GS_ORB_STOCK + 4 * stock_row(s.nav[9]));
        if (shown != ORB_STOCK_EMPTY) {
            orb_draw_detail(shown, frame);
            kit::text(16, 160, get_game_text(13, orb_word_id(shown), 0), 7, 0.2f);
        }
        kit::box(w[2], 0.3f);
        kit::box(w[3], 0.3f);
    } else {
        orb_draw_command_matrix(s.slot, 47, 214);
        if (st == ORB_STATE_MATRIX)
            kit::cursor(22 + 73 * s.nav[4].column, 219 + 26 * s.nav[4].row, 0.1f);
        if (st >= ORB_STATE_MAGIC && st <= ORB_STATE_ENEMY_SKILLS) draw_ability_list(st, frame);
        kit::box(w[4], 0.3f);
    }
    if (st == ORB_STATE_ARRANGE) {
        // Text and cursor are placed from the high-resolution table in both modes; only the box
        // itself follows the chosen table.
        const menu_rect &a = WINDOWS_HI[5];
        for (int32_t i = 0; i < 4; i++)
            kit::text(a.x + 30, a.y + 13 + 26 * i, kit::fixed(ARRANGE[i]), 7, 0.05f);
        kit::cursor(a.x, a.y + 17 + 26 * s.nav[8].row, 0.04f);
        kit::box(w[5], 0.06f);
    }
    if (st == ORB_STATE_DISCARD_ANSWER) {
        const menu_rect &q = WINDOWS_HI[6];
        kit::text(q.x + 20, q.y + 13, kit::fixed(DISCARD_QUESTION), 7, 0.05f);
        for (int32_t i = 0; i < 2; i++)
            kit::text(q.x + 60, q.y + 45 + 26 * i, kit::fixed(ANSWERS[i]), 7, 0.05f);
        kit::cursor(q.x + 30, q.y + 49 + 26 * s.nav[10].row, 0.04f);
        kit::box(w[6], 0.06f);
    }
    kit::box(w[0], 0.3f);
    kit::box(w[1], 0.3f);
}

} // namespace

// Sets up the navigators for the commands, the slots and filling; the others are set on entry to
// their states. A selected member outside 0 to 2 falls back to slot 0. The party is rebuilt before
// the first draw reads it.
void orb_screen_init(int32_t) {
    orb_screen_record &s = orb_screen;
    s.state = ORB_STATE_SLOTS;
    s.exchange = 0;
    s.slot = menu_selected_member >= 0 && menu_selected_member < 3 ? menu_selected_member : 0;
    navigator_init(&s.nav[0], 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0);
    navigator_init(&s.nav[1], 0, 0, 8, 2, 0, 0, 8, 2, 0, 0, 0, 0, 0, 0);
    navigator_init(&s.nav[3], 0, 0, 1, 10, 0, 0, 1, 200, 0, 0, 0, 0, 0, 1);
    s.windows = menu_low_res ? WINDOWS_LO : WINDOWS_HI;
    party_rebuild_all();
    menu_set_clear_flag(0);
}

// Drawing comes before input, so a change shows on the next frame. The drawing goes on even while
// input is closed.
void orb_screen_main(int32_t frame) {
    orb_screen_record &s = orb_screen;
    kit::switcher_frame();
    if (s.state == ORB_STATE_EXCHANGE)
        orb_exchange_draw(frame);
    else
        draw(frame);
    if (!screen_input_open()) return;
    // Exchange mode has its own navigators and must return before nav is indexed by the state.
    if (s.state == ORB_STATE_EXCHANGE) {
        orb_exchange_frame();
        return;
    }
    // The member can be changed only where no half-done action or open list depends on it.
    if (s.state == ORB_STATE_COMMANDS || s.state == ORB_STATE_SLOTS ||
        s.state == ORB_STATE_ARRANGE) {
        if (menu_input_repeat1(MENU_PAD_PAGE_UP)) s.slot = party_slot_step(s.slot, -1);
        if (menu_input_repeat1(MENU_PAD_PAGE_DOWN)) s.slot = party_slot_step(s.slot, 1);
    }
    // The state is used as an index just below, so a value without a handler goes back to the
    // slots first.
    if (s.state < 0 || s.state > ORB_STATE_DISCARD_ANSWER || s.state == 2)
        s.state = ORB_STATE_SLOTS;
    navigator &n = s.nav[s.state];
    // Both handlers that look at edges or direction need the position from before the update.
    const int32_t column_before = n.column, row_before = n.row;
    navigator_update(&n);
    switch (s.state) {
    case ORB_STATE_COMMANDS:
        input_commands();
        break;
    case ORB_STATE_SLOTS:
        input_slots(column_before);
        break;
    case ORB_STATE_FILL:
        input_fill();
        break;
    case ORB_STATE_MATRIX:
        matrix_skip(column_before, row_before);
        input_matrix();
        break;
    case ORB_STATE_MAGIC:
    case ORB_STATE_SUMMONS:
    case ORB_STATE_ENEMY_SKILLS:
        // These lists are for looking only: they scroll, and cancel returns to the matrix.
        if (!n.scroll_state && menu_input_pressed1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            s.state = ORB_STATE_MATRIX;
        }
        break;
    case ORB_STATE_ARRANGE:
        input_arrange();
        break;
    case ORB_STATE_DISCARD:
        input_discard();
        break;
    case ORB_STATE_DISCARD_ANSWER:
        input_discard_answer();
        break;
    }
}

// Orders by category upwards, then by id and points downwards. Empty words count as category 128,
// which puts them behind all lower categories, and two of them compare equal.
int32_t orb_stock_compare(uint32_t a, uint32_t b) {
    const int32_t ca = a == ORB_STOCK_EMPTY ? 128 : orb_kind_category(orb_word_id(a));
    const int32_t cb = b == ORB_STOCK_EMPTY ? 128 : orb_kind_category(orb_word_id(b));
    if (ca != cb) return ca < cb ? -1 : 1;
    const uint32_t ka =
        a == ORB_STOCK_EMPTY ? 0 : (uint32_t(orb_word_id(a)) << 24) + orb_word_points(a);
    const uint32_t kb =
        b == ORB_STOCK_EMPTY ? 0 : (uint32_t(orb_word_id(b)) << 24) + orb_word_points(b);
    // The keys are passed in reverse, which puts the larger one first: in one category id 10 comes
    // before id 7.
    return sign(kb, ka);
}

void orb_stock_sort(void) {
    // The null base is enough because both callbacks work on the stock by position.
    menu_quicksort(nullptr, ORB_STOCK_COUNT, stock_compare, stock_swap);
}

// Copies a row into eight words; without a record all eight read as empty, so the caller need not
// check.
void orb_row_read(const uint8_t *record, int32_t row, uint32_t out[8]) {
    for (int32_t i = 0; i < 8; i++)
        out[i] = record ? cr_orb_word(8 * (row & 1) + i, record) : ORB_STOCK_EMPTY;
}

// Slots belong to the equipment, not to the character: the weapon's or armour's layout has a
// nonzero byte where there is one. The row must be 0 or 1, since one test uses its low bit and the
// other compares it with 0.
int32_t orb_slot_exists(const uint8_t *record, int32_t row, int32_t column) {
    if (!record || column < 0 || column > 7) return 0;
    const uint8_t *layout = slot_layout(row & 1, row == 0 ? record[CR_WEAPON] : record[CR_ARMOUR]);
    return layout && layout[column] != 0;
}

const party_command_entry *orb_matrix_cell(int32_t slot, int32_t column, int32_t row) {
    if (slot < 0 || slot >= PARTY_SLOT_COUNT || column < 0 || column > 3 || row < 0 || row > 3)
        return nullptr;
    // Commands are stored column by column, four to each: column 2, row 1 is entry 9.
    return &party_runtime[slot].commands[4 * column + row];
}

int32_t orb_matrix_columns(int32_t slot) {
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) return 1;
    // command_rows counts what this screen shows as columns. It is kept within 1 to 4, so it can
    // size the navigator and index MATRIX_WIDTH.
    const int32_t n = party_runtime[slot].command_rows;
    return n < 1 ? 1 : n > 4 ? 4 : n;
}

// Draws in three passes: the orbs, the slots themselves and the links. An empty slot is still
// drawn, but an orb word at a position without a slot is not.
void orb_draw_slots(int32_t x, int32_t y, const uint8_t *layout, const uint32_t orbs[8]) {
    if (!layout) return;
    for (int32_t i = 0; i < 8; i++) {
        if (!layout[i] || orbs[i] == ORB_STOCK_EMPTY) continue;
        kit::sprite(x + 28 * i, y, 128, 32, 16, 16, orb_kind_category(orb_word_id(orbs[i])), 0.13f);
    }
    for (int32_t i = 0; i < 8; i++) {
        if (!layout[i]) continue;
        kit::sprite(x + 28 * i, y, layout[i] < 5 ? 112 : 128, layout[i] < 5 ? 32 : 48, 16, 16, 1,
                    0.15f);
    }
    for (int32_t i = 0; i < 8; i++)
        if (layout[i] == 3 || layout[i] == 7)
            kit::sprite(x + 28 * i - 12, y, 112, 48, 16, 16, 1, 0.14f);
    kit::track(x - 3, y, 226, 24, 0.16f);
}

void orb_draw_detail(uint32_t orb, int32_t frame) {
    if (orb == ORB_STOCK_EMPTY) return;
    const int32_t id = orb_word_id(orb);
    uint8_t *d = orb_screen.detail;
    // apply_orb_effect is borrowed to describe the orb. The flag and the buffer must be set before
    // the call and reset right after it, so that later calls do not write into this screen's
    // detail.
    orb_describe_flag = 1;
    orb_description = d;
    orb_description_code = 0;
    apply_orb_effect(orb);
    orb_describe_flag = 0;
    orb_description = nullptr;
    const uint8_t *rec = kernel_orb_record(id);
    if (rec && orb_element(rec) < 9)
        kit::text(40, 244, kit::element_name(orb_element(rec)), 6, 0.2f);
    kit::text(40, 214, orb_name_text(id), 7, 0.2f);
    kit::sprite(13, 212, 128, 32, 16, 16, orb_kind_category(id), 0.2f);
    if (id == 48 || id == 73 || id == 90) return;
    if (id == 44) {
        // For id 44 the points are 24 separate bits, not a count. They are drawn as two rows of
        // twelve marks, followed by a moving list of the names whose bits are set.
        const uint32_t bits = orb_word_points(orb);
        for (int32_t i = 0; i < 24; i++)
            kit::sprite(40 + 25 * (i % 12), 246 + 29 * (i / 12), (bits >> i) & 1 ? 144 : 160, 32,
                        16, 16, 1, 0.2f);
        kit::clip(40, 306, 300, 156);
        int32_t line = 0;
        // The list climbs one pixel a frame, and a row is 26 pixels high. At frame 60, start is 2
        // and shift is 8, so the third row of names stands at 310 - 8 = 302. It starts over after
        // 13 rows, 338 frames.
        const int32_t start = frame / 26, shift = frame % 26;
        for (int32_t i = 0; i < 24; i++) {
            if (!((bits >> i) & 1)) continue;
            const int32_t r = line / 2 - start % 13;
            kit::text(line % 2 ? 203 : 48, 310 + 26 * r - shift, get_game_text(2, i, 8), 7, 0.2f);
            line++;
        }
        kit::unclip();
        return;
    }
    // An unfilled level byte counts as 0, which draws no marks.
    const int32_t lit = d[ORB_DESC_LEVEL] == 0xFF ? 0 : d[ORB_DESC_LEVEL];
    const int32_t all = d[ORB_DESC_MAX_LEVEL] == 0xFF ? 0 : d[ORB_DESC_MAX_LEVEL];
    for (int32_t i = 0; i < all && i < 5; i++)
        kit::sprite(207 + 25 * i, 212, i < lit ? 144 : 160, 32, 16, 16, orb_kind_category(id),
                    0.2f);
    kit::number(250, 270, le32(d + ORB_DESC_POINTS_NEEDED), 7, 7, 0.2f);
    if (orb_word_points(orb) == ORB_MASTERED)
        kit::text(238, 244, kit::fixed(MASTERED), 7, 0.2f);
    else
        kit::number(238, 244, orb_word_points(orb), 8, 7, 0.2f);
    const int32_t code = orb_description_code;
    for (int32_t k = 0; k < ORB_DESC_PAIR_COUNT; k++) {
        const uint8_t ability = d[ORB_DESC_PAIRS + 2 * k];
        if (ability == 0xFF) continue;
        // The second byte of a pair picks the colour: 1 gives 7, anything else 0.
        const int32_t colour = d[ORB_DESC_PAIRS + 2 * k + 1] == 1 ? 7 : 0;
        const int32_t kind = code == 1 ? 0 : code == 2 ? 1 : 5;
        if (code == 1 || code == 2 || code == 3 || code == 19)
            kit::text(40, 296 + 26 * k, get_game_text(kind, ability, 8), colour, 0.2f);
    }
    int32_t line = 0;
    for (int32_t k = 0; k < 8; k++) {
        const int16_t change = int16_t(le16(d + ORB_DESC_STAT_SET + 2 * k));
        // -1 is what two untouched 0xFF bytes read as, so it is skipped like 0.
        if (change == 0 || change == -1) continue;
        // The line counter moves only for changes that are drawn, so skipped ones leave no gap.
        const int32_t y = 326 + 24 * line++;
        kit::symbol(200, y, change > 0 ? 179 : 225, change > 0 ? 6 : 2, 0.2f);
        kit::number(220, y, uint32_t(change > 0 ? change : -change), 2, change > 0 ? 6 : 2, 0.2f);
        if (k >= 6) kit::symbol(246, y, 211, 7, 0.2f);
    }
}

void orb_draw_command_matrix(int32_t slot, int32_t x, int32_t y) {
    const int32_t columns = orb_matrix_columns(slot);
    for (int32_t c = 0; c < columns; c++)
        for (int32_t r = 0; r < 4; r++) {
            const party_command_entry *e = orb_matrix_cell(slot, c, r);
            if (!e || e->command == 0xFF) continue;
            // Columns after the first stand 8 pixels further right, which sets the first one
            // apart.
            const int32_t cx = x + 20 + 73 * c + (c > 0 && columns >= 2 ? 8 : 0);
            kit::text(cx, y + 10 + 26 * r, get_game_text(5, e->command, 8), 7, 0.2f);
        }
    kit::window(x, y, MATRIX_WIDTH[columns - 1], 120, 0.25f);
}

// Clears value1 in the magic entries of every party slot unless both 0x0C bits are set: 0x0C keeps
// it, 0x04 loses it. This changes party_runtime itself, so it must run before the magic list is
// drawn, which shows value1 in its box.
void magic_list_clear_first_counts(void) {
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
        for (int32_t i = 0; i < PARTY_MAGIC_COUNT; i++) {
            party_ability_entry &e = party_runtime[s].abilities[i];
            if (e.id == 0xFF || e.value1 == 0) continue;
            if ((e.attack_byte_12 & 0x0C) != 0x0C) e.value1 = 0;
        }
}
