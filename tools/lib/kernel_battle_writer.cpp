/*
 * Builds battle data for the kernel from plain specs, and moves kernel sections between bytes and
 * editable text. The static field tables say where each named value lies; sections_table ties them
 * to section ids, and both text functions find them through fields_of, so one table row serves
 * both directions. kernel_battle_build and attack_record_build write by offset instead and must
 * keep to the same layout as the tables.
 */
#include "kernel_battle_writer.h"

#include <cstring>
#include <sstream>

#include "battle/init/kernel_battle.h"
#include "byte_fields.h"
#include "tool_text.h"

namespace {

void put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// In each row below, the number after the name is the byte offset within the record and the last
// one the count of values: "hit" takes bytes 0 to 2 and "status_mode" bytes 17 to 19.
// attack_record_build writes to the same offsets.
constexpr size_t A = ATTACK_RECORD_SIZE;
// The attack record layout, for the attack and item tables.
#define ATTACK_FIELDS(group, count)                                                                \
    {group, 1, "hit", 0, {A, 0}, {count, 1}, BF_U8, 3},                                            \
        {group, 1, "mp_cost", 4, {A, 0}, {count, 1}, BF_U16, 1},                                   \
        {group, 1, "sound", 6, {A, 0}, {count, 1}, BF_I16, 1},                                     \
        {group, 1, "cameras", 8, {A, 0}, {count, 1}, BF_U16, 2},                                   \
        {group, 1, "target", 12, {A, 0}, {count, 1}, BF_U8, 1},                                    \
        {group, 1, "effect", 13, {A, 0}, {count, 1}, BF_U8, 1},                                    \
        {group, 1, "damage", 14, {A, 0}, {count, 1}, BF_U8, 1},                                    \
        {group, 1, "power", 15, {A, 0}, {count, 1}, BF_U8, 1},                                     \
        {group, 1, "byte16", 16, {A, 0}, {count, 1}, BF_U8, 1},                                    \
        {group, 1, "status_mode", 17, {A, 0}, {count, 1}, BF_U8, 3},                               \
        {group, 1, "status_mask", 20, {A, 0}, {count, 1}, BF_U32, 1},                              \
        {group, 1, "elements", 24, {A, 0}, {count, 1}, BF_U16, 1}, {                               \
        group, 1, "flags", 26, {A, 0}, {count, 1}, BF_U16, 1                                       \
    }

const byte_field command_fields[] = {
    {"command", 1, "record", 0, {COMMAND_RECORD_SIZE, 0}, {COMMAND_RECORD_COUNT, 1}, BF_HEX, 8},
};
// Attacks and items share one record layout, so a change to ATTACK_FIELDS shows in both sections 1
// and 4.
const byte_field attack_fields[] = {ATTACK_FIELDS("attack", ATTACK_RECORD_COUNT)};
const byte_field item_fields[] = {ATTACK_FIELDS("item", ITEM_RECORD_COUNT)};
const byte_field weapon_fields[] = {
    {"weapon", 1, "throw", 4, {WEAPON_RECORD_SIZE, 0}, {WEAPON_RECORD_COUNT, 1}, BF_U8, 1},
    {"weapon",
     1,
     "target_kind",
     WEAPON_TARGET_KIND,
     {WEAPON_RECORD_SIZE, 0},
     {WEAPON_RECORD_COUNT, 1},
     BF_U8,
     2},
    {"weapon", 1, "hurt", 39, {WEAPON_RECORD_SIZE, 0}, {WEAPON_RECORD_COUNT, 1}, BF_U8, 1},
};
const byte_field armour_fields[] = {
    {"armour",
     1,
     "rates",
     ARMOUR_EVADE,
     {ARMOUR_RECORD_SIZE, 0},
     {ARMOUR_RECORD_COUNT, 1},
     BF_U8,
     2},
    {"armour",
     1,
     "usable",
     ARMOUR_USABLE,
     {ARMOUR_RECORD_SIZE, 0},
     {ARMOUR_RECORD_COUNT, 1},
     BF_U8,
     1},
};
const byte_field accessory_fields[] = {
    {"accessory",
     1,
     "kind",
     ACCESSORY_KIND,
     {ACCESSORY_RECORD_SIZE, 0},
     {ACCESSORY_RECORD_COUNT, 1},
     BF_U8,
     1},
    {"accessory",
     1,
     "usable",
     ACCESSORY_USABLE,
     {ACCESSORY_RECORD_SIZE, 0},
     {ACCESSORY_RECORD_COUNT, 1},
     BF_U8,
     1},
};
const byte_field orb_fields[] = {
    {"orb",
     1,
     "thresholds",
     ORB_THRESHOLDS,
     {ORB_RECORD_SIZE, 0},
     {ORB_RECORD_COUNT, 1},
     BF_U16,
     4},
    {"orb", 1, "kind", ORB_KIND, {ORB_RECORD_SIZE, 0}, {ORB_RECORD_COUNT, 1}, BF_U8, 1},
};
// This section holds several blocks, so offsets include the block's own KB_ start, where the
// tables above count from the start of the section.
const byte_field rules_fields[] = {
    {"growth", 1, "curves", KB_GROWTH, {KB_GROWTH_SIZE, 0}, {KB_GROWTH_COUNT, 1}, BF_U8, 9},
    {"growth",
     1,
     "join",
     KB_GROWTH + GROWTH_JOIN,
     {KB_GROWTH_SIZE, 0},
     {KB_GROWTH_COUNT, 1},
     BF_U8,
     1},
    {"growth",
     1,
     "limits",
     KB_GROWTH + GROWTH_LIMITS,
     {KB_GROWTH_SIZE, 0},
     {KB_GROWTH_COUNT, 1},
     BF_U8,
     12},
    {"growth",
     1,
     "kills",
     KB_GROWTH + GROWTH_KILLS,
     {KB_GROWTH_SIZE, 0},
     {KB_GROWTH_COUNT, 1},
     BF_U16,
     2},
    {"growth",
     1,
     "uses",
     KB_GROWTH + GROWTH_USES,
     {KB_GROWTH_SIZE, 0},
     {KB_GROWTH_COUNT, 1},
     BF_U16,
     6},
    {"gains", 1, nullptr, KB_GAINS, {KB_GAIN_SIZE, 0}, {3, 1}, BF_U8, KB_GAIN_SIZE},
    {"curve",
     1,
     nullptr,
     KB_CURVES,
     {KB_CURVE_SIZE, 0},
     {KB_CURVE_COUNT, 1},
     BF_HEX,
     KB_CURVE_SIZE},
    {"sort_keys", 0, nullptr, KB_SORT_KEYS, {0, 0}, {1, 1}, BF_U8, KB_SORT_KEY_COUNT},
    {"limit_data", 1, nullptr, KB_LIMIT_DATA, {16, 0}, {KB_GROWTH_COUNT, 1}, BF_U32, 4},
    {"random_table", 0, nullptr, KB_RANDOM_TABLE, {0, 0}, {1, 1}, BF_HEX, KB_RANDOM_TABLE_SIZE},
    {"scene_blocks", 0, nullptr, KB_SCENE_BLOCKS, {0, 0}, {1, 1}, BF_U8, KB_SCENE_BLOCK_COUNT},
    {"party_ai", 0, nullptr, KB_PARTY_AI, {0, 0}, {1, 1}, BF_HEX, KB_PARTY_AI_SIZE},
};

struct section_fields {
    uint16_t id;
    const byte_field *fields;
    size_t count;
};
// The count comes from sizeof, so table has to be an array and not a pointer.
#define SECTION(id, table)                                                                         \
    { id, table, sizeof table / sizeof table[0] }
const section_fields sections_table[] = {
    SECTION(0, command_fields),   SECTION(1, attack_fields), SECTION(2, rules_fields),
    SECTION(4, item_fields),      SECTION(5, weapon_fields), SECTION(6, armour_fields),
    SECTION(7, accessory_fields), SECTION(8, orb_fields),
};

// Gives null for an id with no table, such as 3; kernel_battle_text skips such a section and
// kernel_battle_from_text refuses it.
const section_fields *fields_of(uint16_t id) {
    for (const section_fields &s : sections_table)
        if (s.id == id) return &s;
    return nullptr;
}

} // namespace

