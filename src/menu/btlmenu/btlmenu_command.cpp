// Command choice: the watcher that opens the command window for the member whose turn it
// is, the command grid, the row change and defend confirmations, the list handlers, the
// coin amount, and the confirmation of a target, which hands the choice to the rules.
#include "battle/init/battle_records.h"
#include "battle/init/init.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/status.h"
#include "battle/scene/battle_sound.h"
#include "dbg/dbg.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/btlmenu/btlmenu_reels.h"
#include "menu/game_state.h"
#include "menu/party.h"

// Turns pad presses into queued battle commands. The watcher asks the rules whose turn it is and
// opens that actor's window; the window handlers then fill the shared choice record, and target
// choice takes over with active_window 0 and return_window naming the list to go back to.
// Confirming a target builds the mask and queues the command; row change and defend queue
// directly. Handlers set input_taken once they use a press, so that a later handler does not act
// on it again.
btlmenu_choice_record btlmenu_choice;
// One set of cursors per party member, so each member's remembered positions stay apart.
navigator btlmenu_navigators[3][NAV_KINDS];
navigator btlmenu_enemy_navigator;

namespace {

constexpr uint32_t PAD_CONFIRM = 0x20;
constexpr uint32_t PAD_CANCEL = 0x40;
constexpr uint32_t PAD_HELP = 0x100;
constexpr uint32_t PAD_ENEMY_POINTERS = 0x02;
constexpr uint32_t PAD_UP = 0x1000;
constexpr uint32_t PAD_RIGHT = 0x2000;
constexpr uint32_t PAD_DOWN = 0x4000;
constexpr uint32_t PAD_LEFT = 0x8000;
constexpr uint16_t HELP_BAR_OPTION = 0x4000;
// The amount is later stored divided by 10 in 16 bits: 600000 becomes 60000, which still fits.
constexpr uint32_t COIN_LIMIT = 600000;
constexpr int32_t COMMAND_ROW_CHANGE = 18;
constexpr int32_t COMMAND_DEFEND = 19;
constexpr int32_t COMMAND_ENEMY_ATTACK = 32;
constexpr int32_t COMMAND_THROW = 8;
constexpr int32_t MAX_ITEM_COUNT = 99;

// Command-window widths and limit-window heights by column or row count 1-3/4.
constexpr int16_t COMMAND_WIDTH[2][4] = {{120, 218, 314, 394}, {60, 109, 157, 197}};
constexpr int16_t LIMIT_HEIGHT[2][3] = {{56, 88, 120}, {28, 44, 60}};

btlmenu_state_record &st = btlmenu_state;
btlmenu_choice_record &ch = btlmenu_choice;

party_runtime_record &member(void) {
    return party_runtime[ch.active_member % 3];
}

// Clamped to 1 to 4 because the result, less one, indexes COMMAND_WIDTH.
int32_t column_count(void) {
    const int32_t n = member().command_rows;
    return n < 1 ? 1 : (n > 4 ? 4 : n);
}

// Commands are stored column by column, four to a column: column 1, row 2 is entry 6. The mask
// keeps a stray cursor inside the 16 entries.
party_command_entry &grid_cell(const navigator &n) {
    return member().commands[(4 * n.column + n.row) & 15];
}

// A window can be open without being active, for example a list behind the target choice; input
// counts for the active one alone, and once per step.
bool active_for(int32_t kind) {
    return st.active_window == kind && !st.input_taken;
}

void back_to_commands(int32_t kind, bool sound) {
    if (sound) btlmenu_ui_sound(4);
    st.input_taken = 1;
    st.active_window = COMMAND_WINDOW;
    btlmenu_close_window(kind);
}

// The flags must be in the choice record before begin_target_choice runs. The list window stays
// open, so a cancel can return to it through return_window.
void start_target_choice(int32_t flags, int32_t from) {
    ch.target_flags = uint16_t(flags);
    begin_target_choice();
    st.active_window = 0;
    st.return_window = int16_t(from);
}

// With cursor memory on, the old column, row and scroll position survive; otherwise the cursor
// starts at the top left. The remembered values may come from a longer or wider list, hence the
// clamps after the initialisation.
void reset_navigator(navigator *n, int32_t columns, int32_t visible, int32_t rows, int32_t h_wrap,
                     int32_t v_wrap, int32_t page_scroll) {
    const bool keep = ch.cursor_memory != 0;
    navigator_init(n, keep ? n->column : 0, keep ? n->row : 0, columns, visible, 0,
                   keep ? n->top_row : 0, columns, rows, 0, 0, h_wrap, v_wrap, 0, page_scroll);
    if (n->column >= columns) n->column = columns - 1;
    if (n->row >= visible) n->row = visible - 1;
    // With 6 rows and 3 visible, a remembered top row of 5 becomes 3, so the last page is full. A
    // list no longer than the page starts at 0.
    if (n->top_row > rows - visible) n->top_row = rows > visible ? rows - visible : 0;
}

void open_list(int32_t kind, int32_t x = -1, int32_t y = -1) {
    st.active_window = int16_t(kind);
    btlmenu_open_window(x, y, kind);
}

// A record byte that reads as -1 means the action has no preview window.
void open_preview(int32_t kernel_kind, int32_t index) {
    ch.preview_kind = int16_t(get_kernel_record_byte(kernel_kind, index));
    if (ch.preview_kind != -1) btlmenu_open_window(-1, -1, PREVIEW_WINDOW);
}

void close_preview(void) {
    if (btlmenu_window_state(PREVIEW_WINDOW) != WINDOW_CLOSED) btlmenu_close_window(PREVIEW_WINDOW);
}

// The menu types that open the item list: 3 and 5 for one pick, 10 for two.
bool item_menu_type(void) {
    return ch.menu_type == 3 || ch.menu_type == 5 || ch.menu_type == 10;
}

int32_t item_index(void) {
    const navigator *n = member_navigator(NAV_ITEMS);
    return n->row + n->top_row;
}

// One of the item under the item cursor is taken from the battle inventory.
void take_item(void) {
    const int32_t i = item_index();
    if (i < 0 || i >= BATTLE_INVENTORY_SIZE) return;
    battle_item_entry &e = battle_inventory[i];
    if (e.code == 0xFFFF || e.count == 0) return;
    if (--e.count == 0) e.code = 0xFFFF;
}

// The first pick of a double item goes back to the inventory once, when its second pick
// is cancelled; after that the first pick is forgotten and a new first pick is needed.
void return_first_pick_item(void) {
    const int32_t i = ch.first_pick.list_index;
    if (i < 0 || i >= BATTLE_INVENTORY_SIZE) return;
    battle_item_entry &e = battle_inventory[i];
    // The first pick used up the last one, so the entry is rebuilt. Its count starts at 0 because
    // the shared increment at the end brings it to 1.
    if (e.code == 0xFFFF) {
        e.code = ch.first_pick.action_id;
        e.count = 0;
        battle_item_kind(e.code, &e);
    } else if (e.code != ch.first_pick.action_id) {
        debug_printf("ERROR: FIRST PICK ITEM %u HAS NO PLACE AT %d\n",
                     unsigned(ch.first_pick.action_id), int(i));
        return;
    }
    if (e.count < MAX_ITEM_COUNT) e.count++;
}

// The list's confirm: an unavailable entry is refused, else the target choice starts.
void confirm_entry(bool usable, int32_t action, int32_t flags, int32_t index, int32_t from) {
    st.input_taken = 1;
    if (!usable) {
        btlmenu_ui_sound(3);
        return;
    }
    btlmenu_ui_sound(1);
    ch.action_id = uint16_t(action);
    ch.list_index = int16_t(index);
    start_target_choice(flags, from);
}

// Magic, summon and enemy-skill entries of the runtime record.
struct ability_list {
    int32_t first, count, rebuild, nav, kind, columns, rows;
};
constexpr ability_list MAGIC{0, PARTY_MAGIC_COUNT, 1, NAV_MAGIC, MAGIC_WINDOW, 3, 18};
constexpr ability_list SUMMONS{
    PARTY_SUMMON_FIRST, PARTY_SUMMON_COUNT, 2, NAV_SUMMONS, SUMMON_WINDOW, 1, 16};
constexpr ability_list SKILLS{PARTY_ENEMY_SKILL_FIRST,
                              PARTY_ENEMY_SKILL_COUNT,
                              3,
                              NAV_ENEMY_SKILLS,
                              ENEMY_SKILL_WINDOW,
                              2,
                              12};

void open_abilities(const ability_list &l) {
    reset_navigator(member_navigator(l.nav), l.columns, 3, l.rows, 2, 0, 1);
    rebuild_battle_command_list(ch.active_member, l.rebuild);
}

void abilities_frame(const ability_list &l) {
    // Rebuilt even while the window is inactive, so the entries stay current during target choice
    // too.
    rebuild_battle_command_list(ch.active_member, l.rebuild);
    if (!active_for(l.kind)) return;
    navigator *n = member_navigator(l.nav);
    navigator_update(n);
    // Confirm and cancel wait until scrolling ends, since the index depends on top_row.
    if (n->scroll_state != 0) return;
    if (menu_input_repeat1(PAD_CONFIRM)) {
        // Summons: one column, so the column adds nothing.
        const int32_t i = n->column + l.columns * (n->row + n->top_row);
        const party_ability_entry *e = i < l.count ? &member().abilities[l.first + i] : nullptr;
        // Id 0xFF is an empty entry, and bit value 2 in `spare` makes an entry unavailable.
        const bool usable = e && e->id != 0xFF && !(e->spare & 2);
        confirm_entry(usable, usable ? e->id : 0, usable ? e->attack_byte_12 : 0, i, l.kind);
        if (usable && l.kind == MAGIC_WINDOW) open_preview(0, e->id);
    } else if (menu_input_repeat1(PAD_CANCEL)) {
        back_to_commands(l.kind, l.kind != ENEMY_SKILL_WINDOW);
    }
}

} // namespace

