// Target choice: where it starts from the action's targeting flags, the cursor's moves
// between actors by their place on the screen, one target or a side with the shoulder
// buttons and the sides or groups with left and right; and the hand cursor and the
// target pointer that show the choice.
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/init/battle_records.h"
#include "battle/rules/status.h"
#include "input/pad.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/btlmenu/btlmenu_reels.h"
#include "menu/menu_layer.h"

// Turns an action's targeting flags into a choice of one actor, one group or all valid actors, and
// draws the markers for it. begin_target_choice sets the mode and cursor once; run_target_choice
// then reloads the valid set, applies the pad and leaves the slot to mark in target_pointer, which
// btlmenu_draw_pointer places through actor_screen_pos. Modes 0 to 2 pick one target, freely, on
// the party's side or on the other; bit 4 widens that to 4 for all, 5 for the party's side and 6
// for the other. In the masks, bits 0-3 are the party's slots and 4-11 the other side's.
target_choice_record target_choice;
// Per actor slot: nonzero puts the pointer at the actor's anchor with variant 0, zero puts it to
// the left of the anchor with variant 1.
uint8_t home_facing[12];
int16_t cursor_x, cursor_y, pointer_variant;

namespace {

constexpr uint32_t PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;
constexpr uint32_t PAD_SHOULDER_A = 0x04, PAD_SHOULDER_B = 0x08;
constexpr uint32_t PAD_HIDE = 0x80;
// Enough moves for the longest walk: from slot 0 up to slot 11 takes 11, and a round of the other
// side's eight slots takes 8.
constexpr int32_t SEARCH_MOVES = 20;

// Short names for the shared records; writing through them changes the state the other menu files
// use.
btlmenu_choice_record &ch = btlmenu_choice;
target_choice_record &tc = target_choice;

void set_pointer(void) {
    tc.target_pointer = tc.target_cycle = ch.target_cursor;
}

// Forward on this side (0-3) or the other (4-11) until the cursor's bit is valid: 1 found.
bool search(bool other) {
    for (int32_t i = 0; i < SEARCH_MOVES; i++) {
        if (other)
            ch.target_cursor = uint8_t(ch.target_cursor >= 11 ? 4 : ch.target_cursor + 1);
        else
            ch.target_cursor = uint8_t((ch.target_cursor + 1) & 3);
        if (ch.target_set & (1u << ch.target_cursor)) return true;
    }
    return false;
}

bool group_has(int32_t g) {
    // Used before a move into a group, so that the choice does not land on a group without valid
    // targets.
    return (ch.target_set & side_masks[g]) != 0;
}

void to(int32_t mode, int32_t group) {
    ch.target_mode = uint8_t(mode);
    ch.target_group = uint8_t(group);
}

// Through the groups of a split layout on the choice's own side: the first key moves from
// group 0 to 2, else on to the other side's group 1; the second key back towards group 0.
// Held to its side, both keys only swap groups 0 and 2.
void walk_groups(bool first_key, int32_t other_mode, bool free, uint16_t f) {
    if (free) {
        if (first_key) {
            if (ch.target_group == 0) {
                if (group_has(2)) ch.target_group = 2;
            } else if (group_has(1)) {
                to(other_mode, 1);
            }
        } else if (ch.target_group == 0) {
            if (group_has(1)) to(other_mode, 1);
        } else if (group_has(0)) {
            ch.target_group = 0;
        }
    } else if (f & 0x01) {
        if (ch.target_group == 0) {
            if (group_has(2)) ch.target_group = 2;
        } else if (group_has(0)) {
            ch.target_group = 0;
        }
    }
}

// Left and right during a whole-side choice.
void switch_sides(void) {
    const bool right = menu_input_repeat1(PAD_RIGHT) != 0;
    const bool left = menu_input_repeat1(PAD_LEFT) != 0;
    if (!right && !left) return;
    // The sound answers the key press itself, so it also plays when the flags or an empty group
    // refuse the move.
    btlmenu_ui_sound(1);
    const int32_t L = battle_vars.layout_byte;
    const uint16_t f = ch.target_flags;
    // Crossing to the other side needs permission to move (0x01) and no hold to one side (0x10).
    const bool free = !(f & 0x10) && (f & 0x01);
    const bool split = L == 3 || (L >= 5 && L <= 7);
    // Both keys: right wins in the split layouts, left in layout 4.
    const bool go_right = right && !(L == 4 && left);
    // One of the two keys is known to be down here, so not going right means going left.
    const bool go_left = !go_right;
    if (ch.target_mode == 5) {
        // In the split layouts the party has groups 0 and 2 and the other side group 1, and right
        // leads round 0, 2, 1 and back to 0, with left the reverse. Layout 4 mirrors this: the
        // other side has groups 0 and 2, the party group 1, and left plays the part of right.
        if (split) {
            walk_groups(go_right, 6, free, f);
        } else if (L == 4) {
            if (free) {
                if (go_left && group_has(0)) to(6, 0);
                if (go_right && group_has(2)) to(6, 2);
            }
        } else if (free) {
            // In the remaining layouts either key just flips the side. The group is left alone,
            // since run_target_choice applies it only in layouts 3 to 7.
            ch.target_mode = 6;
        }
    } else if (ch.target_mode == 6) {
        if (split) {
            if (free) {
                if (go_right && group_has(0)) to(5, 0);
                if (go_left && group_has(2)) to(5, 2);
            }
        } else if (L == 4) {
            walk_groups(go_left, 5, free, f);
        } else if (free) {
            ch.target_mode = 5;
        }
    }
}

// The pointer steps through the chosen slots once per displayed frame.
void cycle(uint32_t mask, bool this_side) {
    // With drawing off the pointer holds still, so its pace follows the displayed frames. An empty
    // mask leaves the last slot in place.
    if (!menu_draw_enabled() || !mask) return;
    for (int32_t i = 0; i < SEARCH_MOVES; i++) {
        if (this_side)
            tc.target_cycle = uint8_t((tc.target_cycle + 1) & 3);
        else
            tc.target_cycle = uint8_t(tc.target_cycle >= 11 ? 4 : tc.target_cycle + 1);
        // With mask 0x0005 the pointer alternates between slots 0 and 2, passing over 1 and 3
        // within one call.
        if (mask & (1u << tc.target_cycle)) break;
    }
    tc.target_pointer = tc.target_cycle;
}

int32_t direction_of(uint32_t d) {
    // Directions count clockwise from up as 0, in the order nearest_target_in_direction expects.
    // No key, opposite keys or three keys at once match no case and give -1, which leaves the
    // cursor alone.
    switch (d) {
    case PAD_UP:
        return 0;
    case PAD_UP | PAD_RIGHT:
        return 1;
    case PAD_RIGHT:
        return 2;
    case PAD_RIGHT | PAD_DOWN:
        return 3;
    case PAD_DOWN:
        return 4;
    case PAD_DOWN | PAD_LEFT:
        return 5;
    case PAD_LEFT:
        return 6;
    case PAD_LEFT | PAD_UP:
        return 7;
    default:
        return -1;
    }
}

} // namespace

