// The orb screen's exchange mode: every available character's weapon and armour slots
// beside the stock; holding a slot or a whole row and dropping it on another.
#include "bytes/bytes.h"
#include "main/orbs.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_module.h"
#include "menu/screens/orb_screen.h"
#include "menu/screens/screen_kit.h"

// Runs the mode in which orbs trade places between the characters' weapon and armour rows and the
// stock. orb_exchange_begin builds the member list and resets the cursors; after that
// orb_exchange_draw paints the record and orb_exchange_frame changes it from the input. Confirm
// first marks a slot or row as held and a second confirm swaps it with the place under the cursor,
// so nothing moves in between. Members are addressed by their index in the packed list, top plus
// cursor_row. The characters' derived data is rebuilt on leaving, not after each swap.
orb_exchange_record orb_exchange;

namespace {

constexpr int32_t VISIBLE = 4;
constexpr int32_t FOCUS_SLOTS = 0, FOCUS_STOCK = 1, FOCUS_LEFT = 2;
const char *const ROW_LABELS[2] = {"Wpn.", "Arm."};

// A short name for the one shared record. orb_draw_title calls its position x0 so as not to hide
// it.
orb_exchange_record &x = orb_exchange;

// Takes an index into the packed list, not a character number. It gives null outside 0 to count -
// 1, and the callers here use that to skip rows past the end of the list.
uint8_t *record_at(int32_t list_index) {
    if (list_index < 0 || list_index >= x.count) return nullptr;
    return character_record(x.members[list_index]);
}

int32_t cursor_member(void) {
    return x.top + x.cursor_row;
}

int32_t last_visible_row(void) {
    // With three members the last row is 2; with four or more it is 3. An empty list gives -1, but
    // orb_exchange_frame returns before the cursor can move in that case.
    return x.count < 5 ? x.count - 1 : VISIBLE - 1;
}

uint8_t *row_slots(uint8_t *rec, int32_t row) {
    // Each row is eight 4-byte orb words, so the armour row starts 32 bytes after the weapon row.
    return rec + CR_ORB_SLOTS + 32 * (row & 1);
}

const uint8_t *row_layout(const uint8_t *rec, int32_t row) {
    return slot_layout(row & 1, row == 0 ? rec[CR_WEAPON] : rec[CR_ARMOUR]);
}

void swap_words(uint8_t *a, uint8_t *b) {
    const uint32_t t = le32(a);
    put_le32(a, le32(b));
    put_le32(b, t);
}

// The holder is kept as a list index, so the address stays right when the list has scrolled since
// the slot was taken.
uint8_t *held_slot_bytes(void) {
    uint8_t *rec = record_at(x.held_member);
    return rec ? row_slots(rec, x.held_row) + 4 * x.held_column : nullptr;
}

// Steps the cursor through the visible rows first and scrolls once it stands at the edge. The two
// scrolls differ: down leaves top alone until orb_exchange_frame finishes the movement, up lowers
// top at once. A caller that wants to know whether a downward step happened must therefore look at
// scroll_state as well as cursor_member().
void next_member(int32_t direction) {
    if (direction > 0) {
        if (x.cursor_row < last_visible_row()) {
            menu_play_sound(1);
            x.cursor_row++;
        } else if (x.cursor_row == VISIBLE - 1 && x.top < x.count - VISIBLE) {
            menu_play_sound(1);
            x.scroll_state = 1;
            x.scroll_offset = -1;
        }
    } else {
        if (x.cursor_row > 0) {
            menu_play_sound(1);
            x.cursor_row--;
        } else if (x.top > 0) {
            menu_play_sound(1);
            x.top--;
            x.scroll_state = 2;
            x.scroll_offset = -7;
        }
    }
}

// The drops write straight into the character records without a rebuild, so the party is rebuilt
// here, once, before the arrange menu takes over again.
void leave(void) {
    menu_play_sound(4);
    menu_set_clear_flag(1);
    orb_screen.exchange = 0;
    orb_screen.state = ORB_STATE_ARRANGE;
    party_rebuild_all();
}

void drop_held_slot(void) {
    uint8_t *from = held_slot_bytes();
    uint8_t *to = nullptr;
    if (x.focus == FOCUS_STOCK) {
        to = game_state + GS_ORB_STOCK + 4 * (x.stock_nav.top_row + x.stock_nav.row);
    } else {
        uint8_t *rec = record_at(cursor_member());
        // A place without a slot refuses the drop and keeps the orb held, so the player can try
        // another place.
        if (!rec || !orb_slot_exists(rec, x.slot_nav.row, x.slot_nav.column)) {
            menu_play_sound(3);
            return;
        }
        to = row_slots(rec, x.slot_nav.row) + 4 * x.slot_nav.column;
    }
    // A swap also serves as a plain move: dropping on an empty place sends the empty word back to
    // where the orb came from. Dropping a slot on itself changes nothing.
    if (from && to) swap_words(from, to);
    x.held = 0;
    if (x.focus == FOCUS_STOCK) x.focus = FOCUS_SLOTS;
}

// Row 0 is the name and stands for both rows of a character; rows 1 and 2 are weapon and armour. A
// name can be dropped only on a name, and a single row only on a single row, though a weapon row
// may go onto an armour row. A refused drop stays held.
void drop_held_row(void) {
    uint8_t *a = record_at(x.held_member);
    uint8_t *b = record_at(cursor_member());
    const int32_t row = x.left_nav.row;
    if (!a || !b) return;
    if (x.held_row == 0) {
        if (x.focus != FOCUS_LEFT || row != 0) {
            menu_play_sound(3);
            return;
        }
        for (int32_t r = 0; r < 2; r++)
            orb_swap_common_slots(row_layout(a, r), row_layout(b, r), row_slots(a, r),
                                  row_slots(b, r));
    } else {
        if (x.focus != FOCUS_LEFT || row == 0) {
            menu_play_sound(3);
            return;
        }
        // The left column counts from the name, so its rows 1 and 2 become slot rows 0 and 1.
        const int32_t ra = x.held_row - 1, rb = row - 1;
        orb_swap_common_slots(row_layout(a, ra), row_layout(b, rb), row_slots(a, ra),
                              row_slots(b, rb));
    }
    x.held = 0;
}

// Moves within the focused part and between the parts. The stock is reached only while a slot is
// held, and the left column is left only with empty hands, so a held row never meets the slot or
// stock focus.
void move_focus(void) {
    if (x.focus == FOCUS_STOCK) {
        navigator_update(&x.stock_nav);
        if (!x.stock_nav.scroll_state && menu_input_pressed(MENU_PAD_LEFT, MENU_POINTER_LEFT)) {
            menu_play_sound(1);
            x.focus = FOCUS_SLOTS;
        }
        return;
    }
    const bool up = menu_input_repeat1(MENU_PAD_UP) != 0;
    const bool down = menu_input_repeat1(MENU_PAD_DOWN) != 0;
    if (x.focus == FOCUS_LEFT) {
        navigator &n = x.left_nav;
        const int32_t before = n.row;
        // Going down from the armour row enters the next member at its name. The return keeps
        // navigator_update from handling the same press again.
        if (down && before == 2) {
            const int32_t was = cursor_member();
            next_member(1);
            // During a downward scroll top has not moved yet and cursor_member() is unchanged, so
            // scroll_state is what shows that the step was accepted.
            if (cursor_member() != was || x.scroll_state) n.row = 0;
            return;
        }
        if (up && before == 0) {
            const int32_t was = cursor_member();
            next_member(-1);
            if (cursor_member() != was) n.row = 2;
            return;
        }
        navigator_update(&n);
        // The name row has no slots beside it, so right works from row 1 on and lands on the first
        // slot of that row.
        if (!x.held && n.row >= 1 && menu_input_pressed(MENU_PAD_RIGHT, MENU_POINTER_RIGHT)) {
            menu_play_sound(1);
            x.focus = FOCUS_SLOTS;
            x.slot_nav.row = n.row - 1;
            x.slot_nav.column = 0;
        }
        return;
    }
    navigator &n = x.slot_nav;
    const int32_t row = n.row, column = n.column;
    if (down && row == 1) {
        const int32_t was = cursor_member();
        next_member(1);
        if (cursor_member() != was || x.scroll_state) n.row = 0;
        return;
    }
    if (up && row == 0) {
        const int32_t was = cursor_member();
        next_member(-1);
        if (cursor_member() != was) n.row = 1;
        return;
    }
    // The slot edges go on with the key's repeat, as the navigator does.
    if (column == 7 && x.held && menu_input_repeat(MENU_PAD_RIGHT, MENU_POINTER_RIGHT)) {
        menu_play_sound(1);
        x.focus = FOCUS_STOCK;
        return;
    }
    if (column == 0 && !x.held && menu_input_repeat(MENU_PAD_LEFT, MENU_POINTER_LEFT)) {
        menu_play_sound(1);
        x.focus = FOCUS_LEFT;
        // Slot rows 0 and 1 lie beside rows 1 and 2 of the left column.
        x.left_nav.row = row + 1;
        return;
    }
    navigator_update(&n);
}

void draw_member(int32_t list_index, int32_t y) {
    uint8_t *rec = record_at(list_index);
    if (!rec) return;
    kit::text(55, y + 9, rec + CR_NAME, 7, 0.2f);
    for (int32_t r = 0; r < 2; r++) {
        kit::text(55, y + 34 + 26 * r, kit::fixed(ROW_LABELS[r]), 5, 0.2f);
        uint32_t orbs[8];
        orb_row_read(rec, r, orbs);
        orb_draw_slots(112, y + 32 + 26 * r, row_layout(rec, r), orbs);
    }
    kit::window(0, y, 359, 95, 0.25f);
}

} // namespace

