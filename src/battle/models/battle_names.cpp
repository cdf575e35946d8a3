// The four-letter names of the battle archive and the enemy model tables.
#include <cstdlib>
#include <cstring>

#include "battle/models/battle_model.h"
#include "dbg/dbg.h"

namespace {

// Turns a model file's name into the four-letter name its archive entry has, and answers two
// lookups by enemy number. A table row is picked by the start of the name. The row's base (the sum
// of the counts before it) plus any digits in the name gives one number, and the extension gives a
// second. Each number is written as two base-26 letters. The base follows from a row's place, so
// moving a row or changing a count renames the entries of the rows after it.
struct battle_name_row {
    // Just the first four letters are compared, unless `exact` also asks for the whole stem.
    const char *prefix;
    int32_t digits;
    int32_t digit_position;
    // How many numbers the row reserves: ENEMY takes 0-369, STAGE 370-459 and FROG 460.
    int32_t count;
    int32_t exact;
};

// The first matching row wins. The exact DASKORN and HALVRIN rows therefore stand before the last
// row of their family, which is not exact and takes any other name with the same four letters.
constexpr battle_name_row BATTLE_NAME_TABLE[] = {
    {"ENEMY", 3, 5, 370, 0},  {"STAGE", 2, 5, 90, 0},   {"FROG", 0, 0, 1, 0},
    {"BRENK", 0, 0, 1, 0},    {"ROVA", 0, 0, 1, 0},     {"ILVERA", 0, 0, 1, 0},
    {"QUORV", 0, 0, 1, 0},    {"URVA", 0, 0, 1, 0},     {"GASKU", 0, 0, 1, 0},
    {"ZEB1", 0, 0, 1, 0},     {"ULMARIS", 0, 0, 1, 0},  {"DASKORN", 0, 0, 1, 1},
    {"DASKORN2", 0, 0, 1, 1}, {"DASKORN3", 0, 0, 1, 1}, {"DASKORN4", 0, 0, 1, 0},
    {"HALVRIN", 0, 0, 1, 1},  {"HALVRIN2", 0, 0, 1, 1}, {"HALVRIN3", 0, 0, 1, 0},
    {"HIBRENK", 0, 0, 1, 0},  {"WULF", 0, 0, 1, 0},     {"GRIMHULK", 0, 0, 1, 0},
    {"DIREFACE", 0, 0, 1, 0}, {"UMBRA", 0, 0, 1, 0},
};
constexpr int32_t ROWS = int32_t(sizeof BATTLE_NAME_TABLE / sizeof BATTLE_NAME_TABLE[0]);

// Running sums of the counts, computed once.
const int32_t *row_bases() {
    static int32_t bases[ROWS];
    static bool ready = false;
    if (!ready) {
        int32_t sum = 0;
        for (int32_t i = 0; i < ROWS; i++) {
            bases[i] = sum;
            sum += BATTLE_NAME_TABLE[i].count;
        }
        ready = true;
    }
    return bases;
}

int32_t digit_value(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The name's stem (up to its last full stop) equals the prefix.
bool stem_equals(const char *name, const char *prefix) {
    const char *dot = strrchr(name, '.');
    const size_t stem = dot ? size_t(dot - name) : strlen(name);
    return stem == strlen(prefix) && !strncmp(name, prefix, stem);
}

// The codes are D 0, B 1, T from 2, P from 12, W from 62 and A 78. They stay apart while texture
// numbers are below 10, part numbers below 50 and weapon numbers below 16. The number needs both
// digits, as "P3" would read as 30.
int32_t extension_code(const char *name) {
    const char *dot = strrchr(name, '.');
    const char *ext = dot ? dot + 1 : "";
    const int32_t two = ext[0] && ext[1] ? digit_value(ext[1]) * 10 + digit_value(ext[2]) : 0;
    switch (ext[0]) {
    case 'D':
        return 0;
    case 'B':
        return 1;
    case 'T':
        return 2 + two;
    case 'P':
        return 12 + two;
    case 'W':
        return 62 + two;
    case 'A':
        return 78;
    default:
        debug_printf("ERROR: EXTENSION NOT SUPPORTED %s \n", name);
        return 0;
    }
}

} // namespace

void battle_name_callback(const char *name, char *out) {
    if (!name || !out) return;
    const int32_t *bases = row_bases();
    for (int32_t i = 0; i < ROWS; i++) {
        const battle_name_row &row = BATTLE_NAME_TABLE[i];
        if (strncmp(name, row.prefix, 4) != 0) continue;
        if (row.exact && !stem_equals(name, row.prefix)) continue;
        int32_t number = bases[i];
        if (row.digits > 0) {
            // The digits sit at a fixed place of the name; a shorter name has none there.
            const size_t length = strlen(name);
            int32_t value = 0;
            for (int32_t d = 0; d < row.digits; d++) {
                const size_t at = size_t(row.digit_position + d);
                value = value * 10 + (at < length ? digit_value(name[at]) : 0);
            }
            number += value;
        }
        const int32_t code = extension_code(name);
        out[0] = char('A' + number / 26);
        out[1] = char('A' + number % 26);
        out[2] = char('A' + code / 26);
        out[3] = char('A' + code % 26);
        out[4] = 0;
        return;
    }
}

// Nothing calls it: it maps a few fixed names and drops the results.
void test_archive_names(void) {
    static const char *const NAMES[] = {"STAGE07.D", "STAGE12.P01", "ENEMY012.P03", "ENEMY300.A00",
                                        "ROVA.B",    "ROVA.T00",    "DASKORN2.T01"};
    char out[8];
    for (const char *name : NAMES)
        battle_name_callback(name, out);
}

// Gives 1 for enemy 138, 4 for a listed enemy and 0 for the rest, including numbers outside the
// model range.
int32_t enemy_blend_mode(int32_t number) {
    static const int16_t OPAQUE[] = {19,  30,  38,  48,  77,  78,  96,  97,  98,  127, 128,
                                     133, 164, 210, 218, 252, 296, 297, 298, 318, 331, 332};
    if (number == 138) return 1;
    for (int16_t n : OPAQUE)
        if (n == number) return 4;
    return 0;
}

int32_t enemy_single_bone(int32_t number) {
    static const int16_t SINGLE[] = {107, 138, 213, 214, 232, 255, 256, 300};
    for (int16_t n : SINGLE)
        if (n == number) return 1;
    return 0;
}
