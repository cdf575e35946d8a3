// The member screens' shared drawing, texts, party steps, rebuild, sort and item data.
#include "menu/screens/screen_kit.h"

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "main/orbs.h"
#include "main/party_stats.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/popup.h"
#include "menu/status_panels.h"

namespace kit {

// Gives the member screens drawing calls in 640x480 coordinates that pick the normal or
// low-resolution routine by menu_low_res, with coordinates halved and rounded up for the latter.
// Texts are converted to the font code once and then served from a cache. The rest covers what the
// screens do between drawing: stepping to another party member, changing screens, recomputing
// stats after a change, sorting through callbacks and reading equipment records.
int32_t at(int32_t v) {
    return menu_low_res ? (v + 1) / 2 : v;
}

void window(int32_t x, int32_t y, int32_t w, int32_t h, float z) {
    menu_rect r;
    menu_rect_set(&r, at(x), at(y), at(w), at(h));
    if (menu_low_res)
        menu_draw_window_lo(&r, z);
    else
        menu_draw_window(&r, z);
}

// Takes a rectangle in 640x480 units and scales it, unlike box below.
void window(const menu_rect &r, float z) {
    window(r.x, r.y, r.w, r.h, z);
}

// The rectangle is used as it stands, so it must already be in the coordinates of the current
// display.
void box(const menu_rect &r, float z) {
    if (menu_low_res)
        menu_draw_window_lo(&r, z);
    else
        menu_draw_window(&r, z);
}

void text(int32_t x, int32_t y, const uint8_t *t, int32_t colour, float z) {
    // Lookups such as element_name give null for a bad index, and that draws nothing.
    if (!t) return;
    if (menu_low_res)
        menu_draw_text_lo(at(x), at(y), t, colour, z);
    else
        menu_draw_text(x, y, t, colour, z);
}

// Measured in 640x480 units in both modes, so the result can be added to coordinates before they
// are scaled.
int32_t text_width(const uint8_t *t) {
    if (!t) return 0;
    return menu_low_res ? 2 * menu_text_width_lo(t) : menu_text_width(t);
}

void number(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour, float z) {
    if (menu_low_res)
        menu_draw_number_lo(at(x), at(y), value, int8_t(digits), int8_t(colour), z);
    else
        menu_draw_number(x, y, value, int8_t(digits), int8_t(colour), z);
}

void padded(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour, float z) {
    if (menu_low_res)
        menu_draw_number_padded_lo(at(x), at(y), value, uint8_t(digits), uint8_t(colour), z);
    else
        menu_draw_number_padded(x, y, value, uint8_t(digits), uint8_t(colour), z);
}

void cursor(int32_t x, int32_t y, float z) {
    if (menu_low_res)
        menu_draw_cursor_lo(at(x), at(y), z);
    else
        menu_draw_cursor(x, y, z);
}

void face(int32_t x, int32_t y, int32_t slot, float z) {
    if (menu_low_res)
        menu_draw_face_lo(at(x), at(y), slot, z);
    else
        menu_draw_face(x, y, slot, z);
}

void panel(int32_t x, int32_t y, int32_t slot, float z) {
    // 0xFF marks an empty party slot, which has no panel to draw.
    if (party_slot_id(slot) == 0xFF) return;
    if (menu_low_res)
        menu_draw_party_panel_lo(at(x), at(y), slot, z);
    else
        menu_draw_party_panel(x, y, slot, z);
}

void symbol(int32_t x, int32_t y, int32_t code, int32_t palette, float z) {
    if (menu_low_res)
        menu_draw_symbol_lo(at(x), at(y), code, palette, z);
    else
        menu_draw_symbol(x, y, code, palette, z);
}

// Only the position is scaled; the source area and its size are passed on unchanged.
void sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h, int32_t palette,
            float z) {
    if (menu_low_res)
        menu_draw_sprite_lo(at(x), at(y), u, v, w, h, palette, 0, 0, z);
    else
        menu_draw_sprite(x, y, u, v, w, h, palette, 0, 0, z);
}

void bar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) {
    // An empty gauge comes out with width 0 and is left out.
    if (w <= 0) return;
    if (menu_low_res)
        menu_draw_gradient_bar_lo(at(x), at(y), at(w), at(h), colour, z);
    else
        menu_draw_gradient_bar(x, y, w, h, colour, z);
}

void gauge_frame(int32_t x, int32_t y, float z) {
    sprite(x, y, 136, 8, 64, 8, 7, z);
}

void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) {
    menu_rect r;
    menu_rect_set(&r, at(x), at(y), at(w), at(h));
    if (menu_low_res)
        menu_fill_rect_lo(&r, colour, z);
    else
        menu_fill_rect(&r, colour, z);
}

