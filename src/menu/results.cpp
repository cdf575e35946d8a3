// The post-battle results screen. Both pages are drawn through one layout description, so
// that the 640x480 and the 320x240 copies share their logic: the 320x240 copies take the
// 320x240 drawing routines and about half of each coordinate.
#include "menu/results.h"

#include "battle/battle.h"
#include "input/pad.h"
#include "main/orbs.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/party.h"
#include "sound/sound.h"

// 0 shows the experience page, 1 slides it out while the money page fades in, 2 runs the money
// page, 3 fades it out, 4 draws the last full fade and 5 finishes. The page functions move it from
// 0 to 4 themselves; battle_results_frame does the last steps.
int16_t results_state;
int16_t results_started;
// Strength of the fade, 0 to 255. It runs down from 255 when the money page appears and up again
// when it leaves; both fields are set as state 1 begins, so they mean nothing in state 0.
int16_t results_fade;
int16_t results_fade_step;
// 0 is the row that takes everything, 1 to REWARD_ITEM_ROWS are the items, and RESULTS_ROW_DONE is
// the exit row.
int32_t results_item_row;
int32_t results_items_present;
// Becomes 1 with the first press after the page has slid in. Until then no counter runs and no orb
// or technique popup starts.
uint8_t results_counting;
uint8_t results_frame;
// The next entry of orb_added_log to announce; the timer and orb id after it belong to the
// announcement on screen.
uint8_t results_log_index;
uint8_t results_log_timer;
uint8_t results_log_orb;
// Per-slot popup state: the level last seen, the timers, and how far the orb and technique masks
// have been scanned.
results_row_state results_row[RESULTS_PARTY_ROWS];

namespace {

constexpr int32_t TEXT_KIND_TECHNIQUE = 3;
constexpr int32_t TEXT_KIND_ITEM = 4;
constexpr int32_t TEXT_KIND_MESSAGE = 8;
constexpr int32_t TEXT_VARIANT = 8;
constexpr int32_t POPUP_FRAMES = 80;
constexpr int32_t NEW_ORB_POPUP_FRAMES = 150;
constexpr int32_t ORB_SLOTS = 16;
constexpr int32_t FADE_STEP = 6;
// Slide positions: at 20 the panels rest in place, and at 100 they lie outside the screen.
constexpr int32_t SLIDE_IN = 20;
constexpr int32_t SLIDE_OUT = 100;
constexpr uint32_t ANY_BUTTON = 0xFFFFFFFFu;
constexpr uint32_t PAD_CONFIRM = 0x0020;
constexpr uint32_t PAD_CONFIRM_ALT = 0x0800;
constexpr uint32_t PAD_UP = 0x1000;
constexpr uint32_t PAD_DOWN = 0x4000;
constexpr uint32_t POINTER_UP = 1;
constexpr uint32_t POINTER_DOWN = 2;
constexpr uint32_t EXP_BAR_COLOUR = 0x90802020u;

// "LEVEL UP!" in the game's character code.
const uint8_t LEVEL_UP_TEXT[] = {0x2C, 0x25, 0x36, 0x25, 0x2C, 0x00, 0x35, 0x30, 0x01, 0xFF};

// The drawing routines and the coordinate scale of one layout.
struct layout {
    // One set of routines per resolution. The page code gives 640x480 coordinates and the helpers
    // scale them through at(), which rounds halves up: 69 becomes 35 and 352 becomes 176.
    bool lo;
    void (*window)(const menu_rect *, float);
    void (*text)(int32_t, int32_t, const uint8_t *, int32_t, float);
    void (*number)(int32_t, int32_t, uint32_t, int8_t, int8_t, float);
    void (*sprite)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   float);
    void (*bar)(int32_t, int32_t, int32_t, int32_t, uint32_t, float);
    void (*face)(int32_t, int32_t, int32_t, float);
    void (*cursor)(int32_t, int32_t, float);

