// The slot list, preview box, file list and checking pass of the save and load screens.
#include "menu/screens/save_slots.h"

#include <cstdio>
#include <cstring>

#include "bytes/bytes.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_module.h"
#include "menu/save_file.h"

namespace {

// Supplies the save and load screens with their converted texts, a drawing layer for two
// resolutions, the slot list's cursor, the fade, the checking pass and the drawing of the shared
// states. Callers give positions in 640x480 units and the layout picked by menu_low_res scales
// them. The checking pass fetches the previews of the used slots one per frame, and the slot list
// later draws them from preview_table, so a file must be read and checked before its list is
// shown. The texts are converted together at the first lookup.
constexpr int32_t ROW_HEIGHT = 137;
constexpr int32_t LIST_TOP = 51;
// The final step of a scroll, which runs seven frames in either direction.
constexpr int32_t SCROLL_LAST_STEP = -7;
constexpr int32_t HOURS_CAP = 99;
constexpr int32_t TEXT_SIZE = 40;

// Indexed by save_text_id, so the order here must follow that enum.
const char *const TEXTS[SAVE_TEXT_COUNT] = {"Save",
                                            "Load",
                                            "Select a file.",
                                            "Select a slot.",
                                            "Checking...",
                                            "Empty",
                                            "Saving...",
                                            "Loading...",
                                            "Save here?",
                                            "Yes",
                                            "No",
                                            "Saved.",
                                            "Could not save.",
                                            "Not enough memory.",
                                            "This file is not a save file.",
                                            "No such file.",
                                            "This save is damaged.",
                                            "New game",
                                            "Continue",
                                            "LV",
                                            "Time",
                                            "Money",
                                            "FILE",
                                            "SLOT"};

// ascii_to_font_code is given no buffer size, so a new text has to fit in 40 bytes together with
// its end byte.
uint8_t g_texts[SAVE_TEXT_COUNT][TEXT_SIZE];
uint8_t g_file_labels[SAVE_FILE_COUNT][12];
uint8_t g_slot_labels[SAVE_SLOT_COUNT][12];
bool g_texts_ready;

void make_texts(void) {
    if (g_texts_ready) return;
    for (int32_t i = 0; i < SAVE_TEXT_COUNT; i++)
        ascii_to_font_code(g_texts[i], TEXTS[i]);
    char label[12];
    for (int32_t i = 0; i < SAVE_FILE_COUNT; i++) {
        snprintf(label, sizeof label, "FILE %d", (int)i + 1);
        ascii_to_font_code(g_file_labels[i], label);
    }
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        snprintf(label, sizeof label, "SLOT %d", (int)i + 1);
        ascii_to_font_code(g_slot_labels[i], label);
    }
    g_texts_ready = true;
}

const save_layout HI = {false};
const save_layout LO = {true};

// A preview text may come from a damaged slot: only up to its end byte or its size is shown.
void bounded_text(const save_layout &l, int32_t x, int32_t y, const uint8_t *t, int32_t size,
                  int32_t colour, float z) {
    // At most 31 codes are copied, which leaves room for the 0xFF that ends the text even when the
    // source has none.
    uint8_t copy[32];
    int32_t n = 0;
    while (n < size && n < int32_t(sizeof copy) - 1 && t[n] != 0xFF) {
        copy[n] = t[n];
        n++;
    }
    copy[n] = 0xFF;
    l.text(x, y, copy, colour, z);
}

} // namespace

// --- the layouts --------------------------------------------------------------------------

