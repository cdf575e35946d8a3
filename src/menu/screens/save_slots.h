// What the save and the load screens share: the slot list's cursor, the slot preview
// box, the file list, the checking pass over a file's slots, the fade of a stand-alone
// screen and the drawing calls of the two display layouts.
#pragma once

#include <cstdint>
#include <cstring>

#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/navigator.h"

// A screen's plain texts, turned into the game's character code on first use (cut to 31
// characters each).
template <int32_t N> class font_texts {
  public:
    explicit font_texts(const char *const (&plain)[N]) : plain_(plain) {}
    const uint8_t *operator()(int32_t id) {
        if (!made_) {
            for (int32_t i = 0; i < N; i++) {
                char cut[sizeof codes_[i]] = {};
                if (plain_[i]) strncpy(cut, plain_[i], sizeof cut - 1);
                ascii_to_font_code(codes_[i], cut);
            }
            made_ = true;
        }
        return id >= 0 && id < N ? codes_[id] : nullptr;
    }

  private:
    const char *const (&plain_)[N];
    uint8_t codes_[N][32] = {};
    bool made_ = false;
};

// The cursor of a slot list: one column, three visible rows of fifteen.
struct slot_list_nav {
    int32_t column, row, columns, visible_rows, top_row, total_rows, step;
    int32_t column_wrap, row_wrap;
    int32_t scroll_state; // 0 still, 1 scrolling up, 2 scrolling down
};
void slot_nav_reset(slot_list_nav *nav);
// One frame of movement; sound 1 after every move that was not silent.
void slot_nav_update(slot_list_nav *nav);
inline int32_t slot_nav_slot(const slot_list_nav &nav) {
    return nav.top_row + nav.row;
}

// The drawing routines of the display layout in use, taking 640x480 coordinates.
struct save_layout {
    bool lo;
    int32_t at(int32_t v) const { return lo ? (v + 1) / 2 : v; }
    void window(int32_t x, int32_t y, int32_t w, int32_t h, float z) const;
    void text(int32_t x, int32_t y, const uint8_t *t, int32_t colour, float z) const;
    void number(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour,
                float z) const;
    void padded(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour,
                float z) const;
    void cursor(int32_t x, int32_t y, float z) const;
    void face(int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot, float z) const;
    void bar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) const;
    void sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h, int32_t palette,
                float z) const;
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) const;
    void hrule(int32_t x0, int32_t x1, int32_t y, uint32_t colour) const;
    void scrollbar(int32_t visible, int32_t total, int32_t top, int32_t x, int32_t y, int32_t w,
                   int32_t h, float z) const;
    void clip(int32_t x, int32_t y, int32_t w, int32_t h) const;
    void unclip(void) const;
    int32_t text_width(const uint8_t *t) const;
};
const save_layout &save_layout_current(void);

// An orb-slot strip of equipment: the eight slot kinds of its layout `pitch` apart (0 no
// slot; 3 and 7 join the slot to the one on their left), each slot holding an orb (words
// of the record, 0xFFFFFFFF empty; null for none) with that orb's category icon.
void save_draw_slot_strip(const save_layout &l, int32_t x, int32_t y, const uint8_t *kinds,
                          const uint32_t *orbs, int32_t pitch, float z);

// The screens' texts in the game's character code.
enum save_text_id : int32_t {
    SAVE_TEXT_SAVE_TITLE,
    SAVE_TEXT_LOAD_TITLE,
    SAVE_TEXT_SELECT_FILE,
    SAVE_TEXT_SELECT_SLOT,
    SAVE_TEXT_CHECKING,
    SAVE_TEXT_EMPTY,
    SAVE_TEXT_SAVING,
    SAVE_TEXT_LOADING,
    SAVE_TEXT_QUESTION,
    SAVE_TEXT_YES,
    SAVE_TEXT_NO,
    SAVE_TEXT_SAVED,
    SAVE_TEXT_NOT_SAVED,
    SAVE_TEXT_NO_MEMORY,
    SAVE_TEXT_INVALID,
    SAVE_TEXT_NO_FILE,
    SAVE_TEXT_DAMAGED,
    SAVE_TEXT_NEW_GAME,
    SAVE_TEXT_CONTINUE,
    SAVE_TEXT_LEVEL,
    SAVE_TEXT_TIME,
    SAVE_TEXT_MONEY,
    SAVE_TEXT_FILE_LABEL, // "FILE"
    SAVE_TEXT_SLOT_LABEL, // "SLOT"
    SAVE_TEXT_COUNT
};
const uint8_t *save_text(save_text_id id);
// "FILE 1" to "FILE 10" and "SLOT 1" to "SLOT 15".
const uint8_t *save_file_label(int32_t file);
const uint8_t *save_slot_label(int32_t slot);

// The fade of a stand-alone screen: draws black at `level`, moves it by delta, clamps it
// to 0-255 and returns the level before the change.
int32_t save_fade_step(int32_t *level, int32_t delta);
// The fade states of the stand-alone screens, and one frame of their fade by `step`
// (in while fading in or active, out while fading out): active once in, done once out.
enum : int32_t { FADE_IN = 0, FADE_ACTIVE = 1, FADE_OUT = 2, FADE_DONE = -1 };
void standalone_fade_frame(int32_t *fade_state, int32_t *level, int32_t step);
// One frame of a slot list's cursor: 1 when it has been still this frame and the last.
int32_t slot_nav_still(slot_list_nav *nav, int32_t *was_scrolling);

// The checking pass over a file that was just read: 60 frames (delay), then one slot's
// preview a frame; 1 when the pass has finished this frame.
struct save_check_pass {
    int32_t delay, first_pass, check_index;
};
void save_check_start(save_check_pass *pass, int32_t delay);
int32_t save_check_frame(save_check_pass *pass);
// The screens' checking (2) and checked (3) states, which end on the slot list (1): 1
// when the state was one of them and this frame is spent.
int32_t save_check_states(int32_t *state, save_check_pass *pass);

// Drawing of the shared states.
void save_draw_title_bar(const uint8_t *title, int32_t standalone_title,
                         const uint8_t *screen_title);
void save_draw_file_list(const navigator &file_nav, int32_t frame_count);
void save_draw_checking(const save_check_pass &pass, int32_t done);
// The three (four while scrolling) visible slots and the cursor (blinking when `blink`).
void save_draw_slot_list(const slot_list_nav &nav, int32_t frame_count, int32_t blink);
void save_draw_slot_preview(int32_t slot, int32_t y);
void save_draw_message_window(const uint8_t *text);
