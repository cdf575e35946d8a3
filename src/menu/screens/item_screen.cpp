// The item screen: the command bar, the item list, the target choice, the key items,
// the arrange orders and arranging by hand.
#include "menu/screens/item_screen.h"

#include <cstring>

#include "battle/battle.h"
#include "main/party_stats.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu.h"
#include "menu/menu_switch.h"
#include "menu/party.h"
#include "menu/popup.h"
#include "menu/menu_module.h"
#include "menu/screens/screen_kit.h"

// Lists the inventory and the key items, uses items on party members and reorders the inventory.
// `state` selects the input handler and also indexes nav, so each ITEM_STATE value has to match
// the number of its navigator. item_screen_main draws, updates that navigator and then calls the
// handler. Using an item runs from input_list, which fixes the entry, to input_target and
// item_apply, whose result decides whether one unit is removed. Sorting goes through
// inventory_sort, and arranging by hand uses the same inventory_swap.
item_screen_record item_screen;

namespace {

constexpr menu_rect WINDOWS_HI[4] = {
    {0, 0, 640, 51}, {0, 51, 640, 51}, {0, 94, 640, 386}, {220, 26, 145, 227}};
constexpr menu_rect WINDOWS_LO[4] = {
    {0, 0, 320, 26}, {0, 26, 320, 26}, {0, 47, 320, 193}, {110, 13, 73, 114}};

constexpr int32_t CODE_ELIXIR_ALL = 6;
constexpr int32_t CODE_MEGA_ALL = 70;
constexpr int32_t CODE_LEAVE = 98;
constexpr int32_t CODE_JOIN = 103;
// Character id for each manual, with item codes 87 to 94 as groups 0 to 7. Id 6 is left out, so
// code 93 belongs to character 7.
constexpr uint8_t MANUAL_CHARACTERS[8] = {0, 1, 2, 3, 4, 5, 7, 8};
constexpr uint16_t LEARNED_MANUAL_BIT = 0x200;

const char *const COMMANDS[3] = {"Use", "Arrange", "Key Items"};
const char *const ORDERS[8] = {"Customize", "Field", "Battle", "Throw",
                               "Type",      "Name",  "Most",   "Least"};
// Learned, not learnable yet, this character cannot use it; one group a manual.
const char *const MANUAL_TEXTS[8][3] = {
    {"Learned the final limit.", "Not all limits learned yet.", "Only the hero can read it."},
    {"Learned the final limit.", "Not all limits learned yet.", "Only the gunner can read it."},
    {"Learned the final limit.", "Not all limits learned yet.", "Only the dancer can read it."},
    {"Learned the final limit.", "Not all limits learned yet.", "Only the beast can read it."},
    {"Learned the final limit.", "Not all limits learned yet.", "Only the pilot can read it."},
    {"Learned the final limit.", "Not all limits learned yet.", "Only the ninja can read it."},
    {"Learned the final limit.", "Not all limits learned yet.", "Only the bard can read it."},
    {"Learned the final limit.", "Not all limits learned yet.", "Only the knight can read it."},
};
const char *const MANUAL_NONE = "There is no manual for you.";

party_runtime_record &runtime(int32_t slot) {
    return party_runtime[slot];
}

bool occupied(int32_t slot) {
    return party_slot_id(slot) != 0xFF;
}

void popup(const char *ascii) {
    popup_text_set(kit::fixed(ascii));
    menu_popup_open(item_screen.popup_text, 7);
}

int32_t manual_group(int32_t character) {
    for (int32_t g = 0; g < 8; g++)
        if (MANUAL_CHARACTERS[g] == character) return g;
    return -1;
}

// A wrong-character popup speaks for the target's own record (ids 9 and 10 share 6, 7).
void wrong_reader_popup(int32_t character) {
    const int32_t group = manual_group(character_record_index(character));
    popup(group < 0 ? MANUAL_NONE : MANUAL_TEXTS[group][2]);
}

// Returns 1 when the manual was read, which makes input_target use it up, and 0 when it was
// refused. `code` must be 87 to 94, as item_apply ensures, because the group indexes the tables
// unchecked.
int32_t read_manual(int32_t code, int32_t slot) {
    const int32_t group = code - 87;
    const int32_t character = party_slot_id(slot);
    uint8_t *rec = character_record_for_id(character);
    if (!rec) return 0;
    if (character != MANUAL_CHARACTERS[group]) {
        wrong_reader_popup(character);
        return 0;
    }
    // The test has to come before the bit is set below. limit_set_complete wants an exact match
    // without bit 9, so once a manual has been read this branch refuses a second reading.
    if (!limit_set_complete(character)) {
        popup(MANUAL_TEXTS[group][1]);
        return 0;
    }
    put_le16(rec + CR_LEARNED_LIMITS, uint16_t(le16(rec + CR_LEARNED_LIMITS) | LEARNED_MANUAL_BIT));
    menu_play_sound(384);
    popup(MANUAL_TEXTS[group][0]);
    return 1;
}

// The first pass looks for an occupied slot short of HP or MP and, if there is none, returns 0 so
// that the item is kept. The second skips members at 0 HP, whom these items do not raise.
int32_t heal_all(void) {
    bool any = false;
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
        if (occupied(s) && (!party_hp_full(s) || !party_mp_full(s))) any = true;
    if (!any) return 0;
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++) {
        if (!occupied(s) || runtime(s).current_hp <= 0) continue;
        party_hp_add(s, 10000);
        party_mp_add(s, 10000);
    }
    menu_play_sound(263);
    return 1;
}