    // A 640x480 coordinate in this layout.
    int32_t at(int32_t v) const { return lo ? (v + 1) / 2 : v; }
    void box(int32_t x, int32_t y, int32_t w, int32_t h, float z) const {
        menu_rect r;
        menu_rect_set(&r, at(x), at(y), at(w), at(h));
        window(&r, z);
    }
    // A missing text is skipped, so a lookup that yields null leaves a gap and nothing else.
    void put_text(int32_t x, int32_t y, const uint8_t *t, int32_t colour, float z) const {
        if (t) text(at(x), at(y), t, colour, z);
    }
    void put_number(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour,
                    float z) const {
        number(at(x), at(y), value, int8_t(digits), int8_t(colour), z);
    }
    // Sprite cells keep their texel size in both layouts.
    void put_sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                    int32_t palette, float z) const {
        sprite(at(x), at(y), u, v, w, h, palette, 0, 0, z);
    }
};

const layout HI = {false,
                   menu_draw_window,
                   menu_draw_text,
                   menu_draw_number,
                   menu_draw_sprite,
                   menu_draw_gradient_bar,
                   menu_draw_face,
                   menu_draw_cursor};
const layout LO = {true,
                   menu_draw_window_lo,
                   menu_draw_text_lo,
                   menu_draw_number_lo,
                   menu_draw_sprite_lo,
                   menu_draw_gradient_bar_lo,
                   menu_draw_face_lo,
                   menu_draw_cursor_lo};

const uint8_t *message(int32_t n) {
    return get_game_text(TEXT_KIND_MESSAGE, n, TEXT_VARIANT);
}

// The rewards' entries are the battle rules', installed at start-up; without them the
// reward rows stay as they are and no counter runs.
int32_t run_exp_gauges(int32_t finish) {
    return battle_module.update_exp_gauges ? battle_module.update_exp_gauges(finish) : 0;
}

// Any pad button counts, on the frame it goes down; the pointer is not read here.
int32_t button_pressed(void) {
    return pad_pressed(ANY_BUTTON) ? 1 : 0;
}
int32_t repeat_pulse(uint32_t mask, uint32_t pointer) {
    return (pad_repeat(mask) || (pad_mouse_motion_flags() & pointer)) ? 1 : 0;
}
// Repeat test, used for leaving the money page. Toggling items uses confirm_pressed below, so
// holding the button does not flip an item back and forth.
int32_t confirm_repeat(void) {
    return pad_repeat(PAD_CONFIRM_ALT) || pad_repeat(PAD_CONFIRM);
}
int32_t confirm_pressed(void) {
    return pad_pressed(PAD_CONFIRM_ALT | PAD_CONFIRM) ? 1 : 0;
}

void play_effect(int32_t id, int32_t channel) {
    sound_play(64, id, channel);
}

const uint8_t *member_record(int32_t slot) {
    return party_character_record(slot);
}

// Returns the id from the low byte of the orb word, or -1 for an absent member, a slot out of
// range or an empty orb slot.
int32_t member_orb(int32_t slot, int32_t orb_slot) {
    const uint8_t *rec = member_record(slot);
    if (!rec || orb_slot < 0 || orb_slot >= CR_ORB_SLOT_COUNT) return -1;
    const uint32_t word = cr_orb_word(orb_slot, rec);
    return word == 0xFFFFFFFFu ? -1 : int32_t(word & 0xFF);
}

// Popups take their position in the layout's own coordinates; their offsets scale.
struct popup_at {
    const layout &l;
    int32_t x, y;
    void box(int32_t w, int32_t h) const {
        menu_rect r;
        menu_rect_set(&r, x, y, l.at(w), l.at(h));
        l.window(&r, 0.0f);
    }
    void text(int32_t dx, int32_t dy, const uint8_t *t, int32_t colour) const {
        if (t) l.text(x + l.at(dx), y + l.at(dy), t, colour, 0.0f);
    }
    void orb_icon(int32_t orb_id) const {
        l.sprite(x + l.at(13), y + l.at(11), 128, 32, 16, 16, orb_kind_category(orb_id), 0, 0,
                 0.0f);
    }
};

