// The battle menu's windows and choices driven by any bytes: the first bytes fill the
// ready member's command grid (command, menu type, target flags, state per cell), the
// battle inventory's first entries and the rules' masks; every further byte pair is one
// update step's pad (newly pressed and held), with the ready member changing on a flag,
// and the text bars' message, action name and help option set from the same bytes.
#include <cstddef>
#include <cstdint>

#include "battle/init/battle_records.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/status.h"
#include "input/pad.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/party.h"

namespace {
constexpr size_t HEADER = 16 * 4 + 8 * 3 + 4;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < HEADER) return 0;
    menu_play_sound = [](int32_t) {};
    menu_set_draw_enabled(0);
    game_state_clear();
    reset_battle_gauges();
    for (int32_t s = 0; s < 3; s++) {
        set_party_slot_id(s, uint8_t(s));
        party_runtime[s] = {};
        combatant_displays[s].refresh_flags = 0;
    }
    const uint8_t *p = data;
    party_runtime_record &rt = party_runtime[0];
    rt.command_rows = uint8_t(p[0] % 5); // 0 and 4 included
    for (party_command_entry &e : rt.commands) {
        e = {p[0], uint8_t(p[1] % 13), p[2], p[3], 0, 0};
        p += 4;
    }
    for (int32_t i = 0; i < 8; i++) {
        battle_inventory[i] = {uint16_t(p[0] | p[1] << 8), p[2], p[2], p[1], 0};
        p += 3;
    }
    for (int32_t i = 8; i < BATTLE_INVENTORY_SIZE; i++)
        battle_inventory[i] = {0xFFFF, 0, 0, 0, 0};
    battle_inventory_lines = p[0] % 200;
    targetable_mask = uint16_t(p[1] | p[2] << 8);
    uncovered_mask = uint16_t(targetable_mask & (p[3] | 0xF));
    p += 4;
    btlmenu_select_layout_tables();
    btlmenu_set_layout();
    btlmenu_reset_windows();
    btlmenu_state.active_window = -1;
    btlmenu_choice = {};
    btlmenu_default_anchors();
    btlmenu_open_window(-1, -1, STATUS_WINDOW);
    for (; p + 1 < data + size; p += 2) {
        const uint32_t pressed = uint32_t(p[0]) << 8 | p[1];
        // Newly pressed buttons are also held; bit 0x80 (hide) only when asked for.
        pad_set_held_pressed(pressed, pressed & ~0x80u);
        if (p[1] & 1) enter_input_queue(p[0] % 3);
        btlmenu_windows_frame();
        btlmenu_draw_windows();
        // The bars pick their texts from the windows' cursors as the steps leave them.
        if (p[0] & 0x40) btlmenu_set_help_text(p[0] & 0x20 ? -1 : p[1]);
        if (p[0] & 0x10) btlmenu_request_text(p[1], p[0] * p[1]);
        gs_set_u16(GS_OPTION_WORD, uint16_t(p[0] & 0x08 ? 0x4000 : 0));
        btlmenu_help_bar(nullptr);
        btlmenu_draw_timer(nullptr, 16, 16, int32_t(p[0]) * p[1] * 7 - 900);
    }
    pad_set_held_pressed(0, 0);
    return 0;
}
