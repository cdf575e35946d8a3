// Status panels: one character's name, level, HP and MP with their gauges, from the party
// slot's runtime record or from the character record alone.
#include "menu/status_panels.h"

#include <cstring>

#include "bytes/bytes.h"
#include "graphics/dx_dbg.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu_layer.h"
#include "menu/party.h"

namespace {

// Draws a character panel in two steps: gather the values, then place them. record_values fills a
// panel_values from the character record, and party_values then replaces its HP and MP figures
// with the slot's runtime ones. draw_panel works for every form because offsets come from a
// panel_layout and drawing functions from a panel_routines; the public panel functions differ in
// the tables and values they pass. If the values cannot be gathered, a debug line is written and
// nothing is drawn.
constexpr int32_t COLOUR_NORMAL = 7, COLOUR_LOW = 6, COLOUR_DOWN = 2, COLOUR_LABEL = 5,
                  COLOUR_MARK = 3;
constexpr uint32_t HP_GAUGE_COLOUR = 0x800080FFu, MP_GAUGE_COLOUR = 0x8000FF80u;
constexpr uint8_t STATUS_MARK1_BIT = 0x10, STATUS_MARK2_BIT = 0x20;

// Two symbol-font cells each: the level, HP and MP labels.
const uint8_t LEVEL_LABEL[] = {21, 31, 0xFF};
const uint8_t HP_LABEL[] = {17, 25, 0xFF};
const uint8_t MP_LABEL[] = {22, 25, 0xFF};

// HP and MP are kept in 32 bits so that both signed and unsigned readings of the 16-bit record
// fields fit.
struct panel_values {
    uint8_t name[CR_NAME_SIZE + 1]; // always ended, whatever the record holds
    int32_t level;
    uint8_t status;
    int32_t hp, max_hp, mp, max_mp;
};

// The layout of one panel form; `mark_first` and `level_dy` are where the character form
// differs from the party form.
struct panel_layout {
    // Offsets are added to the panel's top left corner, in pixels of the layout's own resolution.
    int32_t gauge_dx, hp_gauge_dy, mp_gauge_dy, gauge_w, gauge_h;
    int32_t number_dx, max_dx, separator_dx;
    int32_t level_dy, hp_label_dy, hp_dy, mp_label_dy, mp_dy;
    int32_t mark_dx, mark_dy;
    // Decides whether the status marks are drawn before the name and numbers or after them.
    bool mark_first;
};

// Each layout's routines, filled where the two tables are defined.
struct panel_routines {
    void (*text)(int32_t, int32_t, const uint8_t *, int32_t, float);
    void (*number)(int32_t, int32_t, uint32_t, int8_t, int8_t, float);
    void (*symbols)(int32_t, int32_t, const uint8_t *, int32_t, float);
    void (*gauge)(const gauge_bar *, float);
    void (*sprite)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   float);
};

// The entries must keep the order of the panel_routines fields; several share a signature, so a
// swap would still compile.
const panel_routines HI = {menu_draw_text, menu_draw_number, menu_draw_symbol_string,
                           menu_draw_gauge, menu_draw_sprite};
const panel_routines LO = {menu_draw_text_lo, menu_draw_number_lo, menu_draw_symbol_string_lo,
                           menu_draw_gauge_lo, menu_draw_sprite_lo};

const panel_layout PARTY_HI = {30, 66, 88, 105, 2, 30, 87, 79, 29, 51, 49, 73, 71, 60, 25, false};
const panel_layout CHAR_HI = {30, 66, 88, 105, 2, 30, 87, 79, 28, 51, 49, 73, 71, 60, 24, true};
// Serves both the party and the character form in low resolution.
const panel_layout PANEL_LO = {15, 33, 44, 53, 1, 15, 44, 40, 15, 26, 25, 37, 36, 30, 13, false};