// Packs the available characters in ascending order. A mask of binary 101 gives members 0 and 2
// with a count of 2, and the remaining entries become 255.
void orb_exchange_begin(void) {
    x.count = 0;
    const uint16_t mask = gs_party_mask();
    for (int32_t i = 0; i < 9; i++)
        if ((mask >> i) & 1) x.members[x.count++] = uint8_t(i);
    for (int32_t i = x.count; i < 9; i++)
        x.members[i] = 255;
    x.top = x.cursor_row = x.scroll_offset = x.scroll_state = 0;
    x.focus = FOCUS_SLOTS;
    x.held = 0;
    navigator_init(&x.stock_nav, 0, 0, 1, 10, 0, 0, 1, 200, 0, 0, 0, 0, 0, 1);
    navigator_init(&x.slot_nav, 0, 0, 8, 2, 0, 0, 8, 2, 0, 0, 0, 0, 0, 0);
    navigator_init(&x.left_nav, 0, 0, 1, 3, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0);
}

void orb_exchange_frame(void) {
    // Seven frames without input either way: down shows offsets -1 to -7 and then moves the
    // top; up has moved the top already and shows -7 back to 0.
    if (x.scroll_state == 1) {
        if (x.scroll_offset > -7) {
            x.scroll_offset--;
            return;
        }
        x.scroll_offset = 0;
        x.scroll_state = 0;
        x.top++;
        return;
    }
    if (x.scroll_state == 2) {
        if (++x.scroll_offset >= 0) {
            x.scroll_offset = 0;
            x.scroll_state = 0;
        }
        return;
    }
    if (x.count == 0) {
        if (menu_input_pressed1(MENU_PAD_CANCEL)) leave();
        return;
    }
    // Cancel with something held only lets go of it; a further press leaves. Letting go has
    // nothing to restore, because the held orb never left its slot.
    if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        if (!x.held) {
            leave();
            return;
        }
        x.held = 0;
        if (x.focus == FOCUS_STOCK) x.focus = FOCUS_SLOTS;
        return;
    }
    if (menu_input_pressed1(0x10) && x.focus == FOCUS_SLOTS) {
        uint8_t *rec = record_at(cursor_member());
        uint8_t *at = rec ? row_slots(rec, x.slot_nav.row) + 4 * x.slot_nav.column : nullptr;
        // orb_stock_add changes the stock, so it is tested last, after the slot is known to exist
        // and to be filled. The slot is emptied only when it returns ORB_STOCK_EMPTY; otherwise
        // the orb stays where it is.
        if (at && orb_slot_exists(rec, x.slot_nav.row, x.slot_nav.column) &&
            le32(at) != ORB_STOCK_EMPTY && orb_stock_add(le32(at)) == ORB_STOCK_EMPTY) {
            menu_play_sound(447);
            put_le32(at, ORB_STOCK_EMPTY);
        } else {
            menu_play_sound(3);
        }
        return;
    }
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        if (x.held && x.held_focus == FOCUS_SLOTS) {
            drop_held_slot();
        } else if (x.held) {
            drop_held_row();
        } else if (x.focus == FOCUS_SLOTS) {
            uint8_t *rec = record_at(cursor_member());
            // The slot must exist but may be empty. Holding an empty slot and dropping it on a
            // stock orb brings that orb in.
            if (!rec || !orb_slot_exists(rec, x.slot_nav.row, x.slot_nav.column)) {
                menu_play_sound(3);
                return;
            }
            menu_play_sound(1);
            x.held = 1;
            x.held_focus = FOCUS_SLOTS;
            x.held_row = x.slot_nav.row;
            x.held_column = x.slot_nav.column;
            x.held_member = cursor_member();
        } else if (x.focus == FOCUS_LEFT) {
            x.held = 1;
            x.held_focus = FOCUS_LEFT;
            x.held_row = x.left_nav.row;
            x.held_column = 0;
            x.held_member = cursor_member();
        }
        return;
    }
    move_focus();
}