navigator *member_navigator(int32_t list) {
    return &btlmenu_navigators[ch.active_member % 3][list];
}

// Runs the turn hand-over: it opens a window when an actor is waiting and none is open, and closes
// the windows when that actor is no longer the one waiting. The opening comes first; a window just
// opened passes the closing tests because its actor was set from the same value.
void btlmenu_status_watcher(void) {
    const uint8_t ready = uint8_t(limit_ready_mask);
    // Keeps just the bits that were clear last time: a mask going from 1 to 5 leaves 4 and sounds
    // once, while an unchanged mask is silent.
    const uint8_t newly = uint8_t((ready ^ ch.prev_limit_mask) & ready);
    if (newly) btlmenu_ui_sound(2);
    ch.prev_limit_mask = ready;
    if (menu_input_repeat1(PAD_ENEMY_POINTERS))
        gs_set_party_flag(uint8_t(gs_party_flag() ^ ENEMY_POINTERS_OPTION));
    if (menu_input_repeat1(PAD_HELP))
        gs_set_u16(GS_OPTION_WORD, uint16_t(gs_get_u16(GS_OPTION_WORD) ^ HELP_BAR_OPTION));
    status_rows_step();
    // While the arena reels are up, no command window is opened or closed for a change of turn.
    if (btlmenu_window_state(ARENA_REEL_WINDOW) != WINDOW_CLOSED) return;
    // The low byte 0xFF stands for nobody waiting. Actors from 4 up are enemies, so actor 6 is
    // controlled enemy 2.
    const int32_t d = first_command_actor() & 0xFF;
    if (d != 0xFF && btlmenu_window_state(COMMAND_WINDOW) == WINDOW_CLOSED &&
        btlmenu_window_state(ENEMY_COMMAND_WINDOW) == WINDOW_CLOSED) {
        if (d >= 4) {
            ch.controlled_enemy = uint8_t(d - 4);
            st.active_window = ENEMY_COMMAND_WINDOW;
            btlmenu_open_window(-1, -1, ENEMY_COMMAND_WINDOW);
        } else {
            ch.active_member = uint8_t(d);
            st.active_window = COMMAND_WINDOW;
            btlmenu_open_window(-1, -1, COMMAND_WINDOW);
        }
    }
    if (btlmenu_window_state(COMMAND_WINDOW) != WINDOW_CLOSED &&
        (d == 0xFF || d != ch.active_member)) {
        // The reels close with their stop sound when the member's turn has passed.
        for (int32_t k : {SLOT_WINDOW, REEL_WINDOW})
            if (btlmenu_window_state(k) != WINDOW_CLOSED) play_battle_ui_sound(483);
        btlmenu_close_all_but_status();
        st.active_window = -1;
    }
    if (btlmenu_window_state(ENEMY_COMMAND_WINDOW) != WINDOW_CLOSED &&
        (d == 0xFF || d != ch.controlled_enemy + 4)) {
        btlmenu_close_all_but_status();
        st.active_window = -1;
    }
}

