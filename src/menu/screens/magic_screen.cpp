// The magic screen: the kind menu, the three lists and casting outside battle.
#include "menu/screens/magic_screen.h"

#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/party.h"
#include "menu/popup.h"
#include "menu/screens/orb_screen.h"
#include "menu/menu_module.h"
#include "menu/screens/screen_kit.h"

// Draws the magic screen and works its states, which live in magic_screen. Each frame
// magic_screen_main draws, moves the navigator of the current state and then hands over to input,
// which may change the state or call magic_cast. The state doubles as an index: states 0 to 4
// select nav[0] to nav[4], and a list's kind is its state less 2. Casting reads the caster's
// ability entries in party_runtime, heals through heal_one or heal_all, and takes MP only after
// one of them reports success. Summons and enemy skills can be looked at here but not cast.
magic_screen_record magic_screen;

namespace {

// Windows 0 to 2 are drawn in every state, 3 only with the kind menu, 4 and 5 only in the other
// states.
constexpr menu_rect WINDOWS_HI[6] = {{0, 0, 640, 163},    {0, 163, 640, 51},   {0, 206, 640, 274},
                                     {476, 43, 164, 120}, {498, 43, 142, 120}, {476, 0, 164, 51}};
constexpr menu_rect WINDOWS_LO[6] = {{0, 0, 320, 82},   {0, 82, 320, 26},  {0, 103, 320, 137},
                                     {246, 22, 74, 60}, {249, 22, 71, 60}, {246, 0, 74, 26}};
const char *const KINDS[3] = {"Magic", "Summon", "Enemy-Skill"};
const char *const NO_MP = "Not enough MP.";
const char *const HEADING = "Added Effect";
const char *const NOTHING = "None";
const char *const COST_LABEL = "MP";
const char *const USE_LABELS[2] = {"Quadra", "All"};
const char *const ABILITY_LABELS[6] = {"Added cut", "Steal as well", "HP absorb",
                                       "MP absorb", "MP turbo",      "Counter"};

// Ids 0 to 2 and 51 restore HP to the living; 7 and 8 bring back members at 0 HP. An id added here
// also needs a case in heal_one and heal_all, which index their tables by id.
constexpr uint8_t CASTABLE[6] = {0, 1, 2, 7, 8, 51};
// A caster whose slot id is this pays no MP, though magic_cast still asks that the MP be there.
constexpr int32_t FREE_CASTER = 10;

bool castable(int32_t id) {
    for (uint8_t c : CASTABLE)
        if (c == id) return true;
    return false;
}

bool occupied(int32_t slot) {
    return party_slot_id(slot) != 0xFF;
}

party_runtime_record &rt(int32_t slot) {
    return party_runtime[slot];
}

// A member's abilities lie in one array, each kind in its own stretch; this is where the kind's
// stretch begins.
int32_t kind_first(int32_t kind) {
    return kind == 0 ? 0 : kind == 1 ? PARTY_SUMMON_FIRST : PARTY_ENEMY_SKILL_FIRST;
}
int32_t kind_shown(int32_t kind) {
    // 54 magic entries fill the 18 rows of three columns that nav[2] is set up with.
    return kind == 0 ? 54 : kind == 1 ? PARTY_SUMMON_COUNT : PARTY_ENEMY_SKILL_COUNT;
}

bool kind_open(int32_t kind) {
    // Bit 0 opens summons and bit 1 enemy skills; magic is open whatever the flags.
    const uint8_t flags = gs_orb_flags();
    return kind == 0 || (kind == 1 && (flags & 1)) || (kind == 2 && (flags & 2));
}

int32_t list_entry(int32_t kind) {
    const navigator &n = magic_screen.nav[2 + kind];
    const int32_t columns = kind == 0 ? 3 : 2;
    // Counts from the start of the kind's own stretch: top row 2, row 3, column 1 in the magic
    // list is (2 + 3) * 3 + 1 = 16.
    return (n.top_row + n.row) * columns + n.column;
}

// Returns 1 when HP was given and 0 when the spell does not suit the target: an empty slot, full
// or no HP for the healing ids, a living member for the reviving ones.
int32_t heal_one(int32_t id, int32_t target, int32_t power) {
    party_runtime_record &r = rt(target);
    if (!occupied(target)) return 0;
    if (id <= 2 || id == 51) {
        if (r.current_hp == r.max_hp || r.current_hp <= 0) return 0;
        static const int32_t ADD[3] = {110, 660, 1760};
        // Id 51 is tested first because it would run past ADD. With power 300, id 1 gives 300 +
        // 660 = 960.
        party_hp_add(target, id == 51 ? 10000 : power + ADD[id]);
        return 1;
    }
    if (r.current_hp > 0) return 0;
    // Id 7 revives with a quarter of the maximum, so 1000 gives 250.
    party_hp_add(target, id == 7 ? r.max_hp / 4 : 10000);
    return 1;
}

// The party-wide form returns -1 for id 51, which has none, and otherwise 0 or 1 as heal_one does.
// A first pass settles the answer before the second changes any HP.
int32_t heal_all(int32_t id, int32_t power) {
    if (id == 51) return -1;
    bool any = false;
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++) {
        if (!occupied(s)) continue;
        if (id <= 2 ? rt(s).current_hp < rt(s).max_hp : rt(s).current_hp == 0) any = true;
    }
    if (!any) return 0;
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++) {
        if (!occupied(s)) continue;
        party_runtime_record &r = rt(s);
        if (id <= 2) {
            static const int32_t ADD[3] = {220, 1320, 3520};
            // ADD holds twice the single-target amounts, so each living member gets two thirds of
            // heal_one's figure: power 300 and id 1 give (600 + 1320) / 3 = 640 against 960.
            if (r.current_hp > 0) party_hp_add(s, (2 * power + ADD[id]) / 3);
        } else if (r.current_hp == 0) {
            // Half of what heal_one gives for the same id.
            party_hp_add(s, id == 7 ? r.max_hp / 8 : 5000);
        }
    }
    return 1;
}