// Gives 1 on success. On 0 only error is set and out keeps what it had, since the block is built
// in a local vector and moved out at the end.
int kernel_battle_build(const kernel_battle_spec &s, std::vector<uint8_t> *out,
                        std::string *error) {
    if (s.curves.size() > size_t(KB_CURVE_COUNT) || s.party_ai.size() > size_t(KB_PARTY_AI_SIZE)) {
        *error = "more than 64 curves or a party AI block past 4096 bytes";
        return 0;
    }
    // Starting from zeros means unused curves and the tail of a short party AI block read as 0.
    std::vector<uint8_t> b(BATTLE_RULES_SIZE, 0);
    for (int c = 0; c < KB_GROWTH_COUNT; c++) {
        const kernel_growth_spec &g = s.growth[c];
        uint8_t *p = b.data() + KB_GROWTH + c * KB_GROWTH_SIZE;
        memcpy(p + GROWTH_STAT_CURVES, g.stat_curves, 6);
        p[GROWTH_HP_CURVE] = g.hp_curve;
        p[GROWTH_MP_CURVE] = g.mp_curve;
        p[GROWTH_EXP_CURVE] = g.exp_curve;
        p[GROWTH_JOIN] = g.join;
        memcpy(p + GROWTH_LIMITS, g.limits, 12);
        for (int k = 0; k < 2; k++)
            put16(p + GROWTH_KILLS + 2 * k, g.kills[k]);
        for (int k = 0; k < 6; k++)
            put16(p + GROWTH_USES + 2 * k, g.uses[k]);
        // Each growth record has four words of 4 bytes here: c 2, level 3 is word 11, 44 bytes
        // into the block.
        for (int level = 0; level < 4; level++)
            put32(b.data() + KB_LIMIT_DATA + (c * 4 + level) * 4, s.limit_data[c][level]);
    }
    // The three gain rows lie KB_GAIN_SIZE apart, as the "gains" row of rules_fields reads them.
    memcpy(b.data() + KB_GAINS, s.stat_gain, 12);
    memcpy(b.data() + KB_GAINS + KB_GAIN_SIZE, s.hp_percent, 12);
    memcpy(b.data() + KB_GAINS + 2 * KB_GAIN_SIZE, s.mp_percent, 12);
    for (size_t c = 0; c < s.curves.size(); c++) {
        uint8_t *p = b.data() + KB_CURVES + c * KB_CURVE_SIZE;
        // Gradient and base alternate, so pair 3 takes bytes 6 and 7 and a curve fills 16.
        for (int k = 0; k < 8; k++) {
            p[2 * k] = s.curves[c].gradient[k];
            p[2 * k + 1] = uint8_t(s.curves[c].base[k]);
        }
    }
    memcpy(b.data() + KB_SORT_KEYS, s.sort_keys, KB_SORT_KEY_COUNT);
    memcpy(b.data() + KB_RANDOM_TABLE, s.random_table, KB_RANDOM_TABLE_SIZE);
    memcpy(b.data() + KB_SCENE_BLOCKS, s.scene_blocks, KB_SCENE_BLOCK_COUNT);
    // An empty vector may give a null data(), which memcpy must not be handed even for zero bytes.
    if (!s.party_ai.empty()) memcpy(b.data() + KB_PARTY_AI, s.party_ai.data(), s.party_ai.size());
    *out = std::move(b);
    return 1;
}

