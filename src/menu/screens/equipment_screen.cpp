// The equipment screen: the kind column, the candidate list and the exchange of pieces
// between the inventory and the character record.
#include "menu/screens/equipment_screen.h"

#include "battle/init/kernel_tables.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu_switch.h"
#include "menu/menu_module.h"
#include "menu/screens/screen_kit.h"

// Changes what one party member wears by moving pieces between the inventory and the bytes of the
// character record. The screen has two states, and `state` also indexes nav: 0 picks the kind, 1
// picks from the candidates that equipment_candidates_build gathers when a kind is confirmed.
// equipment_screen_main draws first, then updates the navigator of the current state and runs its
// handler, so a change shows in the next draw. Slot and kind stay fixed while the list is open,
// which keeps the candidates matched to the wearer.
equipment_screen_record equipment_screen;

namespace {

constexpr menu_rect WINDOWS_HI[5] = {{0, 0, 640, 120},
                                     {0, 120, 640, 51},
                                     {0, 163, 400, 111},
                                     {0, 257, 400, 223},
                                     {393, 163, 247, 317}};
constexpr menu_rect WINDOWS_LO[5] = {
    {0, 0, 320, 60}, {0, 60, 320, 26}, {0, 82, 200, 56}, {0, 128, 200, 112}, {197, 81, 123, 159}};
// An item code is the base of its kind plus the piece index, and the ends are exclusive: code 300
// is accessory 12. The record and `candidates` hold the index, while inventory and text calls take
// the code.
constexpr int32_t KIND_BASE[3] = {128, 256, 288};
constexpr int32_t KIND_END[3] = {256, 288, 352};
constexpr int32_t RECORD_FIELD[3] = {CR_WEAPON, CR_ARMOUR, CR_ACCESSORY};

const char *const KIND_LABELS[3] = {"Wpn.", "Arm.", "Acc."};
const char *const SLOT_LABELS[2] = {"Slot", "Growth"};
const char *const GROWTH_TEXTS[5] = {"Nothing", "Normal", "Double", "Triple", "Quadruple"};
const char *const STAT_LABELS[7] = {"Attack", "Attack%", "Defense", "Defense%",
                                    "Magic",  "Mag.def", "Mag.def%"};

bool locked(void) {
    return gs_get_u8(GS_ORB_MENU_FLAGS) & 1;
}

// The piece of `kind` the slot's character wears, or -1.
int32_t worn(int32_t slot, int32_t kind) {
    const uint8_t *rec = party_character_record(slot);
    if (!rec) return -1;
    const int32_t v = rec[RECORD_FIELD[kind]];
    // Just the accessory can be missing, marked by 255; the weapon and armour bytes are returned
    // as they stand.
    return kind == 2 && v == 255 ? -1 : v;
}

// Gives null for index -1, which worn and candidate_under_cursor use for no piece, so callers have
// to test the result.
const uint8_t *piece_record(int32_t kind, int32_t index) {
    if (index < 0) return nullptr;
    if (kind == 0) return kernel_weapon_record(index);
    if (kind == 1) return kernel_armour_record(index);
    return kernel_accessory_record(index);
}

// The seven rows of the statistics panel for a weapon and an armour.
void stat_values(const uint8_t *weapon, const uint8_t *armour, int32_t out[7]) {
    out[0] = weapon ? weapon[4] : 0;
    out[1] = weapon ? weapon[8] : 0;
    out[2] = armour ? armour[2] : 0;
    out[3] = armour ? armour[4] : 0;
    out[4] = 0;
    out[5] = armour ? armour[3] : 0;
    out[6] = armour ? armour[5] : 0;
}

// The first row shown plus the row in the window gives the list index. The bounds test turns a
// cursor outside the list into -1, which input_candidate refuses.
int32_t candidate_under_cursor(void) {
    const equipment_screen_record &s = equipment_screen;
    const int32_t i = s.nav[1].top_row + s.nav[1].row;
    return i >= 0 && i < s.candidate_count ? s.candidates[i] : -1;
}

void to_orb_screen(void) {
    menu_selected_member = equipment_screen.slot;
    screen_switch_to(MENU_SCREEN_ORBS);
}

void input_kind(void) {
    equipment_screen_record &s = equipment_screen;
    if (menu_input_repeat1(MENU_PAD_PAGE_UP)) s.slot = party_slot_step(s.slot, -1);
    if (menu_input_repeat1(MENU_PAD_PAGE_DOWN)) s.slot = party_slot_step(s.slot, 1);
    const int32_t kind = s.nav[0].row;
    if (menu_input_repeat1(MENU_PAD_CANCEL)) {
        // `changed` is set by input_candidate for a weapon or armour, the two kinds with orb
        // slots, so leaving after such a change goes to the orb screen when menu_bit2_flag is set.
        // menu_selected_member carries the slot there.
        if (s.changed && menu_bit2_flag) {
            menu_play_sound(1);
            to_orb_screen();
        } else {
            menu_play_sound(4);
            screen_return_to_main();
        }
    } else if (menu_input_repeat1(MENU_PAD_CONFIRM)) {
        // The list is rebuilt at each confirm, since the slot, the kind or the inventory may have
        // changed since the last one.
        const int32_t n = equipment_candidates_build(kind);
        if (n == 0 || locked()) {
            menu_play_sound(3);
        } else {
            menu_play_sound(1);
            navigator_init(&s.nav[1], 0, 0, 1, n < 8 ? n : 8, 0, 0, 1, n, 0, 0, 0, 0, 0, 1);
            s.state = 1;
        }
    } else if (menu_input_repeat1(0x80)) {
        if (menu_bit2_flag) {
            menu_play_sound(1);
            to_orb_screen();
        }
    } else if (menu_input_repeat1(0x10)) {
        if (!locked() && kind == 2) {
            if (equipment_remove_accessory(s.slot))
                menu_play_sound(4);
            else
                menu_play_sound(3);
        }
    }
}

void input_candidate(void) {
    equipment_screen_record &s = equipment_screen;
    if (menu_input_repeat1(MENU_PAD_CONFIRM)) {
        const int32_t t = candidate_under_cursor();
        const int32_t kind = s.nav[0].row;
        if (t < 0 || !equipment_equip(s.slot, kind, t)) {
            menu_play_sound(3);
            return;
        }
        menu_play_sound(447);
        if (kind != 2) s.changed = 1;
        s.state = 0;
    } else if (menu_input_repeat1(MENU_PAD_CANCEL)) {
        s.state = 0;
    }
}

void draw(int32_t frame) {
    const equipment_screen_record &s = equipment_screen;
    const menu_rect *windows = s.windows ? s.windows : WINDOWS_HI;
    const int32_t kind = s.nav[0].row;
    const int32_t candidate = s.state == 1 ? candidate_under_cursor() : -1;
    kit::panel(110, 17, s.slot, 0.2f);
    kit::face(17, 9, s.slot, 0.2f);
    for (int32_t k = 0; k < 3; k++) {
        kit::text(250, 13 + 34 * k, kit::fixed(KIND_LABELS[k]), 5, 0.2f);
        const int32_t piece = worn(s.slot, k);
        if (piece >= 0) kit::text(303, 13 + 34 * k, item_name_text(KIND_BASE[k] + piece), 7, 0.2f);
    }
    // Help line: the candidate's, else the worn piece's.
    const int32_t shown = candidate >= 0 ? candidate : worn(s.slot, kind);
    if (shown >= 0) kit::text(24, 133, get_game_text(4, KIND_BASE[kind] + shown, 0), 7, 0.2f);
    if (kind < 2 && shown >= 0) {
        const uint8_t *rec = piece_record(kind, shown);
        kit::text(27, 184, kit::fixed(SLOT_LABELS[0]), 5, 0.2f);
        kit::text(27, 227, kit::fixed(SLOT_LABELS[1]), 5, 0.2f);
        equipment_draw_slots(153, 184, slot_layout(kind, shown));
        if (rec) {
            int32_t growth = kind == 0 ? rec[WEAPON_GROWTH] : rec[ARMOUR_GROWTH];
            if (growth > 4) growth = 4;
            const uint8_t *t = kit::fixed(GROWTH_TEXTS[growth]);
            kit::text(243 - kit::text_width(t) / 2, 227, t, 7, 0.2f);
        }
    }
    equipment_draw_stats(53, 283);
    if (s.state == 1) {
        const navigator &n = s.nav[1];
        kit::clip(316, 171, 324, 303);
        // One more row is drawn while the list scrolls, because rows are then partly in view at
        // the edges; the clip rectangle cuts off what lies outside the window.
        const int32_t rows = n.visible_rows + (n.scroll_state ? 1 : 0);
        for (int32_t i = 0; i < rows; i++) {
            const int32_t at = n.top_row + i;
            if (at >= s.candidate_count) break;
            kit::text(427, 193 + 36 * i + 9 * n.row_scroll,
                      item_name_text(KIND_BASE[kind] + s.candidates[at]), 7, 0.2f);
        }
        kit::unclip();
        if (s.candidate_count > 8)
            kit::scrollbar(8, s.candidate_count, n.top_row, 618, 171, 17, 303, 0.2f);
        kit::cursor(385, 197 + 36 * n.row, 0.1f);
    }
    // While a candidate is chosen the kind cursor blinks.
    if (s.state == 0 || (frame & 2)) kit::cursor(207, 17 + 36 * kind, 0.1f);
    for (int32_t i = 0; i < 5; i++)
        kit::box(windows[i], 0.3f);
}

} // namespace