void input(void) {
    magic_screen_record &s = magic_screen;
    switch (s.state) {
    case MAGIC_STATE_KIND: {
        const int32_t row = s.nav[0].row;
        if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
            if (kind_open(row)) {
                menu_play_sound(1);
                // The menu rows follow the order of the list states, so row 0 opens
                // MAGIC_STATE_MAGIC.
                s.state = row + 2;
            } else {
                menu_play_sound(3);
            }
        } else if (menu_input_repeat1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            screen_return_to_main();
        } else {
            // The caster can be changed only from the kind menu; in the lists the same buttons do
            // not reach this call.
            party_slot_page(s.caster);
        }
        break;
    }
    case MAGIC_STATE_MAGIC:
        if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
            const int32_t i = magic_entry_index();
            const party_ability_entry &e = rt(s.caster).abilities[i];
            if (e.id != 0xFF && rt(s.caster).current_hp > 0 && castable(e.id)) {
                menu_play_sound(1);
                // Each cast opens aimed at one member, whatever the last one was set to.
                s.all_targets = 0;
                s.state = MAGIC_STATE_CAST;
            } else {
                menu_play_sound(3);
            }
        } else if (menu_input_repeat1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            s.state = MAGIC_STATE_KIND;
        }
        break;
    case MAGIC_STATE_SUMMONS:
    case MAGIC_STATE_ENEMY_SKILLS:
        if (menu_input_repeat1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            s.state = MAGIC_STATE_KIND;
        }
        break;
    case MAGIC_STATE_CAST: {
        const int32_t i = magic_entry_index();
        if (menu_input_pressed1(MENU_PAD_PAGE_UP | MENU_PAD_PAGE_DOWN | MENU_PAD_RIGHT |
                                MENU_PAD_LEFT)) {
            if (rt(s.caster).abilities[i].value1 != 0) {
                menu_play_sound(1);
                s.all_targets ^= 1;
            }
        } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            s.state = MAGIC_STATE_MAGIC;
        } else if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
            // The -1 of a spell without a party-wide form counts as true here, so it passes
            // without the refusal sound.
            if (!magic_cast(s.caster, i, s.nav[1].row, s.all_targets)) menu_play_sound(3);
        }
        break;
    }
    }
}