// Bytes 3 and 16 get no value from the spec and stay 0.
std::vector<uint8_t> attack_record_build(const attack_record_spec &s) {
    std::vector<uint8_t> r(ATTACK_RECORD_SIZE, 0);
    r[0] = s.hit_chance;
    r[1] = s.hurt_action;
    r[2] = s.reaction;
    put16(&r[4], s.mp_cost);
    put16(&r[6], uint16_t(s.impact_sound));
    put16(&r[8], s.camera_one);
    put16(&r[10], s.camera_many);
    r[12] = s.target;
    r[13] = s.effect;
    r[14] = s.damage;
    r[15] = s.power;
    r[17] = s.status_mode;
    r[18] = s.added_effect;
    r[19] = s.added_parameter;
    put32(&r[20], s.status_mask);
    put16(&r[24], s.elements);
    put16(&r[26], s.flags);
    return r;
}

std::string kernel_battle_text(const std::vector<kernel_section> &sections) {
    std::string text;
    for (const kernel_section &s : sections) {
        const section_fields *f = s.id < 9 ? fields_of(s.id) : nullptr;
        if (!f) continue;
        text += "section " + std::to_string(s.id) + "\n" +
                byte_fields_text(f->fields, f->count, s.data);
    }
    return text;
}

// Changes the sections in place, one heading's lines at a time. If a later part fails, the earlier
// ones stay changed although the result is 0.
int kernel_battle_from_text(const std::string &text, std::vector<kernel_section> *sections,
                            std::string *error) {
    std::istringstream in(text);
    std::string line, chunk;
    kernel_section *current = nullptr;
    auto apply = [&]() {
        // No heading yet, or a heading with nothing under it, counts as success. current is set
        // only where fields_of found a table, so f is not null.
        if (!current || chunk.empty()) return 1;
        const section_fields *f = fields_of(current->id);
        return byte_fields_from_text(f->fields, f->count, chunk, nullptr, &current->data, error);
    };
    while (std::getline(in, line)) {
        const std::vector<std::string> words = tool_line_words(line);
        if (words.size() == 2 && words[0] == "section") {
            // The lines gathered so far belong to the previous heading and have to be applied
            // before current moves on.
            if (!apply()) return 0;
            chunk.clear();
            current = nullptr;
            const long id = strtol(words[1].c_str(), nullptr, 10);
            // Nothing here resizes the vector, so the pointer into it stays valid from line to
            // line. If two sections had the same id, the last would be taken.
            for (kernel_section &s : *sections)
                if (s.id == id && fields_of(s.id)) current = &s;
            if (!current) {
                *error = "no section " + words[1] + " with battle fields in the kernel";
                return 0;
            }
            continue;
        }
        // Lines that yield no words may stand before the first heading; anything else there is an
        // error.
        if (!words.empty() && !current) {
            *error = "a \"section ID\" line comes first";
            return 0;
        }
        chunk += line + "\n";
    }
    // No heading follows the last section, so its lines are applied here.
    return apply();
}