void levelup_popup(const layout &l, int32_t x, int32_t y) {
    const popup_at p{l, x, y};
    p.text(13, 13, LEVEL_UP_TEXT, 6);
    p.box(128, 43);
}

void orb_popup(const layout &l, int32_t x, int32_t y, int32_t slot, int32_t orb_slot) {
    const popup_at p{l, x, y};
    const int32_t orb = member_orb(slot, orb_slot);
    // If the slot no longer holds an orb, only the level-up text and the frame are drawn.
    if (orb >= 0) {
        p.orb_icon(orb);
        p.text(40, 11, orb_name_text(orb), 7);
    }
    p.text(93, 39, LEVEL_UP_TEXT, 6);
    p.box(208, 69);
}

void new_orb_popup(const layout &l, int32_t x, int32_t y, int32_t orb) {
    const popup_at p{l, x, y};
    p.orb_icon(orb);
    p.text(53, 39, message(37), 7);
    p.text(40, 11, orb_name_text(orb), 7);
    p.box(217, 75);
}

void technique_popup(const layout &l, int32_t x, int32_t y, int32_t slot, int32_t technique) {
    const popup_at p{l, x, y};
    // The statistic lookup is keyed by the character's record index, not by the party slot. Id 127
    // stands in when the battle module has not installed its callback.
    const int32_t record = character_record_index(party_slot_id(slot));
    const int32_t id = battle_module.get_member_stat_byte
                           ? battle_module.get_member_stat_byte(record, technique)
                           : 127;
    p.text(78, 39, message(36), 7);
    p.text(13, 11, get_game_text(TEXT_KIND_TECHNIQUE, id, TEXT_VARIANT), 6);
    p.box(217, 75);
}

// A fixed table by layout, filled here.
void (*const POPUP_LEVEL[2])(int32_t, int32_t) = {results_levelup_popup, results_levelup_popup_lo};

// Starts the next orb or technique popup of a party slot, when none runs.
void scan_popups(int32_t slot) {
    results_row_state &row = results_row[slot];
    if (!row.orb_timer) {
        uint16_t &mask = orb_level_up_mask[slot];
        while (row.orb_scan < ORB_SLOTS) {
            // The position moves past the bit before the test, so while a popup runs, its orb slot
            // is orb_scan - 1; exp_page depends on that.
            const int32_t bit = row.orb_scan++;
            if (mask & (1u << bit)) {
                play_effect(481, 2);
                row.orb_timer = POPUP_FRAMES;
                // Clearing the bit marks this level-up as announced. The technique mask below is
                // left alone and relies on its scan position.
                mask = uint16_t(mask & ~(1u << bit));
                break;
            }
        }
    }
    if (!row.orb_timer && !row.technique_timer) {
        const uint16_t mask = battle_rewards.member[slot].new_techniques;
        while (row.technique_scan < REWARD_TECHNIQUES) {
            const int32_t bit = row.technique_scan++;
            if (mask & (1u << bit)) {
                play_effect(481, 2);
                row.technique_timer = POPUP_FRAMES;
                break;
            }
        }
    }
}