void track(int32_t x, int32_t y, int32_t w, int32_t h, float z) {
    menu_rect r;
    menu_rect_set(&r, at(x), at(y), at(w), at(h));
    if (menu_low_res)
        menu_draw_scroll_track_lo(&r, z);
    else
        menu_draw_scroll_track(&r, z);
}

void bevel(int32_t x, int32_t y, int32_t w, int32_t h, float z) {
    menu_rect r;
    menu_rect_set(&r, at(x), at(y), at(w), at(h));
    if (menu_low_res)
        menu_draw_bevel_lo(&r, z);
    else
        menu_draw_bevel(&r, z);
}

void scrollbar(int32_t visible, int32_t total, int32_t top, int32_t x, int32_t y, int32_t w,
               int32_t h, float z) {
    scrollbar_info s{int16_t(visible), int16_t(total), int16_t(top),  int16_t(at(x)),
                     int16_t(at(y)),   int16_t(at(w)), int16_t(at(h))};
    if (menu_low_res)
        menu_draw_scrollbar_lo(&s, z);
    else
        menu_draw_scrollbar(&s, z);
}

// Pair each call with unclip, or later drawing stays cut to this area.
void clip(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (menu_low_res)
        menu_flush_clip_lo(at(x), at(y), at(w), at(h));
    else
        menu_flush_clip(x, y, w, h);
}

void unclip(void) {
    if (menu_low_res)
        menu_flush_unclip_lo();
    else
        menu_flush_unclip();
}

void switcher_frame(void) {
    if (menu_low_res)
        menu_transition_frame_lo(0);
    else
        menu_transition_frame(0);
}

// The text must not be null. The returned codes belong to the cache, which drops no entry, so
// callers may keep the pointer.
const uint8_t *fixed(const char *ascii) {
    // The callers' texts are literals, found again by their address first: a key made and
    // looked up in the tree for every text of every frame cost more than drawing them.
    using entry = std::pair<const std::string, std::vector<uint8_t>>;
    // Map nodes do not move when others are added, so the addresses kept in by_address stay good.
    // std::less<> allows a lookup by string_view without building a string.
    static std::map<std::string, std::vector<uint8_t>, std::less<>> made;
    static std::unordered_map<const char *, const entry *> by_address;
    auto known = by_address.find(ascii);
    // The text is compared as well, since a buffer at the same address may hold other characters
    // by now.
    if (known != by_address.end() && strcmp(known->second->first.c_str(), ascii) == 0)
        return known->second->second.data();
    auto found = made.find(std::string_view(ascii));
    if (found == made.end()) {
        // Two bytes more than the text has characters, as the conversion is not told the size of
        // the buffer.
        std::vector<uint8_t> code(strlen(ascii) + 2);
        ascii_to_font_code(code.data(), ascii);
        found = made.emplace(ascii, std::move(code)).first;
    }
    // Also replaces an outdated entry when the address was known with another text.
    by_address[ascii] = &*found;
    return found->second.data();
}

const uint8_t *element_name(int32_t i) {
    static const char *const NAMES[9] = {"Fire",  "Ice",   "Bolt", "Earth", "Poison",
                                         "Grav.", "Water", "Wind", "Holy"};
    // The names are literals with fixed addresses, so after its first use each is found by the
    // quick lookup.
    return i >= 0 && i < 9 ? fixed(NAMES[i]) : nullptr;
}

const uint8_t *status_name(int32_t i) {
    static const char *const NAMES[27] = {
        "Death",      "Near death", "Sleep",   "Poison",   "Sadness",   "Fury",    "Confu",
        "Silence",    "Haste",      "Slow",    "Stop",     "Frog",      "Small",   "Slow-numb",
        "Petrify",    "Regen",      "Barrier", "MBarrier", "Reflect",   "Dual",    "Shield",
        "D.Sentence", "Manip.",     "Berserk", "Peerless", "Paralysis", "Darkness"};
    return i >= 0 && i < 27 ? fixed(NAMES[i]) : nullptr;
}

} // namespace kit

// Direction is 1 or -1. The nearest filled slot that way is returned, or the same slot if no other
// is filled.
int32_t party_slot_step(int32_t slot, int32_t direction) {
    for (int32_t k = 1; k < PARTY_SLOT_COUNT; k++) {
        // In C++ the remainder of a negative number is negative, hence the added 3. From slot 0
        // going back, k = 1 gives 2 and k = 2 gives 1.
        const int32_t s = ((slot + direction * k) % 3 + 3) % 3;
        if (party_slot_id(s) != 0xFF) return s;
    }
    return slot;
}

// True means that a page button was pressed, not that the slot changed: with a single member the
// sound plays and slot keeps its value. Page up wins when both are pressed.
bool party_slot_page(int32_t &slot) {
    int32_t direction = 0;
    if (menu_input_repeat1(MENU_PAD_PAGE_UP))
        direction = -1;
    else if (menu_input_repeat1(MENU_PAD_PAGE_DOWN))
        direction = 1;
    if (!direction) return false;
    menu_play_sound(1);
    slot = party_slot_step(slot, direction);
    return true;
}

