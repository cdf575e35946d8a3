// The kernel's battle records: the battle rules section (growth records, gain tables,
// curves, spell sort keys, limit data words, the random table, the scene-block table and
// the party AI block), the 28-byte attack record, and a text form of the fields the
// battle reads in every kernel section, for hmdata.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel_writer.h"

struct kernel_growth_spec {
    uint8_t stat_curves[6] = {};
    uint8_t hp_curve = 0, mp_curve = 0, exp_curve = 0;
    uint8_t join = 1; // bit 0: join at the fixed level
    uint8_t limits[12] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    uint16_t kills[2] = {0xFFFF, 0xFFFF};
    uint16_t uses[6] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};

struct kernel_curve_spec {
    uint8_t gradient[8] = {};
    int8_t base[8] = {};
};

struct kernel_battle_spec {
    kernel_growth_spec growth[9];
    uint8_t stat_gain[12] = {};
    uint8_t hp_percent[12] = {};
    uint8_t mp_percent[12] = {};
    std::vector<kernel_curve_spec> curves; // at most 64
    uint8_t sort_keys[54] = {};
    uint32_t limit_data[9][4] = {};
    uint8_t random_table[256] = {};
    uint8_t scene_blocks[64] = {};
    std::vector<uint8_t> party_ai; // at most 4096 bytes
};

// The section's bytes (BATTLE_RULES_SIZE); 0 when a part is too long.
int kernel_battle_build(const kernel_battle_spec &spec, std::vector<uint8_t> *out,
                        std::string *error);

struct attack_record_spec {
    uint8_t hit_chance = 100, hurt_action = 255, reaction = 0;
    uint16_t mp_cost = 0;
    int16_t impact_sound = -1;
    uint16_t camera_one = 0xFFFF, camera_many = 0xFFFF;
    uint8_t target = 0, effect = 0, damage = 0, power = 0;
    uint8_t status_mode = 0xFF, added_effect = 0xFF, added_parameter = 0;
    uint32_t status_mask = 0;
    // The special flags act where a bit is clear: 0xFFFF is an attack with none of them.
    uint16_t elements = 0xFFFF, flags = 0xFFFF;
};
// The 28-byte record (the layout of kernel attacks, items, limits and scene attacks).
std::vector<uint8_t> attack_record_build(const attack_record_spec &spec);

// The battle's fields of each kernel section by id (0 commands, 1 attacks, 2 battle
// rules, 4 items, 5 weapons, 6 armour, 7 accessories, 8 orbs) as text lines
// "section group index field values"; other sections are left out.
std::string kernel_battle_text(const std::vector<kernel_section> &sections);
// Applies such lines to the sections; 0 with the reason at a bad line.
int kernel_battle_from_text(const std::string &text, std::vector<kernel_section> *sections,
                            std::string *error);
