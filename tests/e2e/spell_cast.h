// The hall's battle fought by hand with a spell: Corvin, ready first, opens his spell list
// and casts from his all-magic orb; the rest of the battle is fought by Attack as the
// battle menu's tests fight it. And the colours the sample builder gives an effect
// module's folder, to tell its forms on a frame.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace spell_cast {

// After the hall walk (`hall_walk(434)`): the first member's command window opens by
// FIRST_TURN, and the battle is won and its results paged through before BATTLE_OVER. The
// tests take the hall run, whose frames from the battle's start on come RUN_SHIFT sooner.
constexpr int FIRST_TURN = 604;
constexpr int BATTLE_OVER = 1600;

// Attack then its target, every 20 frames from `from`, until the battle is won.
inline recorded_input &keep_confirming(recorded_input &in, int from, int to = 1944) {
    for (int f = from; f < to; f += 20)
        in.press(KEY_CONFIRM, f);
    return in;
}

// Corvin's second row (Spell) from his command window at `first_turn`, down the list to
// the spell, confirmed, then its first target (or every target, for a spell aimed at all).
// The spells sort in rows of three by their kernel keys, so spell i stands in row i / 3,
// column i % 3.
inline recorded_input cast_from(recorded_input in, int first_turn, int spell) {
    in.press(KEY_DOWN, first_turn).press(KEY_CONFIRM, first_turn + 8);
    int at = first_turn + 24;
    for (int row = 0; row < spell / 3; row++, at += 6)
        in.press(KEY_DOWN, at);
    for (int column = 0; column < spell % 3; column++, at += 6)
        in.press(KEY_RIGHT, at);
    in.press(KEY_CONFIRM, at + 8).press(KEY_CONFIRM, at + 24);
    return keep_confirming(in, at + 200);
}

// The same battle after the hall run: everything from the battle's start on comes
// RUN_SHIFT frames sooner.
constexpr int RUN_SHIFT = 433 - RUN_BATTLE;
constexpr int RUN_FIRST_TURN = FIRST_TURN - RUN_SHIFT;
inline recorded_input spell_run(int spell) {
    return cast_from(hall_run(RUN_BATTLE + 1), RUN_FIRST_TURN, spell);
}

// A run from a save slot: the load screen (continue, file 1, down to the slot, load), then
// the hall from LOADED, when the field is back. From a loaded slot the hall walk's battle
// rolls on its third leg, at 451.
constexpr int LOADED = 190;
inline recorded_input load_slot(int slot) {
    recorded_input in;
    in.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60);
    for (int i = 0; i < slot; i++)
        in.press(KEY_DOWN, 100 + 10 * i);
    return in.press(KEY_CONFIRM, 180);
}
// The same at a run: the battle rolls at SLOT_RUN_BATTLE, SLOT_RUN_SHIFT frames before the
// walk's (released at SLOT_RUN_BATTLE nothing rolls).
constexpr int SLOT_RUN_BATTLE = 345, SLOT_RUN_SHIFT = 451 - SLOT_RUN_BATTLE;
inline recorded_input slot_hall_run(int slot) {
    recorded_input in = load_slot(slot);
    return hall_run_from(in, LOADED, SLOT_RUN_BATTLE + 1);
}

// Corvin's fourth row (Use) from his command window at `first_turn`, down the list to entry
// `entry` (one row a press), confirmed, the target pointer moved up `up` times from the
// enemy it starts on (one up is the middle member), confirmed; Attack after, until `to`.
inline recorded_input item_walk(recorded_input in, int first_turn, int entry, int up,
                                int to = 1944) {
    in.press(KEY_DOWN, first_turn).press(KEY_DOWN, first_turn + 6);
    in.press(KEY_DOWN, first_turn + 12).press(KEY_CONFIRM, first_turn + 18);
    int at = first_turn + 34;
    for (int i = 0; i < entry; i++, at += 12)
        in.press(KEY_DOWN, at);
    in.press(KEY_CONFIRM, at);
    for (int i = 0; i < up; i++)
        in.press(KEY_UP, at + 12 + 8 * i);
    in.press(KEY_CONFIRM, at + 12 + 8 * up);
    return keep_confirming(in, at + 118 + 8 * up, to);
}

inline recorded_input attack_run(void) {
    recorded_input in = hall_run(RUN_BATTLE + 1);
    return keep_confirming(in, RUN_FIRST_TURN);
}

// The hue the sample builder gives a module's folder, from which its palettes run up by
// at most 80 degrees; whether a snapshot pixel has a hue in that band (a pixel too grey to
// have a hue has none).
inline int folder_hue(const std::string &folder) {
    uint32_t h = 2166136261u;
    for (char c : folder)
        h = (h ^ uint8_t(std::tolower(static_cast<unsigned char>(c)))) * 16777619u;
    return int(h % 360);
}
// Whether a pixel's hue lies `width` degrees up from `from`.
inline bool hue_in_band(uint32_t c, int from, int width) {
    const int r = red(c), g = green(c), b = blue(c);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 64) return false;
    const double d = hi - lo;
    const double h = hi == r ? (g - b) / d : hi == g ? 2 + (b - r) / d : 4 + (r - g) / d;
    return ((int(h * 60) + 360) % 360 - from + 360) % 360 < width;
}
inline bool folder_coloured(uint32_t c, int hue) {
    return hue_in_band(c, hue, 80);
}

// The count of an item code in a saved inventory.
inline int item_count(const std::vector<uint8_t> &state, int code) {
    for (int i = 0; i < INVENTORY_COUNT; i++) {
        const uint16_t word = state_u16(state, size_t(GS_INVENTORY + 2 * i));
        if (word != 0xFFFF && (word & 0x1FF) == code) return word >> 9;
    }
    return 0;
}

} // namespace spell_cast