// The list is rebuilt first because the column count is read from it. The window and its first box
// then take the same width, 218 for two columns in the larger layout.
void btlmenu_open_command(void) {
    ch.turn_chime_done = 0;
    rebuild_battle_command_list(ch.active_member, 0);
    const int32_t n = column_count();
    btlmenu_window &w = btlmenu_windows[COMMAND_WINDOW];
    w.width = COMMAND_WIDTH[bm_lo()][n - 1];
    w.boxes[0][2] = w.width;
    reset_navigator(member_navigator(NAV_COMMANDS), n, 4, 4, 0, 1, 0);
}

void btlmenu_command_frame(void) {
    rebuild_battle_command_list(ch.active_member, 0);
    // Sounds once per opening: btlmenu_open_command clears the flag.
    if (!ch.turn_chime_done) {
        btlmenu_ui_sound(2);
        ch.turn_chime_done = 1;
    }
    if (!active_for(COMMAND_WINDOW)) return;
    navigator *n = member_navigator(NAV_COMMANDS);
    const int32_t column = n->column, row = n->row;
    navigator_update(n);
    // The step the cursor just made is repeated below to jump over empty cells in the same
    // direction.
    const int32_t dc = n->column - column, dr = n->row - row;
    const int32_t columns = n->columns > 0 ? n->columns : 1;
    // Wrapping keeps the direction: going down from row 3 to row 0 gives a step of -3, and (0 - 3)
    // & 3 is row 1, one further down. The limit of 20 ends the search when the cursor did not move
    // or finds no filled cell.
    for (int32_t i = 0; i < 20 && grid_cell(*n).command == 0xFF; i++) {
        n->row = (n->row + dr) & 3;
        n->column = ((n->column + dc) % columns + columns) % columns;
    }
    const btlmenu_window &w = btlmenu_windows[COMMAND_WINDOW];
    const int32_t lo = bm_lo();
    // Left opens the row change only when the column did not change, so in a wider grid the same
    // key still moves between columns first. Right and defend mirror this.
    if (n->column == column && menu_input_repeat1(PAD_LEFT)) {
        btlmenu_ui_sound(1);
        ch.command_id = COMMAND_ROW_CHANGE;
        st.active_window = CHANGE_WINDOW;
        // The window opens beside the cursor's row: row 2 gives y 386 in the larger layout and 193
        // in the smaller.
        btlmenu_open_window(lo ? w.x - 48 : w.x - 96, lo ? 169 + 12 * n->row : 338 + 24 * n->row,
                            CHANGE_WINDOW);
        st.input_taken = 1;
        return;
    }
    if (n->column == column && menu_input_repeat1(PAD_RIGHT)) {
        btlmenu_ui_sound(1);
        ch.command_id = COMMAND_DEFEND;
        st.active_window = DEFEND_WINDOW;
        btlmenu_open_window(w.x + w.width - (lo ? 8 : 16),
                            lo ? 169 + 12 * n->row : 338 + 24 * n->row, DEFEND_WINDOW);
        st.input_taken = 1;
        return;
    }
    if (!menu_input_repeat1(PAD_CONFIRM)) return;
    ch.mask_select = 1;
    st.input_taken = 1;
    const party_command_entry &cell = grid_cell(*n);
    // Bit value 2 in `empty` refuses a cell that does hold a command.
    if (cell.command == 0xFF || (cell.empty & 2)) {
        btlmenu_ui_sound(3);
        return;
    }
    btlmenu_ui_sound(1);
    ch.menu_type = cell.byte0;
    ch.command_id = cell.command;
    // Starts from the slots that can be targeted now; the choice made later is checked against
    // this set.
    ch.target_set = targetable_mask;
    ch.double_pick = 0;
    // Types 0 and 7 go straight to a target, types 1 to 5 open a list, and 8 to 10 open the same
    // lists for two picks, marked by double_pick 1. Type 6 opens a limit window or reels, and 11
    // depends on the frame counter.
    switch (ch.menu_type) {
    case 0:
    case 7:
        ch.mask_select = ch.menu_type == 0 ? 1 : 0;
        start_target_choice(cell.byte1, COMMAND_WINDOW);
        break;
    case 8:
    case 9:
    case 10:
        ch.double_pick = 1;
        open_list(ch.menu_type == 8   ? MAGIC_WINDOW
                  : ch.menu_type == 9 ? SUMMON_WINDOW
                                      : ITEM_WINDOW);
        break;
    case 1:
        open_list(MAGIC_WINDOW);
        break;
    case 2:
        open_list(SUMMON_WINDOW);
        break;
    case 3:
    case 5:
        open_list(ITEM_WINDOW);
        break;
    case 4:
        open_list(ENEMY_SKILL_WINDOW);
        break;
    case 6: {
        ch.limit_member = ch.active_member;
        // An empty slot gives 0xFF and has no character record, so the record pointer stays null
        // and is tested before its limit level is read.
        const int32_t id = party_slot_character(ch.active_member % 3);
        const uint8_t *rec = id == 0xFF ? nullptr : character_record(character_record_index(id));
        if (id == TECHNIQUE_REEL_CHARACTER) {
            open_list(REEL_WINDOW);
            play_battle_ui_sound(467);
        } else if (id == SLOT_REEL_CHARACTER && rec && rec[CR_LIMIT_LEVEL] == 2) {
            open_list(SLOT_WINDOW);
            play_battle_ui_sound(467);
        } else {
            open_list(LIMIT_WINDOW);
        }
        break;
    }
    case 11:
        // The bit flips every 64 counts: counts 0 to 63 open the item list, 64 to 127 the coin
        // window.
        if (st.frame_counter & 0x40) {
            open_list(COIN_WINDOW);
        } else {
            // The item list reads menu_type to decide which items to refuse, so the cell's type
            // and command are replaced before it opens.
            ch.menu_type = 5;
            ch.command_id = COMMAND_THROW;
            open_list(ITEM_WINDOW);
        }
        break;
    default:
        break;
    }
}