void orb_exchange_draw(int32_t frame) {
    kit::clip(0, 103, 640, 377);
    // While the list moves, a fifth member shows partly at the edge. draw_member skips an index
    // past the end.
    const int32_t rows = VISIBLE + (x.scroll_state ? 1 : 0);
    for (int32_t r = 0; r < rows; r++)
        draw_member(x.top + r, 103 + 94 * r + 11 * x.scroll_offset);
    kit::unclip();
    if (x.count > VISIBLE) kit::scrollbar(VISIBLE, x.count, x.top, 361, 103, 17, 377, 0.2f);
    // The stock.
    const navigator &n = x.stock_nav;
    kit::clip(380, 109, 260, 365);
    for (int32_t r = 0; r < 10 + (n.scroll_state ? 1 : 0); r++) {
        const int32_t i = n.top_row + r;
        if (i >= ORB_STOCK_COUNT) break;
        const uint32_t orb = gs_get_u32(GS_ORB_STOCK + 4 * i);
        if (orb == ORB_STOCK_EMPTY) continue;
        const int32_t y = 120 + 36 * r + 9 * n.row_scroll;
        kit::sprite(400, y, 128, 32, 16, 16, orb_kind_category(orb_word_id(orb)), 0.2f);
        kit::text(424, y, orb_name_text(orb_word_id(orb)), 7, 0.2f);
    }
    kit::unclip();
    kit::scrollbar(10, ORB_STOCK_COUNT, n.top_row, 618, 109, 17, 365, 0.2f);
    // Cursors and the held marker.
    const int32_t cy = 94 * x.cursor_row;
    uint32_t under = ORB_STOCK_EMPTY;
    if (x.focus == FOCUS_SLOTS) {
        kit::cursor(72 + 28 * x.slot_nav.column, 139 + 26 * x.slot_nav.row + cy, 0.1f);
        uint8_t *rec = record_at(cursor_member());
        if (rec) under = cr_orb_word(8 * x.slot_nav.row + x.slot_nav.column, rec);
    } else if (x.focus == FOCUS_STOCK) {
        kit::cursor(372, 125 + 36 * n.row, 0.1f);
        under = gs_get_u32(GS_ORB_STOCK + 4 * (n.top_row + n.row));
    } else {
        kit::cursor(15, 114 + 26 * x.left_nav.row + cy, 0.1f);
    }
    // The marker blinks, two frames on and two off, and is left out when the holder has scrolled
    // out of view. With member 5 held and top at 3 it is drawn 188 pixels below the first row's
    // place.
    if (x.held && (frame & 2)) {
        const int32_t hy = 94 * (x.held_member - x.top);
        if (x.held_member >= x.top && x.held_member < x.top + VISIBLE) {
            if (x.held_focus == FOCUS_SLOTS)
                kit::cursor(66 + 28 * x.held_column, 133 + 26 * x.held_row + hy, 0.09f);
            else
                kit::cursor(9, 108 + 26 * x.held_row + hy, 0.09f);
        }
    }
    if (under != ORB_STOCK_EMPTY) {
        orb_draw_title(27, 13, under);
        kit::text(16, 64, get_game_text(13, orb_word_id(under), 0), 7, 0.2f);
    }
    kit::window(380, 103, 260, 377, 0.3f);
    kit::window(0, 0, 640, 51, 0.3f);
    kit::window(0, 51, 640, 51, 0.3f);
}

