// Combatant set-up: the ten battle actors filled from the saved game state, the party's
// derived statistics and the loaded scene, for the first battle of a chain and for the
// following ones. The records themselves are in battle/init/battle_records.h.
#pragma once

#include <cstdint>

#include "battle/init/battle_records.h"

struct party_runtime_record;

// The battle's part of a party slot's derived statistics that the party statistics do not
// build: defaults at the first set-up of a chain (exp factor x1, the limit command offered,
// a plain weapon attack, no cover, near-row reach), kept through the chain.
struct member_battle_data {
    uint8_t cover_chance; // percent, 0 never covers
    uint8_t reach;        // bit 2 reaches the far row
    uint8_t exp_factor;   // 16 = x1
    uint8_t second_flags; // bit 2 clears the limit flag
    uint32_t status_protection;
    // Written by battle event 24; the runtime record the menus read has no such words.
    uint16_t shown_max_hp;
    uint16_t shown_max_mp;
    uint16_t affinity_words[3];
    // The battle summary: six bytes, the command flag byte, three command bytes, two
    // element words, two words and a u32.
    uint8_t summary[6];
    uint8_t command_flags;
    uint8_t command_bytes[3];
    uint16_t elements[2];
    uint16_t words[2];
    uint32_t value;
};
extern member_battle_data member_battle[BATTLE_PARTY_SLOTS];

// The limit block in the runtime record: three limit ids (255 none), their target bytes,
// the count of usable limits, a byte, then three 28-byte limit attack records.
constexpr int32_t LIMIT_BLOCK_IDS = 0;
constexpr int32_t LIMIT_BLOCK_TARGETS = 3;
constexpr int32_t LIMIT_BLOCK_COUNT = 6;
constexpr int32_t LIMIT_BLOCK_RECORDS = 8;
uint8_t *member_limit_block(int32_t slot); // null for an empty slot
int32_t member_limit_id(int32_t slot, int32_t j);
const uint8_t *member_limit_record(int32_t slot, int32_t j);
// The target flags of limit row j (0-2), which the learned-limit count copied from the
// record; 0 for an empty slot.
uint8_t member_limit_targets(int32_t slot, int32_t j);
int32_t member_cover_chance(int32_t slot);
int32_t member_reaches_far_row(int32_t slot);
uint16_t member_extra_elements(int32_t slot);
// Statistic byte k 0-5 of the runtime record (the first is added to a thrown weapon).
int32_t member_stat_byte(int32_t slot, int32_t k);
void reset_member_battle_data(int32_t slot);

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
// The target kind and flags of an item code, as the battle inventory keeps them.
void battle_item_kind(int32_t code, battle_item_entry *entry);
// The learned-limit count over the runtime record's limit block.
void count_learned_limits(int32_t character, uint32_t learned_bits, uint8_t *limit_table);
void copy_runtime_stats(const party_runtime_record *runtime, party_battle_record *record,
                        combatant *c);
void build_damage_step_index(const uint8_t *steps, int32_t size);
// present_mask from the actors' ids.
void update_present_mask(void);
// The orb summary of a character record (kind-7 orbs).
uint32_t orb_summary_of(const uint8_t *character);