void save_layout::window(int32_t x, int32_t y, int32_t w, int32_t h, float z) const {
    menu_rect r;
    menu_rect_set(&r, at(x), at(y), at(w), at(h));
    if (lo)
        menu_draw_window_lo(&r, z);
    else
        menu_draw_window(&r, z);
}
// A null text draws nothing, so the result of a label lookup with a bad index can be passed
// straight in.
void save_layout::text(int32_t x, int32_t y, const uint8_t *t, int32_t colour, float z) const {
    if (!t) return;
    if (lo)
        menu_draw_text_lo(at(x), at(y), t, colour, z);
    else
        menu_draw_text(x, y, t, colour, z);
}
void save_layout::number(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour,
                         float z) const {
    if (lo)
        menu_draw_number_lo(at(x), at(y), value, int8_t(digits), int8_t(colour), z);
    else
        menu_draw_number(x, y, value, int8_t(digits), int8_t(colour), z);
}
void save_layout::padded(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour,
                         float z) const {
    if (lo)
        menu_draw_number_padded_lo(at(x), at(y), value, uint8_t(digits), uint8_t(colour), z);
    else
        menu_draw_number_padded(x, y, value, uint8_t(digits), uint8_t(colour), z);
}
void save_layout::cursor(int32_t x, int32_t y, float z) const {
    if (lo)
        menu_draw_cursor_lo(at(x), at(y), z);
    else
        menu_draw_cursor(x, y, z);
}
void save_layout::face(int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot, float z) const {
    if (lo)
        menu_draw_face_sized_lo(at(x), at(y), at(w), at(h), slot, z);
    else
        menu_draw_face_sized(x, y, w, h, slot, z);
}
void save_layout::bar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) const {
    if (lo)
        menu_draw_gradient_bar_lo(at(x), at(y), at(w), at(h), colour, z);
    else
        menu_draw_gradient_bar(x, y, w, h, colour, z);
}
// Only the position is scaled for the low layout. The source position u, v and the size w, h go
// through unchanged.
void save_layout::sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                         int32_t palette, float z) const {
    if (lo)
        menu_draw_sprite_lo(at(x), at(y), u, v, w, h, palette, 0, 0, z);
    else
        menu_draw_sprite(x, y, u, v, w, h, palette, 0, 0, z);
}
void save_layout::fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) const {
    menu_rect r;
    menu_rect_set(&r, at(x), at(y), at(w), at(h));
    if (lo)
        menu_fill_rect_lo(&r, colour, z);
    else
        menu_fill_rect(&r, colour, z);
}
void save_layout::hrule(int32_t x0, int32_t x1, int32_t y, uint32_t colour) const {
    if (lo)
        menu_draw_hrule_lo(at(x0), at(x1), at(y), colour);
    else
        menu_draw_hrule(x0, x1, y, colour);
}
void save_layout::scrollbar(int32_t visible, int32_t total, int32_t top, int32_t x, int32_t y,
                            int32_t w, int32_t h, float z) const {
    // The row counts are passed as they are; only the bar's rectangle is scaled.
    const scrollbar_info info = {int16_t(visible), int16_t(total), int16_t(top),  int16_t(at(x)),
                                 int16_t(at(y)),   int16_t(at(w)), int16_t(at(h))};
    if (lo)
        menu_draw_scrollbar_lo(&info, z);
    else
        menu_draw_scrollbar(&info, z);
}
// Stays in force until unclip, so the two calls must be paired.
void save_layout::clip(int32_t x, int32_t y, int32_t w, int32_t h) const {
    if (lo)
        menu_flush_clip_lo(at(x), at(y), at(w), at(h));
    else
        menu_flush_clip(x, y, w, h);
}
void save_layout::unclip(void) const {
    if (lo)
        menu_flush_unclip_lo();
    else
        menu_flush_unclip();
}
// The low layout's width is doubled back into 640x480 units, so callers can add it to their
// coordinates in either layout.
int32_t save_layout::text_width(const uint8_t *t) const {
    return lo ? 2 * menu_text_width_lo(t) : menu_text_width(t);
}

const save_layout &save_layout_current(void) {
    return menu_low_res ? LO : HI;
}

// Gives null for an id outside the table. The pointer refers to static storage and stays valid.
const uint8_t *save_text(save_text_id id) {
    make_texts();
    return id >= 0 && id < SAVE_TEXT_COUNT ? g_texts[id] : nullptr;
}

const uint8_t *save_file_label(int32_t file) {
    make_texts();
    return file >= 0 && file < SAVE_FILE_COUNT ? g_file_labels[file] : nullptr;
}

const uint8_t *save_slot_label(int32_t slot) {
    make_texts();
    return slot >= 0 && slot < SAVE_SLOT_COUNT ? g_slot_labels[slot] : nullptr;
}

// --- the slot list's cursor ------------------------------------------------------------------

void slot_nav_reset(slot_list_nav *nav) {
    *nav = {0, 0, 1, SAVE_VISIBLE_SLOTS, 0, SAVE_SLOT_COUNT, 0, 0, 0, 0};
}

