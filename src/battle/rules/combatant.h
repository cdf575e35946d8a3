// Combatant set-up: the ten battle actors filled from the saved game state, the party's
// derived statistics and the loaded scene, for the first battle of a chain and for the
// following ones. The records themselves are in battle/init/battle_records.h.
#pragma once

#include <cstdint>

#include "battle/init/battle_records.h"

// A battle inventory entry; 320 of them mirror the saved inventory.
struct battle_item_entry {
    uint16_t code; // 0xFFFF empty
    uint8_t count;
    uint8_t target_kind;
    uint8_t flags;
    uint8_t unused;
};
constexpr int32_t BATTLE_INVENTORY_SIZE = 320;
extern battle_item_entry battle_inventory[BATTLE_INVENTORY_SIZE];
extern int32_t battle_inventory_lines; // lines the item list shows

// Start indices of the damage-step lists, at most 16.
constexpr int32_t DAMAGE_STEP_LISTS = 16;
extern uint8_t damage_step_index[DAMAGE_STEP_LISTS];
extern int32_t damage_step_list_count;

// Copy of a character record kept for the arena's rewards (132 bytes).
extern uint8_t arena_character_snapshot[132];

void setup_party_combatants(void);
void refresh_party_combatants(void);
void run_party_ai_start(void);
void prepare_command_list(int32_t slot);
void reset_command_list(int32_t slot);
void setup_enemy_combatants(void);
void prepare_enemy_ai(void);
void setup_battle_layout(void);
void apply_accessory_status(int32_t slot, int32_t accessory);
void build_battle_inventory(void);
void build_damage_step_index(const uint8_t *steps, int32_t size);
// The orb summary of a character record (kind-7 orbs).
uint32_t orb_summary_of(const uint8_t *character);
