// The battle's per-actor records.
#include "battle/init/battle_records.h"

// Storage for the battle's per-actor, per-party-slot and per-enemy tables, zero at program start;
// battle_vars and combatants are references into battle_ai_memory, not separate objects.
battle_ai_region battle_ai_memory;
combatant_display combatant_displays[BATTLE_ACTORS];
combatant_view combatant_views[BATTLE_ACTORS];
party_battle_record party_battle_records[BATTLE_PARTY_SLOTS];
party_battle_stats party_battle_stats_records[BATTLE_PARTY_SLOTS];
enemy_attack_entry enemy_attack_lists[BATTLE_FORMATION_SIZE][ENEMY_ATTACK_LIST_SIZE];
uint8_t enemy_kind_counts[3];
uint16_t speed_divisor;
uint16_t side_masks[3];