// A running scroll takes the whole frame and ignores the buttons. Otherwise one direction is
// handled per frame, tested in the order up, down, page down, page up. Throughout a scroll,
// top_row names the uppermost slot that is partly visible, which is why scrolling up lowers it at
// the start and scrolling down raises it at the end.
void slot_nav_update(slot_list_nav *nav) {
    slot_list_nav &n = *nav;
    if (n.scroll_state == 1) {
        // Counts from -7 up to -1 and ends on the frame that finds -1, with step back at 0.
        if (n.step++ == -1) n.scroll_state = n.step = 0;
        return;
    }
    if (n.scroll_state == 2) {
        // Counts from -1 down to -7. Only then does the next slot become the top row, as the old
        // one has almost left the view.
        if (n.step-- == SCROLL_LAST_STEP) {
            n.top_row++;
            n.scroll_state = n.step = 0;
        }
        return;
    }
    bool moved = false;
    const int32_t last = n.visible_rows - 1;
    if (menu_input_repeat(MENU_PAD_UP, MENU_POINTER_UP)) {
        if (n.row > 0) {
            n.row--;
            moved = true;
        } else if (n.row_wrap != 0) {
            n.row = last;
            moved = true;
        } else if (n.top_row > 0) {
            // The new top slot is named first and drawn shifted upwards, then slides down into
            // place.
            n.top_row--;
            n.step = SCROLL_LAST_STEP;
            n.scroll_state = 1;
            moved = true;
        }
    } else if (menu_input_repeat(MENU_PAD_DOWN, MENU_POINTER_DOWN)) {
        if (n.row < last) {
            n.row++;
            moved = true;
        } else if (n.row_wrap != 0) {
            n.row = 0;
            moved = true;
        } else if (n.top_row < n.total_rows - n.visible_rows) {
            n.step = -1;
            n.scroll_state = 2;
            moved = true;
        }
    } else if (menu_input_repeat(MENU_PAD_PAGE_DOWN, 0)) {
        // Paging jumps without a scroll and keeps the cursor's row. From top_row 11 the sum is 14,
        // which is cut to 12.
        const int32_t top = n.top_row + n.visible_rows, max = n.total_rows - n.visible_rows;
        if (n.top_row < max) {
            n.top_row = top > max ? max : top;
            moved = true;
        }
    } else if (menu_input_repeat(MENU_PAD_PAGE_UP, 0)) {
        if (n.top_row > 0) {
            // From top_row 5 this goes to 2, and from 2 straight to 0, so it cannot turn negative.
            n.top_row = n.top_row > n.visible_rows ? n.top_row - n.visible_rows : 0;
            moved = true;
        }
    }
    // One column: left and right never move it.
    if (moved) menu_play_sound(1);
}

// --- fade and checking ------------------------------------------------------------------------

int32_t save_fade_step(int32_t *level, int32_t delta) {
    // Returning the level that was drawn lets the caller know that full black or full clear has
    // really been shown.
    const int32_t before = *level;
    menu_draw_fade(uint8_t(before), 0.01f);
    int32_t next = before + delta;
    *level = next < 0 ? 0 : next > 255 ? 255 : next;
    return before;
}

// With level 255 and step 15, seventeen frames bring the level to 0 and the eighteenth, which
// draws 0, makes the screen active. An active screen keeps stepping down, but the clamp holds it
// at 0. Fading out takes the same eighteen frames.
void standalone_fade_frame(int32_t *fade_state, int32_t *level, int32_t step) {
    const int32_t before = save_fade_step(level, *fade_state == FADE_OUT ? step : -step);
    if (*fade_state == FADE_IN && before == 0) *fade_state = FADE_ACTIVE;
    if (*fade_state == FADE_OUT && before == 255) *fade_state = FADE_DONE;
}

int32_t slot_nav_still(slot_list_nav *nav, int32_t *was_scrolling) {
    // The cursor moves first, so a scroll that starts on this frame already blocks the buttons.
    slot_nav_update(nav);
    const int32_t scrolling = nav->scroll_state != 0;
    // The frame on which a scroll ends does not count as still; the one after it does.
    const int32_t still = !scrolling && !*was_scrolling;
    *was_scrolling = scrolling;
    return still;
}

// The numbers 1, 2 and 3 stand for the slot list, checking and checked states, so a screen using
// this must number its states alike.
int32_t save_check_states(int32_t *state, save_check_pass *pass) {
    if (*state == 2) {
        if (save_check_frame(pass)) {
            *state = 3;
            // The finished bar stays for eleven frames: the test below sees 10 down to 1 and moves
            // on when it sees 0.
            pass->delay = 10;
            menu_play_sound(2);
        }
        return 1;
    }
    if (*state == 3) {
        if (pass->delay-- <= 0) *state = 1;
        return 1;
    }
    return 0;
}

// With a delay of 60 the pass ends on the 76th call of save_check_frame: 60 waiting, one to clear
// first_pass, then 15 slots.
void save_check_start(save_check_pass *pass, int32_t delay) {
    pass->delay = delay;
    pass->first_pass = 1;
    pass->check_index = 0;
}

