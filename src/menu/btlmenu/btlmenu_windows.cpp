// The battle menu's windows: one record per kind in each layout, the opening and closing
// animation, the focus and input rules of an update step, and the drawing of every window
// that is not closed, each clipped to its visible part.
#include "battle/battle.h"
#include "battle/fx/fx_world.h"
#include "battle/rules/gauges.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "input/pad.h"
#include "main/main.h"
#include "main/text.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/btlmenu/btlmenu_reels.h"
#include "menu/menu_layer.h"

// Indexed by window kind. This array covers more kinds than the layout tables do, so a kind at or
// past BTLMENU_RECORD_KINDS has a state here but no record to read, and each use of
// btlmenu_windows[kind] has to be guarded by that bound.
uint8_t btlmenu_window_states[BTLMENU_WINDOW_KINDS];
// Points at the layout table in use, table_hi or table_lo, and is null until
// btlmenu_select_layout_tables runs. Opening a window and the update step select a table on
// demand; the drawing just returns while it is null.
btlmenu_window *btlmenu_windows;

prim_batch *btlmenu_texture(int32_t index);

namespace {

// While held, every window but the status one is left undrawn and the update step marks the input
// as taken. The windows keep their states and go on animating.
constexpr uint32_t PAD_HIDE = 0x80;
constexpr uint32_t PAD_SWITCH = 0x10;

// Expands to two initialisers, the box count and the box array, so that one macro argument of W
// fills both fields. Box values are left, top, right and bottom relative to the window, not a
// width and height; the drawing subtracts to get the size.
#define BOX1(l, t, r, b)                                                                           \
    1, {                                                                                           \
        {l, t, r, b}, {                                                                            \
            0, 0, 0, 0                                                                             \
        }                                                                                          \
    }
#define BOX2(l, t, r, b, l2, t2, r2, b2)                                                           \
    2, {                                                                                           \
        {l, t, r, b}, {                                                                            \
            l2, t2, r2, b2                                                                         \
        }                                                                                          \
    }
#define NOBOX                                                                                      \
    0, {                                                                                           \
        {0, 0, 0, 0}, {                                                                            \
            0, 0, 0, 0                                                                             \
        }                                                                                          \
    }
// The four zeros are the animated size and the clip offset. They are worthless until
// btlmenu_open_window sets them, so a window must be opened through it and not by writing its
// state alone.
#define W(x, y, w, h, boxes)                                                                       \
    { x, y, w, h, 0, 0, 0, 0, boxes }

// The records are changed in place (positions, sizes) and kept between battles.
btlmenu_window table_hi[BTLMENU_RECORD_KINDS] = {
    W(0, 332, 640, 112, BOX2(0, 0, 274, 112, 274, 0, 640, 112)),
    W(144, 340, 110, 112, BOX1(0, 0, 112, 112)),
    W(48, 340, 112, 48, BOX1(0, 0, 112, 48)),
    W(48, 340, 112, 48, BOX1(0, 0, 112, 48)),
    W(0, 348, 640, 112, BOX2(0, 0, 502, 112, 502, 0, 640, 112)),
    W(0, 348, 640, 112, BOX1(0, 0, 640, 112)),
    W(0, 348, 640, 112, BOX2(0, 0, 502, 112, 502, 0, 640, 112)),
    W(0, 348, 640, 112, BOX2(0, 0, 502, 112, 502, 0, 640, 112)),
    W(0, 332, 640, 120, NOBOX),
    W(0, 348, 640, 120, BOX1(0, 0, 640, 120)),
    W(0, 332, 640, 120, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(100, 340, 440, 112, BOX1(0, 0, 240, 112)),
    W(100, 348, 328, 116, BOX1(0, 0, 328, 116)),
    W(160, 356, 380, 112, BOX1(0, 0, 380, 112)),
    W(192, 16, 256, 48, BOX1(0, 0, 256, 48)),
    W(0, 284, 640, 48, BOX1(0, 0, 640, 48)),
    W(160, 348, 272, 112, BOX1(0, 0, 272, 112)),
    W(32, 16, 576, 48, BOX1(0, 0, 576, 48)),
    W(0, 348, 640, 112, BOX1(0, 0, 640, 112)),
    W(0, 348, 640, 112, BOX1(0, 0, 640, 112)),
    W(0, 348, 640, 112, BOX1(0, 0, 640, 112)),
};

// Row order is the window kind and must match table_hi row for row, as the same index is used in
// either. Values are mostly half of those in table_hi, but one cannot be derived from the other:
// kind 19 has x 40 here against 100 there.
btlmenu_window table_lo[BTLMENU_RECORD_KINDS] = {
    W(0, 166, 320, 56, BOX2(0, 0, 137, 56, 137, 0, 320, 56)),
    W(72, 170, 55, 56, BOX1(0, 0, 56, 56)),
    W(24, 170, 56, 24, BOX1(0, 0, 56, 24)),
    W(24, 170, 56, 24, BOX1(0, 0, 56, 24)),
    W(0, 174, 320, 56, BOX2(0, 0, 251, 56, 251, 0, 320, 56)),
    W(0, 174, 320, 56, BOX1(0, 0, 320, 56)),
    W(0, 174, 320, 56, BOX2(0, 0, 251, 56, 251, 0, 320, 56)),
    W(0, 174, 320, 56, BOX2(0, 0, 251, 56, 251, 0, 320, 56)),
    W(0, 166, 320, 60, NOBOX),
    W(0, 174, 320, 60, BOX1(0, 0, 320, 60)),
    W(0, 166, 320, 60, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(0, 0, 0, 0, NOBOX),
    W(40, 170, 220, 56, BOX1(0, 0, 120, 56)),
    W(50, 174, 164, 58, BOX1(0, 0, 164, 58)),
    W(80, 178, 190, 56, BOX1(0, 0, 190, 56)),
    W(96, 8, 128, 24, BOX1(0, 0, 128, 24)),
    W(0, 142, 320, 24, BOX1(0, 0, 320, 24)),
    W(80, 174, 136, 56, BOX1(0, 0, 136, 56)),
    W(16, 8, 288, 24, BOX1(0, 0, 288, 24)),
    W(0, 174, 320, 56, BOX1(0, 0, 320, 56)),
    W(0, 174, 320, 56, BOX1(0, 0, 320, 56)),
    W(0, 174, 320, 56, BOX1(0, 0, 320, 56)),
};

#undef W
#undef NOBOX
#undef BOX1
#undef BOX2

// One depth for all boxes of a window; a kind not listed gets 0. The caption in
// draw_change_content uses 0.401, set just beside the 0.4 of its box, so the two values have to be
// changed together.
float kind_depth(int32_t kind) {
    switch (kind) {
    case 0:
        return 0.6f;
    case 1:
    case 19:
        return 0.5f;
    case 21:
        return 0.3f;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 20:
    case 24:
    case 26:
    case 27:
    case 28:
        return 0.4f;
    default:
        return 0.0f;
    }
}

// Centres the visible part in the full window, so it grows from and shrinks to the middle. For a
// 640x112 window at size 2x2 the offset is 320 - 1 = 319 across and 56 - 1 = 55 down. Call it
// after each change of the current size.
void set_clip(btlmenu_window &w) {
    w.clip_x = int16_t(w.width / 2 - w.cur_width / 2);
    w.clip_y = int16_t(w.height / 2 - w.cur_height / 2);
}

// One frame of growth from the 2x2 that btlmenu_open_window sets. The status window in the large
// layout gains 640 / 45 = 14 across and 1 down, so its height decides: 2 + 111 passes 112 on step
// 111. A 640x112 window of another kind gains 128 and 22; the width passes on step 5, but the
// height is exactly 112 then and passes only on step 6.
void opening_step(int32_t kind) {
    btlmenu_window &w = btlmenu_windows[kind];
    if (kind == STATUS_WINDOW) {
        w.cur_width = int16_t(w.cur_width + w.width / 45);
        w.cur_height = int16_t(w.cur_height + 1);
    } else {
        w.cur_width = int16_t(w.cur_width + w.width / 5);
        w.cur_height = int16_t(w.cur_height + w.height / 5);
    }
    // The test has to come before the clamps, because a clamped size is never greater than the
    // full one. A side that is done early is clamped, then passes again on each later step, so it
    // waits for the other. A record of size 0 opens on its first step, since 2 is already greater
    // than 0.
    if (w.cur_width > w.width && w.cur_height > w.height) btlmenu_window_states[kind] = WINDOW_OPEN;
    if (w.cur_width > w.width) w.cur_width = w.width;
    if (w.cur_height > w.height) w.cur_height = w.height;
    set_clip(w);
}

// Takes a quarter of the full size off per frame. The division rounds down, so some sizes need a
// fifth step: a width of 110 loses 27 each time and is still 2 after four steps, while a height of
// 112 is at 0 by then. The side that ends first is held at 1 and falls below 1 again on the next
// step, so both tests can hold together.
void closing_step(int32_t kind) {
    btlmenu_window &w = btlmenu_windows[kind];
    w.cur_width = int16_t(w.cur_width - w.width / 4);
    w.cur_height = int16_t(w.cur_height - w.height / 4);
    if (w.cur_width < 1 && w.cur_height < 1) btlmenu_window_states[kind] = WINDOW_CLOSED;
    if (w.cur_width < 1) w.cur_width = 1;
    if (w.cur_height < 1) w.cur_height = 1;
    set_clip(w);
}

bool member_slot_empty(void) {
    // 0xFF is the mark of a slot without a character.
    return party_slot_character(btlmenu_choice.active_member) == 0xFF;
}

// Runs at the start of both the update and the drawing, so a member who leaves between the two is
// noticed before the menu is drawn. The windows are only set to closing here; they shrink in later
// update steps.
void close_if_member_gone(void) {
    if (btlmenu_window_states[COMMAND_WINDOW] != WINDOW_CLOSED && member_slot_empty())
        btlmenu_close_all_but_status();
}

// The layer's batches and the menu's own drawn and emptied, the viewport back to the
// layout rectangle.
void flush_window(void) {
    app_record *app = app_get();
    menu_texture_table &t = menu_textures;
    const bool lo = btlmenu_state.low_res != 0;
    // Each batch is emptied as soon as it is submitted, so the next window starts with nothing
    // left over from the one before.
    auto submit = [app](prim_batch *b) {
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    };
    // The first group goes out in render mode 0 and the blended batches follow in mode 1, so
    // blending falls on top of what is already there. A new batch must be added to the group that
    // matches its mode.
    gfx_set_render_mode(0, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    submit(t.gouraud_opaque);
    if (lo) {
        submit(menu_slot_batch(MENU_SLOT_FONT_LO));
        submit(menu_slot_batch(MENU_SLOT_WIN_LO));
        // Textures 6 to 8 belong to the small layout and 0 to 5 to the large one.
        for (int32_t i = 6; i < 9; i++)
            submit(btlmenu_texture(i));
    } else {
        for (prim_batch *b :
             {t.font_page_a, t.font_page_b, t.win_page_a, t.win_page_b, t.win_page_c, t.win_page_d})
            submit(b);
        for (int32_t i = 0; i < 6; i++)
            submit(btlmenu_texture(i));
    }
    gfx_set_render_mode(1, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (prim_batch *b : {t.flat_half, t.flat_add, t.gouraud_half, t.gouraud_add})
        submit(b);
    submit(lo ? menu_slot_batch(MENU_SLOT_WIN_LO_HALF) : t.win_page_a_half);
    submit(t.menu_fade_batch);
    // The viewport goes back only after all submits, so that the batches are still cut to the
    // window that queued them.
    const btlmenu_state_record &s = btlmenu_state;
    if (app) gfx_set_viewport(s.origin_x, s.origin_y, s.width, s.height, app);
}

// Only fully open lists count. The status window therefore keeps its full height while a list is
// still growing, and has it back as soon as the list starts to close.
bool any_list_open(void) {
    for (int32_t k : {ENEMY_SKILL_WINDOW, ITEM_WINDOW, MAGIC_WINDOW, SUMMON_WINDOW})
        if (btlmenu_window_states[k] == WINDOW_OPEN) return true;
    return false;
}

void draw_change_content(int32_t kind) {
    const btlmenu_window &w = btlmenu_windows[kind];
    const int32_t lo = bm_lo();
    const int32_t x = w.x + w.boxes[0][0], y = w.y + w.boxes[0][1];
    const bool change = kind == CHANGE_WINDOW;
    const int32_t dx = change ? 16 : 18;
    const uint8_t *text = get_game_text(5, change ? 18 : 19, 8);
    int32_t colour = 7;
    if (change && battle_vars.layout_byte >= 3 && battle_vars.layout_byte <= 8) colour = 0;
    // The record holds layout positions; the text routines take 640x480 ones.
    const int32_t px = lo ? 2 * (x + dx / 2) : x + dx, py = lo ? 2 * (y + 7) : y + 14;
    bm_text(px, py, text, colour, 0.401f);
}

// Adds the content over the boxes already queued by btlmenu_draw_windows. A kind without a case
// shows its boxes alone.
void draw_content(int32_t kind) {
    switch (kind) {
    case STATUS_WINDOW:
        draw_status_window();
        break;
    case COMMAND_WINDOW:
        draw_command_window();
        break;
    case CHANGE_WINDOW:
    case DEFEND_WINDOW:
        draw_change_content(kind);
        break;
    case ENEMY_SKILL_WINDOW:
        draw_enemy_skill_window();
        break;
    case ITEM_WINDOW:
        draw_item_window();
        break;
    case MAGIC_WINDOW:
        draw_magic_window();
        break;
    case SUMMON_WINDOW:
        draw_summon_window();
        break;
    case ENEMY_COMMAND_WINDOW:
        draw_enemy_command_window();
        break;
    case LIMIT_WINDOW:
        draw_limit_window();
        break;
    case PREVIEW_WINDOW:
        draw_preview_window();
        break;
    case COIN_WINDOW:
        draw_coin_window();
        break;
    case ARENA_CONFIRM_WINDOW:
        draw_arena_question();
        break;
    case SLOT_WINDOW:
        draw_slot_window();
        break;
    case REEL_WINDOW:
        draw_reel_window();
        break;
    case ARENA_REEL_WINDOW:
        draw_arena_reel_window();
        break;
    default:
        break;
    }
}

// The pause caption: five characters in the menu's own code.
const uint8_t PAUSE_TEXT[] = {0x30, 0x21, 0x35, 0x33, 0x25, 0xFF};

} // namespace

// Hands out the live table, not a copy: a change made through the pointer stays in that layout's
// records.
btlmenu_window *btlmenu_layout_table(int32_t low_res) {
    return low_res ? table_lo : table_hi;
}

void btlmenu_select_layout_tables(void) {
    // Mode 2 alone takes the large layout; any other mode takes the small one. Positions changed
    // in one table are not carried over to the other.
    btlmenu_windows = btlmenu_layout_table(menu_resolution_mode() == 2 ? 0 : 1);
    btlmenu_reset_contents();
}

int32_t btlmenu_window_state(int32_t kind) {
    // A kind out of range reads as 0 instead of touching memory past the array.
    if (kind < 0 || kind >= BTLMENU_WINDOW_KINDS) return 0;
    return int8_t(btlmenu_window_states[kind]);
}

// Gives one index for both sides: party members keep their own number and enemies follow from 4,
// so controlled enemy 1 is returned as 5. The command window is asked first, and -1 means that
// neither window is fully open.
int32_t btlmenu_marked_actor(void) {
    if (btlmenu_is_open(COMMAND_WINDOW)) return btlmenu_choice.active_member;
    if (btlmenu_is_open(ENEMY_COMMAND_WINDOW)) return btlmenu_choice.controlled_enemy + 4;
    return -1;
}

int32_t btlmenu_is_open(int32_t kind) {
    return btlmenu_window_state(kind) == WINDOW_OPEN;
}

void btlmenu_open_window(int32_t x, int32_t y, int32_t kind) {
    if (kind < 0 || kind >= BTLMENU_WINDOW_KINDS) return;
    btlmenu_window_states[kind] = WINDOW_OPENING;
    if (kind < BTLMENU_RECORD_KINDS) {
        if (!btlmenu_windows) btlmenu_select_layout_tables();
        btlmenu_window &w = btlmenu_windows[kind];
        // The position is replaced only if both values differ from -1; with one of them -1 the
        // record keeps both old coordinates. A new position is written into the table and stays
        // for later openings.
        if (x != -1 && y != -1) {
            w.x = int16_t(x);
            w.y = int16_t(y);
        }
        w.cur_width = 2;
        w.cur_height = 2;
        set_clip(w);
    } else {
        btlmenu_window_states[kind] = WINDOW_CLOSED; // no record: never shown
    }
    // Runs last, when state and size are settled, so a handler sees its window as opening. It also
    // runs for kinds without a record, whose state is closed by now.
    if (btlmenu_open_handlers[kind]) btlmenu_open_handlers[kind]();
}

// Only starts the closing; closing_step brings the window to closed over the next update steps.
// The kind is returned unchanged, even when it is out of range and nothing was done.
int32_t btlmenu_close_window(int32_t kind) {
    if (kind >= 0 && kind < BTLMENU_WINDOW_KINDS) btlmenu_window_states[kind] = WINDOW_CLOSING;
    return kind;
}

// Closes everything at once without animation, the status window included. The records keep their
// positions and sizes.
void btlmenu_reset_windows(void) {
    for (uint8_t &s : btlmenu_window_states)
        s = WINDOW_CLOSED;
}

void btlmenu_close_all_but_status(void) {
    // Starts at 1 to spare the status window, kind 0. Closed windows are skipped, as setting them
    // to closing would make them visible again until their next closing step.
    for (int32_t k = 1; k < BTLMENU_WINDOW_KINDS; k++)
        if (btlmenu_window_states[k] != WINDOW_CLOSED) btlmenu_close_window(k);
}

void btlmenu_windows_frame(void) {
    // While a large effect plays the windows stand still and take no input.
    if (effect_busy) return;
    btlmenu_state_record &s = btlmenu_state;
    if (!btlmenu_windows) btlmenu_select_layout_tables();
    close_if_member_gone();
    // Set afresh in each step, so a 1 from the switch below lasts only until the next step that
    // gets this far.
    s.input_taken = pad_held(PAD_HIDE) ? 1 : 0;
    const uint8_t *st = btlmenu_window_states;
    // The switch works only from an open command window, party or enemy, and not while the slot or
    // limit reels are open. Clearing active_window also keeps the target choice at the end of this
    // step from running.
    if (!s.input_taken &&
        (st[COMMAND_WINDOW] == WINDOW_OPEN || st[ENEMY_COMMAND_WINDOW] == WINDOW_OPEN) &&
        st[SLOT_WINDOW] != WINDOW_OPEN && st[REEL_WINDOW] != WINDOW_OPEN &&
        pad_pressed(PAD_SWITCH)) {
        btlmenu_ui_sound(1);
        pop_menu_command();
        s.input_taken = 1;
        s.active_window = -1;
        btlmenu_close_all_but_status();
    }
    // States are read as the loop reaches them. A handler that opens a higher kind gives it its
    // first growth in this same step, while a lower kind waits for the next. A window that becomes
    // open here has its frame handler called from the next step on.
    for (int32_t k = 0; k < BTLMENU_WINDOW_KINDS; k++) {
        switch (btlmenu_window_states[k]) {
        case WINDOW_OPENING:
            if (k < BTLMENU_RECORD_KINDS) opening_step(k);
            break;
        case WINDOW_OPEN:
            // Until the arena reels are fully closed, no other frame handler runs, not even the
            // status watcher. Opening and closing of the other windows go on.
            if (btlmenu_window_states[ARENA_REEL_WINDOW] != WINDOW_CLOSED && k != ARENA_REEL_WINDOW)
                break;
            if (btlmenu_frame_handlers[k]) btlmenu_frame_handlers[k]();
            break;
        case WINDOW_CLOSING:
            if (k < BTLMENU_RECORD_KINDS) closing_step(k);
            break;
        default:
            break;
        }
    }
    // Placed after the loop so that a handler which sets active_window to 0 gets the target choice
    // in the same step.
    if (s.active_window == 0) {
        run_target_choice();
        btlmenu_confirm_target();
    }
}

void btlmenu_draw_windows(void) {
    if (!btlmenu_windows) return;
    const btlmenu_state_record &s = btlmenu_state;
    const int32_t lo = bm_lo();
    // Queued before the loop, so the first flush sends it out before any window narrows the
    // viewport. The box starts 12 left of the text and is 20 wider: for a text width of 60 the
    // text is at 298 and the box at 286, 80 wide. The small layout halves this to 143 and 40.
    if (pause_byte) {
        const int32_t w = bm_text_width(PAUSE_TEXT);
        // The colour changes every 32 counts of the frame counter, which makes the caption blink.
        const int32_t colour = (s.frame_counter & 0x20) ? 7 : 0;
        bm_text(328 - w / 2, 178, PAUSE_TEXT, colour, 0.0f);
        if (lo)
            bm_window_box(158 - w / 4, 83, w / 2 + 10, 24, 0.0f);
        else
            bm_window_box(316 - w / 2, 166, w + 20, 48, 0.0f);
    }
    close_if_member_gone();
    const bool hide = pad_held(PAD_HIDE) != 0;
    app_record *app = app_get();
    for (int32_t k = 0; k < BTLMENU_RECORD_KINDS; k++) {
        if (btlmenu_window_states[k] == WINDOW_CLOSED) continue;
        if (k != STATUS_WINDOW && hide) continue;
        // Sends out whatever is still queued before the viewport changes; otherwise it would be
        // cut to this window.
        flush_window();
        const btlmenu_window &w = btlmenu_windows[k];
        int32_t h = w.cur_height;
        // An open list leaves only the top strip of the status window, 20 rows or 10 in the small
        // layout. Only the viewport is reduced; cur_height stays, so the full window returns
        // without a new animation.
        if (k == STATUS_WINDOW && !hide && any_list_open()) h = lo ? 10 : 20;
        // A 272x112 window at x 160, y 348 is 56x24 after its first opening step. Its clip offset
        // is 136 - 28 = 108 and 56 - 12 = 44, so the viewport starts at 268, 392 from the layout
        // origin.
        if (app && menu_draw_enabled())
            gfx_set_viewport(s.origin_x + w.x + w.clip_x, s.origin_y + w.y + w.clip_y, w.cur_width,
                             h, app);
        // Boxes and content are laid out at full size whatever the animation has reached; the
        // viewport alone hides the rest. A box from 274 to 640 is drawn 366 wide.
        for (int32_t b = 0; b < w.box_count; b++)
            bm_window_box(w.x + w.boxes[b][0], w.y + w.boxes[b][1], w.boxes[b][2] - w.boxes[b][0],
                          w.boxes[b][3] - w.boxes[b][1], kind_depth(k));
        draw_content(k);
        // Must come before the next window is set up, while this window's viewport still holds; it
        // then restores the layout viewport.
        flush_window();
    }
    // Comes after the last flush so that the hand is not cut to a window and can reach over their
    // edges.
    btlmenu_draw_hand();
}

void btlmenu_list_hook_a(int32_t) {}
void btlmenu_list_hook_b(int32_t) {}

namespace {
// Fills the slots of kinds that need no handler, so a table entry can be called without being
// null.
void stub(void) {}
} // namespace

// The handlers by window kind: constant tables, filled here and never assigned at run time.
void (*const btlmenu_open_handlers[BTLMENU_WINDOW_KINDS])(void) = {
    stub,                        // 0
    btlmenu_open_command,        // 1
    stub,                        // 2
    stub,                        // 3
    btlmenu_open_enemy_skills,   // 4
    btlmenu_open_items,          // 5
    btlmenu_open_magic,          // 6
    btlmenu_open_summons,        // 7
    stub,                        // 8
    btlmenu_open_arena_question, // 9
    stub,                        // 10
    btlmenu_open_coin,           // 11
    stub,                        // 12
    stub,                        // 13
    stub,                        // 14
    btlmenu_open_limits,         // 15
    stub,                        // 16
    stub,                        // 17
    stub,                        // 18
    btlmenu_open_enemy_commands, // 19
    btlmenu_open_coin,           // 20
    stub,                        // 21
    stub,                        // 22
    stub,                        // 23
    btlmenu_open_limits,         // 24
    stub,                        // 25
    btlmenu_open_slot_reels,     // 26
    btlmenu_open_limit_reels,    // 27
    btlmenu_open_arena_reels,    // 28
    stub,                        // 29
    stub,                        // 30
    stub,                        // 31
};

// Constant as the open handlers.
void (*const btlmenu_frame_handlers[BTLMENU_WINDOW_KINDS])(void) = {
    btlmenu_status_watcher,       // 0
    btlmenu_command_frame,        // 1
    btlmenu_change_frame,         // 2
    btlmenu_defend_frame,         // 3
    btlmenu_enemy_skills_frame,   // 4
    btlmenu_items_frame,          // 5
    btlmenu_magic_frame,          // 6
    btlmenu_summons_frame,        // 7
    stub,                         // 8
    btlmenu_arena_question_frame, // 9
    stub,                         // 10
    btlmenu_coin_frame,           // 11
    stub,                         // 12
    stub,                         // 13
    stub,                         // 14
    btlmenu_limits_frame,         // 15
    stub,                         // 16
    stub,                         // 17
    stub,                         // 18
    btlmenu_enemy_commands_frame, // 19
    btlmenu_coin_frame,           // 20
    stub,                         // 21
    stub,                         // 22
    stub,                         // 23
    btlmenu_limits_frame,         // 24
    stub,                         // 25
    btlmenu_slot_reels_frame,     // 26
    btlmenu_limit_reels_frame,    // 27
    btlmenu_arena_reels_frame,    // 28
    stub,                         // 29
    stub,                         // 30
    stub,                         // 31
};
