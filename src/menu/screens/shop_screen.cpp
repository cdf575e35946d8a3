// The shop screen: buying items and orbs from the shop's list, selling items from the
// inventory and orbs from the stock. A purchase that would find no room is refused before
// any money is taken.
#include "menu/screens/shop_screen.h"

#include <cstring>

#include "graphics/dx_dbg.h"
#include "input/pad.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_module.h"
#include "menu/screens/save_slots.h"

// Runs a visit to a shop as a state machine. Each frame shop_screen_run steps the fade, draws, and
// while the fade is active passes input to the handler for shop_mode; handlers switch modes by
// writing that field. They share shop_screen, whose navigators hold the cursors that the index
// functions turn into list positions. A purchase or sale changes the goods and the money in the
// same frame. Leaving only sets FADE_OUT; the visit ends when the fade reaches FADE_DONE.
shop_screen_record shop_screen;

namespace {

// The stock word of a free place. Test for it before masking out the id, or its low byte would
// pass as orb id 255.
constexpr uint32_t EMPTY_ORB = 0xFFFFFFFFu;
constexpr int32_t MASTERED_TIMES = 70;
constexpr uint16_t RESTRICT_NO_SALE = 0x0001;
enum : int32_t { COMMAND_BUY = 0, COMMAND_SELL = 1, COMMAND_LEAVE = 2 };

int32_t g_fade_level;
// Zero between visits: the last frame of a visit clears it, so the next call sets the screen up
// afresh.
int32_t g_running;

const shop_record &current_shop(void) {
    return shop_table[shop_screen.shop_number];
}

const shop_entry &buy_entry(void) {
    return shop_buy_entry();
}

uint32_t price_of(const shop_entry &e) {
    return shop_price(e);
}

// An entry that already holds the code counts as room. The limit of 99 is not checked here;
// buy_input asks shop_buyable for that.
bool inventory_has_room(int32_t code) {
    if (inventory_find(uint16_t(code)) != INVENTORY_EMPTY) return true;
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        if (inventory_get(i) == INVENTORY_EMPTY) return true;
    return false;
}

// Orbs do not stack: each takes a word of its own, so owning the same orb already makes no room.
bool stock_has_room(void) {
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        if (orb_stock_get(i) == EMPTY_ORB) return true;
    return false;
}

int32_t item_index(void) {
    return shop_item_index();
}

int32_t orb_index(void) {
    return shop_orb_index();
}

uint64_t money_after(int32_t quantity, uint32_t price) {
    return shop_total(quantity, price);
}

// Right adds one and up ten where allowed, left takes one and down ten, never below 1:
// 1 when one of them was pressed.
int32_t step_quantity(int32_t *q, bool add_one, bool add_ten) {
    // A direction counts as handled even when its limit blocks the step, so callers skip confirm
    // and cancel in that frame. Down from 25 gives 15, down from 8 gives 1.
    if (menu_input_repeat(MENU_PAD_RIGHT, 0)) {
        if (add_one) *q += 1;
    } else if (menu_input_repeat(MENU_PAD_UP, 0)) {
        if (add_ten) *q += 10;
    } else if (menu_input_repeat(MENU_PAD_LEFT, 0)) {
        *q = *q > 1 ? *q - 1 : 1;
    } else if (menu_input_repeat(MENU_PAD_DOWN, 0)) {
        *q = *q > 10 ? *q - 10 : 1;
    } else {
        return 0;
    }
    return 1;
}

// Confirm on an item opens the quantity mode, where it is paid for; confirm on an orb buys one at
// once and stays in the list.
void buy_input(void) {
    shop_screen_record &s = shop_screen;
    // The cursor moves first, so the entry and price read below belong to the row now under it.
    navigator_update(&s.buy_nav);
    const shop_entry &e = buy_entry();
    const uint32_t price = price_of(e);
    if (menu_input_pressed(MENU_PAD_CONFIRM, 0)) {
        if (e.kind == 0) {
            // These tests cover a single piece, which is what makes the starting quantity of 1
            // valid in the quantity mode.
            if (money_get() < price || shop_buyable(e) <= 0 ||
                !inventory_has_room(int32_t(e.value))) {
                menu_play_sound(3);
                return;
            }
            menu_play_sound(1);
            s.shop_quantity = 1;
            s.shop_mode = SHOP_MODE_BUY_QUANTITY;
        } else {
            if (money_get() < price || !stock_has_room()) {
                menu_play_sound(3);
                return;
            }
            orb_stock_add(e.value & 0xFF);
            money_sub(price);
            menu_play_sound(264);
        }
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0)) {
        menu_play_sound(4);
        s.shop_mode = SHOP_MODE_COMMANDS;
    }
}

