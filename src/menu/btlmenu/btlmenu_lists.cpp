// The contents of the windows in which a member picks what to do: the command grid, the
// item, magic, summon, enemy-skill and limit lists with the cost panel, and the attack
// list of an enemy under the player's control.
#include "battle/init/battle_records.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "main/text.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/party.h"

// Draws the contents of the windows in which commands, items, abilities, limits and enemy attacks
// are picked. Each draw function takes its member or enemy from btlmenu_choice, and the scrolling
// lists read a navigator for the first row and the scroll offset. The item, magic, summon and
// enemy-skill lists draw in two passes between btlmenu_list_hook_a and btlmenu_list_hook_b, while
// the enemy's attack list needs one. The three ability windows share draw_ability_rows, which
// finishes with the cost panel for the entry under the cursor. Nothing here moves a cursor or
// changes the choice.
void btlmenu_list_hook_a(int32_t kind);
void btlmenu_list_hook_b(int32_t kind);

namespace {

constexpr int32_t COMMAND_LIMIT_RIPPLE = 20;
constexpr int32_t COMMAND_ALTERNATING = 7;

btlmenu_choice_record &ch = btlmenu_choice;

// The remainder keeps the index within the three party slots whatever active_member holds.
party_runtime_record &member(void) {
    return party_runtime[ch.active_member % 3];
}

// Bit 2 of an entry's state selects colour 0, otherwise 7. Other bits do not matter here: 0x10
// gives 7 and 0x12 gives 0.
int32_t colour_of_state(uint8_t state) {
    return (state & 2) ? 0 : 7;
}

// The scroll offset and row count of a list navigator.
struct list_rows {
    int32_t offset, rows;
};
// A list at rest shows three rows; one in mid-scroll needs a fourth to fill the gap at the edge. A
// row_scroll of 2 gives offset 16 and four rows, 16, 48, 80 and 112 pixels from the caller's base
// at the lists' pitch of 32.
list_rows rows_of(const navigator *n) {
    const int32_t counter = n->row_scroll & 0x1FFF;
    return {n->row_scroll * 8, counter ? 4 : 3};
}

} // namespace

// Maps an item code to an icon number from 0 to 11. Codes from 128 to 255 are split by their
// distance from 128, and the tests must stay in ascending order because each relies on the ones
// before it. Code 190 gives d = 62, which fails d < 62 and so falls into category 4. The
// categories themselves do not ascend: d 16-31 is 3 and d 32-47 is 2.
int32_t item_icon_category(int32_t c) {
    if (c < 128) return 0;
    if (c < 256) {
        const int32_t d = c - 128;
        if (d < 16) return 1;
        if (d < 32) return 3;
        if (d < 48) return 2;
        if (d < 62) return 5;
        if (d < 73) return 4;
        if (d < 87) return 9;
        if (d < 101) return 6;
        if (d < 114) return 7;
        return 8;
    }
    return c < 288 ? 10 : 11;
}

void draw_item_icon(int32_t x, int32_t y, int32_t code, int32_t, float z) {
    const int32_t c = item_icon_category(code);
    // The icons form two columns of 16x16 cells starting at (96, 112). Category 9 is in the odd
    // column, fifth row: u = 112, v = 176.
    bm_cell(x, y, 96 + 16 * (c & 1), 112 + 16 * (c / 2), 16, 16, 1, z);
}

