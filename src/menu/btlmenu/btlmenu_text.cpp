// The battle's one-line text bars (the message bar, the action name in its place and the
// help bar over the status window), each a centred text in a framed, shaded bar; the coin
// throw's amount as a text; and the countdown timer. They draw into the battle's text-window
// set, which the battle's 3-D data owns and hands over through btlmenu_load_font_window.
#include "battle/battle.h"
#include "battle/fx/fx_world.h"
#include "battle/init/kernel_tables.h"
#include "battle/rules/combatant.h"
#include "battle/rules/status.h"
#include "battle/scene/damage_numbers.h"
#include "file/file.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "graphics/dx_rend.h"
#include "main/text.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/party.h"
#include "polygon/rsd.h"

// Builds the battle's text bars and countdown timer as quads in a set of batches, which
// btlmenu_draw_text_windows later submits and empties. btlmenu_load_font_window must have filled
// the set first. Callers leave a lasting message or a one-time action name in btlmenu_bars;
// btlmenu_help_bar chooses between them, adds the help for the active window and draws each
// through btlmenu_draw_text_bar. Texts are walked twice, once to measure and once to draw, and
// both walks must read prefixes and end marks alike.
btlmenu_bar_record btlmenu_bars;
// Borrowed: the array belongs to the caller of btlmenu_load_font_window, and
// btlmenu_forget_font_window must be called before it goes away.
prim_batch **btlmenu_text_windows;