namespace {
// Shared by row change and defend, which need no target choice: confirming queues the command at
// once and closes both windows. `back_key` is the direction pointing back to the command window
// and works like cancel.
void confirm_or_back(int32_t kind, bool refused, uint32_t back_key) {
    if (!active_for(kind)) return;
    if (menu_input_repeat1(PAD_CONFIRM)) {
        if (refused) {
            btlmenu_ui_sound(3);
            return;
        }
        btlmenu_ui_sound(1);
        st.input_taken = 1;
        st.active_window = -1;
        queue_battle_command(ch.active_member, ch.command_id, ch.action_id, ch.target_set);
        btlmenu_close_window(COMMAND_WINDOW);
        btlmenu_close_window(kind);
    } else if (menu_input_repeat1(PAD_CANCEL) || menu_input_repeat1(back_key)) {
        back_to_commands(kind, true);
    }
}
} // namespace

void btlmenu_change_frame(void) {
    const int32_t layout = battle_vars.layout_byte;
    // Layouts 3 to 8 refuse the row change.
    confirm_or_back(CHANGE_WINDOW, layout >= 3 && layout <= 8, PAD_RIGHT);
}

void btlmenu_defend_frame(void) {
    confirm_or_back(DEFEND_WINDOW, false, PAD_LEFT);
}