// Draws the page at the slide position read on entry and advances the slide at the end. Presses
// mean different things in turn: the first starts the counters, one during counting asks them to
// finish, and one after they stop leaves the page.
void exp_page(const layout &l) {
    const int32_t s = menu_slide;
    // At slide 20 these give 0, 0 and 282, the resting places. At 100 they give -276, -1176 and
    // 1410, so the title comes from above, one panel from the left and the other from the right.
    const int32_t y1 = 69 - s * 69 / 20;
    const int32_t x2 = 294 - s * 294 / 20;
    const int32_t x3 = s * 282 / 20;
    const int32_t pressed = button_pressed();

    int32_t still = 0;
    // A press is passed on as the request to finish. While the result is non-zero the page cannot
    // be left and the counting sound plays.
    if (results_counting) still = run_exp_gauges(pressed);

    // One announcement at a time: the next log entry waits until the timer of the current one has
    // run out.
    if (results_counting && !results_log_timer && results_log_index < orb_added_count &&
        results_log_index < ORB_ADDED_LOG_SIZE) {
        play_effect(481, 2);
        results_log_timer = NEW_ORB_POPUP_FRAMES;
        results_log_orb = orb_added_log[results_log_index++];
    }
    if (results_log_timer) {
        (l.lo ? results_new_orb_popup_lo : results_new_orb_popup)(l.at(216), l.at(y1 + 26),
                                                                  results_log_orb);
        results_log_timer--;
    }

    l.put_sprite(x2 + 281, 88, 248, 8, 8, 8, 7, 0.101f);
    l.put_number(x2 + 173, 86, battle_rewards.exp_total, 9, 7, 0.101f);
    l.put_sprite(x3 + 281, 88, 248, 8, 8, 8, 7, 0.113f);
    l.put_number(x3 + 173, 86, battle_rewards.orb_points_total, 9, 7, 0.113f);
    l.put_text(27, y1 + 26, message(16), 7, 0.1f);
    l.put_text(x2 + 57, 82, message(19), 7, 0.1f);
    l.put_text(x3 + 120, 82, message(20), 7, 0.1f);
    l.box(0, y1, 640, 69, 0.101f);
    l.box(x2, 69, 352, 51, 0.101f);
    l.box(x3, 69, 358, 51, 0.113f);

    for (int32_t i = 0; i < RESULTS_PARTY_ROWS; i++) {
        // Rows rise from below: the first rests at 120 and starts at 600, the third rests at 360
        // and starts at 1800.
        const int32_t row_y = (120 * i + 120) * s / 20;
        const reward_member_row &reward = battle_rewards.member[i];
        const uint8_t *rec = member_record(i);
        // An empty slot or a row with level 0 shows only its frame, which is drawn after this
        // block.
        if (rec && reward.level != 0) {
            results_row_state &row = results_row[i];
            // Compares with the level seen last frame, so each rise restarts the popup.
            // battle_results_begin stores the starting level, which keeps the first frame quiet.
            if (reward.level != row.last_level) {
                sound_play_ui(384);
                row.levelup_timer = POPUP_FRAMES;
            }
            if (row.levelup_timer) {
                POPUP_LEVEL[l.lo](l.at(58), l.at(row_y + 64));
                row.levelup_timer--;
            }
            row.last_level = reward.level;
            if (results_counting) scan_popups(i);
            if (row.orb_timer) {
                (l.lo ? results_orb_popup_lo : results_orb_popup)(l.at(251), l.at(row_y + 9), i,
                                                                  row.orb_scan - 1);
                row.orb_timer--;
            }
            if (row.technique_timer) {
                (l.lo ? results_technique_popup_lo : results_technique_popup)(
                    l.at(251), l.at(row_y + 9), i, row.technique_scan - 1);
                row.technique_timer--;
            }

            const int32_t hp = cr_i16(CR_CURRENT_HP, rec);
            // The row's colour warns about health: 2 at zero HP, 6 below a quarter of the maximum
            // and 7 otherwise. With a maximum of 400, 99 HP gives 6 and 100 gives 7.
            const int32_t c = hp == 0 ? 2 : hp >= cr_i16(CR_MAX_HP, rec) / 4 ? 7 : 6;
            l.put_text(377, row_y + 19, message(9), c, 0.1001f);
            l.put_text(178, row_y + 73, message(43), c, 0.1001f);
            l.put_text(307, row_y + 73, message(44), c, 0.1001f);
            l.put_text(141, row_y + 24, character_name(party_slot_id(i)), c, 0.0f);

            // The bar length is held in 320x240 pixels, so it is doubled for the large layout and
            // bypasses at().
            l.bar(l.at(448), l.at(row_y + 53), l.lo ? reward.bar : 2 * reward.bar, l.at(11),
                  EXP_BAR_COLOUR, 0.1001f);
            l.put_sprite(448, row_y + 51, 136, 8, 64, 8, 7, 0.1011f);
            l.put_sprite(570, row_y + 28, 248, 8, 8, 8, c, 0.1001f);
            l.put_sprite(570, row_y + 79, 248, 8, 8, 8, c, 0.1001f);

            l.put_number(450, row_y + 26, reward.exp, 10, c, 0.1001f);
            l.put_number(450, row_y + 77, reward.exp_needed, 10, c, 0.1001f);
            l.put_number(240, row_y + 77, reward.level, 2, c, 0.1001f);
            l.face(l.at(35), l.at(row_y + 9), i, 0.1f);
        }
        l.box(0, row_y, 640, 120, 0.101f);
    }

    // Tests the slide from the start of the frame and needs counting already on, so the press that
    // starts the counters cannot also leave the page. Negating the step turns the slide outward.
    if (s == SLIDE_IN && results_counting && pressed && !still) {
        menu_slide_step = int16_t(-menu_slide_step);
        results_fade_step = -FADE_STEP;
        results_state = 1;
        results_fade = 255;
    }
    menu_slide = int16_t(menu_slide + menu_slide_step);
    // Holds the panels at 20 while the page is active. From 100 in steps of 3 the slide would
    // reach 19 on the 27th frame and is set to 20; from then on a press is accepted.
    if (results_state == 0 && menu_slide < SLIDE_IN) {
        menu_slide = SLIDE_IN;
        if (pressed) {
            results_counting = 1;
            // Clears all item choices before the money page can offer them.
            for (reward_item_row &item : battle_rewards.items)
                item.taken = 0;
        }
    }
    // Stops the outward slide once everything is off screen, so the coordinates do not keep
    // growing.
    if (menu_slide > SLIDE_OUT) menu_slide = SLIDE_OUT;
    // Bit 1 of the frame counter is set in two frames out of four, which gives the counting sound
    // its pulse.
    if (still && (results_frame & 2)) play_effect(45, 1);
}