void load_target_set(void) {
    // Other values of mask_select leave target_set as it was.
    if (ch.mask_select == 0)
        ch.target_set = uncovered_mask;
    else if (ch.mask_select == 1)
        ch.target_set = targetable_mask;
}

int32_t target_group_of_cursor(void) {
    for (int32_t g = 0; g < 3; g++)
        if (side_masks[g] & ch.target_set & (1u << ch.target_cursor)) return g;
    return 0;
}

void seek_valid_target(int32_t mode) {
    if (ch.target_set == 0) return;
    // The mask drops bit 4, so a side choice (5 or 6) searches like its single form (1 or 2), and
    // mode 4 like mode 0.
    switch (mode & 3) {
    case 0:
        // A free choice stays on the cursor's side while that side has targets and then tries the
        // other. With the cursor on 5 and only slot 0 valid, the first search fails and leaves the
        // cursor on 9; the second goes 2, 3, 0 and finds it.
        if (ch.target_cursor > 3 || !(ch.target_set & 0x000F)) {
            if (search(true)) {
                set_pointer();
                return;
            }
        }
        search(false);
        break;
    case 1:
        // Held to the party's side: with nobody valid there the cursor stays, instead of crossing
        // over.
        if (ch.target_set & 0x000F) search(false);
        break;
    case 2:
        if ((ch.target_set & 0xFFF0) && search(true)) {
            set_pointer();
            return;
        }
        break;
    default:
        break;
    }
    set_pointer();
}