// --- sorting ---------------------------------------------------------------------------

int32_t g_order;

int32_t sign(int32_t a, int32_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// Gives the number by which an entry is sorted under the order in g_order. Empty entries get a key
// above those of the filled ones, so they gather at the end.
int32_t order_key(uint16_t entry) {
    const bool empty = entry == INVENTORY_EMPTY;
    const int32_t code = inventory_entry_code(entry);
    switch (g_order) {
    case 1:
    case 2:
    case 3: {
        // BIT is indexed by the order number. An item with its bit clear gets 0 and one with it
        // set gets 1, so unrestricted items come first; element 0 is filler, as this branch takes
        // orders 1 to 3.
        static const uint16_t BIT[4] = {0, 4, 2, 8};
        if (empty) return 2;
        return (item_restriction_word(code) & BIT[g_order]) ? 1 : 0;
    }
    case 4:
        return empty ? 511 : code;
    case 5:
        return empty ? 20000 : item_order_value(code);
    case 6:
        // The count is negated so that larger stacks come first: 12 units give -12, which is below
        // the -3 of three units, and an empty entry's 0 comes after both.
        return empty ? 0 : -inventory_entry_count(entry);
    case 7:
        return empty ? 20000 : inventory_entry_count(entry);
    }
    return 0;
}

int32_t inventory_compare(uint32_t x, uint32_t y, void *) {
    return sign(order_key(inventory_get(int32_t(x))), order_key(inventory_get(int32_t(y))));
}

void inventory_swap(uint32_t x, uint32_t y, void *) {
    const uint16_t a = inventory_get(int32_t(x));
    inventory_set(int32_t(x), inventory_get(int32_t(y)));
    inventory_set(int32_t(y), a);
}

// --- input ----------------------------------------------------------------------------

int32_t list_index(const navigator &n) {
    return n.top_row + n.row;
}

// Gives the key items, orders and by-hand states a fresh navigator. The item list and the command
// bar keep theirs, so the list reopens where it was left.
void enter(int32_t state) {
    item_screen_record &s = item_screen;
    s.state = state;
    if (state == ITEM_STATE_KEY_ITEMS)
        navigator_init(&s.nav[3], 0, 0, 2, 10, 0, 0, 2, 32, 0, 0, 2, 0, 0, 1);
    else if (state == ITEM_STATE_ORDERS)
        navigator_init(&s.nav[4], 0, 0, 1, 8, 0, 0, 1, 8, 0, 0, 0, 1, 0, 0);
    else if (state == ITEM_STATE_BY_HAND) {
        navigator_init(&s.nav[5], 0, 0, 1, 10, 0, 0, 1, 320, 0, 0, 0, 0, 0, 1);
        s.hold_phase = 0;
    }
}

void input_commands(void) {
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        // A cursor off the three commands (a damaged navigator) chooses nothing.
        const int32_t column = item_screen.nav[0].column;
        if (column < 0 || column > 2) return;
        menu_play_sound(1);
        static const int32_t TO[3] = {ITEM_STATE_LIST, ITEM_STATE_ORDERS, ITEM_STATE_KEY_ITEMS};
        enter(TO[column]);
    } else if (menu_input_repeat1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        screen_return_to_main();
    }
}

