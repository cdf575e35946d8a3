// The party's status rows (name, HP, MP, time and limit gauges, barriers) and the preview
// window, with the shown HP and MP sliding towards the real values.
#include "battle/init/battle_records.h"
#include "battle/rules/gauges.h"
#include "battle/rules/status.h"
#include "input/pad.h"
#include "main/text.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/btlmenu/btlmenu_reels.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/party.h"

// Keeps a displayed copy of the party's HP and MP in 1/256 points and draws it as rows, bars and
// gauges, with a second view for the preview. btlmenu_reset_contents clears displayed_ready, so
// the next status_rows_step loads the real values at once; later steps slide towards them and
// refresh the status words. The draw functions read both that record and the words, so a step has
// to run before them. Drawing changes state too: it masks the status words and moves the status
// cycle on.
status_rows_record status_rows_state;

namespace {

constexpr uint32_t PAD_HIDE = 0x80;
constexpr uint32_t STATUS_SHOWN_BITS = 0xFF9CC7FCu;
constexpr int32_t STATUS_NAMES = 27;
constexpr int32_t HP_SENTINEL = 7777;
// The flashing limit bar picks its entry with & 7, so the table has to keep eight entries. Entries
// 0 and 2 double as the steady colours for status bits 0x10 and 0x20.
constexpr uint32_t LIMIT_COLOURS[8] = {0x80000080, 0x80800080, 0x80800000, 0x80804000,
                                       0x80808000, 0x80408000, 0x80008000, 0x80008080};

// The status names shown by the preview, one per status bit, in the character code.
uint8_t status_names[STATUS_NAMES][10];

// The status display word of each party actor, copied from its status each frame.
uint32_t status_words[3];

bool member_down(int32_t s) {
    // Bit 0 is tested on the copy in combatant_views because STATUS_SHOWN_BITS lacks it, so
    // status_words loses it once a draw function has masked them.
    return (combatant_views[s].status_copy_seen & 1) != 0;
}

const uint8_t *member_name(int32_t s) {
    uint8_t *rec = character_record(character_record_index(party_slot_character(s)));
    return rec ? rec + CR_NAME : nullptr;
}

// One shown value towards its target; the bar's ends and trend follow.
void slide(int32_t &shown, int32_t target, int32_t max, int32_t &low, int32_t &high,
           int8_t &trend) {
    // A whole bar takes about 240 steps whatever its size: with max 1200 the step is 1200 * 256 /
    // 240 = 1280, which is 5 points. A max of 0 gives a step of 0 and the shown value stays where
    // it is.
    const int32_t step = max * 256 / 240;
    if (shown > target) {
        shown -= step;
        // Stops on the target when the last step would pass it; otherwise the value would swing to
        // and fro around a target that is not a whole number of steps away.
        if (shown < target) shown = target;
        // Between low and high lies the part of the bar still to be lost here, or still to be
        // gained in the rising branch, so low never exceeds high.
        low = target;
        high = shown;
        trend = 2;
    } else if (shown < target) {
        shown += step;
        if (shown > target) shown = target;
        low = shown;
        high = target;
        trend = 1;
    } else {
        low = high = target;
        trend = 0;
    }
}

bool command_window_for(int32_t s) {
    return btlmenu_is_open(COMMAND_WINDOW) && s == btlmenu_choice.active_member;
}

void draw_name(int32_t s, int32_t y0) {
    const uint8_t *name = member_name(s);
    if (!name) return;
    const party_runtime_record &rt = party_runtime[s];
    const uint32_t f = btlmenu_state.frame_counter;
    if (rt.current_hp == HP_SENTINEL) {
        int32_t x = 28;
        for (int32_t j = 0; j < 13 && j < CR_NAME_SIZE && name[j] != 0xFF; j++) {
            const uint8_t one[2] = {name[j], 0xFF};
            // The colours run along the name, moving on one letter every 8 frames: at frame 16 the
            // letters take 2, 1, 0, 7 and so on. The unsigned subtraction wraps, and & 7 brings it
            // back into the eight colours.
            bm_glyph(x, y0, int32_t(((f >> 3) - uint32_t(j)) & 7), name[j], 0.601f);
            x += bm_text_width(one);
        }
        return;
    }
    int32_t colour = member_down(s) ? 2 : 7;
    // The member being given a command blinks between colours 0 and 7 every 8 frames, which also
    // replaces the colour of a member who is down. An open limit window stops the blinking.
    if (command_window_for(s) && !btlmenu_is_open(LIMIT_WINDOW)) colour = (f & 8) ? 0 : 7;
    bm_text(28, y0, name, colour, 0.601f);
}

int32_t quarter_colour(int32_t shown, int32_t max) {
    // Exactly a quarter still counts as low: with max 1000, 250 gives colour 6 and 251 gives
    // colour 7.
    return shown > max / 4 ? 7 : 6;
}

} // namespace