void btlmenu_open_items(void) {
    // At least three lines, so the cursor has 6 rows or more even with a short inventory.
    const int32_t lines = battle_inventory_lines < 3 ? 3 : battle_inventory_lines;
    reset_navigator(member_navigator(NAV_ITEMS), 1, 3, 2 * lines, 2, 0, 1);
}

void btlmenu_items_frame(void) {
    // A changed inventory uses up this step's input, so a press cannot land on an entry that has
    // just changed under the cursor.
    if (battle_inventory_changed) {
        battle_inventory_changed = 0;
        st.input_taken = 1;
    }
    if (!active_for(ITEM_WINDOW)) return;
    navigator *n = member_navigator(NAV_ITEMS);
    navigator_update(n);
    if (n->scroll_state != 0) return;
    if (menu_input_repeat1(PAD_CONFIRM)) {
        const int32_t i = n->row + n->top_row;
        const battle_item_entry *e = i < BATTLE_INVENTORY_SIZE ? &battle_inventory[i] : nullptr;
        // Two separate refusal bits: types 3 and 10 test bit value 2, while type 5, the throw,
        // tests 8.
        const uint8_t refuse = (ch.menu_type == 3 || ch.menu_type == 10) ? 2 : 8;
        const bool usable = e && e->code != 0xFFFF && !(e->flags & refuse);
        confirm_entry(usable, usable ? e->code : 0, usable ? e->target_kind : 0, i, ITEM_WINDOW);
        if (usable) open_preview(4, e->code);
    } else if (menu_input_repeat1(PAD_CANCEL)) {
        // A double item's first pick, already taken from the inventory, goes back.
        if (ch.double_pick == 2 && ch.menu_type == 10) return_first_pick_item();
        ch.double_pick = 0;
        back_to_commands(ITEM_WINDOW, true);
    }
}