// Draws nothing while one of the listed windows is open. Entries are stored by column, four to
// each, so the entry at column i, line j is commands[4 * i + j].
void draw_command_window(void) {
    for (int32_t k :
         {ITEM_WINDOW, MAGIC_WINDOW, ENEMY_SKILL_WINDOW, SUMMON_WINDOW, REEL_WINDOW, SLOT_WINDOW})
        if (btlmenu_is_open(k)) return;
    const party_runtime_record &rt = member();
    const uint32_t f = btlmenu_state.frame_counter;
    int32_t columns = rt.command_rows;
    // Four columns of four use entries 0 to 15; the clamp keeps a larger command_rows from reading
    // further.
    if (columns > 4) columns = 4;
    int32_t width = 0;
    for (int32_t i = 0; i < columns; i++) {
        for (int32_t j = 0; j < 4; j++) {
            const party_command_entry &e = rt.commands[4 * i + j];
            if (e.command == 0xFF) continue;
            // The first column sits 16 pixels further left, so the columns start at 156, 260, 348
            // and 436.
            const int32_t x = 172 + 88 * i - (i == 0 ? 16 : 0), y = 350 + 24 * j;
            const int32_t colour = colour_of_state(e.empty);
            if (e.command == COMMAND_LIMIT_RIPPLE) {
                const uint8_t *name = get_game_text(5, e.command, 8);
                int32_t gx = x;
                // The name is drawn glyph by glyph so that each can have its own colour. The loop
                // ends at the 0xFF terminator, after 32 characters, or at once for a null name.
                for (int32_t k = 0; name && k < 32 && name[k] != 0xFF; k++) {
                    const uint8_t one[2] = {name[k], 0xFF};
                    // Each glyph is one colour behind the glyph to its left, and the whole pattern
                    // advances every two counts. With f = 16 the first three glyphs get colours 0,
                    // 7 and 6. The unsigned subtraction may wrap, but the mask still gives 0 to 7.
                    bm_glyph(gx, y, int32_t(((f >> 1) - uint32_t(k)) & 7), name[k], 0.501f);
                    // The advance is measured on a one-character string, hence the added
                    // terminator.
                    gx += bm_text_width(one);
                }
            } else if (e.command == COMMAND_ALTERNATING) {
                // Bit 0x40 flips every 64 counts of the frame counter, swapping texts 7 and 8.
                bm_text(x, y, get_game_text(5, (f & 0x40) ? 7 : 8, 8), colour, 0.501f);
            } else {
                const uint8_t *name = get_game_text(5, e.command, 8);
                bm_text(x, y, name, colour, 0.501f);
                width = bm_text_width(name);
            }
            if (e.empty & 0x10) bm_cell(x - 4 + width, y + 4, 128, 8, 8, 8, 2, 0.501f);
        }
    }
}

void draw_item_window(void) {
    const navigator *n = member_navigator(NAV_ITEMS);
    const int32_t lines = battle_inventory_lines < 3 ? 3 : battle_inventory_lines;
    const list_rows r = rows_of(n);
    if (lines > 3) bm_scrollbar(3, 2 * lines, n->top_row, 614, 354, 20, 100, 0.401f);
    // These menu types test item flag 2; the others test flag 8. A set flag draws the entry in
    // colour 0.
    const bool item_command = ch.menu_type == 3 || ch.menu_type == 10;
    btlmenu_list_hook_a(ITEM_WINDOW);
    // The first pass draws every visible icon and count, the second every name.
    for (int32_t pass = 0; pass < 2; pass++) {
        for (int32_t i = 0; i < r.rows; i++) {
            const int32_t e = n->top_row + i;
            // The extra row of a scrolling list can lie past the end of the inventory, so each
            // index is checked before it is read.
            if (e < 0 || e >= BATTLE_INVENTORY_SIZE) continue;
            const battle_item_entry &it = battle_inventory[e];
            // An empty entry leaves its row blank; later rows do not move up, since y depends on i
            // alone.
            if (it.code == 0xFFFF) continue;
            const int32_t colour = (it.flags & (item_command ? 2 : 8)) ? 0 : 7;
            const int32_t y = r.offset + 32 * i;
            if (pass == 0) {
                draw_item_icon(94, y + 356, it.code, 0, 0.401f);
                // The symbol has no bm_ wrapper, so its position is halved here by hand: 366
                // becomes 183.
                if (bm_lo())
                    menu_draw_symbol_lo(183, (y + 364) >> 1, 213, colour, 0.401f);
                else
                    menu_draw_symbol(366, y + 364, 213, colour, 0.401f);
                bm_number(378, y + 364, it.count, 2, colour, 0.401f);
            } else {
                bm_text(130, y + 360, get_game_text(4, it.code, 8), colour, 0.401f);
            }
        }
    }
    btlmenu_list_hook_b(ITEM_WINDOW);
}