// Rows are numbered from 1 here, entries from 0; an entry with code -1 is empty.
bool item_used(int32_t row) {
    return row >= 1 && row <= REWARD_ITEM_ROWS && battle_rewards.items[row - 1].code != -1;
}

void money_cursor(void) {
    const int32_t rows = RESULTS_ROW_DONE + 1;
    int32_t step = 0;
    if (repeat_pulse(PAD_UP, POINTER_UP)) {
        sound_play_ui(1);
        step = -1;
        results_item_row = results_item_row - 1 < 0 ? RESULTS_ROW_DONE : results_item_row - 1;
    } else if (repeat_pulse(PAD_DOWN, POINTER_DOWN)) {
        sound_play_ui(1);
        step = 1;
        results_item_row = (results_item_row + 1) % rows;
    }
    // Steps on in the same direction over empty entries. If only the third item exists, moving
    // down from row 0 passes 1 and 2 and stops on 3. The first and the exit row always end the
    // search.
    if (step)
        while (results_item_row > 0 && results_item_row < RESULTS_ROW_DONE &&
               !item_used(results_item_row))
            results_item_row += step;
    if (!confirm_pressed()) return;
    // Takes everything and moves to the exit row. Confirm on the exit row itself is handled by
    // money_page.
    if (results_item_row == 0) {
        sound_play_ui(1);
        for (reward_item_row &item : battle_rewards.items)
            item.taken = 1;
        results_item_row = RESULTS_ROW_DONE;
    } else if (results_item_row < RESULTS_ROW_DONE) {
        sound_play_ui(1);
        uint16_t &taken = battle_rewards.items[results_item_row - 1].taken;
        taken = taken ? 0 : 1;
    }
}

