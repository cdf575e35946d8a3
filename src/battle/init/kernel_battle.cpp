// Typed reads of the kernel's battle rules section.
#include "battle/init/kernel_battle.h"

#include "bytes/bytes.h"

// Reads add a KB_ offset to the battle rules table and return a byte, a word or a pointer into the
// table itself, so results follow whatever it currently holds. The indexed reads check their
// arguments first and answer null, 0 or 0xFF outside the range.
const uint8_t *kernel_growth_record(int32_t character) {
    if (character < 0 || character >= KB_GROWTH_COUNT) return nullptr;
    return kernel_battle_rules() + KB_GROWTH + character * KB_GROWTH_SIZE;
}

uint8_t kernel_gain(int32_t table, int32_t index) {
    if (table < 0 || table > 2 || index < 0 || index >= KB_GAIN_SIZE) return 0;
    return kernel_battle_rules()[KB_GAINS + table * KB_GAIN_SIZE + index];
}

const uint8_t *kernel_curve(int32_t curve) {
    if (curve < 0 || curve >= KB_CURVE_COUNT) return nullptr;
    return kernel_battle_rules() + KB_CURVES + curve * KB_CURVE_SIZE;
}

uint8_t kernel_spell_sort_key(int32_t spell) {
    if (spell < 0 || spell >= KB_SORT_KEY_COUNT) return 0xFF;
    return kernel_battle_rules()[KB_SORT_KEYS + spell];
}

// Four words per character, level 1 first: character 2 at level 3 is word 10, at byte 1620 + 40.
uint32_t kernel_limit_data(int32_t character, int32_t level) {
    if (character < 0 || character >= KB_GROWTH_COUNT || level < 1 || level > 4) return 0;
    return le32(kernel_battle_rules() + KB_LIMIT_DATA + (character * 4 + level - 1) * 4);
}

const uint8_t *kernel_random_table(void) {
    return kernel_battle_rules() + KB_RANDOM_TABLE;
}

const uint8_t *kernel_scene_blocks(void) {
    return kernel_battle_rules() + KB_SCENE_BLOCKS;
}

const uint8_t *kernel_party_ai(void) {
    return kernel_battle_rules() + KB_PARTY_AI;
}