void equipment_screen_init(int32_t) {
    equipment_screen_record &s = equipment_screen;
    s.state = 0;
    s.changed = 0;
    s.slot = menu_selected_member >= 0 && menu_selected_member < 3 ? menu_selected_member : 0;
    navigator_init(&s.nav[0], 0, 0, 1, 3, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0);
    navigator_init(&s.nav[1], 0, 0, 1, 8, 0, 0, 1, 16, 0, 0, 0, 0, 0, 1);
    s.windows = menu_low_res ? WINDOWS_LO : WINDOWS_HI;
    menu_set_clear_flag(0);
}

void equipment_screen_main(int32_t frame) {
    kit::switcher_frame();
    draw(frame);
    if (!screen_input_open()) return;
    equipment_screen_record &s = equipment_screen;
    navigator_update(&s.nav[s.state]);
    if (s.state == 0)
        input_kind();
    else
        input_candidate();
}

// Lists the held pieces of one kind that the slot's character may wear. Inventory entries are
// tested one by one, so a code held in two entries appears twice. The character id is a bit number
// in equip_mask, and ids of 16 and above get an empty list.
int32_t equipment_candidates_build(int32_t kind) {
    equipment_screen_record &s = equipment_screen;
    s.candidate_count = 0;
    const int32_t character = party_slot_id(s.slot);
    if (kind >= 0 && kind < 3 && character < 16) {
        for (int32_t i = 0; i < INVENTORY_COUNT; i++) {
            const uint16_t entry = inventory_get(i);
            if (entry == INVENTORY_EMPTY) continue;
            const int32_t code = inventory_entry_code(entry);
            if (code < KIND_BASE[kind] || code >= KIND_END[kind]) continue;
            if ((equip_mask(kind, code - KIND_BASE[kind]) >> character) & 1)
                s.candidates[s.candidate_count++] = uint8_t(code - KIND_BASE[kind]);
        }
    }
    for (int32_t i = s.candidate_count; i < 48; i++)
        s.candidates[i] = 255;
    return s.candidate_count;
}

