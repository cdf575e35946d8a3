// What the member screens of the normal menu share: drawing in 640x480 figures through
// the copy of the display mode in use, fixed texts, the party-slot step, the return to
// the main menu, the statistics rebuild after an equipment or orb change, the in-place
// sort through index callbacks, and the item data the screens read.
#pragma once

#include <cstdint>

#include "menu/game_ops.h" // item_restriction_word
#include "menu/menu_layer.h"
#include "menu/navigator.h"

namespace kit {

// Halves a 640x480 figure for the 320x240 copy.
int32_t at(int32_t v);
void window(int32_t x, int32_t y, int32_t w, int32_t h, float z);
void window(const menu_rect &r, float z);
// A window of a screen's own table, whose figures are already those of the mode in use.
void box(const menu_rect &r, float z);
void text(int32_t x, int32_t y, const uint8_t *t, int32_t colour, float z);
int32_t text_width(const uint8_t *t);
void number(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour, float z);
void padded(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour, float z);
void cursor(int32_t x, int32_t y, float z);
void face(int32_t x, int32_t y, int32_t slot, float z);
void panel(int32_t x, int32_t y, int32_t slot, float z);
void symbol(int32_t x, int32_t y, int32_t code, int32_t palette, float z);
void sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h, int32_t palette,
            float z);
void bar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z);
// The 64x8 frame over a gauge bar: the cell the main menu's bars wear.
void gauge_frame(int32_t x, int32_t y, float z);
void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z);
void track(int32_t x, int32_t y, int32_t w, int32_t h, float z);
void bevel(int32_t x, int32_t y, int32_t w, int32_t h, float z);
void scrollbar(int32_t visible, int32_t total, int32_t top, int32_t x, int32_t y, int32_t w,
               int32_t h, float z);
void clip(int32_t x, int32_t y, int32_t w, int32_t h);
void unclip(void);
// The switcher's frame, which every screen draws first.
void switcher_frame(void);

// A plain text in the game's character code, made once and kept.
const uint8_t *fixed(const char *ascii);

// The nine element names and the 27 status names the status and orb screens show.
const uint8_t *element_name(int32_t i);
const uint8_t *status_name(int32_t i);

} // namespace kit

// The next occupied party slot from `slot` in direction +1 or -1, wrapping over 0-2;
// `slot` itself when no other is occupied.
int32_t party_slot_step(int32_t slot, int32_t direction);
// Page up or down (repeat) steps `slot` to the previous or next occupied slot with sound 1;
// false when neither was pressed.
bool party_slot_page(int32_t &slot);
// The switcher's return to the main menu.
void screen_return_to_main(void);
// The switcher's slide to another member screen.
void screen_switch_to(int32_t screen);
// 1 while a screen may take input: no transition runs and no popup is shown.
int32_t screen_input_open(void);
// After an equipment or orb change: the slot's base and orb statistics, then the
// party-wide orb modifiers.
void member_rebuild(int32_t slot);
// The same for the three slots.
void party_rebuild_all(void);

// --- the in-place sort --------------------------------------------------------------------

// compare(x, y, record) is -1, 0 or 1 (x first when below 0); swap exchanges elements x and y.
using menu_sort_compare = int32_t (*)(uint32_t x, uint32_t y, void *record);
using menu_sort_swap = void (*)(uint32_t x, uint32_t y, void *record);
constexpr int32_t MENU_SORT_STACK = 64;
// 1 when sorted; 0 when the stack of 64 ranges overflowed (the elements stay partly
// sorted).
int32_t menu_quicksort(void *record, uint32_t count, menu_sort_compare compare,
                       menu_sort_swap swap);

// --- item data ------------------------------------------------------------------------------

// Equip mask (bit n for character id n) of a weapon, armour or accessory by kind 0-2 and
// index within the kind; 0 for none.
uint16_t equip_mask(int32_t kind, int32_t index);
// The 8-byte slot layout of a weapon (kind 0) or armour (kind 1), or null.
const uint8_t *slot_layout(int32_t kind, int32_t index);