void input_list(void) {
    item_screen_record &s = item_screen;
    if (s.nav[1].scroll_state) return;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        const uint16_t entry = inventory_get(list_index(s.nav[1]));
        const int32_t code = inventory_entry_code(entry);
        // The bit of value 4 refuses an item here and makes draw_item_list show it in colour 0.
        if (entry == INVENTORY_EMPTY || (item_menu_restrictions(code) & 4)) {
            menu_play_sound(3);
        } else if (code == CODE_LEAVE) {
            // This item acts without a target: it sets bit 0 of the event flags and asks for the
            // menu to close. item_menu_restrictions lets it through just while bit 1 of the same
            // byte is set.
            menu_play_sound(263);
            gs_set_u8(GS_ITEM_EVENT_FLAGS, uint8_t(gs_get_u8(GS_ITEM_EVENT_FLAGS) | 1));
            screen_return_to_main();
            menu_request_close();
        } else if (code == CODE_JOIN) {
            menu_play_sound(263);
            for (int32_t r = 6; r <= 7; r++) {
                uint8_t *rec = character_record(r);
                rec[CR_ID] = uint8_t(r);
                rec[CR_LEVEL] = 1;
                rec[CR_LIMIT_LEVEL] = 1;
                rec[CR_LIMIT_GAUGE] = 255;
                put_le32(rec + CR_EXPERIENCE, 0xFFFFFF);
            }
        } else {
            menu_play_sound(1);
            s.state = ITEM_STATE_TARGET;
        }
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.state = ITEM_STATE_COMMANDS;
    }
}

void input_target(void) {
    item_screen_record &s = item_screen;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        const int32_t code = inventory_entry_code(inventory_get(list_index(s.nav[1])));
        const int32_t slot = s.nav[2].row;
        // item_apply gives 1 for a used item, 0 for a refusal and -1 for a code it has no effect
        // for. A negative result passes both tests below, so nothing is removed and no sound
        // plays.
        const int32_t result = item_apply(code, slot);
        if (result == 0) {
            menu_play_sound(3);
        } else if (result > 0) {
            inventory_remove(inventory_entry(code, 1));
            // The target choice stays open while the item is still held, so several can be used in
            // a row; with the last one gone the list takes over again.
            if (inventory_find(uint16_t(code)) == INVENTORY_EMPTY) s.state = ITEM_STATE_LIST;
        }
    } else if (menu_input_repeat1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.state = ITEM_STATE_LIST;
    }
}

void input_orders(void) {
    item_screen_record &s = item_screen;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        menu_play_sound(1);
        const int32_t row = s.nav[4].row;
        if (row == 0) {
            enter(ITEM_STATE_BY_HAND);
        } else {
            inventory_sort(row);
            s.state = ITEM_STATE_COMMANDS;
        }
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.state = ITEM_STATE_COMMANDS;
    }
}