void draw_list(int32_t kind, int32_t frame) {
    const magic_screen_record &s = magic_screen;
    const navigator &n = s.nav[2 + kind];
    const int32_t columns = kind == 0 ? 3 : 2;
    const int32_t first = kind_first(kind), shown = kind_shown(kind);
    const party_runtime_record &r = rt(s.caster);
    kit::clip(0, 214, 640, 258);
    // While the list scrolls an eighth row is partly in view; the clip cuts it at the window's
    // edge.
    const int32_t rows = 7 + (n.scroll_state ? 1 : 0);
    for (int32_t row = 0; row < rows; row++)
        for (int32_t c = 0; c < columns; c++) {
            const int32_t i = (n.top_row + row) * columns + c;
            if (i >= shown) continue;
            const party_ability_entry &e = r.abilities[first + i];
            if (e.id == 0xFF) continue;
            // Magic that cannot be cast here is drawn in colour 0, in place of 7.
            const int32_t colour = kind == 0 && !castable(e.id) ? 0 : 7;
            kit::text(77 + (kind == 0 ? 168 : 252) * c, 222 + 36 * row + 9 * n.row_scroll,
                      get_game_text(kind, e.id, 8), colour, 0.2f);
        }
    kit::unclip();
    kit::scrollbar(7, n.total_rows, n.top_row, 618, 214, 17, 258, 0.2f);
    const bool steady = s.state == 2 + kind;
    // During a cast the list's cursor blinks, two frames on and two off, to mark the chosen spell.
    if (steady || (s.state == MAGIC_STATE_CAST && (frame & 2)))
        kit::cursor(47 + (kind == 0 ? 168 : 252) * n.column, 227 + 36 * n.row, 0.1f);
    const int32_t at = list_entry(kind);
    // The cursor may rest on a place with no entry; then no details are drawn.
    if (at >= shown) return;
    const party_ability_entry &e = r.abilities[first + at];
    if (e.id == 0xFF) return;
    kit::text(16, 176, get_game_text(kind, e.id, 0), 7, 0.2f);
    kit::text(510, 60, kit::fixed(COST_LABEL), 5, 0.2f);
    kit::padded(560, 100, e.attack_byte_4, 3, 7, 0.2f);
    // The abilities added to the entry, four to a column.
    kit::text(20, 14, kit::fixed(HEADING), 5, 0.2f);
    int32_t n_shown = 0;
    auto put = [&](const char *label, int32_t value) {
        // The sixth label, with n_shown at 5, goes to x 140, y 70.
        const int32_t x = 20 + 120 * (n_shown / 4), y = 44 + 26 * (n_shown % 4);
        kit::text(x, y, kit::fixed(label), 7, 0.2f);
        if (value >= 0) kit::number(x + 90, y, uint32_t(value), 2, 7, 0.2f);
        n_shown++;
    };
    if (e.value1) put(USE_LABELS[0], e.value1);
    if (e.value2) put(USE_LABELS[1], e.value2);
    for (int32_t b = 0; b < 5; b++)
        if ((e.flags >> b) & 1) put(ABILITY_LABELS[b], -1);
    // The low five bits are single abilities and the bits above them a count: flags 0x45 shows
    // labels 0 and 2, then the last label with 2.
    if (e.flags >> 5) put(ABILITY_LABELS[5], e.flags >> 5);
    if (!n_shown) kit::text(20, 44, kit::fixed(NOTHING), 7, 0.2f);
}

void draw(int32_t frame) {
    const magic_screen_record &s = magic_screen;
    // Before magic_screen_init has run, windows is null and the high-resolution table stands in.
    const menu_rect *w = s.windows ? s.windows : WINDOWS_HI;
    magic_screen_draw_member();
    if (s.state == MAGIC_STATE_KIND) {
        for (int32_t k = 0; k < 3; k++)
            if (kind_open(k)) kit::text(502, 62 + 34 * k, kit::fixed(KINDS[k]), 7, 0.2f);
        // The high-resolution table is used in both modes: 43 + 19 = 62 puts the cursor level with
        // the first kind's text.
        kit::cursor(WINDOWS_HI[3].x - 26, WINDOWS_HI[3].y + 19 + 34 * s.nav[0].row, 0.1f);
        kit::box(w[3], 0.25f);
    } else {
        const int32_t kind = s.state == MAGIC_STATE_CAST ? 0 : s.state - 2;
        kit::text(490, 14, kit::fixed(KINDS[kind]), 7, 0.2f);
        kit::box(w[5], 0.25f);
        kit::box(w[4], 0.25f);
        draw_list(kind, frame);
    }
    if (s.state == MAGIC_STATE_CAST) {
        for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
            if (!occupied(slot)) continue;
            kit::panel(270, 130 + 120 * slot, slot, 0.05f);
            kit::face(180, 120 + 120 * slot, slot, 0.05f);
        }
        const party_ability_entry &e = rt(s.caster).abilities[magic_entry_index()];
        const uint8_t *name = get_game_text(0, e.id, 8);
        // 313 is the middle of the window at 213 that is 200 wide.
        kit::text(313 - kit::text_width(name) / 2, 70, name, 7, 0.04f);
        kit::window(213, 56, 200, 44, 0.06f);
        // With the whole party as target the cursor jumps to another slot each frame.
        kit::cursor(167, 167 + 120 * (s.all_targets ? frame % 3 : s.nav[1].row), 0.03f);
        kit::window(167, 107, 293, 366, 0.06f);
    }
    for (int32_t i = 0; i < 3; i++)
        kit::box(w[i], 0.3f);
}

} // namespace