int32_t party_slot_character(int32_t slot) {
    // A slot out of range gives the same 0xFF that the loops here skip as an empty slot.
    if (slot < 0 || slot > 2) return 0xFF;
    return party_slot_id(slot);
}

void btlmenu_reset_contents(void) {
    status_rows_record &r = status_rows_state;
    r.gauge_pulse = 0;
    r.gauge_pulse_step = 4;
    // Makes the next step copy the real HP and MP outright, so the bars do not slide in from
    // values left by earlier use.
    r.displayed_ready = 0;
    for (int32_t &c : r.status_cycle)
        c = 0;
    btlmenu_reset_reels();
}

void status_rows_step(void) {
    status_rows_record &r = status_rows_state;
    if (!r.displayed_ready) {
        for (int32_t s = 0; s < 3; s++) {
            r.displayed_hp[s] = party_runtime[s].current_hp * 256;
            r.displayed_mp[s] = party_runtime[s].current_mp * 256;
        }
        r.displayed_ready = 1;
    }
    // The pulse runs up and down in steps of 4 between 0 and 180. The upper turn comes after
    // passing 176 and is not clamped, but 180 still fits the eight bits that the time gauge's
    // colour gives it.
    r.gauge_pulse = int16_t(r.gauge_pulse + r.gauge_pulse_step);
    if (r.gauge_pulse > 176) {
        r.gauge_pulse_step = int16_t(-r.gauge_pulse_step);
    } else if (r.gauge_pulse < 0) {
        r.gauge_pulse = 0;
        r.gauge_pulse_step = int16_t(-r.gauge_pulse_step);
    }
    for (int32_t s = 0; s < 3; s++) {
        if (party_slot_character(s) == 0xFF) continue;
        // The status visuals' copy of the member's status.
        status_words[s] = combatant_views[s].status_copy;
        const party_runtime_record &rt = party_runtime[s];
        slide(r.displayed_hp[s], rt.current_hp * 256, rt.max_hp, r.hp_bar_low[s], r.hp_bar_high[s],
              r.hp_bar_trend[s]);
        slide(r.displayed_mp[s], rt.current_mp * 256, rt.max_mp, r.mp_bar_low[s], r.mp_bar_high[s],
              r.mp_bar_trend[s]);
    }
}

// Clears the bits no name is shown for and moves the cycle on to a set bit. The search is
// bounded: the word can only hold bits 0-26 here, and an empty word leaves the cycle.
int32_t advance_status_cycle(int32_t s, uint32_t word) {
    int32_t &cycle = status_rows_state.status_cycle[s];
    word &= STATUS_SHOWN_BITS;
    // The shown bits reach up to 31 while names exist for bits 0 to 26. Without this second mask a
    // word holding only higher bits would keep the loop below searching for ever.
    const uint32_t named = word & ((1u << STATUS_NAMES) - 1);
    if (named == 0) return cycle;
    // The name changes every 16 frames, or at once when the status it stands for has ended. With
    // bits 4 and 5 set the cycle goes 4, 5, then round through 26 and 0 back to 4; a single set
    // bit comes back to itself.
    if (btlmenu_state.frame_counter % 16 == 0 || !(named & (1u << cycle))) {
        do {
            cycle = (cycle + 1) % STATUS_NAMES;
        } while (!(named & (1u << cycle)));
    }
    return cycle;
}

void draw_member_bars(int32_t s) {
    const status_rows_record &r = status_rows_state;
    const party_runtime_record &rt = party_runtime[s];
    // Rows are 32 apart, at 348, 380 and 412, and the bars lie 16 below the top of their row.
    // Dividing by 256 turns the sliding values back into whole points.
    const int32_t y0 = 348 + 32 * s;
    bm_gauge(288, y0 + 16, 120, 2, r.hp_bar_low[s] / 256, r.hp_bar_high[s] / 256, rt.max_hp,
             r.hp_bar_trend[s], 0x800080FF, 0.6f);
    bm_gauge(414, y0 + 16, 60, 2, r.mp_bar_low[s] / 256, r.mp_bar_high[s] / 256, rt.max_mp,
             r.mp_bar_trend[s], 0x8000FF80, 0.6f);
}

