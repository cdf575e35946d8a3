// The random-encounter roll: every eighth step of the player adds to a danger counter,
// and a roll on the field's random table against it may start a battle from the map's
// encounter set.
#include "field/encounter.h"

#include "battle/battle.h"
#include "bytes/bytes.h"
#include "field/field.h"
#include "field/field_file.h"
#include "field/field_random.h"
#include "field/walkmesh.h"
#include "graphics/dx_dbg.h"
#include "main/fmovie.h"
#include "main/orbs.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"

int16_t encounter_last_battle = -1;
uint8_t encounter_random_index2;
int32_t encounter_skip;

namespace {

// The saved step counter: its low byte is script bank 4 byte 6, its high byte byte 7.
constexpr int32_t GS_STEP_COUNT_LOW = GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 6;
constexpr int32_t GS_STEP_COUNT_HIGH = GS_STEP_COUNT_LOW + 1;
constexpr uint8_t STEP_GROWTH = 32;
constexpr uint8_t START_KIND_VALUE = 4;

const uint8_t *warned_section = nullptr;

// The rate of a battle word, shifted as the roll reads it: a 6-bit rate of 32 or more
// comes out negative, and the 8-bit sum takes it modulo 256.
uint8_t rate(uint16_t word, int32_t shift) {
    return uint8_t(int16_t(word) >> shift);
}

uint16_t battle_id(uint16_t word) {
    return word & ENCOUNTER_ID_MASK;
}

// The normal battles against one roll: the first whose rates cover it, else the default.
uint16_t roll_normal(const uint16_t *w, int32_t *matched) {
    uint8_t o = uint8_t(encounter_rand2() >> 2);
    uint8_t s = 0;
    *matched = 0;
    for (int32_t k = ENCOUNTER_NORMAL; k < ENCOUNTER_DEFAULT; k++) {
        s = uint8_t(s + rate(w[k], 10));
        if (o < s) {
            *matched = 1;
            return battle_id(w[k]);
        }
    }
    return battle_id(w[ENCOUNTER_DEFAULT]);
}

} // namespace

int32_t encounter_set_read(const uint8_t *data, uint32_t size, int32_t set,
                           uint16_t words[ENCOUNTER_SET_WORDS]) {
    byte_reader in(data, size);
    in.seek(set ? ENCOUNTER_SET_SIZE : 0);
    for (int32_t k = 0; k < ENCOUNTER_SET_WORDS; k++)
        words[k] = in.u16();
    return in.ok();
}

uint8_t encounter_rand(void) {
    field_random_index = uint8_t(field_random_index + 1);
    if (field_random_index == 0) field_random_offset = uint8_t(field_random_offset + 13);
    return uint8_t(field_random_table[field_random_index] - field_random_offset);
}

uint8_t encounter_rand2(void) {
    encounter_random_index2 = uint8_t(encounter_random_index2 + 1);
    return field_random_table[encounter_random_index2];
}

void check_encounter(void) {
    if (encounter_skip) return;
    field_request_record &r = field_request;
    const uint8_t *section = get_field_section(FIELD_SECTION_ENCOUNTERS);
    uint16_t w[ENCOUNTER_SET_WORDS] = {};
    int have_set = encounter_set_read(section, get_field_section_size(FIELD_SECTION_ENCOUNTERS),
                                      r.encounter_set, w);
    if (!have_set && section != warned_section) {
        debug_printf("ERROR: ENCOUNTER SECTION OF %u BYTES HAS NO SET %d\n",
                     unsigned(get_field_section_size(FIELD_SECTION_ENCOUNTERS)),
                     r.encounter_set ? 1 : 0);
        warned_section = section;
    }

    uint16_t &step = field_encounter_counters[ENCOUNTER_STEP];
    step = uint8_t(step + STEP_GROWTH);
    if (step != 0) return;
    party_regen_tick();
    uint8_t low = uint8_t(gs_get_u8(GS_STEP_COUNT_LOW) + 1);
    gs_set_u8(GS_STEP_COUNT_LOW, low);
    if (low == 0 && gs_get_u8(GS_STEP_COUNT_HIGH) != 255)
        gs_set_u8(GS_STEP_COUNT_HIGH, uint8_t(gs_get_u8(GS_STEP_COUNT_HIGH) + 1));

    if (!have_set || !(w[ENCOUNTER_FLAGS] & ENCOUNTER_ON) || field_movie_playing() ||
        r.encounters_off)
        return;
    // A set without a step divisor cannot be rolled: it has no encounters.
    uint16_t divisor = w[ENCOUNTER_FLAGS] >> 8;
    if (divisor == 0) return;
    if (r.player_actor >= FIELD_ACTOR_COUNT) return;
    uint16_t &danger = field_encounter_counters[ENCOUNTER_ACCUMULATOR];
    danger = uint16_t(danger + field_actors[r.player_actor].walk_speed / divisor);

    pending_battle_flags = encounter_rand() < (party_modifiers[3] & 0x7F) ? START_KIND_VALUE : 0;
    if (encounter_rand() >= (uint32_t(danger) * party_modifiers[1]) >> 12) return;

    r.reason = REASON_BATTLE;
    field_encounter_counters[ENCOUNTER_BATTLE_FLAG] = 1;

    uint8_t o = uint8_t(encounter_rand2() >> 2);
    int32_t k = (party_modifiers[3] & 0x80) ? 11 : 10;
    const int32_t shifts[4] = {k, k, 10, k};
    uint8_t s = 0;
    for (int32_t i = 0; i < 4; i++) {
        uint16_t word = w[ENCOUNTER_SPECIAL + i];
        s = uint8_t(s + rate(word, shifts[i]));
        if (o < s) {
            r.parameter = battle_id(word);
            if (i < 2) pending_battle_flags = 0;
            return;
        }
    }

    int32_t matched;
    uint16_t id = roll_normal(w, &matched);
    if (int16_t(id) != encounter_last_battle) {
        encounter_last_battle = int16_t(id);
    } else {
        id = roll_normal(w, &matched);
        if (matched) encounter_last_battle = int16_t(id);
    }
    r.parameter = id;
}
