// Orb effects and orb points: one orb's effect on the working state of a party member
// (or its description for the menus' orb screens), linked support pairs, orb levels, the
// party-wide modifiers and the award of points after a battle.
#pragma once

#include <cstdint>

// Orb word: low byte orb id (255 = empty), upper 24 bits points (0xFFFFFF = mastered);
// for orbs of kind 7 the upper bits are a set of 24 learned enemy skills.
constexpr uint32_t ORB_EMPTY_ID = 255;
constexpr uint32_t ORB_MASTERED = 0xFFFFFF;
inline int32_t orb_word_id(uint32_t word) {
    return (int32_t)(word & 0xFF);
}
inline uint32_t orb_word_points(uint32_t word) {
    return word >> 8;
}
inline uint32_t make_orb_word(int32_t id, uint32_t points) {
    return ((points & 0xFFFFFF) << 8) | (uint32_t)(id & 0xFF);
}

// Orb kinds (low nibble of the kind byte).
enum : int32_t {
    ORB_KIND_INDEPENDENT = 0,
    ORB_KIND_PARTY = 1,
    ORB_KIND_ATTACK = 2,
    ORB_KIND_UPGRADE = 3,
    ORB_KIND_BOOST = 4,
    ORB_KIND_SUPPORT = 5,
    ORB_KIND_COMMAND = 6,
    ORB_KIND_ENEMY_SKILL = 7,
    ORB_KIND_ALL_COMMANDS = 8,
    ORB_KIND_MAGIC = 9,
    ORB_KIND_ALL_MAGIC = 10,
    ORB_KIND_SUMMON = 11,
    ORB_KIND_ALL_SUMMONS = 12,
};

constexpr int32_t STAT_CHANGE_SET_COUNT = 21;
extern const int16_t stat_change_sets[STAT_CHANGE_SET_COUNT][8];

// Party-wide modifiers: 0 money factor (sixteenths), 1 encounter-rate factor
// (sixteenths), 2 a count for the world map, 3 low seven bits a chance out of 256 and
// bit 7 a flag.
extern uint8_t party_modifiers[4];
// Per party slot: bit i (weapon slot i) or 8 + i (armour slot i) rose in the last award.
extern uint16_t orb_level_up_mask[3];
// Maximum level of the orb orb_level looked at last.
extern int32_t orb_max_level;
// Orb 10 at level 5 was seen by the most recent recompute.
extern int32_t orb10_flag;

// Describe mode: with the flag set, apply_orb_effect fills the description record
// instead of touching the working state.
constexpr int32_t ORB_DESCRIPTION_SIZE = 36;
constexpr int32_t ORB_DESC_LEVEL = 0;
constexpr int32_t ORB_DESC_MAX_LEVEL = 1;
constexpr int32_t ORB_DESC_POINTS_NEEDED = 4; // u32
constexpr int32_t ORB_DESC_STAT_SET = 10;     // eight i16
constexpr int32_t ORB_DESC_PAIRS = 26;        // five byte pairs
constexpr int32_t ORB_DESC_PAIR_COUNT = 5;
extern int32_t orb_describe_flag;
extern uint8_t *orb_description;
extern uint8_t orb_description_code;

// Level 1-5 of an orb with the points; sets orb_max_level; in describe mode fills the
// description's level fields. An unknown orb is level 1 of 1.
int32_t orb_level(int32_t orb_id, uint32_t points);
// Applies one orb to the working state of the member being recomputed, or describes it.
void apply_orb_effect(uint32_t word);
// The after-effect of an orb of kind 4 (applied after the statistics are final).
void apply_orb_after_effect(uint32_t word);
// A linked pair of slots: kinds (2, 3) or (6, 7) with exactly one support orb.
void apply_orb_pair(int32_t kind_a, int32_t kind_b, uint32_t word_a, uint32_t word_b,
                    int32_t armour);
// Index of the command in the command scratch, appended when absent; -1 when the scratch
// is full.
int32_t add_command(int32_t command);
// Appends the magic to the magic scratch when absent; its index, or -1 when full.
int32_t add_magic(int32_t magic);

void compute_party_orb_modifiers(void);
void award_orb_points(int32_t slot, uint32_t points);