void btlmenu_open_magic(void) {
    open_abilities(MAGIC);
}
void btlmenu_magic_frame(void) {
    abilities_frame(MAGIC);
}
void btlmenu_open_summons(void) {
    open_abilities(SUMMONS);
}
void btlmenu_summons_frame(void) {
    abilities_frame(SUMMONS);
}
void btlmenu_open_enemy_skills(void) {
    open_abilities(SKILLS);
}
void btlmenu_enemy_skills_frame(void) {
    abilities_frame(SKILLS);
}

namespace {
// The member's limit rows and ids: the runtime record's limit block.
int32_t limit_rows(void) {
    const int32_t s = ch.limit_member % 3;
    if (party_slot_character(s) == 0xFF) return 1;
    int32_t n = 0;
    for (int32_t j = 0; j < 3; j++)
        if (member_limit_id(s, j) != 0xFF) n++;
    return n < 1 ? 1 : n;
}
} // namespace

void btlmenu_open_limits(void) {
    const int32_t n = limit_rows();
    btlmenu_window &w = btlmenu_windows[LIMIT_WINDOW];
    // Two rows give a height of 88 and a box of 85 in the larger layout, 44 and 43 in the smaller.
    w.height = LIMIT_HEIGHT[bm_lo()][n - 1];
    w.boxes[0][3] = int16_t(w.height - (bm_lo() ? 1 : 3));
    // This cursor always starts on the first row, whatever the cursor-memory setting, and wraps
    // only when there is more than one row.
    navigator_init(member_navigator(NAV_LIMITS), 0, 0, 1, n, 0, 0, 1, n, 0, 0, 0, n > 1 ? 1 : 0, 0,
                   0);
}

void btlmenu_limits_frame(void) {
    if (!active_for(LIMIT_WINDOW)) return;
    navigator *n = member_navigator(NAV_LIMITS);
    navigator_update(n);
    if (menu_input_repeat1(PAD_CONFIRM)) {
        const int32_t s = ch.limit_member % 3;
        const int32_t id = member_limit_id(s, n->row);
        // A row without a limit has id 0xFF and is refused before that id can reach the choice
        // record.
        confirm_entry(id != 0xFF, id, member_limit_targets(s, n->row), n->row, LIMIT_WINDOW);
    } else if (menu_input_repeat1(PAD_CANCEL)) {
        back_to_commands(LIMIT_WINDOW, true);
    }
}

// Sets the choice fields that a member's command cell would otherwise set. Menu type 0 and
// double_pick 0 make btlmenu_confirm_target submit after one pick and leave the inventory alone.
void btlmenu_open_enemy_commands(void) {
    navigator_init(&btlmenu_enemy_navigator, 0, 0, 1, 3, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0);
    ch.double_pick = 0;
    ch.menu_type = 0;
    ch.mask_select = 1;
    ch.turn_chime_done = 0;
}

