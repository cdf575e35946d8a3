// The status screen: the always-shown top block and the three pages.
#include "menu/screens/status_screen.h"

#include <algorithm>

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "main/orbs.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/party.h"
#include "menu/screens/orb_screen.h"
#include "menu/menu_module.h"
#include "menu/screens/screen_kit.h"

// Draws one party member's status and handles paging. status_screen_main draws the frame, the top
// block and the current page, and only then reads buttons, so a new page shows in the next frame.
// The drawing routines find their member through status_screen.slot, not a parameter. They read
// two sources: the runtime record for statistics, elements and statuses, and the character record
// for equipment, experience and the limit gauge. The second can be null, and the routines that
// read it here test for that.
status_screen_record status_screen;

namespace {

const char *const STAT_LABELS[6] = {"Strength", "Dexterity", "Vitality", "Magic", "Spirit", "Luck"};
const char *const DERIVED_LABELS[7] = {"Attack",    "Attack%",   "Defense",   "Defense%",
                                       "Magic atk", "Magic def", "Magic def%"};
const char *const EQUIP_LABELS[3] = {"Wpn.", "Arm.", "Acc."};
const char *const ELEMENT_TITLE = "Element";
const char *const ELEMENT_ROWS[4] = {"Attack", "Halve", "Void", "Absorb"};
const char *const STATUS_TITLE = "Status";
const char *const STATUS_ROWS[2] = {"Attack", "Defend"};
const char *const LEVEL_LABEL = "Limit level";
const char *const EXP_LABEL = "EXP";
const char *const NEXT_LABEL = "Next level";

// The colours of a full limit gauge, each held for two frames, so the cycle repeats every 16.
constexpr uint32_t FULL_CYCLE[8] = {0x90000080, 0x90800080, 0x90800000, 0x90804000,
                                    0x90808000, 0x90408000, 0x90008000, 0x90008080};

const party_runtime_record &member(void) {
    return party_runtime[status_screen.slot];
}

// Follows the order of ELEMENT_ROWS: 0 is the weapon's mask, 1 to 3 are armour_elements[0] to [2].
// The index is not checked, so k must be 0 to 3.
uint16_t element_mask(int32_t k) {
    const party_runtime_record &r = member();
    return k == 0 ? r.weapon_elements : r.armour_elements[k - 1];
}

// Names flowing from first (x on the lines after), wrapping to a new line when one would end
// past 583.
void flow_names(int32_t first, int32_t x, int32_t y, int32_t gap, int32_t line, uint32_t bits,
                int32_t count, const uint8_t *(*name)(int32_t), int32_t skip) {
    int32_t pen = first, row = 0;
    for (int32_t i = 0; i < count; i++) {
        // A skipped name takes no room on the line, but its bit position still counts, so later
        // names keep matching their bits.
        if (i == skip) continue;
        const uint8_t *t = name(i);
        const int32_t w = kit::text_width(t);
        // Tests the name's own width without the gap after it: from pen 524, a width of 59 ends at
        // 583 and stays, 60 goes to the next line.
        if (pen + w > 583) {
            pen = x;
            row++;
        }
        // Names with a clear bit are drawn as well; the bit only picks colour 7 or 0.
        kit::text(pen, y + line * row, t, (bits >> i) & 1 ? 7 : 0, 0.2f);
        pen += w + gap;
    }
}

} // namespace

void status_screen_init(int32_t) {
    status_screen.page = 0;
    // A selection outside the three slots becomes slot 0, since member() indexes party_runtime
    // with it unchecked.
    status_screen.slot =
        menu_selected_member >= 0 && menu_selected_member < 3 ? menu_selected_member : 0;
    menu_set_clear_flag(0);
}