void draw_status_window(void) {
    const status_rows_record &r = status_rows_state;
    const uint32_t f = btlmenu_state.frame_counter;
    const bool hide = pad_held(PAD_HIDE) != 0;
    if (gauge_frozen_frame)
        bm_cell(558, 338, 96, 8, 24, 5, 1, 0.6f);
    else
        bm_cell(558, 338, 112, 0, 24, 5, 1, 0.6f);
    bm_cell(28, 338, 128, 16, 26, 5, 1, 0.6f);
    bm_cell(288, 338, 80, 0, 16, 5, 1, 0.6f);
    bm_cell(420, 338, 96, 0, 16, 5, 1, 0.6f);
    bm_cell(480, 338, 56, 0, 24, 5, 1, 0.6f);
    bm_cell(186, 338, 56, 8, 38, 5, 1, 0.6f);
    // An open list window takes the place of the rows, so only the headings above have been drawn
    // by then. Holding the PAD_HIDE button brings the rows back while the list stays open.
    if (!hide) {
        for (int32_t k : {MAGIC_WINDOW, SUMMON_WINDOW, ITEM_WINDOW, ENEMY_SKILL_WINDOW, SLOT_WINDOW,
                          REEL_WINDOW})
            if (btlmenu_is_open(k)) return;
    }
    const bool command_open = btlmenu_is_open(COMMAND_WINDOW) != 0;
    // The active member's command_rows decides how much of each row gives way to the command
    // window: from 2 the current HP is left out, from 3 the maximum HP as well. The current MP is
    // drawn in either case.
    const int32_t columns = party_runtime[btlmenu_choice.active_member % 3].command_rows;
    for (int32_t s = 0; s < 3; s++) {
        if (party_slot_character(s) == 0xFF) continue;
        const party_runtime_record &rt = party_runtime[s];
        const party_gauge_display &g = party_gauge_displays[s];
        const int32_t y0 = 348 + 32 * s;
        // Masks the stored word itself; status_rows_step writes it afresh from the combatant view.
        // Bits 0x10 and 0x20, which the limit colour needs below, are among those kept.
        status_words[s] &= STATUS_SHOWN_BITS;
        advance_status_cycle(s, status_words[s]);
        draw_member_bars(s);
        draw_name(s, y0);

        uint32_t time_colour = 0x80108040;
        // A full gauge is marked by 0xFFFF. For the member whose command window is open it takes
        // the pulse as its colour: 176 gives 0xB0 << 16 | 0x58 << 8, or 0xB05800.
        if (g.gauge == 0xFFFF)
            time_colour = command_window_for(s)
                              ? uint32_t(r.gauge_pulse << 16 | (r.gauge_pulse / 2) << 8)
                              : 0x80808020;
        // The gauge is scaled to the length of its frame: 65535 / 1024 gives 63.
        bm_gradient(560, y0 + 4, g.gauge / 1024, 12, time_colour, 0.6f);
        bm_cell(554, y0 + 2, 16, 0, 40, 10, 1, 0.6f);

        uint32_t limit_colour = 0x80802050;
        // A ready limit outranks the two status colours and flashes through the table, two frames
        // an entry and 16 frames a round.
        if (limit_ready_mask & (1u << s))
            limit_colour = LIMIT_COLOURS[(f >> 1) & 7];
        else if (status_words[s] & 0x10)
            limit_colour = LIMIT_COLOURS[0];
        else if (status_words[s] & 0x20)
            limit_colour = LIMIT_COLOURS[2];
        bm_gradient(482, y0 + 4, g.limit_display / 1024, 12, limit_colour, 0.6f);
        bm_cell(476, y0 + 2, 16, 0, 40, 10, 1, 0.6f);

        if (!command_open || hide) {
            // The barriers are not kept by the rules yet: empty bars in their frame.
            bm_gradient(196, y0 + 2, 0, 8, 0x80800000, 0.6f);
            bm_gradient(196, y0 + 12, 0, 8, 0x80804000, 0.6f);
            bm_cell(190, y0, 160, 16, 38, 12, 1, 0.6f);
        }
        const bool down = member_down(s);
        const int32_t hp = r.displayed_hp[s] / 256, mp = r.displayed_mp[s] / 256;
        if (columns < 2 || !command_open || hide) {
            bm_number(288, y0, uint32_t(hp), 4, down ? 2 : quarter_colour(hp, rt.max_hp), 0.6f);
            bm_cell(344, y0, 216, 0, 4, 8, 1, 0.6f);
        }
        if (columns < 3 || !command_open || hide)
            bm_number(352, y0, uint32_t(rt.max_hp), 4, down ? 2 : 7, 0.6f);
        bm_number(416, y0, uint32_t(mp), 4, down ? 2 : quarter_colour(mp, rt.max_mp), 0.6f);
    }
}