// Trades only the positions that both layouts have. If one row has four slots and the other two,
// the first two trade and the other two keep their orbs, so no orb lands in a place without a
// slot. A null argument leaves both rows alone.
void orb_swap_common_slots(const uint8_t *layout_a, const uint8_t *layout_b, uint8_t *slots_a,
                           uint8_t *slots_b) {
    if (!layout_a || !layout_b || !slots_a || !slots_b) return;
    for (int32_t i = 0; i < 8; i++)
        if (layout_a[i] && layout_b[i]) swap_words(slots_a + 4 * i, slots_b + 4 * i);
}

void orb_draw_title(int32_t x0, int32_t y, uint32_t orb) {
    const int32_t id = orb_word_id(orb);
    kit::text(x0 + 27, y, orb_name_text(id), 7, 0.2f);
    kit::sprite(x0, y - 2, 128, 32, 16, 16, orb_kind_category(id), 0.2f);
    // These four ids get a name and symbol but no level marks.
    if (id == 44 || id == 48 || id == 73 || id == 90) return;
    const int32_t level = orb_level(id, orb_word_points(orb));
    // At most five marks are drawn: level 2 of 4 gives two lit and two unlit.
    for (int32_t i = 0; i < orb_max_level && i < 5; i++)
        kit::sprite(283 + 25 * i, y, i < level ? 144 : 160, 32, 16, 16, orb_kind_category(id),
                    0.2f);
}