// Runs the fade, the money counter and the cursor, then draws. The exit test comes before
// money_cursor, so a confirm that moves the cursor to the exit row does not also leave in that
// frame.
void money_page(const layout &l) {
    if (results_state == 2 && confirm_repeat() && results_fade == 0 &&
        results_item_row == RESULTS_ROW_DONE) {
        sound_play_ui(1);
        // The rest of the money at once; the purse saturates rather than wraps.
        money_add(battle_rewards.money);
        // Cleared after the transfer, so the counter further down cannot pay the same money again.
        battle_rewards.money = 0;
        results_state = 3;
        // The step is still -6 from the fade-in, so negating it makes the fade grow.
        results_fade_step = int16_t(-results_fade_step);
    }
    // Also runs in state 2, where 0 becomes -6 and the branch below sets it back to 0; the exit
    // test therefore finds exactly 0 in the next frame. A full fade takes 43 frames, since 42
    // steps of 6 reach only 252.
    results_fade = int16_t(results_fade + results_fade_step);
    if (results_fade > 0 || results_state == 3) {
        if (results_state == 3 && results_fade > 255) {
            results_fade = 255;
            results_state = 4;
        }
        menu_draw_fade(uint8_t(results_fade & 0xFF), 0.2f);
    } else {
        results_state = 2;
        results_fade = 0;
        if (results_items_present) money_cursor();
        // Moves one unit per frame from the reward to the purse, so the two numbers on screen
        // change together.
        if (battle_rewards.money != 0) {
            battle_rewards.money -= 1;
            money_add(1);
            if (results_frame & 2) play_effect(44, 1);
        }
    }

    l.put_sprite(591, 86, 248, 16, 8, 8, 7, 0.4f);
    l.put_number(470, 86, money_get(), 10, 7, 0.4f);
    l.put_sprite(281, 86, 248, 16, 8, 8, 7, 0.3f);
    l.put_number(196, 86, battle_rewards.money, 7, 7, 0.3f);
    if (results_items_present) {
        const int32_t r = results_item_row;
        if (r == 0)
            l.cursor(l.at(0), l.at(133), 0.201f);
        else if (r == RESULTS_ROW_DONE)
            l.cursor(l.at(0), l.at(433), 0.201f);
        else
            l.cursor(l.at(33), l.at(178) + (l.lo ? 34 : 67) * (r - 1), 0.201f);
        for (int32_t i = 0; i < REWARD_ITEM_ROWS; i++) {
            const reward_item_row &item = battle_rewards.items[i];
            if (item.code == -1) continue;
            // The row spacing is fixed instead of going through at(), which keeps it even: the
            // third row of the small layout lies at 89 + 68 = 157, where scaling 312 would give
            // 156.
            const int32_t y = l.at(178) + (l.lo ? 34 : 67) * i;
            const uint8_t *name = get_game_text(TEXT_KIND_ITEM, item.code, TEXT_VARIANT);
            // A taken item changes to colour 0 in the left list and is repeated in the right one.
            const int32_t c = item.taken ? 0 : 7;
            // The number routine takes an unsigned value, so a negative count is shown as 0 and
            // not as a huge number.
            const uint32_t count = uint32_t(item.count < 0 ? 0 : item.count);
            if (name) l.text(l.at(95), y, name, c, 0.2f);
            l.number(l.at(305), y, count, 2, int8_t(c), 0.2f);
            if (item.taken) {
                if (name) l.text(l.at(418), y, name, 7, 0.3f);
                l.number(l.lo ? 300 : 598, y, count, 2, 7, 0.3f);
            }
        }
    }
    l.put_text(53, 81, message(24), 7, 0.2f);
    l.put_text(378, 81, message(25), 7, 0.2f);
    if (results_items_present) {
        l.put_text(27, 26, message(21), 7, 0.2f);
        l.put_text(50, 133, message(26), 7, 0.2f);
        l.put_text(365, 133, message(28), 7, 0.2f);
        l.put_text(50, 433, message(27), 7, 0.2f);
    } else {
        l.put_text(27, 26, message(22), 7, 0.2f);
        l.put_text(40, 133, message(29), 7, 0.2f);
    }
    l.box(0, 0, 640, 69, 0.3f);
    l.box(0, 69, 352, 51, 0.3f);
    l.box(282, 69, 358, 51, 0.4f);
    if (results_items_present) {
        l.box(0, 120, 352, 360, 0.201f);
        l.box(282, 120, 358, 360, 0.301f);
    } else {
        l.box(0, 120, 640, 360, 0.201f);
    }
}

} // namespace

