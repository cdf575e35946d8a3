// Random battles on the world map: a step counter, a rate accumulator and the pick from
// the encounter table's record for the region and terrain under the player.
#pragma once

#include <cstdint>

// Frames in which the player moved since the last roll; -140 at load.
extern int32_t wm_encounter_counter;
extern int32_t wm_encounter_accumulator;
// The battle id picked last and the value of the last special battle (saved).
extern uint16_t wm_last_battle;
extern uint8_t wm_special_battle_value;

constexpr uint32_t WM_BATTLE_LEVEL = 1u << 30;
constexpr uint32_t WM_BATTLE_FIRST_STRIKE = 1u << 31;

void wm_encounters_reset(void);
// Once a frame in phase 1: counts the player's moving frames and rolls every 17th.
void wm_check_encounter(void);
// -1, or the battle id with bit 30 for a level battle and bit 31 for a won first strike.
int32_t wm_pick_battle(void);
// Slot 0-3 of a region's record for a terrain kind.
int32_t wm_encounter_slot(int32_t region, int32_t kind);