// The money unit in the font code, padded with end marks: the coin throw copies five bytes.
const uint8_t money_unit_text[8] = {0x27, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace {

constexpr uint8_t BAR_TEXT_END = 0xFF;
constexpr uint8_t TINT_PREFIX = 0xF8;
constexpr int32_t TEXT_CODES = 256;
constexpr int32_t GLYPHS_PER_ROW = 21;
constexpr int32_t FONT_PALETTE = 14;
constexpr float BAR_DEPTH = 0.0101f;
constexpr float TIMER_DEPTH = 0.1f;
constexpr uint32_t TINT_COLOUR = 0x90700000u;
constexpr uint16_t HELP_BAR_OPTION = 0x4000;
constexpr int32_t MENU_ARCHIVE_SLOT = 4;
constexpr int32_t PRIM_G2D_KIND = 10;
constexpr int32_t PRIM_F2D_KIND = 8;

// The order is also the drawing order for SET_WIN_A to SET_FONT_B, with the font pages last so
// that glyphs lie over the frames. SET_SLOTS is the size the caller's array must have.
enum {
    SET_WIN_A,
    SET_WIN_B,
    SET_WIN_C,
    SET_WIN_D,
    SET_FONT_A,
    SET_FONT_B,
    SET_FILL,
    SET_TINT,
    SET_SLOTS
};

prim_batch *set_slot(int32_t slot) {
    // Null without a loaded set, and also for slots the current resolution does not fill: the low
    // one has no SET_WIN_C, SET_WIN_D or SET_FONT_B.
    return btlmenu_text_windows ? btlmenu_text_windows[slot] : nullptr;
}

bool bars_drawn(void) {
    // Pausing takes away the bars' text and frame; their fill and tint ask only whether drawing is
    // enabled.
    return menu_draw_enabled() && !pause_byte;
}

// A prefix byte's block in the glyph width table and the texture row its cells start at
// in the 12-pixel grid.
struct glyph_block {
    int32_t base, row;
};
glyph_block block_of(uint8_t prefix) {
    switch (prefix) {
    case 0xFA:
        return {GLYPH_PAGE_BASE[1], 132};
    case 0xFB:
        return {GLYPH_PAGE_BASE[2], 0};
    case 0xFC:
        return {GLYPH_PAGE_BASE[3], 132};
    default:
        return {0, 0};
    }
}

bool is_block_prefix(uint8_t b) {
    return b == 0xFA || b == 0xFB || b == 0xFC;
}

uint8_t width_byte(int32_t entry) {
    // Without a table, or for an entry beyond it, the glyph gets width 0 and the pen does not
    // move.
    if (!menu_glyph_widths || entry < 0 || entry >= GLYPH_WIDTH_TABLE_SIZE) return 0;
    return menu_glyph_widths[entry];
}

// Eight pieces from the window box's cells: edges stretched between the corners.
void draw_bar_frame(prim_batch *page, int32_t lo, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!prim_batch_begin(8, page) || !page->vertex_cursor) return;
    const int32_t(*cells)[4] = menu_window_frame_cells(lo);
    const int32_t b = lo ? 4 : 8;
    // The order, four edges and then four corners, has to match the cells from
    // menu_window_frame_cells, since rectangle i is filled from cell i. The 8 given to
    // prim_batch_begin is the number of these quads.
    const int32_t rects[8][4] = {{x + b, y, x + w - b, y + b},
                                 {x + b, y + h - b, x + w - b, y + h},
                                 {x + w - b, y + b, x + w, y + h - b},
                                 {x, y + b, x + b, y + h - b},
                                 {x, y, x + b, y + b},
                                 {x + w - b, y, x + w, y + b},
                                 {x, y + h - b, x + b, y + h},
                                 {x + w - b, y + h - b, x + w, y + h}};
    for (int32_t i = 0; i < 8; i++)
        menu_put_tex_quad(page, float(rects[i][0]), float(rects[i][1]), float(rects[i][2]),
                          float(rects[i][3]), float(cells[i][0]), float(cells[i][1]),
                          float(cells[i][2]), float(cells[i][3]), 0, BAR_DEPTH);
}

// The text of an action name by the action's kind.
const uint8_t *action_name(int32_t kind, int32_t id) {
    switch (kind & 0xFF) {
    case 0:
    case 2:
        return get_game_text(0, id, 8);
    case 3:
        return get_game_text(6, id, 8);
    case 4:
    case 8:
        return get_game_text(4, id, 8);
    case 13:
        return get_game_text(2, id, 8);
    case 20:
        return get_game_text(3, id, 8);
    case 32:
        return get_game_text(9, id, 8);
    case 7:
        // This text lives in btlmenu_bars.number_text and is overwritten by the next number, so it
        // has to be drawn before another is made.
        return btlmenu_number_text(id);
    default:
        return get_game_text(0, 0, 8);
    }
}

const uint8_t EMPTY_TEXT[1] = {BAR_TEXT_END};

const uint8_t *target_help(void) {
    const btlmenu_choice_record &ch = btlmenu_choice;
    if (ch.target_invalid || cursor_hidden) return EMPTY_TEXT;
    const int32_t actor = ch.target_cursor;
    // A side or all as the target gets a general text, chosen by the cursor's slot, instead of an
    // actor's name.
    if (ch.target_mode & 4) return get_game_text(8, actor > 2 ? 6 : 5, 8);
    if (actor > 2) return get_game_text(7, actor - 4, 8);
    const int32_t id = party_slot_character(actor);
    if (id == 0xFF) return EMPTY_TEXT;
    const uint8_t *record = character_record(character_record_index(id));
    // Points at the name inside the character record itself, so a changed name shows without any
    // copying.
    return record ? record + CR_NAME : EMPTY_TEXT;
}

// The help text of the active window, the empty text when it has none.
const uint8_t *window_help(void) {
    const int32_t kind = btlmenu_state.active_window;
    // No active window means a target is being chosen, so the help names the target.
    if (kind == 0) return target_help();
    if (kind < 0 || !btlmenu_is_open(kind)) return EMPTY_TEXT;
    const btlmenu_choice_record &ch = btlmenu_choice;
    const party_runtime_record &rt = party_runtime[ch.active_member % 3];
    switch (kind) {
    case COMMAND_WINDOW:
    case COIN_WINDOW: {
        const navigator *n = member_navigator(NAV_COMMANDS);
        // Commands are stored by columns of four: column 1, row 2 is entry 6. The & 15 keeps the
        // index within 16 entries.
        return get_game_text(5, rt.commands[(4 * n->column + n->row) & 15].command, 0);
    }
    case CHANGE_WINDOW:
        return get_game_text(5, 18, 0);
    case DEFEND_WINDOW:
        return get_game_text(5, 19, 0);
    case ENEMY_SKILL_WINDOW:
    case MAGIC_WINDOW:
    case SUMMON_WINDOW: {
        // The five tables run in parallel, indexed by l: enemy skills, magic, summons. Another
        // list needs an entry in each of them.
        static const int32_t nav[3] = {NAV_ENEMY_SKILLS, NAV_MAGIC, NAV_SUMMONS};
        static const int32_t first[3] = {PARTY_ENEMY_SKILL_FIRST, 0, PARTY_SUMMON_FIRST};
        static const int32_t count[3] = {PARTY_ENEMY_SKILL_COUNT, PARTY_MAGIC_COUNT,
                                         PARTY_SUMMON_COUNT};
        static const int32_t columns[3] = {2, 3, 1};
        static const int32_t text_kind[3] = {2, 0, 1};
        const int32_t l = kind == ENEMY_SKILL_WINDOW ? 0 : kind == MAGIC_WINDOW ? 1 : 2;
        const navigator *n = member_navigator(nav[l]);
        // Abilities are stored by rows, and the scrolled part counts too: magic at column 2, row 1
        // with top_row 3 is 2 + 3 * 4 = 14.
        const int32_t e = n->column + columns[l] * (n->row + n->top_row);
        // The range test comes first because it guards the array read after it; an id of 0xFF is
        // an empty place.
        if (e < 0 || e >= count[l] || rt.abilities[first[l] + e].id == 0xFF) return EMPTY_TEXT;
        return get_game_text(text_kind[l], rt.abilities[first[l] + e].id, 0);
    }
    case ITEM_WINDOW: {
        const navigator *n = member_navigator(NAV_ITEMS);
        const int32_t e = n->row + n->top_row;
        if (e < 0 || e >= BATTLE_INVENTORY_SIZE || battle_inventory[e].code == 0xFFFF)
            return EMPTY_TEXT;
        return get_game_text(4, battle_inventory[e].code, 0);
    }
    case LIMIT_WINDOW: {
        // Limits follow their own member, limit_member, and not the active member the other lists
        // use.
        const int32_t m = ch.limit_member % 3;
        const int32_t id = member_limit_id(m, btlmenu_navigators[m][NAV_LIMITS].row);
        return get_game_text(3, id, 0);
    }
    default:
        return EMPTY_TEXT;
    }
}

} // namespace