void status_screen_main(int32_t frame) {
    status_screen_record &s = status_screen;
    kit::switcher_frame();
    kit::panel(103, 18, s.slot, 0.2f);
    kit::face(13, 9, s.slot, 0.2f);
    status_draw_top(frame);
    if (s.page == 0) {
        status_draw_command_matrix(297, 137);
        status_draw_equipment(283, 313);
        status_draw_stats(60, 120);
    } else {
        status_draw_attributes(63, 154);
    }
    kit::window(0, 0, 640, 480, 0.3f);
    // Everything above is drawn even while input is closed; only the buttons wait.
    if (!screen_input_open()) return;
    if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
        menu_play_sound(1);
        s.page = (s.page + 1) % 3;
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        screen_return_to_main();
    } else {
        // Reached only when neither button was pressed, so confirm and cancel take priority over a
        // change of slot.
        party_slot_page(s.slot);
    }
}

// A full gauge wins over both status bits, and 0x10 wins over 0x20. At frame 21 a full gauge takes
// entry 21 / 2 % 8 = 2.
uint32_t status_gauge_colour(int32_t gauge, int32_t status, int32_t frame) {
    if (gauge == 255) return FULL_CYCLE[(frame / 2) % 8];
    if (status & 0x10) return 0x90000080;
    if (status & 0x20) return 0x90800000;
    return 0x80802050;
}

void status_draw_top(int32_t frame) {
    const uint8_t *rec = party_character_record(status_screen.slot);
    if (!rec) return;
    const int32_t gauge = rec[CR_LIMIT_GAUGE];
    // Scales the byte to the bar's width: 128 gives 58 and a full 255 gives 29580 / 256 = 115.
    kit::bar(407, 90, gauge * 116 / 256, 12, status_gauge_colour(gauge, rec[CR_STATUS], frame),
             0.2f);
    kit::gauge_frame(403, 90, 0.15f);
    kit::bar(329, 42, 2 * rec[CR_EXPERIENCE_BAR], 12, 0x80802020, 0.2f);
    kit::gauge_frame(328, 42, 0.15f);
    kit::text(247, 13, kit::fixed(EXP_LABEL), 5, 0.2f);
    kit::text(247, 62, kit::fixed(NEXT_LABEL), 5, 0.2f);
    kit::number(337, 16, le32(rec + CR_EXPERIENCE), 10, 7, 0.2f);
    kit::number(400, 66, le32(rec + CR_EXP_TO_NEXT), 10, 7, 0.2f);
    const uint8_t *label = kit::fixed(LEVEL_LABEL);
    kit::text(249, 90, label, 5, 0.2f);
    // Placed from the label's measured width, so another label text needs no new coordinate.
    kit::number(249 + kit::text_width(label) + 8, 90, rec[CR_LIMIT_LEVEL], 1, 7, 0.2f);
}

void status_draw_stats(int32_t x, int32_t y) {
    const party_runtime_record &r = member();
    const uint8_t *rec = party_character_record(status_screen.slot);
    // Maps label order to the order of r.stats: Dexterity is stats[4], which moves Vitality, Magic
    // and Spirit to 1, 2 and 3.
    static const int32_t ORDER[6] = {0, 4, 1, 2, 3, 5};
    for (int32_t i = 0; i < 6; i++) {
        kit::text(x, y + 24 * i, kit::fixed(STAT_LABELS[i]), 5, 0.2f);
        kit::number(x + 141, y + 24 * i, r.stats[ORDER[i]], 3, 7, 0.2f);
    }
    const uint8_t *wrec = rec ? kernel_weapon_record(rec[CR_WEAPON]) : nullptr;
    const uint8_t *arec = rec ? kernel_armour_record(rec[CR_ARMOUR]) : nullptr;
    // The percentages are put together here from weapon byte 8 and armour bytes 4 and 5, with 0
    // for a missing record. Defense% also adds a quarter of Dexterity, rounded down: 50 with an
    // armour value of 10 gives 12 + 10 = 22.
    const int32_t values[7] = {
        r.derived[0], wrec ? wrec[8] : 0, r.derived[1],      r.stats[4] / 4 + (arec ? arec[4] : 0),
        r.derived[2], r.derived[3],       arec ? arec[5] : 0};
    for (int32_t i = 0; i < 7; i++) {
        kit::text(x, y + 176 + 24 * i, kit::fixed(DERIVED_LABELS[i]), 5, 0.2f);
        // The cast to unsigned would turn a negative value into a huge one, so it is shown as 0.
        kit::number(x + 141, y + 176 + 24 * i, uint32_t(values[i] < 0 ? 0 : values[i]), 3, 7, 0.2f);
    }
}

