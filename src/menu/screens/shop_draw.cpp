// The shop screen's windows: the title bar, the greeting and commands, the buy list with
// its money and count panel, the gear's orb slots and growth, the party's comparisons,
// the sell lists and their quantity windows, and the orb information panel. Drawn in
// 640x480 coordinates; the 320x240 layout halves them.
#include <cstring>

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "main/orbs.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_module.h"
#include "menu/screens/save_slots.h"
#include "menu/screens/shop_screen.h"

namespace {

// Marks a vacant cell of the orb stock. The whole word has to be tested before the id is taken
// from it, because its low byte alone would read as id 255.
constexpr uint32_t EMPTY_ORB = 0xFFFFFFFFu;
// Byte offsets into a weapon record. Strength and growth are read as single bytes, the equip mask
// as a 16-bit little-endian word, and WEAPON_SLOTS is where the slot bytes begin. The next line
// does the same for armour.
constexpr int32_t WEAPON_STRENGTH = 4, WEAPON_GROWTH = 6, WEAPON_EQUIP_MASK = 14, WEAPON_SLOTS = 28;
constexpr int32_t ARMOUR_DEFENCE = 2, ARMOUR_SLOTS = 9, ARMOUR_GROWTH = 17, ARMOUR_EQUIP_MASK = 18;
// Row pitch of the buy list and of the two sell lists. Five buy rows take 185 of the window's 200
// units, ten sell rows 340 of 378.
constexpr int32_t ROW = 37, SELL_ROW = 34;
// Depths, the smaller lying nearer. This is what lets each function draw a window after its
// contents, and puts a quantity window with its text in front of the list's cursor.
constexpr float Z_WINDOW = 0.3f, Z_TEXT = 0.2f, Z_CURSOR = 0.1f, Z_POP_TEXT = 0.05f, Z_POP = 0.06f;

// The order matters as well as the names: commands, growth names, statistics and titles are picked
// by adding an index to the first id of their run, so a run must stay contiguous and match TEXT
// line by line.
enum text_id : int32_t {
    T_BUY,
    T_SELL,
    T_LEAVE,
    T_ITEMS,
    T_ORBS,
    T_GREETING,
    T_MONEY,
    T_HELD,
    T_EQUIPPED,
    T_QUANTITY,
    T_TOTAL,
    T_AFTER,
    T_ATTACK,
    T_DEFENCE,
    T_GROWTH_NONE,
    T_GROWTH_NORMAL,
    T_GROWTH_DOUBLE,
    T_GROWTH_TRIPLE,
    T_GROWTH_OTHER,
    T_MASTERED,
    T_POINTS,
    T_NEXT,
    T_SALE,
    T_MASTERED_VALUE,
    T_STAR,
    T_PLUS,
    T_MINUS,
    T_STAT_0,
    T_PERCENT = T_STAT_0 + 8,
    T_TITLE_0,
    T_COUNT = T_TITLE_0 + 8
};
// Sized by T_COUNT, so a surplus string fails to compile, but a missing one only leaves a null
// pointer at the end and shifts every text after the gap.
const char *const TEXT[T_COUNT] = {"Buy",
                                   "Sell",
                                   "Leave",
                                   "Items",
                                   "Orbs",
                                   "Welcome! What will it be?",
                                   "Money",
                                   "Held",
                                   "Equipped",
                                   "Quantity",
                                   "Total",
                                   "Money after",
                                   "Atk",
                                   "Def",
                                   "No growth",
                                   "Normal growth",
                                   "Double growth",
                                   "Triple growth",
                                   "Growth",
                                   "MASTERED",
                                   "Points",
                                   "To next level",
                                   "Sells for",
                                   "Mastered",
                                   "*",
                                   "+",
                                   "-",
                                   "Str",
                                   "Vit",
                                   "Mag",
                                   "Spr",
                                   "Dex",
                                   "Lck",
                                   "HP",
                                   "MP",
                                   "%",
                                   "Item Shop",
                                   "Weapon Shop",
                                   "Armour Shop",
                                   "Orb Shop",
                                   "Accessory Shop",
                                   "General Store",
                                   "Market",
                                   "Trader"};

font_texts<T_COUNT> text(TEXT);

// Gives null for an id outside the weapon table, so callers can pass an unchecked difference such
// as code - 128 and test the result.
const uint8_t *weapon(int32_t id) {
    return id >= 0 && id < WEAPON_RECORD_COUNT ? kernel_weapon_record(id) : nullptr;
}

// A missing record counts as 0, so a character without a valid weapon or armour is compared from
// zero.
int32_t byte_of(const uint8_t *rec, int32_t at) {
    return rec ? rec[at] : 0;
}

// The entry's kind icon: an orb's category, or the palette of the item's range.
void entry_icon(const save_layout &l, int32_t x, int32_t y, const shop_entry &e) {
    // Orbs take their category as the palette; items go by code range, so code 130 gets 6 and code
    // 257 gets 5.
    const int32_t palette = e.kind == 1     ? orb_kind_category(int32_t(e.value))
                            : e.value < 128 ? 7
                            : e.value < 256 ? 6
                            : e.value < 288 ? 5
                                            : 4;
    l.sprite(x, y, 128, 32, 16, 16, palette, Z_TEXT);
}

void label_value(const save_layout &l, int32_t x, int32_t y, int32_t label, uint32_t value,
                 int32_t colour, float z, int32_t value_dx = 150, int32_t digits = 10) {
    l.text(x, y, text(label), 5, z);
    l.number(x + value_dx, y, value, digits, colour, z);
}

void draw_title(const save_layout &l) {
    const shop_record &shop = shop_table[shop_screen.shop_number];
    // Kinds 1 to 8 map to the eight titles; a kind outside that range falls back to the first
    // title instead of indexing past the table.
    const int32_t kind = shop.shop_kind >= 1 && shop.shop_kind <= 8 ? shop.shop_kind - 1 : 0;
    const uint8_t *title = text(T_TITLE_0 + kind);
    // Centres the title on the 640-wide screen: a text 200 wide starts at 220.
    l.text((640 - l.text_width(title)) / 2, 15, title, 7, Z_TEXT);
    l.window(0, 0, 640, 51, Z_WINDOW);
}

void draw_commands(const save_layout &l) {
    const shop_screen_record &s = shop_screen;
    const bool choice = s.shop_mode == SHOP_MODE_SELL_CHOICE;
    l.text(20, 66, text(T_GREETING), 7, Z_TEXT);
    // Both menus share the drawing loop. It relies on Buy, Sell, Leave and then Items, Orbs being
    // consecutive ids.
    const int32_t first = choice ? T_ITEMS : T_BUY, count = choice ? 2 : 3;
    for (int32_t i = 0; i < count; i++)
        l.text(428 + 68 * i, 66, text(first + i), 7, Z_TEXT);
    // Three commands in the 240-pixel window, the last ending inside its frame.
    const int32_t column = choice ? s.choice_nav.column : s.command_nav.column;
    // Stays 26 units left of its label: column 2 puts the cursor at 538 and the label at 564.
    l.cursor(402 + 68 * column, 70, Z_CURSOR);
    l.window(0, 51, 400, 51, Z_WINDOW);
    l.window(400, 51, 240, 51, Z_WINDOW);
}

// Current and would-be values of one character for the offered weapon or armour.
void draw_comparison(const save_layout &l, int32_t x, int32_t y, const uint8_t *rec, int32_t code) {
    const int32_t atk = byte_of(weapon(rec[CR_WEAPON]), WEAPON_STRENGTH);
    const int32_t def = byte_of(armour_record(rec[CR_ARMOUR]), ARMOUR_DEFENCE);
    // Only the offered kind of gear changes a value; the other keeps its current figure and so
    // gets the neutral colour. Code 130 compares weapon 2 and leaves defence as it is. The caller
    // has already limited code to weapons and armour.
    const int32_t new_atk = code < 256 ? byte_of(weapon(code - 128), WEAPON_STRENGTH) : atk;
    const int32_t new_def = code >= 256 ? byte_of(armour_record(code - 256), ARMOUR_DEFENCE) : def;
    l.text(x, y, text(T_ATTACK), 5, Z_TEXT);
    l.number(x + 40, y, uint32_t(atk), 3, 7, Z_TEXT);
    l.number(x + 90, y, uint32_t(new_atk), 3, shop_compare_colour(atk, new_atk), Z_TEXT);
    l.text(x, y + 22, text(T_DEFENCE), 5, Z_TEXT);
    l.number(x + 40, y + 22, uint32_t(def), 3, 7, Z_TEXT);
    l.number(x + 90, y + 22, uint32_t(new_def), 3, shop_compare_colour(def, new_def), Z_TEXT);
}

// The available characters by record in a 3 x 3 grid; party members flash; beside each
// one who can equip the offered weapon or armour, its two comparisons.
void draw_party_panel(const save_layout &l, const shop_entry &e) {
    const uint16_t available = gs_party_mask();
    // Orbs get -1, which falls in neither gear range, so gear stays null and the grid shows faces
    // without comparisons.
    const int32_t code = e.kind == 0 ? int32_t(e.value) : -1;
    const uint8_t *gear = code >= 128 && code < 256   ? weapon(code - 128)
                          : code >= 256 && code < 288 ? armour_record(code - 256)
                                                      : nullptr;
    // Weapon and armour records keep the mask at different offsets. For codes that are neither,
    // the choice has no effect because gear is null.
    const int32_t mask_at = code < 256 ? WEAPON_EQUIP_MASK : ARMOUR_EQUIP_MASK;
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
        if (!((available >> r) & 1)) continue;
        const uint8_t *rec = character_record(r);
        // Record 4 lands in the middle cell: x = 8 + 211 = 219, y = 306 + 58 = 364. An unavailable
        // character leaves its cell blank, since the position follows the record number.
        const int32_t x = 8 + 211 * (r % 3), y = 306 + 58 * (r / 3);
        bool in_party = false;
        // Party slots hold character ids, not record numbers, hence the comparison with the
        // record's id byte.
        for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
            in_party = in_party || party_slot_id(s) == rec[CR_ID];
        // Bit 4 of the frame counter shows a party member's face for 16 counts and hides it for
        // the next 16; the others are drawn steadily.
        if (!in_party || (shop_frame_count & 16)) l.face(x, y, 40, 48, r, Z_TEXT);
        // The mask has 16 bits, one for each character id, so larger ids are ruled out before the
        // shift.
        if (gear && rec[CR_ID] < 16 && ((le16(gear + mask_at) >> rec[CR_ID]) & 1))
            draw_comparison(l, x + 52, y + 4, rec, code);
    }
    l.window(0, 302, 640, 178, Z_WINDOW);
}