void screen_return_to_main(void) {
    menu_set_transition(MENU_TRANSITION_CLOSE_OUT, 0);
    menu_set_next_screen(MENU_SCREEN_MAIN);
}

void screen_switch_to(int32_t screen) {
    menu_set_transition(MENU_TRANSITION_SWAP_OUT, screen);
    menu_set_next_screen(screen);
}

// Screens draw first and ask this before reading buttons, so that a press meant for a popup does
// not reach them as well.
int32_t screen_input_open(void) {
    return menu_transition_state() == MENU_TRANSITION_SCREEN && menu_popup_state() == 0;
}

// Both stat steps work on the one slot, but the orb modifiers are computed for the whole party, so
// they come last.
void member_rebuild(int32_t slot) {
    party_recompute_stats(slot);
    recompute_member_stats(slot);
    compute_party_orb_modifiers();
}

void party_rebuild_all(void) {
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++) {
        party_recompute_stats(s);
        recompute_member_stats(s);
    }
    // This call takes no slot, so one run after the loop serves all members.
    compute_party_orb_modifiers();
}

// Sorts through index callbacks, so the elements stay in the caller's storage behind record. A
// positive compare means that its first index belongs after its second. Equal elements may change
// their order. Returns 1 when sorted and 0 when the stack of ranges filled up, which leaves the
// data only partly sorted.
int32_t menu_quicksort(void *record, uint32_t count, menu_sort_compare compare,
                       menu_sort_swap swap) {
    // Also keeps count - 1 from wrapping round when count is 0.
    if (count < 2) return 1;
    uint32_t stack_lo[MENU_SORT_STACK], stack_hi[MENU_SORT_STACK];
    int32_t depth = 0;
    stack_lo[depth] = 0;
    stack_hi[depth++] = count - 1;
    while (depth > 0) {
        depth--;
        uint32_t lo = stack_lo[depth], hi = stack_hi[depth];
        // The element at lo is the pivot. i climbs past elements not above it, j descends past
        // those not below it, and a pair that stops both is swapped.
        uint32_t i = lo + 1, j = hi;
        while (i < j) {
            while (i < j && compare(i, lo, record) <= 0)
                i++;
            while (i <= j && compare(lo, j, record) <= 0)
                j--;
            if (i < j) {
                swap(i, j, record);
                i++;
                j--;
            }
        }
        // Puts the pivot between the two parts. For 3, 1, 2 the scans meet at index 2, this swap
        // gives 2, 1, 3, and only indices 0 to 1 remain to be sorted.
        if (compare(lo, j, record) > 0) swap(lo, j, record);
        if (j > lo) j--;
        // Exchanges the two ranges if the left one is shorter, so that the longer is pushed first
        // and the shorter is popped next. This keeps the stack's depth near the base-2 logarithm
        // of count.
        if (j > lo && hi > i && (j - lo) < (hi - i)) {
            const uint32_t a = lo, b = j;
            lo = i;
            j = hi;
            i = a;
            hi = b;
        }
        // Ranges of a single element are already in order and are not pushed. The pop above freed
        // an entry, so this push has room.
        if (j > lo) {
            stack_lo[depth] = lo;
            stack_hi[depth++] = j;
        }
        if (hi > i) {
            if (depth >= MENU_SORT_STACK) return 0;
            stack_lo[depth] = i;
            stack_hi[depth++] = hi;
        }
        if (depth >= MENU_SORT_STACK) return 0;
    }
    return 1;
}

// Kind 0 is a weapon, 1 armour and 2 an accessory, each with the mask at another offset in its
// record. Another kind or a missing record gives 0, so no bit is set.
uint16_t equip_mask(int32_t kind, int32_t index) {
    const uint8_t *rec = nullptr;
    int32_t field = 0;
    if (kind == 0) {
        rec = kernel_weapon_record(index);
        field = 14;
    } else if (kind == 1) {
        rec = kernel_armour_record(index);
        field = 18;
    } else if (kind == 2) {
        rec = kernel_accessory_record(index);
        field = 12;
    }
    return rec ? le16(rec + field) : 0;
}

// Points into the kernel record itself, not to a copy. Accessories and unknown kinds give null,
// which save_draw_slot_strip takes as nothing to draw.
const uint8_t *slot_layout(int32_t kind, int32_t index) {
    if (kind == 0) {
        const uint8_t *rec = kernel_weapon_record(index);
        return rec ? rec + WEAPON_SLOT_KINDS : nullptr;
    }
    if (kind == 1) {
        const uint8_t *rec = kernel_armour_record(index);
        return rec ? rec + ARMOUR_SLOT_KINDS : nullptr;
    }
    return nullptr;
}