void input_by_hand(void) {
    item_screen_record &s = item_screen;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        menu_play_sound(1);
        const int32_t index = list_index(s.nav[5]);
        // The first confirm notes the entry and the second swaps it with the one under the cursor.
        // hold_index counts from the top of the inventory, so the list may scroll in between.
        // Phase 0 afterwards is ready for the next pair.
        if (s.hold_phase == 0) {
            s.hold_index = index;
            s.hold_column = s.nav[5].column;
            s.hold_phase = 1;
        } else {
            inventory_swap(uint32_t(s.hold_index), uint32_t(index), nullptr);
            s.hold_phase = 0;
        }
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        s.hold_phase = 0;
        s.state = ITEM_STATE_COMMANDS;
    }
}

// --- drawing -----------------------------------------------------------------------------

void draw_item_list(const navigator &n, int32_t frame) {
    const item_screen_record &s = item_screen;
    kit::clip(0, 102, 640, 372);
    const int32_t rows = n.visible_rows + (n.scroll_state ? 1 : 0);
    for (int32_t r = 0; r < rows; r++) {
        const int32_t index = n.top_row + r;
        if (index >= INVENTORY_COUNT) break;
        const uint16_t entry = inventory_get(index);
        // An empty entry leaves a gap, because rows stand for inventory positions and arranging by
        // hand can move items into the gaps.
        if (entry == INVENTORY_EMPTY) continue;
        const int32_t code = inventory_entry_code(entry);
        const int32_t y = 116 + 37 * r + 9 * n.row_scroll;
        const int32_t colour = (item_menu_restrictions(code) & 4) ? 0 : 7;
        item_draw_kind_icon(343, y, code);
        kit::text(373, y, get_game_text(4, code, 8), colour, 0.2f);
        kit::symbol(548, y, 213, colour, 0.2f);
        kit::number(550, y, uint32_t(inventory_entry_count(entry)), 3, colour, 0.2f);
    }
    kit::unclip();
    kit::scrollbar(10, INVENTORY_COUNT, n.top_row, 618, 102, 17, 372, 0.2f);
    if (s.state == ITEM_STATE_LIST || s.state == ITEM_STATE_BY_HAND ||
        (s.state == ITEM_STATE_TARGET && (frame & 2)))
        kit::cursor(298, 109 + 37 * n.row, 0.1f);
    // The held entry keeps a blinking marker that follows the scroll: entry 25 with top row 20 is
    // on row 5, at y 294.
    if (s.state == ITEM_STATE_BY_HAND && s.hold_phase && (frame & 2)) {
        const int32_t held_row = s.hold_index - n.top_row;
        if (held_row >= 0 && held_row < 37) kit::cursor(291, 109 + 37 * held_row, 0.09f);
    }
}

void draw_key_items(const navigator &n, int32_t frame) {
    const item_screen_record &s = item_screen;
    kit::clip(0, 102, 640, 372);
    const int32_t rows = 10 + (n.scroll_state ? 1 : 0);
    for (int32_t r = 0; r < rows; r++)
        for (int32_t c = 0; c < 2; c++) {
            // Two columns share one list, filled left to right: top row 3, r 1 and c 1 give index
            // 9. The extra row at the end of a scroll can reach index 64, hence the bound.
            const int32_t index = 2 * (n.top_row + r) + c;
            if (index >= 64 || s.key_item_list[index] == 255) continue;
            kit::text(53 + 293 * c, 124 + 36 * r + 9 * n.row_scroll,
                      get_game_text(14, s.key_item_list[index], 8), 7, 0.2f);
        }
    kit::unclip();
    kit::scrollbar(10, 32, n.top_row, 618, 102, 17, 372, 0.2f);
    if (s.state == ITEM_STATE_KEY_ITEMS) kit::cursor(5 + 293 * n.column, 129 + 36 * n.row, 0.1f);
    (void)frame;
}