void buy_quantity_input(void) {
    shop_screen_record &s = shop_screen;
    const shop_entry &e = buy_entry();
    const uint32_t price = price_of(e);
    const int32_t buyable = shop_buyable(e);
    int32_t &q = s.shop_quantity;
    // A step up needs the larger quantity to fit both the buyable count and the money; steps down
    // need no test. With 500 money and a price of 120, going from 3 to 4 passes (480) and from 4
    // to 5 does not (600).
    if (step_quantity(&q, q < buyable && money_get() >= money_after(q + 1, price),
                      q + 10 < buyable && money_get() >= money_after(q + 10, price))) {
    } else if (menu_input_pressed(MENU_PAD_CONFIRM, 0)) {
        // The steps kept the total within the money held, so it can be cast down to 32 bits here.
        money_sub(uint32_t(money_after(q, price)));
        menu_play_sound(264);
        inventory_add(inventory_entry(int32_t(e.value), q));
        s.shop_mode = SHOP_MODE_BUY;
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0)) {
        menu_play_sound(4);
        s.shop_mode = SHOP_MODE_BUY;
    }
}

void sell_items_input(void) {
    shop_screen_record &s = shop_screen;
    navigator_update(&s.item_nav);
    if (menu_input_pressed(MENU_PAD_CONFIRM, 0)) {
        // Empty entries are refused too, so the quantity mode can rely on a real entry and its
        // count.
        if (!shop_item_sellable(inventory_get(item_index()))) {
            menu_play_sound(3);
            return;
        }
        menu_play_sound(1);
        // sell_quantity_input counts this down before it reads any button, so ten frames pass
        // without input.
        s.slide_delay = 10;
        s.shop_quantity = 1;
        s.shop_mode = SHOP_MODE_SELL_QUANTITY;
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0)) {
        menu_play_sound(4);
        s.shop_mode = SHOP_MODE_SELL_CHOICE;
    }
}

void sell_quantity_input(void) {
    shop_screen_record &s = shop_screen;
    if (s.slide_delay > 0) {
        s.slide_delay--;
        return;
    }
    // item_nav is not updated in this mode, so this stays the entry chosen in the list.
    const uint16_t entry = inventory_get(item_index());
    const int32_t count = inventory_entry_count(entry), code = inventory_entry_code(entry);
    int32_t &q = s.shop_quantity;
    if (step_quantity(&q, q < count, q + 10 < count)) {
    } else if (menu_input_pressed(MENU_PAD_CONFIRM, 0)) {
        inventory_remove(inventory_entry(code, q));
        // The price is halved before multiplying: at 25, three pieces bring 12 x 3 = 36, not 37.
        money_add(uint32_t(money_after(q, shop_prices[code] >> 1)));
        menu_play_sound(264);
        s.shop_mode = SHOP_MODE_SELL_ITEMS;
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0)) {
        menu_play_sound(4);
        s.shop_mode = SHOP_MODE_SELL_ITEMS;
    }
}

void sell_orbs_input(void) {
    shop_screen_record &s = shop_screen;
    navigator_update(&s.orb_nav);
    // No button is read until the scroll has ended, so a sale cannot hit a row in mid-scroll.
    if (s.orb_nav.scroll_state != 0) return;
    if (menu_input_pressed(MENU_PAD_CONFIRM, 0)) {
        // The cursor can stand on a free place, because a sale leaves EMPTY_ORB where the orb was
        // and moves no other orb up.
        const uint32_t word = orb_stock_get(orb_index());
        if (word == EMPTY_ORB) {
            menu_play_sound(3);
            return;
        }
        menu_play_sound(264);
        money_add(shop_orb_sale_value(word));
        orb_stock_set(orb_index(), EMPTY_ORB);
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0)) {
        menu_play_sound(4);
        s.shop_mode = SHOP_MODE_SELL_CHOICE;
    }
}