int32_t btlmenu_text_bar_width(const uint8_t *text, int32_t *tinted) {
    int32_t width = 0;
    if (tinted) *tinted = 0;
    if (!text) return 0;
    // The limit of 256 codes ends the walk even when a text has no end mark.
    for (int32_t n = 0; n < TEXT_CODES && *text != BAR_TEXT_END; n++) {
        uint8_t code = *text++;
        int32_t entry = code;
        // The tint prefix and the byte after it take no width; they only report that the bar is to
        // be tinted.
        if (code == TINT_PREFIX) {
            if (tinted) *tinted = 1;
            // An end mark straight after a prefix ends the text; stepping over it would read past
            // the end.
            if (*text == BAR_TEXT_END) break;
            text++;
            continue;
        }
        if (is_block_prefix(code)) {
            if (*text == BAR_TEXT_END) break;
            entry = block_of(code).base + *text++;
        }
        const uint8_t b = width_byte(entry);
        // The width byte packs the gap before the glyph in its top three bits and the advance in
        // the lower five: 0x4B is 2 + 11 = 13, or 26 in high resolution.
        width += (b >> 5) + (b & 0x1F);
    }
    return bm_lo() ? width : 2 * width;
}

int32_t btlmenu_set_help_text(int32_t id) {
    // -1 takes the message away; other ids stay on the bar until the next call, ahead of any
    // requested action name.
    if (id == -1) {
        btlmenu_bars.message_on = 0;
    } else {
        btlmenu_bars.message_on = 1;
        btlmenu_bars.message_id = uint16_t(id);
    }
    return id;
}

void btlmenu_request_text(int32_t kind, int32_t id) {
    // The request is good for one drawing: btlmenu_help_bar clears it afterwards, so a name that
    // should stay has to be requested again. While a message is on it waits.
    btlmenu_bars.request_on = 1;
    btlmenu_bars.request_kind = int16_t(kind);
    btlmenu_bars.request_id = int16_t(id);
}

