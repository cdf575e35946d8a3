// The world map's interface to the hub and the field: its entry word and its battle
// word. Until the world map is built, wm_standin.cpp holds them.
#pragma once

#include <cstdint>

// The world map's entry word, taken from the saved location's first word.
extern uint32_t wm_entry_word;
// The world map's battle word: bit 31 asks for battle flags 4, the low 16 bits are the
// battle scene id; the hub reads it when a battle does not come from the field.
extern uint32_t wm_battle_word;