void status_draw_equipment(int32_t x, int32_t y) {
    const uint8_t *rec = party_character_record(status_screen.slot);
    if (!rec) return;
    // Each byte is moved to its range of item codes, so weapon 5 becomes 133. An accessory byte of
    // 255 means none and becomes -1, which leaves out the name but keeps the label.
    const int32_t codes[3] = {128 + rec[CR_WEAPON], 256 + rec[CR_ARMOUR],
                              rec[CR_ACCESSORY] == 255 ? -1 : 288 + rec[CR_ACCESSORY]};
    for (int32_t k = 0; k < 3; k++) {
        kit::text(x, y + 64 * k, kit::fixed(EQUIP_LABELS[k]), 5, 0.2f);
        if (codes[k] >= 0) kit::text(x + 77, y + 64 * k, item_name_text(codes[k]), 7, 0.2f);
    }
    // Two rows only, for weapon and armour; each sits 32 below its name, halfway to the next
    // label.
    for (int32_t r = 0; r < 2; r++) {
        uint32_t orbs[8];
        orb_row_read(rec, r, orbs);
        const uint8_t *layout = slot_layout(r, r == 0 ? rec[CR_WEAPON] : rec[CR_ARMOUR]);
        orb_draw_slots(x + 77, y + 32 + 64 * r, layout, orbs);
    }
}

void status_draw_command_matrix(int32_t x, int32_t y) {
    orb_draw_command_matrix(status_screen.slot, x, y);
}

void status_draw_attributes(int32_t x, int32_t y) {
    if (status_screen.page == 1) {
        kit::text(x, y - 40, kit::fixed(ELEMENT_TITLE), 5, 0.2f);
        for (int32_t k = 0; k < 4; k++) {
            kit::text(x, y + 73 * k, kit::fixed(ELEMENT_ROWS[k]), 5, 0.2f);
            // A skip of -1 matches no index, so all nine elements are listed.
            flow_names(x + 75, x + 75, y + 72 * k, 17, 30, element_mask(k), 9, kit::element_name,
                       -1);
        }
    } else {
        const party_runtime_record &r = member();
        kit::text(x, y - 40, kit::fixed(STATUS_TITLE), 5, 0.2f);
        const uint32_t masks[2] = {r.weapon_status, r.armour_status};
        for (int32_t k = 0; k < 2; k++) {
            // The first line starts past its label, which would otherwise hide the first names.
            const uint8_t *label = kit::fixed(STATUS_ROWS[k]);
            kit::text(x, y + 154 * k, label, 5, 0.2f);
            flow_names(std::max(x + 31, x + kit::text_width(label) + 10), x + 31, y + 154 * k, 10,
                       30, masks[k], 27, kit::status_name, 19);
        }
    }
}

// This and the next two have no caller: one element mask's names, an empty routine, and
// a walk over the status rows that draws nothing.
void status_draw_element_row(int32_t x, int32_t y, int32_t mask) {
    // element_mask does not check its argument, so the range is held here.
    if (mask < 0 || mask > 3) return;
    const uint16_t bits = element_mask(mask);
    for (int32_t i = 0; i < 9; i++) {
        const int32_t ex = menu_low_res ? x + 89 + 12 * i : x + 177 + 23 * i;
        // The last three names go one line lower, by 30, or 15 in low resolution.
        const int32_t below = i >= 6 ? (menu_low_res ? 15 : 30) : 0;
        const int32_t ey = y + mask * (menu_low_res ? 17 : 34) + below;
        if (menu_low_res)
            menu_draw_text_lo(ex, ey, kit::element_name(i), (bits >> i) & 1 ? 7 : 0, 0.2f);
        else
            menu_draw_text(ex, ey, kit::element_name(i), (bits >> i) & 1 ? 7 : 0, 0.2f);
    }
}

void status_draw_nothing(void) {}

void status_walk_rows(void) {
    for (int32_t row = 0; row < 27; row++)
        if (row == 19) continue;
}