void btlmenu_enemy_commands_frame(void) {
    if (!ch.turn_chime_done) {
        btlmenu_ui_sound(2);
        ch.turn_chime_done = 1;
    }
    if (!active_for(ENEMY_COMMAND_WINDOW)) return;
    navigator *n = &btlmenu_enemy_navigator;
    navigator_update(n);
    if (!menu_input_repeat1(PAD_CONFIRM)) return;
    st.input_taken = 1;
    const int32_t i = n->row + n->top_row;
    // Both indices are wrapped to the table sizes, so a stray enemy number or row still reads an
    // entry inside the table.
    const enemy_attack_entry &e =
        enemy_attack_lists[ch.controlled_enemy % BATTLE_FORMATION_SIZE][i % ENEMY_ATTACK_LIST_SIZE];
    if (e.attack_index == 0xFF || (e.state & 2)) {
        btlmenu_ui_sound(3);
        return;
    }
    btlmenu_ui_sound(1);
    ch.command_id = COMMAND_ENEMY_ATTACK;
    ch.action_id = e.attack_index;
    ch.target_set = targetable_mask;
    if (e.zero == 0) start_target_choice(e.target, ENEMY_COMMAND_WINDOW);
}

// The offer starts at all the money held, up to the limit: 2500 held offers 2500, 900000 held
// offers 600000.
void btlmenu_open_coin(void) {
    const uint32_t money = gs_money();
    ch.coin_amount = money < COIN_LIMIT ? money : COIN_LIMIT;
}

void btlmenu_coin_frame(void) {
    if (!active_for(COIN_WINDOW)) return;
    if (menu_input_repeat1(PAD_CONFIRM)) {
        st.input_taken = 1;
        st.active_window = 0;
        st.return_window = COIN_WINDOW;
        ch.target_flags = 23;
        // The amount travels as the action id in tens, so 12340 is sent as 1234.
        ch.action_id = uint16_t(ch.coin_amount / 10);
        begin_target_choice();
        return;
    }
    if (menu_input_repeat1(PAD_CANCEL)) {
        st.input_taken = 1;
        st.active_window = COMMAND_WINDOW;
        btlmenu_close_window(COIN_WINDOW);
        btlmenu_ui_sound(4);
        return;
    }
    // Signed and wider than the stored amount, so 500 less 1000 becomes -500 and is then raised to
    // 0 instead of wrapping round.
    int64_t amount = ch.coin_amount;
    if (menu_input_repeat1(PAD_RIGHT))
        amount += 1000;
    else if (menu_input_repeat1(PAD_LEFT))
        amount -= 1000;
    else if (menu_input_repeat1(PAD_UP))
        amount += 10000;
    else if (menu_input_repeat1(PAD_DOWN))
        amount -= 10000;
    const int64_t money = gs_money();
    // The caps apply on each active step, even without a press, so the offer also drops if the
    // money held falls below it.
    if (amount > COIN_LIMIT) amount = COIN_LIMIT;
    if (amount > money) amount = money;
    if (amount < 0) amount = 0;
    ch.coin_amount = uint32_t(amount);
}