void commands_input(void) {
    shop_screen_record &s = shop_screen;
    navigator_update(&s.command_nav);
    if (menu_input_pressed(MENU_PAD_CONFIRM, 0)) {
        switch (s.command_nav.column) {
        case COMMAND_BUY: {
            menu_play_sound(1);
            const int32_t n = current_shop().entry_count;
            // The window shows five rows at most: 8 entries scroll through 5 rows, 3 entries get
            // 3.
            const int32_t visible = n > 5 ? 5 : n;
            navigator_init(&s.buy_nav, 0, 0, 1, visible, 0, 0, 1, n, 0, 0, 0, 0, 0, 0);
            s.shop_mode = SHOP_MODE_BUY;
            break;
        }
        case COMMAND_SELL:
            navigator_init(&s.choice_nav, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0);
            s.shop_mode = SHOP_MODE_SELL_CHOICE;
            break;
        default:
            menu_play_sound(1);
            // shop_mode is left alone; input stops because shop_screen_run calls shop_input only
            // in FADE_ACTIVE.
            s.shop_fade_state = FADE_OUT;
            break;
        }
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0)) {
        menu_play_sound(4);
        s.shop_fade_state = FADE_OUT;
    }
}

void choice_input(void) {
    shop_screen_record &s = shop_screen;
    navigator_update(&s.choice_nav);
    if (menu_input_pressed(MENU_PAD_CONFIRM, 0)) {
        menu_play_sound(1);
        if (s.choice_nav.column == 1) {
            // The orb list is set up anew on each entry, while item_nav is set up in shop_start
            // alone and so keeps its place during a visit.
            navigator_init(&s.orb_nav, 0, 0, 1, 10, 0, 0, 1, ORB_STOCK_COUNT, 0, 0, 0, 0, 0, 1);
            s.shop_mode = SHOP_MODE_SELL_ORBS;
        } else {
            s.shop_mode = SHOP_MODE_SELL_ITEMS;
        }
    } else if (menu_input_pressed(MENU_PAD_CANCEL, 0)) {
        menu_play_sound(4);
        s.shop_mode = SHOP_MODE_COMMANDS;
    }
}

} // namespace

int32_t shop_frame_count;

const shop_entry &shop_buy_entry(void) {
    const navigator &n = shop_screen.buy_nav;
    const shop_record &shop = current_shop();
    int32_t i = n.top_row + n.row;
    // Holds the index within the shop's entries; with a count of 0 it becomes -1 and the line
    // below turns it into 0.
    if (i >= shop.entry_count) i = shop.entry_count - 1;
    return shop.entries[i < 0 ? 0 : i];
}

uint32_t shop_price(const shop_entry &e) {
    // Orb prices follow the item prices, so orb 5 is at 384 + 5 = 389. An index outside the table
    // gives a price of 0, also when a huge value turns negative in the cast.
    const int32_t at = e.kind == 1 ? SHOP_ORB_PRICES + int32_t(e.value) : int32_t(e.value);
    return at >= 0 && at < SHOP_PRICE_COUNT ? shop_prices[at] : 0;
}

int32_t shop_item_index(void) {
    const navigator &n = shop_screen.item_nav;
    // Scrolled by 4, cursor row 3, right column of two: (4 + 3) x 2 + 1 = 15.
    return (n.top_row + n.row) * n.columns + n.column;
}

int32_t shop_orb_index(void) {
    const navigator &n = shop_screen.orb_nav;
    return n.top_row + n.row;
}

uint64_t shop_total(int32_t quantity, uint32_t price) {
    // One factor is widened before the product is taken; in 32 bits 99 x 50,000,000 would wrap.
    return uint64_t(uint32_t(quantity)) * price;
}

int32_t shop_item_sellable(uint16_t entry) {
    return entry != INVENTORY_EMPTY &&
           !(item_restriction_word(inventory_entry_code(entry)) & RESTRICT_NO_SALE);
}

int32_t shop_owned(const shop_entry &e) {
    if (e.kind == 1) {
        int32_t n = 0;
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            n += orb_stock_get(i) != EMPTY_ORB && (orb_stock_get(i) & 0xFF) == e.value;
        return n;
    }
    const uint16_t held = inventory_find(uint16_t(e.value));
    return held == INVENTORY_EMPTY ? 0 : inventory_entry_count(held);
}