// The bars measure their texts by glyph widths, so nothing in the battle calls this; it
// stays as the menu's byte length of a battle text.
int32_t btlmenu_text_length(const uint8_t *text) {
    int32_t n = 0;
    while (text && text[n] != BAR_TEXT_END)
        n++;
    return n;
}

const uint8_t *btlmenu_number_text(int32_t value) {
    uint8_t *out = btlmenu_bars.number_text;
    int32_t n = 0;
    bool started = false;
    uint32_t v = uint32_t(value);
    for (uint32_t divisor : {10000u, 1000u, 100u, 10u, 1u}) {
        const uint32_t digit = (v / divisor) % 10;
        v %= divisor;
        // Leading zeros are skipped until the first other digit. Only the last five digits of the
        // value are kept.
        if (digit || started) {
            out[n++] = uint8_t(digit + 16);
            started = true;
        }
    }
    // 16 is the code of the digit 0, so the text reads ten times the value: 123 gives 1230, and 0
    // gives a single 0. With five digits, this one and five bytes of the unit, number_text needs
    // room for 11 bytes.
    out[n++] = 16;
    for (int32_t i = 0; i < 5; i++)
        out[n++] = money_unit_text[i];
    return out;
}

void btlmenu_draw_text_bar(void *, int32_t bar, int32_t kind, int32_t id) {
    if (!btlmenu_windows) return;
    const uint8_t *text = btlmenu_bars.help_text;
    // The id was stored in 16 signed bits; the mask undoes the sign, so a coin amount of 40000,
    // kept as -25536, comes back as 40000.
    if (bar == ACTION_NAME_BAR) text = action_name(kind, id & 0xFFFF);
    if (!text) text = EMPTY_TEXT;
    // The action name has no record of its own and uses the message bar's place.
    const btlmenu_window &w = btlmenu_windows[bar == HELP_BAR ? HELP_BAR : MESSAGE_BAR];
    const int32_t lo = bm_lo();
    const btlmenu_state_record &s = btlmenu_state;
    const int32_t bx = lo ? w.x + s.origin_x : w.x, by = lo ? w.y + s.origin_y : w.y;
    int32_t tinted = 0;
    // Centres the text: in a bar 300 wide, a text of 120 starts at 150 - 60 = 90. The same call
    // reports whether the bar is tinted, so it is needed even when the text is not drawn.
    const int32_t pen0 = w.width / 2 - btlmenu_text_bar_width(text, &tinted) / 2;
    if (bars_drawn()) {
        const int32_t scale = lo ? 1 : 2, cell = 12 * scale;
        int32_t pen = pen0;
        const uint8_t *p = text;
        for (int32_t n = 0; n < TEXT_CODES && *p != BAR_TEXT_END; n++) {
            uint8_t code = *p++;
            if (code == TINT_PREFIX) {
                if (*p == BAR_TEXT_END) break;
                p++;
                continue;
            }
            glyph_block block = {0, 0};
            if (is_block_prefix(code)) {
                if (*p == BAR_TEXT_END) break;
                block = block_of(code);
                code = *p++;
            }
            const uint8_t b = width_byte(block.base + code);
            pen += (b >> 5) * scale;
            int32_t u = (code % GLYPHS_PER_ROW) * cell, width = cell;
            const int32_t v = block.row + (code / GLYPHS_PER_ROW) * cell;
            prim_batch *page = set_slot(SET_FONT_A);
            if (!lo) {
                // In high resolution a row of 21 cells of 24 is 504 wide and spans two pages of
                // 256. Column 11 starts at 264 and so at 8 on the second page; column 10 starts at
                // 240 and is cut to 16 to end at the page's edge.
                if (u > 240) {
                    page = set_slot(SET_FONT_B);
                    u -= 256;
                } else if (u == 240) {
                    width = 16;
                }
            }
            const float x0 = float(bx + pen), y0 = float(by + 6 * scale);
            if (prim_batch_begin(1, page) && page->vertex_cursor)
                menu_put_tex_quad(page, x0, y0, x0 + float(width), y0 + float(cell), float(u),
                                  float(v), float(u + width), float(v + cell), FONT_PALETTE, 0.0f);
            pen += (b & 0x1F) * scale;
        }
        // Drawing the frame after the glyphs does not cover them, because they go into different
        // batches that are submitted in slot order.
        draw_bar_frame(set_slot(lo ? SET_WIN_B : SET_WIN_C), lo, bx, by, w.width, w.height);
    }
    if (!menu_draw_enabled()) return;
    // The fill ends inside the frame's outer edge but reaches under its border, which is 8 or 4
    // wide, so no gap shows between them.
    const int32_t inset = lo ? 3 : 6;
    const float x0 = float(bx + inset), y0 = float(by + inset);
    const float x1 = float(bx + w.width - inset), y1 = float(by + w.height - inset);
    if (tinted) {
        const uint32_t tint[4] = {TINT_COLOUR, TINT_COLOUR, TINT_COLOUR, TINT_COLOUR};
        menu_colour_quad(set_slot(SET_TINT), x0, y0, x1, y1, tint, BAR_DEPTH);
    }
    menu_colour_quad(set_slot(SET_FILL), x0, y0, x1, y1, window_colours, BAR_DEPTH);
}