// Resets the screen before its first frame; battle_rewards and the orb log must be filled by then,
// since they are read and not built here.
void battle_results_begin(void) {
    results_started = 0;
    // Must come before the levels are copied below, so that last_level starts from the rows the
    // gauges have just brought up to date.
    run_exp_gauges(0);
    results_log_index = 0;
    results_log_timer = 0;
    for (int32_t i = 0; i < RESULTS_PARTY_ROWS; i++)
        results_row[i] = {battle_rewards.member[i].level, 0, 0, 0, 0, 0};
    menu_blink = 0;
    results_state = 0;
    results_counting = 0;
    menu_slide = SLIDE_OUT;
    menu_slide_step = -3;
    results_items_present = 0;
    for (const reward_item_row &item : battle_rewards.items)
        if (item.code != -1) results_items_present = 1;
    // Without items there is nothing to choose, so the cursor starts on the exit row and a confirm
    // there ends the page.
    results_item_row = results_items_present ? 0 : RESULTS_ROW_DONE;
    menu_clear_flag = 1;
}

// Call once per frame. It dispatches on the state the frame began with, so a change made inside a
// page takes effect in the next frame.
void battle_results_frame(void) {
    if (results_started == 0) results_started = 1;
    menu_blink ^= 1;
    if (results_state == 5) {
        // The winnings are handed over before battle_outcome is cleared, and clearing it lets the
        // test at the end of this same frame request the exit.
        results_finish();
        battle_outcome = 0;
        menu_results_done = 1;
    }
    const bool lo = menu_low_res != 0;
    switch (results_state) {
    case 0:
        lo ? results_exp_page_lo() : results_exp_page();
        break;
    case 1:
        lo ? results_exp_page_lo() : results_exp_page();
        // Both pages run during the changeover: the first slides away while the second fades in
        // and, once the fade ends, sets state 2.
        lo ? results_money_page_lo() : results_money_page();
        break;
    case 2:
        menu_clear_flag = 0;
        lo ? results_money_page_lo() : results_money_page();
        break;
    case 3:
        lo ? results_money_page_lo() : results_money_page();
        break;
    case 4:
        // Repeats the full fade for one more frame, so the screen stays covered before the
        // finishing step.
        menu_draw_fade(uint8_t(results_fade & 0xFF), 0.1f);
        results_state = 5;
        break;
    default:
        break;
    }
    results_frame++;
    if (results_started && results_state == 5 && battle_outcome == 0) menu_leave_request = 1;
}

void results_exp_page(void) {
    exp_page(HI);
}
void results_exp_page_lo(void) {
    exp_page(LO);
}
void results_money_page(void) {
    money_page(HI);
}
void results_money_page_lo(void) {
    money_page(LO);
}

// Popup positions are already in the target layout's coordinates: exp_page scales them with at()
// before the call, and only the offsets inside the popup are scaled here.
void results_levelup_popup(int32_t x, int32_t y) {
    levelup_popup(HI, x, y);
}
void results_levelup_popup_lo(int32_t x, int32_t y) {
    levelup_popup(LO, x, y);
}
void results_orb_popup(int32_t x, int32_t y, int32_t slot, int32_t orb_slot) {
    orb_popup(HI, x, y, slot, orb_slot);
}
void results_orb_popup_lo(int32_t x, int32_t y, int32_t slot, int32_t orb_slot) {
    orb_popup(LO, x, y, slot, orb_slot);
}
void results_new_orb_popup(int32_t x, int32_t y, int32_t orb_id) {
    new_orb_popup(HI, x, y, orb_id);
}
void results_new_orb_popup_lo(int32_t x, int32_t y, int32_t orb_id) {
    new_orb_popup(LO, x, y, orb_id);
}
void results_technique_popup(int32_t x, int32_t y, int32_t slot, int32_t technique) {
    technique_popup(HI, x, y, slot, technique);
}
void results_technique_popup_lo(int32_t x, int32_t y, int32_t slot, int32_t technique) {
    technique_popup(LO, x, y, slot, technique);
}

// Does nothing when the battle module has not installed the callback.
void results_finish(void) {
    if (battle_module.add_won_items) battle_module.add_won_items();
}