void draw_gear_panel(const save_layout &l, int32_t code) {
    const uint8_t *gear = nullptr;
    int32_t growth = 0;
    // The assignment inside the condition also rejects a code whose record lookup gives null.
    // Growth has to be read before gear is moved on to the slot bytes, as its offset counts from
    // the start of the record.
    if (code >= 128 && code < 256 && (gear = weapon(code - 128))) {
        growth = gear[WEAPON_GROWTH];
        gear += WEAPON_SLOTS;
    } else if (code >= 256 && code < 288 && (gear = armour_record(code - 256))) {
        growth = gear[ARMOUR_GROWTH];
        gear += ARMOUR_SLOTS;
    }
    if (!gear) return;
    save_draw_slot_strip(l, 412, 226, gear, nullptr, 27, Z_TEXT);
    // Growth values 0 to 3 select the four consecutive names; a higher one shows the general
    // label.
    l.text(412, 258, text(growth >= 0 && growth <= 3 ? T_GROWTH_NONE + growth : T_GROWTH_OTHER), 7,
           Z_TEXT);
}

void draw_buy(const save_layout &l) {
    const shop_screen_record &s = shop_screen;
    const shop_record &shop = shop_table[s.shop_number];
    const navigator &nav = s.buy_nav;
    // While the list scrolls, a sixth row is partly in view; the clip rectangle cuts off whatever
    // lies outside the window.
    const int32_t shown = nav.scroll_state ? 6 : 5;
    l.clip(0, 102, 400, 200);
    for (int32_t r = 0; r < shown; r++) {
        const int32_t i = nav.top_row + r;
        if (i >= shop.entry_count) break;
        const shop_entry &e = shop.entries[i];
        const int32_t y = 116 + ROW * r;
        entry_icon(l, 28, y, e);
        l.text(52, y, e.kind ? orb_name_text(int32_t(e.value)) : item_name_text(int32_t(e.value)),
               7, Z_TEXT);
        l.number(250, y, shop_price(e), 8, 7, Z_TEXT);
    }
    l.unclip();
    if (shop.entry_count > 5)
        l.scrollbar(5, shop.entry_count, nav.top_row, 380, 102, 17, 200, Z_TEXT);
    // While the quantity is being chosen the cursor flickers, two counts on and two off, to show
    // that input has moved to the count window.
    if (s.shop_mode != SHOP_MODE_BUY_QUANTITY || (shop_frame_count & 2))
        l.cursor(4, 120 + ROW * nav.row, Z_CURSOR);
    l.window(0, 102, 400, 200, Z_WINDOW);
    // The bar under the title says what the entry under the cursor is.
    const shop_entry &e = shop_buy_entry();
    // The description comes from text table 13 for orbs and table 4 for items, indexed by the
    // entry's value.
    l.text(20, 66,
           e.kind ? get_game_text(13, int32_t(e.value), 0) : get_game_text(4, int32_t(e.value), 0),
           7, Z_TEXT);
    l.window(0, 51, 640, 51, Z_WINDOW);

    label_value(l, 412, 116, T_MONEY, money_get(), 7, Z_TEXT, 100, 8);
    label_value(l, 412, 148, T_HELD, uint32_t(shop_owned(e)), 7, Z_TEXT, 100, 8);
    label_value(l, 412, 180, T_EQUIPPED, uint32_t(shop_equipped(e)), 7, Z_TEXT, 100, 8);
    if (e.kind == 0) draw_gear_panel(l, int32_t(e.value));
    l.window(400, 102, 240, 200, Z_WINDOW);
    draw_party_panel(l, e);

    if (s.shop_mode == SHOP_MODE_BUY_QUANTITY) {
        label_value(l, 232, 214, T_QUANTITY, uint32_t(s.shop_quantity), 7, Z_POP_TEXT);
        label_value(l, 232, 248, T_TOTAL, uint32_t(shop_total(s.shop_quantity, shop_price(e))), 7,
                    Z_POP_TEXT);
        l.window(220, 200, 200, 80, Z_POP);
    }
}