int32_t inventory_has_room(int32_t code) {
    // inventory_add fills the first stack of the code, else the first free entry.
    const uint16_t stack = inventory_find(uint16_t(code));
    // The first stack decides by itself: if it is full the answer is 0 even with a free entry
    // elsewhere, since inventory_add would not go on to use it.
    if (stack != INVENTORY_EMPTY) return inventory_entry_count(stack) < INVENTORY_COUNT_MAX;
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        if (inventory_get(i) == INVENTORY_EMPTY) return 1;
    return 0;
}

// Makes its checks before the first write, so a return of 0 leaves record and inventory untouched.
// The piece has to be in the inventory, and the index has to fit the byte in the record.
int32_t equipment_equip(int32_t slot, int32_t kind, int32_t index) {
    uint8_t *rec = party_character_record(slot);
    if (!rec || kind < 0 || kind > 2 || index < 0 || index > 255) return 0;
    const int32_t code = KIND_BASE[kind] + index;
    const uint16_t held = inventory_find(uint16_t(code));
    if (held == INVENTORY_EMPTY) return 0;
    const int32_t old = worn(slot, kind);
    // The old piece needs room: a stack of its own below the cap, a free entry, or the
    // entry the new piece leaves.
    if (old >= 0 && !inventory_has_room(KIND_BASE[kind] + old) &&
        !(inventory_entry_count(held) == 1 &&
          inventory_find(uint16_t(KIND_BASE[kind] + old)) == INVENTORY_EMPTY))
        return 0;
    // The new piece leaves before the old one is added below, because its entry may be the one the
    // old piece needs. With one unit held and no free entry, adding first would find no room.
    inventory_remove(inventory_entry(code, 1));
    rec[RECORD_FIELD[kind]] = uint8_t(index);
    if (kind < 2) {
        const uint8_t *layout = slot_layout(kind, index);
        for (int32_t i = 0; i < 8; i++) {
            // The record keeps eight orbs for the weapon at 0 to 7 and eight for the armour at 8
            // to 15, so armour slot 2 is word 10.
            const int32_t k = 8 * kind + i;
            const uint32_t orb = cr_orb_word(k, rec);
            // An orb stays if the new piece has a slot at its position. Without a layout the
            // occupied positions are all emptied into the stock.
            if (orb == ORB_STOCK_EMPTY || (layout && layout[i] != 0)) continue;
            orb_added_log_reset();
            orb_stock_add_or_replace(orb);
            orb_added_log_reset();
            cr_set_orb_word(k, ORB_STOCK_EMPTY, rec);
        }
    }
    if (old >= 0) inventory_add(inventory_entry(KIND_BASE[kind] + old, 1));
    member_rebuild(slot);
    return 1;
}