void btlmenu_help_bar(void *buffer) {
    // A large effect has the screen to itself: no bar and no enemy pointers over it.
    if (effect_busy) return;
    btlmenu_bar_record &b = btlmenu_bars;
    if (gs_party_flag() & ENEMY_POINTERS_OPTION)
        for (int32_t actor = 4; actor < 10; actor++)
            if (targetable_mask & (1u << actor)) draw_target_cursor(actor);
    // A message wins over a requested name, and the two share one place.
    if (b.message_on) {
        b.help_text = get_game_text(8, b.message_id, 8);
        btlmenu_draw_text_bar(buffer, MESSAGE_BAR, 0, 0);
    } else if (b.request_on) {
        btlmenu_draw_text_bar(buffer, ACTION_NAME_BAR, b.request_kind, b.request_id);
        b.request_on = 0;
    }
    if (!(gs_get_u16(GS_OPTION_WORD) & HELP_BAR_OPTION)) return;
    // help_text is reused here. That works because the message bar above has already turned its
    // text into quads; this must stay after it.
    b.help_text = window_help();
    btlmenu_draw_text_bar(buffer, HELP_BAR, 0, 0);
}

prim_batch *btlmenu_load_font_window(prim_batch **set, render_setup *setup, prim_batch_pool *pool) {
    if (!set) return nullptr;
    // All slots are cleared first, so the ones this resolution does not load, or an early return,
    // hold null and not stale pointers.
    for (int32_t i = 0; i < SET_SLOTS; i++)
        set[i] = nullptr;
    btlmenu_text_windows = set;
    if (!pool || !setup) return nullptr;
    // The resolution decides which slots exist, and btlmenu_draw_text_bar picks its slots by
    // bm_lo, so the two have to agree when bars are drawn.
    const bool hi = menu_resolution_mode() == 2;
    struct page {
        int32_t slot;
        const char *name;
        int32_t blend;
    };
    static const page HI[] = {{SET_WIN_A, "btl_win_a_l.tim", 0}, {SET_WIN_B, "btl_win_b_l.tim", 4},
                              {SET_WIN_C, "btl_win_c_l.tim", 4}, {SET_WIN_D, "btl_win_d_l.tim", 4},
                              {SET_FONT_A, "usfont_a_l.tim", 4}, {SET_FONT_B, "usfont_b_l.tim", 4}};
    // The low resolution loads the same window page twice, because each batch has one blend mode
    // and slots A and B need different ones.
    static const page LO[] = {{SET_WIN_A, "btl_win_l.tim", 0},
                              {SET_WIN_B, "btl_win_l.tim", 4},
                              {SET_FONT_A, "usfont_l.tim", 4}};
    const page *pages = hi ? HI : LO;
    // Has to match the number of entries in the table chosen above.
    const int32_t count = hi ? 6 : 3;
    for (int32_t i = 0; i < count; i++) {
        rsd_set_convert_mode(0);
        render_setup_init_mode(4, setup);
        render_setup_set_mode(pages[i].blend, setup);
        setup->convert_mode = 0;
        setup->flags |= 0x10;
        file_mode_init(FILE_MODE_READ, &setup->mode);
        setup->mode.in_archive = 1;
        setup->mode.slot = MENU_ARCHIVE_SLOT;
        setup->mode.map_name = nullptr;
        setup->folder = "";
        set[pages[i].slot] = prim_batch_create(1, PRIM_S2D, setup, pages[i].name, pool);
    }
    render_setup_init_mode(4, setup);
    render_setup_set_mode(0, setup);
    set[SET_FILL] = prim_batch_create(1, PRIM_G2D_KIND, setup, nullptr, pool);
    render_setup_init_mode(4, setup);
    render_setup_set_mode(1, setup);
    set[SET_TINT] = prim_batch_create(1, PRIM_F2D_KIND, setup, nullptr, pool);
    return set[SET_TINT];
}