void draw_preview_window(void) {
    const status_rows_record &r = status_rows_state;
    const int32_t kind = btlmenu_choice.preview_kind;
    for (int32_t s = 0; s < 3; s++) {
        if (party_slot_character(s) == 0xFF) continue;
        bm_text(176, 372 + 32 * s, member_name(s), member_down(s) ? 2 : 7, 0.301f);
    }
    for (int32_t s = 0; s < 3; s++) {
        if (party_slot_character(s) == 0xFF) continue;
        const party_runtime_record &rt = party_runtime[s];
        // Members outside active_mask are still listed, but their numbers take colour 2, the one
        // used elsewhere for a member who is down.
        const bool a = (active_mask & (1u << s)) != 0;
        const int32_t y = 376 + 32 * s;
        // Kinds 0 and 1 share one layout and differ in the values and the bar colour; kind 2 shows
        // a status name instead of numbers.
        if (kind == 0 || kind == 1) {
            const bool hp = kind == 0;
            const int32_t shown = (hp ? r.displayed_hp[s] : r.displayed_mp[s]) / 256;
            const int32_t max = hp ? rt.max_hp : rt.max_mp;
            bm_number(406, y, uint32_t(shown), 4, a ? quarter_colour(shown, max) : 2, 0.301f);
            bm_cell(462, y, 216, 0, 4, 8, 1, 0.301f);
            bm_number(470, y, uint32_t(max), 4, a ? 7 : 2, 0.301f);
            if (hp)
                bm_gauge(406, y + 16, 120, 2, r.hp_bar_low[s] / 256, r.hp_bar_high[s] / 256, max,
                         r.hp_bar_trend[s], 0x800080FF, 0.301f);
            else
                bm_gauge(406, y + 16, 120, 2, r.mp_bar_low[s] / 256, r.mp_bar_high[s] / 256, max,
                         r.mp_bar_trend[s], 0x8000FF80, 0.301f);
        } else if (kind == 2) {
            status_words[s] &= STATUS_SHOWN_BITS;
            const int32_t c = advance_status_cycle(s, status_words[s]);
            if (status_words[s]) bm_text(364, 372 + 32 * s, status_names[c], 3, 0.301f);
        }
    }
    bm_cell(172, 362, 128, 16, 26, 5, 1, 0.301f);
    if (kind == 0) bm_cell(414, 362, 80, 0, 16, 5, 1, 0.301f);
    if (kind == 1) bm_cell(414, 362, 96, 0, 16, 5, 1, 0.301f);
    if (kind == 2) bm_cell(356, 362, 128, 24, 32, 5, 1, 0.301f);
}

int32_t party_gauge_ratio_of_char0(void) {
    for (int32_t s = 0; s < 3; s++) {
        if (party_slot_character(s) != 0) continue;
        const party_runtime_record &rt = party_runtime[s];
        // Scales HP to 0-65535: 300 of 400 gives 49151. The product is taken in 64 bits because it
        // outgrows 32 from 32769 HP upwards, and a maximum of 0 gives 0 instead of a division by
        // zero.
        return rt.max_hp ? int32_t(int64_t(rt.current_hp) * 65535 / rt.max_hp) : 0;
    }
    return 0;
}

// One status name in the symbol font; nothing in the battle calls it.
void draw_status_name(int32_t y, int32_t status) {
    // The number indexes status_names directly, so anything outside the 27 entries is dropped
    // here.
    if (status < 0 || status >= STATUS_NAMES) return;
    const int32_t lo = bm_lo();
    if (lo)
        menu_draw_symbol_string_lo(88, y >> 1, status_names[status], 3, 0.0f);
    else
        menu_draw_symbol_string(176, y, status_names[status], 3, 0.0f);
}