int32_t save_check_frame(save_check_pass *pass) {
    if (pass->delay > 0) {
        pass->delay--;
        return 0;
    }
    // One extra frame goes by here. save_draw_checking shows the bar only after first_pass is
    // cleared, so it first appears with slot 0 still to do.
    if (pass->first_pass) {
        pass->first_pass = 0;
        return 0;
    }
    // An unused slot also costs a frame but copies nothing, so the pass takes equally long for
    // every file.
    if (used_slot_mask & (1u << pass->check_index)) save_slot_preview_copy(pass->check_index);
    if (++pass->check_index < SAVE_SLOT_COUNT) return 0;
    // Steps back to the last slot, so the bar stays at its full width of 195 during the checked
    // state.
    pass->check_index = SAVE_SLOT_COUNT - 1;
    return 1;
}

// --- drawing ------------------------------------------------------------------------------------

void save_draw_title_bar(const uint8_t *title, int32_t standalone_title,
                         const uint8_t *screen_title) {
    const save_layout &l = save_layout_current();
    // The second box names the screen when it stands alone. Its smaller depth puts it over the
    // wide title window.
    if (standalone_title) {
        l.text(503, 13, screen_title, 7, 0.05f);
        l.window(476, 0, 164, 51, 0.05f);
    }
    l.text(27, 13, title, 7, 0.05f);
    l.window(0, 0, 640, 51, 0.06f);
}

void save_draw_file_list(const navigator &file_nav, int32_t frame_count) {
    const save_layout &l = save_layout_current();
    for (int32_t file = 0; file < SAVE_FILE_COUNT; file++) {
        // The same five-column order as in the screen's file number: file 7 is column 2, row 1 and
        // is drawn at 304, 240.
        const int32_t column = file % 5, row = file / 5;
        const int32_t colour = file_status[file] == SAVE_FILE_PRESENT ? 7 : 0;
        l.text(112 + 96 * column, 214 + 26 * row, save_file_label(file), colour, 0.2f);
    }
    l.cursor(84 + 96 * file_nav.column, 218 + 26 * file_nav.row, 0.1f);
    (void)frame_count;
    l.window(80, 207, 480, 67, 0.3f);
}

void save_draw_checking(const save_check_pass &pass, int32_t done) {
    const save_layout &l = save_layout_current();
    l.text(240, 220, save_text(SAVE_TEXT_CHECKING), 7, 0.2f);
    // The bar grows by 13 for each slot and changes colour when the pass is done.
    if (!pass.first_pass)
        l.bar(203, 255, (pass.check_index + 1) * 13, 17, done ? 0x80E08000u : 0x804020A0u, 0.2f);
    l.window(180, 200, 280, 90, 0.3f);
}

void save_draw_slot_preview(int32_t slot, int32_t y) {
    const save_layout &l = save_layout_current();
    const float z = 0.3f;
    // An unused slot has no preview to read, so it gets an empty box and returns before any window
    // colours are changed.
    if (!(used_slot_mask & (1u << slot))) {
        l.text(280, y + 58, save_text(SAVE_TEXT_EMPTY), 6, z - 0.05f);
        l.window(0, y, 640, ROW_HEIGHT, z);
        return;
    }
    const uint8_t *row = preview_table[slot];
    const uint8_t *p = row + 4;
    // Each slot's boxes wear the slot's own colours.
    menu_window_colours_save();
    uint32_t corner[4];
    // The second and third stored colours change places, because menu_window_colours_set takes the
    // corners in another order than the record holds them.
    static const int32_t CORNER_AT[4] = {0, 2, 1, 3};
    for (int32_t i = 0; i < 4; i++) {
        const uint8_t *rgb = p + SP_WINDOW_COLOURS + 3 * i;
        menu_pack_colour(&corner[CORNER_AT[i]], rgb[0], rgb[1], rgb[2]);
    }
    // Affects the windows drawn from here on, so the restore at the end must be reached; a return
    // added in between would leave the slot's colours in use.
    menu_window_colours_set(corner[0], corner[1], corner[2], corner[3]);
    for (int32_t i = 0; i < PARTY_SLOT_COUNT; i++) {
        const uint8_t id = p[SP_PARTY_IDS + i];
        // An id without a face is skipped, and the other faces keep their places: the third is at
        // x 211 even if the second is missing.
        if (id < MENU_FACE_SLOTS) l.face(37 + 87 * i, y + 13, 80, 96, id, z - 0.1f);
    }
    bounded_text(l, 344, y + 17, p + SP_LEADER_NAME, SP_LEADER_NAME_SIZE, 7, z - 0.1f);
    l.text(352, y + 56, save_text(SAVE_TEXT_LEVEL), 5, z - 0.1f);
    // The number follows the measured width of its label, with a gap of 4.
    l.number(352 + l.text_width(save_text(SAVE_TEXT_LEVEL)) + 4, y + 60, p[SP_LEADER_LEVEL], 2, 7,
             z - 0.1f);
    bounded_text(l, 352, y + 99, p + SP_LOCATION, GS_LOCATION_NAME_SIZE, 7, z - 0.1f);
    uint32_t seconds = le32(p + SP_SECONDS);
    uint32_t hours = seconds / 3600;
    // The hours have two digits and stop at 99, while the minutes run on: 400000 seconds are 111
    // hours and 6 minutes and show as 99:06.
    if (hours > HOURS_CAP) hours = HOURS_CAP;
    l.text(486, y + 20, save_text(SAVE_TEXT_TIME), 5, z - 0.1f);
    l.padded(572, y + 24, hours, 2, 7, z - 0.1f);
    // The glyph calls are made directly and not through the layout, so the low branch scales its
    // position by hand.
    if (menu_low_res)
        menu_draw_glyph_lo(l.at(594), l.at(y + 26), 7, 26, z - 0.1f);
    else
        menu_draw_glyph(594, y + 26, 7, 26, z - 0.1f); // the colon
    // Whole minutes within the hour: 7384 seconds give 123 minutes, hence 3 beside 2 hours.
    l.padded(606, y + 24, seconds / 60 % 60, 2, 7, z - 0.1f);
    l.text(486, y + 50, save_text(SAVE_TEXT_MONEY), 5, z - 0.1f);
    l.number(509, y + 54, le32(p + SP_MONEY), 10, 7, z - 0.1f);
    l.window(476, y + 9, 164, 77, z - 0.05f);
    l.window(340, y + 86, 300, 51, z - 0.05f);
    l.window(0, y, 640, ROW_HEIGHT, z);
    menu_window_colours_restore();
}