void magic_screen_init(int32_t) {
    magic_screen_record &s = magic_screen;
    s.windows = menu_low_res ? WINDOWS_LO : WINDOWS_HI;
    navigator_init(&s.nav[0], 0, 0, 1, 3, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0);
    navigator_init(&s.nav[1], 0, 0, 1, 3, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0);
    navigator_init(&s.nav[2], 0, 0, 3, 7, 0, 0, 3, 18, 0, 0, 2, 0, 0, 1);
    navigator_init(&s.nav[3], 0, 0, 2, 7, 0, 0, 2, 8, 0, 0, 2, 0, 0, 1);
    navigator_init(&s.nav[4], 0, 0, 2, 7, 0, 0, 2, 12, 0, 0, 2, 0, 0, 1);
    s.state = MAGIC_STATE_KIND;
    s.all_targets = 0;
    // A selection outside the three slots falls back to slot 0, as caster is used to index
    // party_runtime unchecked while drawing.
    s.caster = menu_selected_member >= 0 && menu_selected_member < 3 ? menu_selected_member : 0;
    magic_list_clear_first_counts();
    menu_set_clear_flag(0);
}

void magic_screen_main(int32_t frame) {
    magic_screen_record &s = magic_screen;
    kit::switcher_frame();
    draw(frame);
    if (!screen_input_open()) return;
    // The state indexes the five navigators on the next line, so it must lie in 0 to 4.
    if (s.state < 0 || s.state > 4) s.state = MAGIC_STATE_KIND;
    // The cursor moves before input looks at it, so a confirm acts on the new position.
    navigator_update(&s.nav[s.state]);
    input();
}

void magic_screen_draw_member(void) {
    kit::panel(103, 39, magic_screen.caster, 0.2f);
    kit::face(16, 39, magic_screen.caster, 0.2f);
}

int32_t magic_entry_index(void) {
    const navigator &n = magic_screen.nav[2];
    const int32_t i = n.top_row * 3 + n.row * 3 + n.column;
    // An index outside the magic entries gives entry 0, so callers can use the result without a
    // check.
    return i >= 0 && i < PARTY_MAGIC_COUNT ? i : 0;
}

int32_t magic_power(int32_t caster) {
    const uint8_t *rec = party_character_record(caster);
    // With derived[2] at 40 and level 10 this is 6 * 50 = 300. A missing record counts as level 0.
    return 6 * (rt(caster).derived[2] + (rec ? rec[CR_LEVEL] : 0));
}

int32_t magic_cast(int32_t caster, int32_t entry, int32_t target, int32_t all) {
    // The target must be in range even when all is set. Whether the caster is alive is left to the
    // caller.
    if (caster < 0 || caster >= PARTY_SLOT_COUNT || entry < 0 || entry >= PARTY_MAGIC_COUNT ||
        target < 0 || target >= PARTY_SLOT_COUNT)
        return 0;
    const party_ability_entry &e = rt(caster).abilities[entry];
    if (e.id == 0xFF || !castable(e.id)) return 0;
    if (rt(caster).current_mp < e.attack_byte_4) {
        menu_popup_open(kit::fixed(NO_MP), 7);
        return 0;
    }
    const int32_t power = magic_power(caster);
    const int32_t result = all ? heal_all(e.id, power) : heal_one(e.id, target, power);
    if (result < 0) return -1; // no party-wide form: nothing happens
    if (result == 0) return 0;
    // Payment comes after the healing, so a refused cast costs nothing.
    if (party_slot_id(caster) != FREE_CASTER) party_mp_sub(caster, e.attack_byte_4);
    menu_play_sound(263);
    return 1;
}