void draw(int32_t frame) {
    const item_screen_record &s = item_screen;
    const menu_rect *windows = s.windows ? s.windows : WINDOWS_HI;
    const navigator &bar = s.nav[0];
    for (int32_t i = 0; i < 3; i++)
        kit::text(57 + 93 * i, 17, kit::fixed(COMMANDS[i]), 7, 0.2f);
    if (s.state == ITEM_STATE_COMMANDS || (frame & 2)) kit::cursor(13 + 93 * bar.column, 26, 0.1f);
    // Help line.
    if (s.state == ITEM_STATE_KEY_ITEMS) {
        const int32_t index = 2 * list_index(s.nav[3]) + s.nav[3].column;
        if (index < 64 && s.key_item_list[index] != 255)
            kit::text(27, 64, get_game_text(14, s.key_item_list[index], 0), 7, 0.2f);
    } else if (s.state == ITEM_STATE_LIST || s.state == ITEM_STATE_TARGET ||
               s.state == ITEM_STATE_BY_HAND) {
        const navigator &n = s.state == ITEM_STATE_BY_HAND ? s.nav[5] : s.nav[1];
        const uint16_t entry = inventory_get(list_index(n));
        if (entry != INVENTORY_EMPTY)
            kit::text(27, 64, get_game_text(4, inventory_entry_code(entry), 0), 7, 0.2f);
    }
    const bool key_items =
        bar.column == 2 && (s.state == ITEM_STATE_COMMANDS || s.state == ITEM_STATE_KEY_ITEMS);
    if (key_items) {
        draw_key_items(s.nav[3], frame);
    } else {
        for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
            if (!occupied(slot)) continue;
            kit::panel(133, 126 + 120 * slot, slot, 0.2f);
            kit::face(37, 116 + 120 * slot, slot, 0.2f);
        }
        kit::window(0, 96, 300, 384, 0.25f);
        draw_item_list(s.state == ITEM_STATE_BY_HAND ? s.nav[5] : s.nav[1], frame);
        if (s.state == ITEM_STATE_TARGET) {
            const int32_t code = inventory_entry_code(inventory_get(list_index(s.nav[1])));
            const bool all = code == CODE_ELIXIR_ALL || code == CODE_MEGA_ALL;
            kit::cursor(0, 161 + 120 * (all ? frame % 3 : s.nav[2].row), 0.1f);
        }
    }
    if (s.state == ITEM_STATE_ORDERS) {
        const menu_rect &w = WINDOWS_HI[3]; // positions in 640x480 figures
        for (int32_t i = 0; i < 8; i++)
            kit::text(w.x + 13, w.y + 13 + 26 * i, kit::fixed(ORDERS[i]), 7, 0.05f);
        kit::cursor(w.x - 30, w.y + 17 + 26 * s.nav[4].row, 0.04f);
        kit::box(windows[3], 0.06f);
    }
    for (int32_t i = 0; i < 3; i++)
        kit::box(windows[i], 0.3f);
}

} // namespace

// Opens in the item list and not on the command bar. The navigators of the bar, the list and the
// target are set here; the other three are set by enter when their state begins.
void item_screen_init(int32_t) {
    item_screen_record &s = item_screen;
    s.state = ITEM_STATE_LIST;
    navigator_init(&s.nav[0], 0, 0, 3, 1, 0, 0, 3, 1, 0, 0, 1, 0, 0, 0);
    navigator_init(&s.nav[1], 0, 0, 1, 10, 0, 0, 1, 320, 0, 0, 0, 0, 0, 1);
    navigator_init(&s.nav[2], 0, 0, 1, 3, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0);
    s.hold_phase = 0;
    key_item_list_build();
    s.windows = menu_low_res ? WINDOWS_LO : WINDOWS_HI;
    menu_set_clear_flag(0);
}