void save_draw_slot_list(const slot_list_nav &nav, int32_t frame_count, int32_t blink) {
    const save_layout &l = save_layout_current();
    // When blinking, the cursor shows for two frames and is hidden for two.
    if (!blink || (frame_count & 2)) l.cursor(8, ROW_HEIGHT * nav.row + 120, 0.05f);
    // 411 is three rows of 137, so a row that is partly scrolled out does not run over the title
    // bar.
    l.clip(0, LIST_TOP, 640, 411);
    // A scroll leaves parts of two rows at the edges, so a fourth one is drawn.
    const int32_t rows = nav.visible_rows + (nav.scroll_state ? 1 : 0);
    // The step is zero or negative, so rows move up from their resting place. At step -1 and 17
    // per step the top row lies at 34 and the fourth at 445.
    const int32_t shift = nav.step * (menu_low_res ? 16 : 17);
    for (int32_t i = 0; i < rows; i++) {
        const int32_t slot = nav.top_row + i;
        if (slot >= SAVE_SLOT_COUNT) break;
        save_draw_slot_preview(slot,
                               LIST_TOP + ROW_HEIGHT * i + shift + (nav.scroll_state == 1 ? 0 : 0));
    }
    l.unclip();
}

void save_draw_message_window(const uint8_t *text) {
    const save_layout &l = save_layout_current();
    // Leaves 27 on each side of the text: a width of 100 gives a window of 154 from x 243, with
    // the text at 270.
    const int32_t w = l.text_width(text) + 54;
    l.text(320 - w / 2 + 27, 253, text, 7, 0.1f);
    l.window(320 - w / 2, 240, w, 51, 0.15f);
}

void save_draw_slot_strip(const save_layout &l, int32_t x, int32_t y, const uint8_t *kinds,
                          const uint32_t *orbs, int32_t pitch, float z) {
    if (!kinds) return;
    for (int32_t i = 0; i < 8; i++) {
        const uint8_t kind = kinds[i];
        if (kind == 0) continue;
        const int32_t sx = x + pitch * i;
        // The link overlaps both neighbours by 2: with a pitch of 20 it runs from 6 left of this
        // slot to 2 inside it, and the slot before ends 4 to the left. The first slot has nothing
        // to join.
        if ((kind == 3 || kind == 7) && i > 0) l.window(sx - pitch + 14, y + 5, pitch - 12, 6, z);
        // Without an orb list each slot counts as empty and is drawn as a small window.
        const uint32_t word = orbs ? orbs[i] : 0xFFFFFFFFu;
        if (word != 0xFFFFFFFFu)
            l.sprite(sx, y, 128, 32, 16, 16, orb_kind_category(int32_t(word & 0xFF)), z);
        else
            l.window(sx, y, 16, 16, z);
    }
}
