// Rewards of a won battle: experience and level-up growth along the kernel's curves, half
// experience for the characters outside the party, limit learning from kill and use
// counts, enemy skills into the skill orbs, the closing write-back of the party into the
// character records, the results screen's counting of the experience gauges and the won
// items. The totals and per-member rows are battle_rewards (battle/battle.h).
#pragma once

#include <cstdint>

constexpr uint32_t EXPERIENCE_MAX = 999999999;
constexpr int32_t LEVEL_MAX = 99;
constexpr int32_t EXP_GAUGE_FULL = 61;
constexpr int32_t LEVEL_THRESHOLDS = 12;

// The results screen's counting of one party slot.
struct exp_counting_slot {
    uint8_t start_level;
    uint8_t fraction;
    uint32_t shown;
    uint32_t end;
    uint32_t thresholds[LEVEL_THRESHOLDS];
};
struct exp_counting_record {
    exp_counting_slot slot[3];
    uint32_t frames;
    uint8_t done_mask;
    uint8_t empty_mask;
};
extern exp_counting_record exp_counting;

// Experience needed to leave level L on the character's experience curve.
uint32_t exp_needed(int32_t character, int32_t level);

void reset_rewards(void);
void reset_exp_counting(int32_t empty_mask);
void give_experience(uint8_t *record, uint32_t experience, int32_t slot);
void give_reserve_experience(uint16_t mask);
int32_t apply_limit_counters(uint8_t *record, int32_t kills, int32_t uses);
void record_learned_skills(uint8_t *record, uint32_t bits);
void write_back_party(uint32_t average_hp, uint32_t average_mp);
void init_joining_member(uint8_t *record);
// Fills a party slot's result row from its character record.
void fill_member_result(int32_t slot);

// The results screen's entries (reached through the battle's module table).
int32_t update_exp_gauges(int32_t finish);
// Adds the taken drop rows to the inventory and the orb stock; a row keeps in its count
// what found no room (0 when everything was stored).
void add_won_items(void);
int32_t get_member_stat_byte(int32_t character, int32_t k);