void item_screen_main(int32_t frame) {
    kit::switcher_frame();
    draw(frame);
    if (!screen_input_open()) return;
    item_screen_record &s = item_screen;
    navigator_update(&s.nav[s.state]);
    switch (s.state) {
    case ITEM_STATE_COMMANDS:
        input_commands();
        break;
    case ITEM_STATE_LIST:
        input_list();
        break;
    case ITEM_STATE_TARGET:
        input_target();
        break;
    case ITEM_STATE_KEY_ITEMS:
        if (menu_input_pressed1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            s.state = ITEM_STATE_COMMANDS;
        }
        break;
    case ITEM_STATE_ORDERS:
        input_orders();
        break;
    case ITEM_STATE_BY_HAND:
        input_by_hand();
        break;
    }
}

// Turns the 64 bits of the key item field into a packed list of numbers in rising order. Item 13
// is bit 5 of byte 1. The rest is filled with 255, which the drawing skips.
void key_item_list_build(void) {
    item_screen_record &s = item_screen;
    int32_t n = 0;
    for (int32_t item = 0; item < 64; item++)
        if ((gs_get_u8(GS_KEY_ITEM_BITS + item / 8) >> (item % 8)) & 1)
            s.key_item_list[n++] = uint8_t(item);
    while (n < 64)
        s.key_item_list[n++] = 255;
}

// Adds the bit of value 4 to the item's own restrictions when the lock mask or the event flags
// forbid its use now. input_list and draw_item_list both ask here, so the refusal and the colour
// agree.
uint16_t item_menu_restrictions(int32_t code) {
    uint16_t word = item_restriction_word(code);
    if (code == CODE_MEGA_ALL && (menu_locked_mask & 0x200)) word |= 4;
    if (code == CODE_LEAVE && !(gs_get_u8(GS_ITEM_EVENT_FLAGS) & 2)) word |= 4;
    return word;
}

// Builds a mask of the limits the character has from the ids that are not 127, then asks for an
// exact match with the learned word. Ids present at i = 0, 1 and 3 give 0x0B. Bit 9 is taken out
// because read_manual itself grants it. Without the stat callback the mask is 0.
int32_t limit_set_complete(int32_t character) {
    uint8_t *rec = character_record_for_id(character);
    if (!rec) return 0;
    uint16_t mask = 0;
    for (int32_t i = 0; i < 10; i++) {
        const int32_t id = battle_module.get_member_stat_byte
                               ? battle_module.get_member_stat_byte(character, i)
                               : 127;
        if (id != 127) mask = uint16_t(mask | (1u << i));
    }
    mask &= uint16_t(~LEARNED_MANUAL_BIT);
    return le16(rec + CR_LEARNED_LIMITS) == mask;
}

int32_t party_hp_full(int32_t slot) {
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) return 1;
    return runtime(slot).current_hp == runtime(slot).max_hp;
}

int32_t party_mp_full(int32_t slot) {
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) return 1;
    return runtime(slot).current_mp == runtime(slot).max_mp;
}

// g_order has to be set before the sort because the comparison takes the order from it. The array
// pointer is null: the two callbacks get positions and reach the inventory themselves.
void inventory_sort(int32_t order) {
    if (order < 1 || order > 7) return;
    g_order = order;
    menu_quicksort(nullptr, INVENTORY_COUNT, inventory_compare, inventory_swap);
}

uint16_t item_order_value(int32_t code) {
    // Items by kind, then by code: usable items, then weapons, armour and accessories.
    return uint16_t(code & INVENTORY_CODE_MASK);
}

void item_draw_kind_icon(int32_t x, int32_t y, int32_t code) {
    int32_t icon;
    if (code < 128) {
        icon = 0;
    } else if (code < 256) {
        // LAST holds the last weapon index of each group and ICON its picture. Code 150 is weapon
        // 22, past 15 but not past 31, so it gets icon 3.
        const int32_t w = code - 128;
        static const int32_t LAST[9] = {15, 31, 47, 61, 72, 86, 100, 113, 127};
        static const int32_t ICON[9] = {1, 3, 2, 5, 4, 9, 6, 7, 8};
        icon = 8;
        for (int32_t i = 0; i < 9; i++)
            if (w <= LAST[i]) {
                icon = ICON[i];
                break;
            }
    } else if (code < 288) {
        icon = 10;
    } else {
        icon = 11;
    }
    // The icons lie two to a row, 16 apart: icon 3 is taken from 112, 128.
    kit::sprite(x, y, 96 + 16 * (icon % 2), 112 + 16 * (icon / 2), 16, 16, 1, 0.2f);
}