namespace {

// The entry under a list's cursor: magic 3 columns, summons 1, enemy skills 2.
const party_ability_entry *cursor_entry(int32_t list) {
    static const int32_t nav[3] = {NAV_MAGIC, NAV_SUMMONS, NAV_ENEMY_SKILLS};
    static const int32_t first[3] = {0, PARTY_SUMMON_FIRST, PARTY_ENEMY_SKILL_FIRST};
    static const int32_t count[3] = {PARTY_MAGIC_COUNT, PARTY_SUMMON_COUNT,
                                     PARTY_ENEMY_SKILL_COUNT};
    static const int32_t columns[3] = {3, 1, 2};
    const navigator *n = member_navigator(nav[list]);
    // Entries run row by row, and row is counted from the top visible one. For magic, column 1,
    // row 2 and top_row 4 give 1 + 3 * 6 = 19.
    const int32_t i = n->column + columns[list] * (n->row + n->top_row);
    // All three lists share the abilities array, so the index is checked against the list's own
    // count before its first position is added. Outside that range the result is null.
    return i >= 0 && i < count[list] ? &member().abilities[first[list] + i] : nullptr;
}

// A count of 255 is drawn as a fixed cell instead of a number.
void draw_count(int32_t x, int32_t y, uint8_t count) {
    if (count == 255)
        bm_cell(x, y, 144, 96, 16, 8, 6, 0.401f);
    else
        bm_number(x, y, count, 2, 7, 0.401f);
}

// The list argument is 0 for magic, 1 for summons and 2 for enemy skills. It also serves as the
// text section for the names and as the index into cursor_entry's tables, so these must stay in
// step.
void draw_ability_rows(int32_t list, int32_t kind, int32_t nav, int32_t first, int32_t count,
                       int32_t columns, int32_t x0, int32_t pitch, int32_t total_rows) {
    const navigator *n = member_navigator(nav);
    const list_rows r = rows_of(n);
    bm_scrollbar(3, total_rows, n->top_row, 476, 354, 20, 100, 0.401f);
    btlmenu_list_hook_a(kind);
    // The second pass draws only for magic, adding a marker to entries with bit 0x10 in spare. The
    // marker's x uses a literal pitch of 156, so it must change together with the pitch passed by
    // draw_magic_window.
    for (int32_t pass = 0; pass < 2; pass++) {
        for (int32_t i = 0; i < r.rows; i++) {
            for (int32_t j = 0; j < columns; j++) {
                const int32_t e = columns * (n->top_row + i) + j;
                if (e < 0 || e >= count) continue;
                const party_ability_entry &a = member().abilities[first + e];
                if (a.id == 0xFF) continue;
                const int32_t y = r.offset + 32 * i;
                if (pass == 0)
                    bm_text(x0 + pitch * j, y + 360, get_game_text(list, a.id, 8),
                            colour_of_state(a.spare), 0.401f);
                else if (list == 0 && (a.spare & 0x10))
                    bm_cell(146 + 156 * j, y + 364, 128, 8, 8, 8, 2, 0.401f);
            }
        }
    }
    btlmenu_list_hook_b(kind);
    draw_cost_panel(528, 348, list);
}

} // namespace

void draw_cost_panel(int32_t x, int32_t y, int32_t list) {
    const party_ability_entry *e = cursor_entry(list);
    // The cursor can rest on an empty entry or outside the list; then only the panel's fixed cells
    // and the member's current MP are drawn.
    const bool filled = e && e->id != 0xFF;
    bm_cell(x + 6, y, 0, 16, 40, 16, 1, 0.401f);
    if (list == 0 && filled && e->value1)
        bm_text(x - 10, y + 78, get_game_text(5, 14, 8), 7, 0.401f);
    if (filled) {
        // Enemy skills show no counts. For the others, a zero value2 or value1 leaves its line
        // out.
        if (list != 2) {
            if (e->value2) {
                bm_text(x - 10, y + 56, get_game_text(5, 15, 8), 7, 0.401f);
                draw_count(x + 38, y + 60, e->value2);
                bm_cell(x + 70, y + 60, 120, 8, 8, 8, 7, 0.401f);
            }
            if (e->value1) {
                draw_count(x + 38, y + 84, e->value1);
                bm_cell(x + 70, y + 84, 120, 8, 8, 8, 7, 0.401f);
            }
        }
        bm_number(x, y + 36, e->attack_byte_4, 3, 7, 0.401f);
    }
    bm_number(x + 50, y + 36, uint32_t(member().current_mp), 3, 7, 0.401f);
    bm_cell(x + 42, y + 36, 216, 0, 4, 8, 1, 0.401f);
}