// A plain cast could turn a large value negative: 40000 would become -25536, here it stays at
// 32767.
int16_t clamp16(int32_t v) {
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Position, value and maximum are clamped because they come from callers and records; width and
// height come from the small layout constants and are just cast.
void draw_gauge(const panel_routines &r, int32_t x, int32_t y, int32_t w, int32_t h, int32_t value,
                int32_t max, uint32_t colour, float z) {
    gauge_bar bar{};
    bar.x = clamp16(x);
    bar.y = clamp16(y);
    bar.w = int16_t(w);
    bar.h = int16_t(h);
    bar.value = clamp16(value);
    bar.max = clamp16(max);
    bar.colour = colour;
    r.gauge(&bar, z);
}

// Both marks use the same position, so with both bits set the second is drawn over the first.
void draw_marks(const panel_routines &r, const panel_layout &l, int32_t x, int32_t y,
                uint8_t status, float z) {
    if (status & STATUS_MARK1_BIT)
        r.text(x + l.mark_dx, y + l.mark_dy, menu_fixed_text(MENU_TEXT_STATUS_MARK1), COLOUR_MARK,
               z);
    if (status & STATUS_MARK2_BIT)
        r.text(x + l.mark_dx, y + l.mark_dy, menu_fixed_text(MENU_TEXT_STATUS_MARK2), COLOUR_MARK,
               z);
}

void draw_panel(const panel_routines &r, const panel_layout &l, int32_t x, int32_t y,
                const panel_values &v, float z) {
    draw_gauge(r, x + l.gauge_dx, y + l.hp_gauge_dy, l.gauge_w, l.gauge_h, v.hp, v.max_hp,
               HP_GAUGE_COLOUR, z);
    draw_gauge(r, x + l.gauge_dx, y + l.mp_gauge_dy, l.gauge_w, l.gauge_h, v.mp, v.max_mp,
               MP_GAUGE_COLOUR, z);
    // At 0 HP the name and all the numbers, MP included, take the down colour; the labels and
    // gauges keep theirs.
    const bool down = v.hp == 0;
    const int32_t plain = down ? COLOUR_DOWN : COLOUR_NORMAL;
    // The down case is tested first, because status_value_colour would give 0 HP the low colour.
    const int32_t hp_colour = down ? COLOUR_DOWN : status_value_colour(v.hp, v.max_hp);
    const int32_t mp_colour = down ? COLOUR_DOWN : status_value_colour(v.mp, v.max_mp);

    if (l.mark_first) draw_marks(r, l, x, y, v.status, z);
    r.text(x, y, v.name, plain, z);
    r.symbols(x, y + l.level_dy, LEVEL_LABEL, COLOUR_LABEL, z);
    r.number(x + l.number_dx, y + l.level_dy, uint32_t(v.level), 2, int8_t(plain), z);
    r.symbols(x, y + l.hp_label_dy, HP_LABEL, COLOUR_LABEL, z);
    r.number(x + l.number_dx, y + l.hp_dy, uint32_t(v.hp), 4, int8_t(hp_colour), z);
    r.number(x + l.max_dx, y + l.hp_dy, uint32_t(v.max_hp), 4, int8_t(plain), z);
    r.symbols(x, y + l.mp_label_dy, MP_LABEL, COLOUR_LABEL, z);
    r.number(x + l.number_dx, y + l.mp_dy, uint32_t(v.mp), 4, int8_t(mp_colour), z);
    r.number(x + l.max_dx, y + l.mp_dy, uint32_t(v.max_mp), 4, int8_t(plain), z);
    r.sprite(x + l.separator_dx, y + l.mp_dy, 216, 0, 4, 8, 1, 0, 0, z);
    r.sprite(x + l.separator_dx, y + l.hp_dy, 216, 0, 4, 8, 1, 0, 0, z);
    if (!l.mark_first) draw_marks(r, l, x, y, v.status, z);
}

// The character record's part of a panel; false with a debug line for a bad index.
bool record_values(int32_t index, panel_values *v, const char *who) {
    const uint8_t *record = character_record(index);
    if (!record) {
        debug_printf("%s: NO CHARACTER RECORD %d\n", who, int(index));
        return false;
    }
    // The reader is given the record's size along with its start; the 16-bit fields below are read
    // through it, the single bytes straight from the record.
    const byte_reader r(record, CHARACTER_RECORD_SIZE);
    memcpy(v->name, record + CR_NAME, CR_NAME_SIZE);
    // Ends the name even when it fills all CR_NAME_SIZE bytes; without it drawing could run on
    // into the fields after it.
    v->name[CR_NAME_SIZE] = 0xFF;
    v->level = record[CR_LEVEL];
    v->status = record[CR_STATUS];
    v->hp = r.i16_at(CR_CURRENT_HP);
    v->mp = r.i16_at(CR_CURRENT_MP);
    v->max_hp = r.i16_at(CR_MAX_HP);
    v->max_mp = r.i16_at(CR_MAX_MP);
    return true;
}

bool party_values(int32_t slot, panel_values *v) {
    static const char WHO[] = "PARTY PANEL";
    // Checked before the slot is used for party_slot_id and as an index into party_runtime.
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) {
        debug_printf("%s: NO PARTY SLOT %d\n", WHO, int(slot));
        return false;
    }
    // Must run first: it supplies the name, level and status, and it also writes the record's HP
    // and MP, which the lines below replace. A slot whose character has no record stops here.
    if (!record_values(character_record_index(party_slot_id(slot)), v, WHO)) return false;
    const party_runtime_record &p = party_runtime[slot];
    v->hp = p.current_hp;
    v->max_hp = p.max_hp;
    v->mp = p.current_mp;
    v->max_mp = p.max_mp;
    return true;
}