// The limit passed to the copy is one below the buffer size, so that the last byte keeps the 0xFF
// fill. A null text leaves the whole buffer at 0xFF.
void popup_text_set(const uint8_t *text) {
    memset(item_screen.popup_text, 0xFF, sizeof item_screen.popup_text);
    if (text) copy_text(item_screen.popup_text, text, int32_t(sizeof item_screen.popup_text) - 1);
}

// Tries one item on one slot and leaves the inventory alone; input_target removes the unit
// according to the result. The checks come before the effect, so a refusal changes nothing. Items
// for the whole party accept an empty slot, but its number still has to be in range.
int32_t item_apply(int32_t code, int32_t slot) {
    const bool party_wide = code == CODE_ELIXIR_ALL || code == CODE_MEGA_ALL;
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) return 0;
    if (!party_wide && !occupied(slot)) return 0;
    party_runtime_record &r = runtime(slot);
    uint8_t *rec = party_character_record(slot);
    switch (code) {
    case 0:
    case 1:
    case 2: {
        static const int32_t AMOUNT[3] = {100, 500, 10000};
        if (party_hp_full(slot) || r.current_hp <= 0) return 0;
        party_hp_add(slot, AMOUNT[code]);
        menu_play_sound(263);
        return 1;
    }
    case 3:
    case 4:
        if (party_mp_full(slot) || r.current_hp <= 0) return 0;
        party_mp_add(slot, code == 3 ? 100 : 10000);
        menu_play_sound(263);
        return 1;
    case 5:
        if ((party_hp_full(slot) && party_mp_full(slot)) || r.current_hp <= 0) return 0;
        party_hp_add(slot, 10000);
        party_mp_add(slot, 10000);
        menu_play_sound(263);
        return 1;
    case CODE_ELIXIR_ALL:
    case CODE_MEGA_ALL:
        return heal_all();
    case 7:
        if (r.current_hp > 0) return 0;
        // Raises a member at 0 HP with a quarter of the maximum, rounded down: 1000 gives 250.
        party_hp_add(slot, r.max_hp / 4);
        menu_play_sound(263);
        return 1;
    case 13:
        // Codes 13 and 14 move along one scale: bit 0x10, neither bit, bit 0x20. Code 13 steps
        // from 0x10 to neither and from neither to 0x20, and is refused at 0x20; code 14 goes the
        // other way.
        if (!rec || (rec[CR_STATUS] & 0x20)) return 0;
        if (rec[CR_STATUS] & 0x10)
            rec[CR_STATUS] &= uint8_t(~0x10);
        else
            rec[CR_STATUS] |= 0x20;
        menu_play_sound(263);
        return 1;
    case 14:
        if (!rec || ((rec[CR_STATUS] & 0x10) && !(rec[CR_STATUS] & 0x20))) return 0;
        if (rec[CR_STATUS] & 0x20)
            rec[CR_STATUS] &= uint8_t(~0x20);
        else
            rec[CR_STATUS] |= 0x10;
        menu_play_sound(263);
        return 1;
    }
    if (code >= 71 && code <= 76) {
        // Codes 71 to 76 pick one of six bonus bytes. The test for 255 keeps the increment from
        // wrapping to 0, and the stats are recomputed afterwards to take in the new byte.
        if (!rec || rec[CR_BONUS_STATS + code - 71] == 255) return 0;
        rec[CR_BONUS_STATS + code - 71]++;
        party_recompute_stats(slot);
        recompute_member_stats(slot);
        menu_play_sound(263);
        return 1;
    }
    if (code >= 87 && code <= 94) return read_manual(code, slot);
    return -1;
}