void btlmenu_confirm_target(void) {
    const int32_t pointer = target_choice.target_pointer;
    // Worked out on each call, before the early returns, so the flag follows the pointer even on a
    // step whose input is already used.
    ch.target_invalid = (ch.target_set & (1u << pointer)) ? 0 : 1;
    // For item commands a changed inventory abandons the target choice and goes back to the list,
    // because the chosen entry may no longer be what it was.
    if (battle_inventory_changed && item_menu_type()) {
        battle_inventory_changed = 0;
        st.active_window = st.return_window;
        st.input_taken = 1;
        close_preview();
        return;
    }
    if (st.input_taken) return;
    if (menu_input_repeat1(PAD_CONFIRM)) {
        // A hidden cursor or a slot outside the target set is refused without leaving the target
        // choice.
        if (cursor_hidden || ch.target_invalid) {
            btlmenu_ui_sound(3);
            st.input_taken = 1;
            return;
        }
        // 0 is a single action, submitted at once; 1 is the first of two picks, which is saved
        // before returning to the list; 2 is the second pick, which submits both.
        switch (ch.double_pick) {
        case 0:
            if (item_menu_type()) take_item();
            btlmenu_submit_choice();
            break;
        case 1:
            // The first item is taken now, before the second pick, so the list shows the true
            // remaining count and a last item cannot be picked twice.
            if (ch.menu_type == 10) take_item();
            ch.double_pick = 2;
            ch.first_pick = {ch.action_id,  ch.list_index,    ch.target_mode,
                             ch.target_set, ch.target_cursor, ch.target_group};
            st.active_window = st.return_window;
            st.input_taken = 1;
            close_preview();
            break;
        default:
            if (ch.menu_type == 10) take_item();
            btlmenu_submit_double();
            break;
        }
        return;
    }
    if (menu_input_repeat1(PAD_CANCEL)) {
        btlmenu_ui_sound(4);
        // Cancelling the second pick of a double item gives the first pick's item back
        // once and forgets the first pick, so neither the item nor the pick is doubled.
        if (ch.double_pick == 2 && ch.menu_type == 10) {
            return_first_pick_item();
            ch.double_pick = 1;
        }
        st.active_window = st.return_window;
        st.input_taken = 1;
        close_preview();
    }
}

// Closes the windows and turns the target choice into a slot mask for the queue.
// btlmenu_submit_double calls it twice, so it works purely from the choice record and skips
// windows that are no longer open.
void btlmenu_submit_choice(void) {
    btlmenu_ui_sound(1);
    st.input_taken = 1;
    st.active_window = -1;
    int32_t actor = ch.active_member;
    // The open window tells whose action this is, so it has to be tested before it is closed.
    // Enemies queue as actors from 4 up: controlled enemy 2 is actor 6.
    if (btlmenu_is_open(ENEMY_COMMAND_WINDOW)) {
        actor = ch.controlled_enemy + 4;
        btlmenu_close_window(ENEMY_COMMAND_WINDOW);
    }
    for (int32_t k : {MAGIC_WINDOW, ITEM_WINDOW, SUMMON_WINDOW, ENEMY_SKILL_WINDOW, COMMAND_WINDOW,
                      COIN_WINDOW})
        if (btlmenu_is_open(k)) btlmenu_close_window(k);
    const int32_t layout = battle_vars.layout_byte;
    const uint16_t group = side_masks[ch.target_group % 3];
    uint32_t mask = 0;
    // Modes 0 to 2 hit one slot: cursor 6 gives mask 0x40. Mode 4 takes the whole set. A set of
    // 0x37 gives 0x07 in mode 5 (slots 0 to 3) and 0x30 in mode 6 (slots 4 up). Mode 3 and unknown
    // modes queue nothing.
    switch (ch.target_mode) {
    case 0:
    case 1:
    case 2:
        mask = 1u << ch.target_cursor;
        break;
    case 3:
        return;
    case 4:
        mask = ch.target_set;
        break;
    case 5:
        mask = ch.target_set & 0x000F;
        // In these layouts the mask is narrowed further to the chosen group, so the action does
        // not reach the whole side.
        if (layout == 3 || (layout >= 5 && layout <= 7)) mask &= group;
        break;
    case 6:
        mask = ch.target_set & 0xFFF0;
        if (layout == 4) mask &= group;
        break;
    default:
        return;
    }
    queue_battle_command(actor, ch.command_id, ch.action_id, int32_t(mask));
}

// Queues two actions in the order they were picked, by putting the first pick into the choice
// record, submitting it, and then restoring the second. The command id is not part of a saved
// pick, so both actions use the same one.
void btlmenu_submit_double(void) {
    // Copied before the fields are overwritten, since the record holds the second pick at this
    // point.
    const btlmenu_choice_record second = ch;
    ch.action_id = ch.first_pick.action_id;
    ch.list_index = ch.first_pick.list_index;
    ch.target_mode = ch.first_pick.target_mode;
    ch.target_set = ch.first_pick.target_set;
    ch.target_cursor = ch.first_pick.target_cursor;
    ch.target_group = ch.first_pick.target_group;
    btlmenu_submit_choice();
    // The first submit closed the list windows; the second goes to the same actor.
    ch = second;
    btlmenu_submit_choice();
}