// Returns 1 also when there is no record or nothing is worn, so 0 means just that the inventory
// had no room. 288 is the accessory base in KIND_BASE.
int32_t equipment_remove_accessory(int32_t slot) {
    uint8_t *rec = party_character_record(slot);
    if (!rec) return 1;
    const int32_t old = rec[CR_ACCESSORY];
    if (old != 255) {
        if (!inventory_has_room(288 + old)) return 0;
        inventory_add(inventory_entry(288 + old, 1));
    }
    rec[CR_ACCESSORY] = 255;
    member_rebuild(slot);
    return 1;
}

// `layout` has eight bytes, with 0 meaning no slot at that position. Values 3 and 7 add a sprite
// 12 to the left of their slot: at i = 1 it spans x + 16 to x + 32, from the right edge of slot 0
// into slot 1, and so joins the two.
void equipment_draw_slots(int32_t x, int32_t y, const uint8_t *layout) {
    if (!layout) return;
    for (int32_t i = 0; i < 8; i++) {
        if (!layout[i]) continue;
        if (layout[i] < 5)
            kit::sprite(x + 28 * i, y, 112, 32, 16, 16, 1, 0.15f);
        else
            kit::sprite(x + 28 * i, y, 128, 48, 16, 16, 1, 0.15f);
    }
    for (int32_t i = 0; i < 8; i++)
        if (layout[i] == 3 || layout[i] == 7)
            kit::sprite(x + 28 * i - 12, y, 112, 48, 16, 16, 1, 0.14f);
    kit::track(x - 3, y, 226, 24, 0.16f);
}

void equipment_draw_stats(int32_t x, int32_t y) {
    const equipment_screen_record &s = equipment_screen;
    const int32_t w = worn(s.slot, 0), a = worn(s.slot, 1);
    int32_t now[7];
    stat_values(piece_record(0, w), piece_record(1, a), now);
    int32_t next[7];
    const int32_t kind = s.nav[0].row;
    const int32_t c = s.state == 1 ? candidate_under_cursor() : -1;
    // Puts the candidate in for its own kind and keeps the worn piece of the other. An accessory
    // candidate changes neither, so both columns show the same figures.
    stat_values(piece_record(0, kind == 0 && c >= 0 ? c : w),
                piece_record(1, kind == 1 && c >= 0 ? c : a), next);
    for (int32_t r = 0; r < 7; r++) {
        const int32_t ry = y + 26 * r;
        kit::text(x, ry, kit::fixed(STAT_LABELS[r]), 5, 0.2f);
        kit::number(x + 147, ry, uint32_t(now[r]), 3, 7, 0.2f);
        kit::symbol(x + 194, ry, 218, 7, 0.2f);
        if (s.state != 1) continue;
        const int32_t colour = next[r] > now[r] ? 6 : next[r] < now[r] ? 2 : 7;
        kit::number(x + 217, ry, uint32_t(next[r]), 3, colour, 0.2f);
    }
}