void draw_magic_window(void) {
    // The three columns start at x 42, 198 and 354.
    draw_ability_rows(0, MAGIC_WINDOW, NAV_MAGIC, 0, PARTY_MAGIC_COUNT, 3, 42, 156, 18);
}

void draw_summon_window(void) {
    draw_ability_rows(1, SUMMON_WINDOW, NAV_SUMMONS, PARTY_SUMMON_FIRST, PARTY_SUMMON_COUNT, 1, 112,
                      0, 16);
}

void draw_enemy_skill_window(void) {
    draw_ability_rows(2, ENEMY_SKILL_WINDOW, NAV_ENEMY_SKILLS, PARTY_ENEMY_SKILL_FIRST,
                      PARTY_ENEMY_SKILL_COUNT, 2, 48, 240, 12);
}

// Works on limit_member, not active_member, and draws nothing when that party slot is empty.
void draw_limit_window(void) {
    const int32_t m = ch.limit_member % 3;
    if (party_slot_character(m) == 0xFF) return;
    const int32_t rows = member_navigator(NAV_LIMITS)->total_rows;
    for (int32_t i = 0; i < rows && i < 3; i++) {
        const int32_t id = member_limit_id(m, i);
        // An id of 0xFF leaves its line blank without moving the later ones.
        if (id != 0xFF) bm_text(176, 368 + 30 * i, get_game_text(3, id, 8), 7, 0.301f);
    }
    bm_cell(170, 356, 56, 0, 24, 6, 1, 0.301f);
    bm_cell(228, 356, 200, 24, 26, 6, 1, 0.301f);
    static const int32_t LEVEL_U[5] = {0, 64, 72, 80, 88};
    const int32_t level = party_gauge_displays[m].limit_level;
    // A level outside 0 to 4 falls back to the first cell, so the table is never read out of
    // bounds.
    bm_cell(280, 352, LEVEL_U[level >= 0 && level < 5 ? level : 0], 16, 8, 8, 1, 0.301f);
    // Both tables are indexed by the number of rows and set the height of the tinted area. Two
    // rows end it at 354 + 82 - 9 = 427, or at 177 + 41 - 6 = 212 before the origin in the small
    // layout.
    static const int32_t B[4] = {128, 50, 82, 114}, B_LO[4] = {88, 25, 41, 57};
    const int32_t n = rows < 0 ? 0 : (rows > 3 ? 3 : rows);
    const uint32_t colours[4] = {0x90900000, 0x90900000, 0x90900000, 0x90900000};
    if (bm_lo()) {
        // menu_colour_quad is used for both layouts, so the origin is added here and the small
        // layout's coordinates are already halved.
        const int32_t ox = btlmenu_state.origin_x, oy = btlmenu_state.origin_y;
        menu_colour_quad(menu_textures.flat_add, float(ox + 83), float(oy + 177), float(ox + 213),
                         float(oy + 177 + B_LO[n] - 6), colours, 0.401f);
    } else {
        menu_colour_quad(menu_textures.flat_add, 166.0f, 354.0f, 426.0f, float(354 + B[n] - 9),
                         colours, 0.401f);
    }
}

void draw_enemy_command_window(void) {
    const navigator *n = &btlmenu_enemy_navigator;
    const list_rows r = rows_of(n);
    // The remainder keeps the index inside the battle formation.
    const int32_t c = ch.controlled_enemy % BATTLE_FORMATION_SIZE;
    menu_text_stub(9);
    btlmenu_list_hook_a(ENEMY_COMMAND_WINDOW);
    for (int32_t i = 0; i < r.rows; i++) {
        const int32_t e = n->top_row + i;
        // Rows beyond either end of the attack list are skipped, as can happen with the fourth row
        // in mid-scroll.
        if (e < 0 || e >= ENEMY_ATTACK_LIST_SIZE) continue;
        const enemy_attack_entry &a = enemy_attack_lists[c][e];
        if (a.attack_index == 0xFF) continue;
        bm_text(116, r.offset + 360 + 32 * i, get_game_text(9, a.attack_index, 8), 7, 0.501f);
    }
    btlmenu_list_hook_b(ENEMY_COMMAND_WINDOW);
}