void begin_target_choice(void) {
    load_target_set();
    const uint16_t f = ch.target_flags;
    // Tells a party member's choice from an enemy's. A command window that is still opening counts
    // too, as the choice can begin before it is fully open.
    const bool party =
        btlmenu_is_open(COMMAND_WINDOW) || btlmenu_window_state(COMMAND_WINDOW) == WINDOW_OPENING;
    const bool held = (f & 0x10) != 0;
    const uint8_t own = party ? ch.active_member : uint8_t(ch.controlled_enemy + 4);
    // Flag 0x04 asks for more than one target, 0x40 then for all of them, and 0x02 starts on the
    // other side from the one acting. A party member with flags 0x12 gets mode 2 with the cursor
    // on slot 4; with flags 0 the choice starts free on the member itself.
    if (!(f & 0x04)) {
        const bool other = (f & 0x02) != 0;
        // For an enemy the other side is the party's.
        const bool party_side = party ? !other : other;
        ch.target_mode = held ? (party_side ? 1 : 2) : 0;
        ch.target_cursor = other ? (party ? 4 : 0) : own;
    } else if (!(f & 0x40)) {
        const bool other = (f & 0x02) != 0;
        const bool party_side = party ? !other : other;
        ch.target_mode = party_side ? 5 : 6;
        ch.target_cursor = party_side ? (party ? ch.active_member : 0) : 4;
        ch.target_group = uint8_t(target_group_of_cursor());
    } else {
        ch.target_mode = 4;
    }
    // The starting slot is a fixed guess and may hold nobody valid. Seek first and read the group
    // afterwards, because the group depends on the cursor's final place.
    if (!(ch.target_set & (1u << ch.target_cursor))) {
        seek_valid_target(ch.target_mode);
        ch.target_group = uint8_t(target_group_of_cursor());
    }
    set_pointer();
}