void draw_sell_items(const save_layout &l) {
    const shop_screen_record &s = shop_screen;
    const navigator &nav = s.item_nav;
    const int32_t shown = nav.scroll_state ? 11 : 10;
    l.clip(0, 102, 640, 378);
    for (int32_t r = 0; r < shown; r++)
        for (int32_t c = 0; c < 2; c++) {
            // The inventory is laid out row by row in two columns: with top_row 3, row 1 and
            // column 1 show index 4 * 2 + 1 = 9.
            const int32_t index = (nav.top_row + r) * 2 + c;
            if (index >= INVENTORY_COUNT) break;
            const uint16_t e = inventory_get(index);
            // An empty entry keeps its place as a gap, so the cursor position still matches the
            // inventory index.
            if (e == INVENTORY_EMPTY) continue;
            // Colour 0 marks what the shop won't take; such items stay listed.
            const int32_t colour = shop_item_sellable(e) ? 7 : 0;
            const int32_t x = 50 + 300 * c, y = 112 + SELL_ROW * r;
            l.text(x, y, item_name_text(inventory_entry_code(e)), colour, Z_TEXT);
            l.number(x + 220, y, uint32_t(inventory_entry_count(e)), 2, colour, Z_TEXT);
        }
    l.unclip();
    // The bar counts rows, not items, hence half the inventory size.
    l.scrollbar(10, INVENTORY_COUNT / 2, nav.top_row, 618, 102, 17, 378, Z_TEXT);
    l.cursor(14 + 300 * nav.column, 116 + SELL_ROW * nav.row, Z_CURSOR);
    l.window(0, 102, 640, 378, Z_WINDOW);

    const uint16_t entry = inventory_get(shop_item_index());
    if (entry != INVENTORY_EMPTY)
        l.text(20, 66, item_name_text(inventory_entry_code(entry)), 7, Z_TEXT);
    l.window(0, 51, 640, 51, Z_WINDOW);
    // An emptied entry has no code or count to show, so the quantity window is dropped even if the
    // mode still asks for it.
    if (s.shop_mode != SHOP_MODE_SELL_QUANTITY || entry == INVENTORY_EMPTY) return;

    // Slides in from the side of the chosen column, 64 pixels a frame.
    const int32_t code = inventory_entry_code(entry);
    // Items sell for half price, rounded down by the shift: a price of 320 gives 160. A code
    // beyond the table yields 0 rather than an outside read.
    const uint32_t half = code < SHOP_PRICE_COUNT ? shop_prices[code] >> 1 : 0;
    const uint64_t gain = shop_total(s.shop_quantity, half);
    // The sum is formed in 64 bits so that it cannot wrap before the display lines below cap it at
    // the largest 32-bit value.
    const uint64_t after = money_get() + gain;
    const shop_entry as_entry = {0, uint32_t(code)};
    // The window settles over the column that was not chosen. For column 0 a delay of 5 puts it at
    // 640, just off the right edge, and 0 at 320; for column 1 it runs from -320 to 0.
    const int32_t x = nav.column == 0 ? 320 + 64 * s.slide_delay : -64 * s.slide_delay;
    label_value(l, x + 20, 120, T_QUANTITY, uint32_t(s.shop_quantity), 7, Z_POP_TEXT);
    label_value(l, x + 20, 154, T_TOTAL, uint32_t(gain > 0xFFFFFFFFu ? 0xFFFFFFFFu : gain), 7,
                Z_POP_TEXT);
    label_value(l, x + 20, 188, T_AFTER, uint32_t(after > 0xFFFFFFFFu ? 0xFFFFFFFFu : after), 7,
                Z_POP_TEXT);
    label_value(l, x + 20, 222, T_MONEY, money_get(), 7, Z_POP_TEXT);
    label_value(l, x + 20, 256, T_HELD, uint32_t(inventory_entry_count(entry)), 7, Z_POP_TEXT);
    label_value(l, x + 20, 290, T_EQUIPPED, uint32_t(shop_equipped(as_entry)), 7, Z_POP_TEXT);
    l.window(x, 102, 320, 222, Z_POP);
}