// The code's range picks the record byte to compare, and that byte counts from the start of its
// range: weapon 5 matches code 133. Codes below 128 match no equipment and give 0. An accessory
// byte of 255 makes 543, outside the range, and so matches nothing.
int32_t shop_equipped(const shop_entry &e) {
    int32_t n = 0;
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
        if (!((gs_party_mask() >> r) & 1)) continue;
        const uint8_t *rec = character_record(r);
        if (e.kind == 1) {
            for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++) {
                const uint32_t w = cr_orb_word(k, rec);
                n += w != EMPTY_ORB && (w & 0xFF) == e.value;
            }
        } else if (e.value >= 128 && e.value < 256) {
            n += rec[CR_WEAPON] + 128u == e.value;
        } else if (e.value >= 256 && e.value < 288) {
            n += rec[CR_ARMOUR] + 256u == e.value;
        } else if (e.value >= 288 && e.value < 320) {
            n += rec[CR_ACCESSORY] + 288u == e.value;
        }
    }
    return n;
}

// Can be zero or negative: 98 held and 3 equipped give -2, so callers must test for <= 0.
int32_t shop_buyable(const shop_entry &e) {
    return 99 - shop_owned(e) - shop_equipped(e);
}

uint32_t shop_orb_sale_value(uint32_t word) {
    if (word == EMPTY_ORB) return 0;
    // The remainder keeps the index within the 91 orb prices: id 100 uses 100 % 91 = 9.
    const uint32_t price = shop_prices[SHOP_ORB_PRICES + int32_t(word & 0xFF) % 91];
    // Must come before the mastered case, which would pay 70 for such an orb.
    if (price == 1) return 1;
    // With the upper 24 bits all set, a price of 100 pays 7000; otherwise those bits are
    // themselves the amount paid.
    if ((word >> 8) == 0xFFFFFF) return MASTERED_TIMES * price;
    return word >> 8;
}

void shop_start(int32_t shop) {
    shop_screen_record &s = shop_screen;
    if (shop < 0 || shop >= SHOP_COUNT) {
        debug_printf("ERROR: NO SHOP %d\n", (int)shop);
        shop = 0;
    }
    s.shop_number = shop;
    s.shop_kind = shop_table[shop].shop_kind;
    s.shop_mode = SHOP_MODE_COMMANDS;
    s.shop_fade_state = FADE_IN;
    s.shop_quantity = 1;
    s.slide_delay = 0;
    // The other three navigators are set up by the handler that opens their list or choice.
    navigator_init(&s.command_nav, 0, 0, 3, 1, 0, 0, 3, 1, 0, 0, 0, 0, 0, 0);
    navigator_init(&s.item_nav, 0, 0, 2, 10, 0, 0, 2, INVENTORY_COUNT / 2, 0, 0, 0, 0, 0, 1);
    g_fade_level = 255;
    shop_frame_count = 0;
}

void shop_input(void) {
    switch (shop_screen.shop_mode) {
    case SHOP_MODE_COMMANDS:
        commands_input();
        break;
    case SHOP_MODE_BUY:
        buy_input();
        break;
    case SHOP_MODE_BUY_QUANTITY:
        buy_quantity_input();
        break;
    case SHOP_MODE_SELL_CHOICE:
        choice_input();
        break;
    case SHOP_MODE_SELL_ITEMS:
        sell_items_input();
        break;
    case SHOP_MODE_SELL_QUANTITY:
        sell_quantity_input();
        break;
    case SHOP_MODE_SELL_ORBS:
        sell_orbs_input();
        break;
    default:
        break;
    }
}

void shop_screen_run(int32_t shop) {
    shop_screen_record &s = shop_screen;
    if (!g_running) {
        shop_start(shop);
        menu_load_faces(0);
        menu_all_faces_flag = 1;
        pad_set_repeat(200, 50);
        g_running = 1;
    }
    standalone_fade_frame(&s.shop_fade_state, &g_fade_level, 10);
    // Drawn before input is read, so a changed mode or quantity shows in the next frame.
    shop_draw();
    if (s.shop_fade_state == FADE_ACTIVE) shop_input();
    shop_frame_count++;
    if (s.shop_fade_state == FADE_DONE) {
        g_running = 0;
        party_faces_reorder();
        menu_all_faces_flag = 0;
        menu_leave_request = 1;
    }
}