int32_t nearest_target_in_direction(int32_t slot, int32_t mode, int32_t direction) {
    const int32_t cx = actor_screen_pos[slot][0], cy = actor_screen_pos[slot][1];
    // Starting from the slot itself means that with no candidate the cursor simply stays.
    int32_t best = slot, best_distance = 32000;
    for (int32_t i = 0; i < 12; i++) {
        if (i == slot || !(ch.target_set & (1u << i))) continue;
        if (mode == 1 && i >= 3) continue;
        if (mode == 2 && i <= 2) continue;
        const int32_t x = actor_screen_pos[i][0], y = actor_screen_pos[i][1];
        const int32_t dx = cx > x ? cx - x : x - cx, dy = cy > y ? cy - y : y - cy;
        bool candidate = false;
        switch (direction) {
        case 0:
            // A straight direction accepts the quarter of the screen centred on it, where the
            // other axis differs by no more. A diagonal accepts the whole quadrant between its two
            // keys.
            candidate = dy >= dx && y <= cy;
            break;
        case 1:
            candidate = y <= cy && x >= cx;
            break;
        case 2:
            candidate = dx >= dy && x >= cx;
            break;
        case 3:
            candidate = y >= cy && x >= cx;
            break;
        case 4:
            candidate = dy >= dx && y >= cy;
            break;
        case 5:
            candidate = y >= cy && x <= cx;
            break;
        case 6:
            candidate = dx >= dy && x <= cx;
            break;
        case 7:
            candidate = y <= cy && x <= cx;
            break;
        default:
            break;
        }
        // Half the sum of the two offsets stands in for the true distance. With the default
        // anchors, down from slot 0 at (500, 120) finds slot 1 at (500, 176) with 28 before slot 2
        // with 56. The strict comparison gives a tie to the lower slot.
        const int32_t distance = (dx + dy) / 2;
        if (candidate && distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

uint32_t read_target_directions(void) {
    // With the key repeat on the pad says only that a pulse came, not for which bit.
    static const uint32_t BITS[4] = {PAD_UP, PAD_RIGHT, PAD_DOWN, PAD_LEFT};
    uint32_t d = 0;
    for (const uint32_t bit : BITS)
        if (pad_repeat(bit)) d |= bit;
    return d;
}

void run_target_choice(void) {
    // Reloaded on every call, so an actor who stops being targetable during the choice drops out
    // of the set before the cursor is checked.
    load_target_set();
    const uint32_t d = read_target_directions();
    const uint16_t f = ch.target_flags;
    // Runs before the switch below, so a change of side already shows in this call's pointer.
    if (ch.target_mode == 5 || ch.target_mode == 6) switch_sides();
    const int32_t L = battle_vars.layout_byte;
    switch (ch.target_mode) {
    case 0:
    case 1:
    case 2:
        // When the chosen actor is no longer valid this call only looks for a replacement; the
        // direction keys count again from the next one.
        if (!(ch.target_set & (1u << ch.target_cursor))) {
            seek_valid_target(ch.target_mode);
        } else if (d) {
            btlmenu_ui_sound(1);
            const int32_t dir = direction_of(d);
            if ((f & 0x01) && dir >= 0)
                ch.target_cursor =
                    uint8_t(nearest_target_in_direction(ch.target_cursor, ch.target_mode, dir));
        }
        tc.target_pointer = ch.target_cursor;
        break;
    case 4:
        if (menu_draw_enabled() && ch.target_set) {
            // Every valid target: the cycle runs over all twelve slots.
            for (int32_t i = 0; i < SEARCH_MOVES; i++) {
                tc.target_cycle = uint8_t((tc.target_cycle + 1) % 12);
                if (ch.target_set & (1u << tc.target_cycle)) break;
            }
            tc.target_pointer = tc.target_cycle;
        }
        break;
    case 5:
    case 6: {
        uint32_t m = ch.target_set;
        // In layouts 3 to 7 a side choice covers one group, so the other group on the same side is
        // left out of the pointer's round.
        if (L >= 3 && L <= 7) m &= side_masks[ch.target_group % 3];
        if (ch.target_mode == 5)
            cycle(m & 0x000F, true);
        else
            cycle(m & 0xFFF0, false);
        break;
    }
    default:
        break;
    }
    // Switching between one target and a side needs flag 0x08 as well as permission to move, and
    // is ruled out for actions that take all targets.
    if ((menu_input_repeat1(PAD_SHOULDER_A) || menu_input_repeat1(PAD_SHOULDER_B)) && (f & 0x08) &&
        (f & 0x01) && !(f & 0x40)) {
        btlmenu_ui_sound(1);
        if (!(ch.target_mode & 4)) {
            ch.target_mode |= 4;
            // From the free mode 0 the added bit gives 4, which means everyone, so the side is
            // taken from the slot the pointer marks. Modes 1 and 2 become 5 and 6 directly.
            if (ch.target_mode == 4) ch.target_mode = tc.target_pointer < 4 ? 5 : 6;
            ch.target_group = uint8_t(target_group_of_cursor());
        } else {
            // Back to one target: 5 becomes 1 and 6 becomes 2, and without the hold both become 0.
            // The cursor was not moved by the side choice, so the pointer returns to it in the
            // next call.
            ch.target_mode &= uint8_t(~4);
            if (!(f & 0x10)) ch.target_mode = 0;
        }
    }
}

// --- the hand cursor and the target pointer ---------------------------------------------------

namespace {

struct pointer_trail_record {
    int32_t x, y;
    uint32_t drawn;
} trail = {-256, -256, 0};

// The low resolution keeps the window art on one shared page and the high one on several, which is
// why the callers pass different texture positions for the two.
prim_batch *page_b(void) {
    return bm_lo() ? menu_slot_batch(MENU_SLOT_WIN_LO) : menu_textures.win_page_b;
}
prim_batch *page_a(void) {
    return bm_lo() ? menu_slot_batch(MENU_SLOT_WIN_LO) : menu_textures.win_page_a;
}
prim_batch *page_a_half(void) {
    return bm_lo() ? menu_slot_batch(MENU_SLOT_WIN_LO_HALF) : menu_textures.win_page_a_half;
}

void quad(prim_batch *b, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
          int32_t palette, float z) {
    // Screen size and texture size are the same w and h, so the art is drawn unscaled.
    menu_tex_quad(b, float(x), float(y), float(x + w), float(y + h), float(u), float(v),
                  float(u + w), float(v + h), palette, z);
}

} // namespace

void btlmenu_default_anchors(void) {
    for (int32_t i = 0; i < 12; i++) {
        const bool party = i < 4;
        const int32_t j = party ? i : i - 4;
        // Party slots stand in one column at x 500, the others in columns of three. Slot 8 has j =
        // 4, so column 1 and row 1: x = 120 + 120 = 240 and y = 110 + 70 = 180.
        actor_screen_pos[i][0] = int16_t(party ? 500 : 120 + 120 * (j / 3));
        actor_screen_pos[i][1] = int16_t(party ? 120 + 56 * j : 110 + 70 * (j % 3));
        home_facing[i] = 0;
    }
    // Low-resolution positions are half the size and include the origin, so btlmenu_draw_pointer
    // must not add the origin to them again.
    if (bm_lo())
        for (auto &p : actor_screen_pos) {
            p[0] = int16_t(btlmenu_state.origin_x + p[0] / 2);
            p[1] = int16_t(btlmenu_state.origin_y + p[1] / 2);
        }
}

void btlmenu_reset_pointer_trail(void) {
    trail = {-256, -256, 0};
}

void btlmenu_draw_pointer(void) {
    // The pointer belongs to target choice, when no window is active, and stays away while a large
    // effect runs.
    if (btlmenu_state.active_window != 0 || effect_busy) return;
    const int32_t lo = bm_lo();
    const btlmenu_state_record &s = btlmenu_state;
    const int32_t slot = tc.target_pointer % 12;
    int32_t x = actor_screen_pos[slot][0], y = actor_screen_pos[slot][1];
    if (home_facing[slot]) {
        pointer_variant = 0;
    } else {
        pointer_variant = 1;
        // Moves left by the pointer's own width, 48 or 24, so that its right edge meets the
        // anchor.
        x -= lo ? 24 : 48;
    }
    x &= ~1;
    y &= ~1;
    // Without a usable target the pointer goes to a fixed place near the lower left of the stage
    // and alternates between variants 2 and 1 every 8 frames.
    if (cursor_hidden || ch.target_invalid) {
        x = lo ? s.origin_x + 32 : 64;
        y = lo ? s.origin_y + 134 : 268;
        pointer_variant = (s.frame_counter & 8) ? 2 : 1;
    }
    // Stored before the bounds test, so the record holds the position even when the pointer is not
    // drawn.
    trail = {x, y, 1};
    // Keeps the pointer within the stage: 592 is 640 less its width of 48, and the low-resolution
    // limits are half of these plus the origin.
    const bool inside =
        lo ? x >= s.origin_x && x < s.origin_x + 296 && y >= s.origin_y + 16 && y < s.origin_y + 166
           : x >= 0 && x < 592 && y >= 32 && y < 332;
    if (!inside || !menu_draw_enabled()) return;
    const int32_t k = lo ? 1 : 0;
    switch (pointer_variant) {
    case 0:
        quad(page_b(), x, y, 48 >> k, 26 >> k, lo ? 200 : 144, lo ? 8 : 16, 1, 0.0101f);
        break;
    case 1:
        quad(page_b(), x, y, 48 >> k, 26 >> k, lo ? 224 : 192, lo ? 8 : 16, 1, 0.0101f);
        break;
    default:
        quad(page_a(), x, y, 48 >> k, 32 >> k, lo ? 40 : 80, lo ? 16 : 32, 7, 0.01f);
        break;
    }
    // The lower edge comes from the half-transparent page as a strip 8 high that starts 24 down,
    // overlapping the last two lines of the 26-high pointer. Its column follows the variant.
    const int32_t column = pointer_variant == 0 ? 0 : (lo ? 24 : 48);
    quad(page_a_half(), x, y + (24 >> k), 48 >> k, 8 >> k, column, lo ? 76 : 152, 1, 0.0101f);
}

namespace {

// The battle's fade to black darkens the menu's rows as well: one black quad as opaque as
// the veil over the stage.
void darken_menu_rows(void) {
    if (!battle_screen_faded || !menu_draw_enabled()) return;
    const btlmenu_state_record &s = btlmenu_state;
    // The fade level goes into the top byte as opacity over black: level 128 gives 0x80000000.
    const uint32_t black = uint32_t(uint8_t(battle_fade_level)) << 24;
    const uint32_t colours[4] = {black, black, black, black};
    if (bm_lo())
        menu_colour_quad(menu_textures.menu_fade_batch, float(s.origin_x), float(s.origin_y + 166),
                         float(s.origin_x + 320), float(s.origin_y + 240), colours, 0.0f);
    else
        menu_colour_quad(menu_textures.menu_fade_batch, 0.0f, 332.0f, 640.0f, 480.0f, colours,
                         0.0f);
}

} // namespace

void btlmenu_draw_hand(void) {
    const btlmenu_state_record &s = btlmenu_state;
    // Comes before the returns below, so the rows darken even with no windows loaded or no hand to
    // show.
    darken_menu_rows();
    if (!btlmenu_windows) return;
    const int32_t lo = bm_lo();
    const int32_t kind = s.active_window;
    const btlmenu_window *w =
        kind >= 0 && kind < BTLMENU_RECORD_KINDS ? &btlmenu_windows[kind] : nullptr;
    const navigator *n = nullptr;
    int32_t x = 0, y = 0;
    // The hand normally needs its window open, but the change and defend windows show it as soon
    // as they are active.
    bool shown = w && (btlmenu_is_open(kind) || kind == CHANGE_WINDOW || kind == DEFEND_WINDOW);
    switch (kind) {
    case COMMAND_WINDOW:
        n = member_navigator(NAV_COMMANDS);
        // In high resolution column 0 puts the hand at w->x - 36 and column 1 at w->x + 68:
        // columns are 88 apart, and the first gets 16 more to the left.
        x = w->x + (lo ? 44 : 88) * n->column - (lo ? 10 : 20) -
            (n->column == 0 ? (lo ? 8 : 16) : 0);
        y = w->y + (lo ? 12 : 24) * n->row + (lo ? 7 : 14);
        break;
    case CHANGE_WINDOW:
    case DEFEND_WINDOW:
        x = w->x - (lo ? 18 : 36);
        y = w->y + (lo ? 8 : 16);
        break;
    case ENEMY_SKILL_WINDOW:
        n = member_navigator(NAV_ENEMY_SKILLS);
        x = n->column ? (lo ? 120 : 240) : 0;
        // The list windows use fixed screen places, not the window record. The row is the one on
        // screen, without the scrolled top_row, so the hand stays within the visible lines.
        y = lo ? 16 * n->row + 182 : 32 * n->row + 364;
        break;
    case ITEM_WINDOW:
        n = member_navigator(NAV_ITEMS);
        x = lo ? 20 : 40;
        y = lo ? 16 * n->row + 182 : 32 * n->row + 364;
        break;
    case MAGIC_WINDOW:
        n = member_navigator(NAV_MAGIC);
        x = lo ? 78 * n->column - 3 : 156 * n->column - 6;
        y = lo ? 16 * n->row + 182 : 32 * n->row + 364;
        break;
    case SUMMON_WINDOW:
        n = member_navigator(NAV_SUMMONS);
        x = lo ? 30 : 60;
        y = lo ? 16 * n->row + 182 : 32 * n->row + 364;
        break;
    case ENEMY_COMMAND_WINDOW:
        n = &btlmenu_enemy_navigator;
        x = w->x - (lo ? 18 : 36);
        y = w->y + (lo ? 16 : 32) * n->row + (lo ? 8 : 16);
        break;
    case COIN_WINDOW:
        x = w->x - (lo ? 18 : 36);
        y = w->y + (lo ? 8 : 14);
        break;
    case ARENA_CONFIRM_WINDOW: {
        n = arena_question_navigator();
        // The second answer starts after the first, whose width depends on its text, so the
        // distance between the columns has to be measured.
        const int32_t answer = first_answer_width();
        x = w->x + (answer + (lo ? 32 : 64)) * n->column + (lo ? 10 : 20);
        y = w->y + (lo ? 31 : 62);
        break;
    }
    case ARENA_REEL_WINDOW:
        n = arena_reel_navigator();
        // The hand is withheld while the reels are in another substate than 0.
        shown = shown && arena_reel_substate == 0;
        x = w->x + (lo ? 72 : 144) * n->column + (lo ? 20 : 40);
        y = w->y + (lo ? 31 : 62);
        break;
    case LIMIT_WINDOW:
        n = member_navigator(NAV_LIMITS);
        x = w->x - (lo ? 18 : 36);
        y = w->y + (lo ? 15 : 30) * n->row + (lo ? 11 : 22);
        break;
    default:
        shown = false;
        break;
    }
    if (!shown) return;
    // The positions so far are relative to the low-resolution picture; the origin is added once
    // for all windows.
    if (lo) {
        x += s.origin_x;
        y += s.origin_y;
    }
    // The position is stored even when the next line keeps the hand from being drawn.
    cursor_x = int16_t(x);
    cursor_y = int16_t(y);
    if (pad_held(PAD_HIDE) || !menu_draw_enabled()) return;
    const int32_t k = lo ? 1 : 0;
    quad(page_b(), x, y, 48 >> k, 26 >> k, lo ? 224 : 192, lo ? 8 : 16, 1, 0.009f);
    quad(page_a_half(), x, y + (24 >> k), 48 >> k, 8 >> k, lo ? 24 : 48, lo ? 152 / 2 : 152, 1,
         0.009f);
}