// The orb's description as the orb screen shows it: stars, points, abilities or
// statistic changes.
void draw_orb_info(const save_layout &l, uint32_t word) {
    // An orb word holds the id in its low byte and the points in the upper 24 bits.
    const int32_t id = int32_t(word & 0xFF);
    l.sprite(340, 116, 128, 32, 16, 16, orb_kind_category(id), Z_TEXT);
    l.text(364, 116, orb_name_text(id), 7, Z_TEXT);
    uint8_t d[ORB_DESCRIPTION_SIZE] = {};
    // Instead of working out the orb's effects here, this runs apply_orb_effect in describing mode
    // and reads the buffer afterwards. The buffer and flag must be set before the call and reset
    // after it: the global pointer refers to a local array that is gone once this function
    // returns.
    orb_description = d;
    orb_describe_flag = 1;
    apply_orb_effect(word);
    orb_describe_flag = 0;
    orb_description = nullptr;
    // One star for each level the orb can reach, at most eight; levels already gained use colour 6
    // and the rest colour 0.
    for (int32_t i = 0; i < d[ORB_DESC_MAX_LEVEL] && i < 8; i++)
        l.text(340 + 20 * i, 146, text(T_STAR), i < d[ORB_DESC_LEVEL] ? 6 : 0, Z_TEXT);
    // All 24 point bits set means mastered, so the figure is replaced by a word.
    if ((word >> 8) == 0xFFFFFF)
        l.text(340, 172, text(T_MASTERED), 6, Z_TEXT);
    else
        label_value(l, 340, 172, T_POINTS, word >> 8, 7, Z_TEXT);
    label_value(l, 340, 196, T_NEXT, le32(d + ORB_DESC_POINTS_NEEDED), 7, Z_TEXT);
    const int32_t code = orb_description_code;
    if (code == 1 || code == 2 || code == 3 || code == 19) {
        // Picks the text table for the ability names: code 1 uses table 0, code 2 table 1, codes 3
        // and 19 table 5. Other codes go on to the statistic changes below.
        const int32_t kind = code == 1 ? 0 : code == 2 ? 1 : 5;
        for (int32_t i = 0; i < ORB_DESC_PAIR_COUNT; i++) {
            // Each pair is an ability number and a flag; a zero flag dims the name. 0xFF marks an
            // unused pair, whose line stays blank because y follows the pair's index.
            const uint8_t ability = d[ORB_DESC_PAIRS + 2 * i];
            if (ability == 0xFF) continue;
            l.text(340, 222 + 22 * i, get_game_text(kind, ability, 8),
                   d[ORB_DESC_PAIRS + 2 * i + 1] ? 7 : 0, Z_TEXT);
        }
        return;
    }
    for (int32_t k = 0; k < 8; k++) {
        const int16_t v = int16_t(le16(d + ORB_DESC_STAT_SET + 2 * k));
        // Four statistics to a column: k = 5 is drawn at x 490, y 244.
        const int32_t x = 340 + 150 * (k / 4), y = 222 + 22 * (k % 4);
        l.text(x, y, text(T_STAT_0 + k), 5, Z_TEXT);
        if (v != 0) l.text(x + 40, y, text(v < 0 ? T_MINUS : T_PLUS), 7, Z_TEXT);
        // The sign is drawn as its own text because the number routine takes an unsigned value.
        // Losses use colour 2, gains 6, and zero the plain 7.
        l.number(x + 50, y, uint32_t(v < 0 ? -v : v), 3, v < 0 ? 2 : v > 0 ? 6 : 7, Z_TEXT);
        // The last two, HP and MP, are shown as percentages.
        if (k >= 6) l.text(x + 90, y, text(T_PERCENT), 7, Z_TEXT);
    }
}