void btlmenu_forget_font_window(prim_batch **set) {
    // Forgets only the set in use, so releasing an older set does not take away a newer one.
    if (set && btlmenu_text_windows == set) btlmenu_text_windows = nullptr;
}

void btlmenu_draw_text_windows(app_record *app) {
    if (!btlmenu_text_windows) return;
    auto submit = [app](int32_t slot) {
        prim_batch *b = set_slot(slot);
        // Emptied right after being submitted, so the next frame's bars do not pile up on these.
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    };
    // Painter's order: the fill and the tint under the frame pieces, the glyphs on top.
    gfx_set_render_mode(0, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    submit(SET_FILL);
    gfx_set_render_mode(1, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    submit(SET_TINT);
    gfx_set_render_mode(0, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (int32_t slot = SET_WIN_A; slot <= SET_FONT_B; slot++)
        submit(slot);
}

void btlmenu_draw_timer(void *, int32_t x, int32_t y, int32_t seconds) {
    if (!menu_draw_enabled()) return;
    prim_batch *page = set_slot(SET_WIN_B);
    if (!prim_batch_begin(5, page) || !page->vertex_cursor) return;
    // Four digits show at most 99:59, which is 5999 seconds, so longer times stand at that.
    int32_t v = seconds < 6000 ? seconds : 5999;
    const bool lo = bm_lo() != 0;
    if (lo) {
        x += btlmenu_state.origin_x;
        y += btlmenu_state.origin_y;
    }
    // 640x480 geometry; the 320x240 copy halves it, with its strips further into the page.
    const int32_t k = lo ? 1 : 2;
    const int32_t digit_w = 16 * k, digit_h = lo ? 21 : 42, colon_w = 8 * k;
    const int32_t digit_u = lo ? 176 : 96, row0 = lo ? 80 : 160, row1 = lo ? 104 : 208;
    // Odd seconds take the neighbouring colon cell, so the colon changes once a second.
    const int32_t colon_u = (lo ? 160 : 64) + ((v & 1) ? colon_w : 0);
    auto quad = [&](int32_t qx, int32_t w, int32_t u, int32_t row) {
        menu_put_tex_quad(page, float(qx), float(y), float(qx + w), float(y + digit_h), float(u),
                          float(row), float(u + w), float(row + digit_h), -1, TIMER_DEPTH);
    };
    quad(x + 2 * digit_w, colon_w, colon_u, row0);
    int32_t pen = x;
    int32_t i = 0;
    for (int32_t divisor : {600, 60, 10, 1}) {
        // The divisors split the time into ten minutes, minutes, ten seconds and seconds: 754
        // gives 1, 2, 3, 4, shown as 12:34.
        const int32_t digit = v / divisor;
        v %= divisor;
        // The digits lie in two rows of five on the page: 7 is in column 2 of the second row.
        quad(pen, digit_w, digit_u + (digit % 5) * digit_w, digit < 5 ? row0 : row1);
        pen += digit_w;
        // After the second digit the pen steps over the colon drawn above, which sits two digit
        // widths from x.
        if (i++ == 1) pen += colon_w;
    }
}