// The character form compares with the record's maximum unsigned, as it stores it.
panel_values char_values_unsigned(panel_values v) {
    // Undoes the signed reading in record_values: a stored 40000 arrives as -25536 and becomes
    // 40000 again. The current values stay signed.
    v.max_hp = uint16_t(v.max_hp);
    v.max_mp = uint16_t(v.max_mp);
    return v;
}

} // namespace

const uint8_t *menu_fixed_text(int32_t index) {
    return get_text_entry(MENU_TEXT_SECTION, index, 0);
}

// Exactly a quarter still counts as low, and the quarter is rounded down: with a maximum of 103
// the limit is 25, so 25 is low and 26 normal.
int32_t status_value_colour(int32_t value, int32_t maximum) {
    return value > maximum / 4 ? COLOUR_NORMAL : COLOUR_LOW;
}

void menu_draw_party_panel(int32_t x, int32_t y, int32_t slot, float z) {
    // Starts zeroed and is drawn only when party_values succeeds, so a partly filled panel is not
    // shown.
    panel_values v{};
    if (party_values(slot, &v)) draw_panel(HI, PARTY_HI, x, y, v, z);
}

void menu_draw_party_panel_lo(int32_t x, int32_t y, int32_t slot, float z) {
    panel_values v{};
    if (party_values(slot, &v)) draw_panel(LO, PANEL_LO, x, y, v, z);
}

// Takes a character record index, not a party slot, so it can show characters outside the party.
void menu_draw_char_panel(int32_t x, int32_t y, int32_t record, float z) {
    panel_values v{};
    if (record_values(record, &v, "CHARACTER PANEL"))
        draw_panel(HI, CHAR_HI, x, y, char_values_unsigned(v), z);
}

void menu_draw_char_panel_lo(int32_t x, int32_t y, int32_t record, float z) {
    panel_values v{};
    // The low resolution form widens the maximums in the same way, so both resolutions choose the
    // same colours.
    if (record_values(record, &v, "CHARACTER PANEL"))
        draw_panel(LO, PANEL_LO, x, y, char_values_unsigned(v), z);
}