void draw_sell_orbs(const save_layout &l) {
    const shop_screen_record &s = shop_screen;
    const navigator &nav = s.orb_nav;
    const int32_t shown = nav.scroll_state ? 11 : 10;
    l.clip(0, 102, 320, 378);
    for (int32_t r = 0; r < shown; r++) {
        const int32_t index = nav.top_row + r;
        if (index >= ORB_STOCK_COUNT) break;
        const uint32_t w = orb_stock_get(index);
        // As in the item list, a vacant cell leaves a gap so that rows and stock indices stay in
        // step.
        if (w == EMPTY_ORB) continue;
        const int32_t y = 112 + SELL_ROW * r;
        l.sprite(28, y, 128, 32, 16, 16, orb_kind_category(int32_t(w & 0xFF)), Z_TEXT);
        l.text(52, y, orb_name_text(int32_t(w & 0xFF)), 7, Z_TEXT);
    }
    l.unclip();
    l.scrollbar(10, ORB_STOCK_COUNT, nav.top_row, 300, 102, 17, 378, Z_TEXT);
    l.cursor(4, 116 + SELL_ROW * nav.row, Z_CURSOR);
    l.window(0, 102, 320, 378, Z_WINDOW);
    l.window(0, 51, 640, 51, Z_WINDOW);

    const uint32_t word = orb_stock_get(shop_orb_index());
    if (word != EMPTY_ORB) {
        draw_orb_info(l, word);
        // The remainder keeps the index within the 91 orb prices, whatever id the low byte holds.
        const uint32_t price = shop_prices[SHOP_ORB_PRICES + int32_t(word & 0xFF) % 91];
        const uint32_t sale = shop_orb_sale_value(word);
        // Widened before adding, so a large sum is capped for display instead of wrapping.
        const uint64_t after = uint64_t(money_get()) + sale;
        const shop_entry as_entry = {1, word & 0xFF};
        label_value(l, 340, 320, T_SALE, sale, 7, Z_TEXT);
        // A price of 1 is a special case that stays 1; otherwise the value is seventy times the
        // price, so 1200 shows 84000.
        label_value(l, 340, 344, T_MASTERED_VALUE, price == 1 ? 1u : 70u * price, 7, Z_TEXT);
        label_value(l, 340, 368, T_AFTER, uint32_t(after > 0xFFFFFFFFu ? 0xFFFFFFFFu : after), 7,
                    Z_TEXT);
        label_value(l, 340, 392, T_MONEY, money_get(), 7, Z_TEXT);
        label_value(l, 340, 416, T_HELD, uint32_t(shop_owned(as_entry)), 7, Z_TEXT);
        label_value(l, 340, 440, T_EQUIPPED, uint32_t(shop_equipped(as_entry)), 7, Z_TEXT);
    }
    l.window(320, 102, 320, 378, Z_WINDOW);
}

} // namespace

// Gives 6 for a better offer, 2 for a worse one and 7 for an equal one: 10 against 14 gives 6.
int32_t shop_compare_colour(int32_t current, int32_t offered) {
    return offered > current ? 6 : offered < current ? 2 : 7;
}

// Draws one frame from shop_screen, with the layout fetched once and handed down to every helper.
// A quantity mode shares the function of its list, so the list stays visible behind the count
// window. An unlisted mode shows only the title.
void shop_draw(void) {
    const save_layout &l = save_layout_current();
    draw_title(l);
    switch (shop_screen.shop_mode) {
    case SHOP_MODE_COMMANDS:
    case SHOP_MODE_SELL_CHOICE:
        draw_commands(l);
        break;
    case SHOP_MODE_BUY:
    case SHOP_MODE_BUY_QUANTITY:
        draw_buy(l);
        break;
    case SHOP_MODE_SELL_ITEMS:
    case SHOP_MODE_SELL_QUANTITY:
        draw_sell_items(l);
        break;
    case SHOP_MODE_SELL_ORBS:
        draw_sell_orbs(l);
        break;
    default:
        break;
    }
}
