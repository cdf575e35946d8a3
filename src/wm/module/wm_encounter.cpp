// Random battles: every 17th frame in which the player walks, a roll against the
// encounter record of the region and terrain under it.
#include "wm/module/wm_encounter.h"

#include "bytes/bytes.h"
#include "field/field.h"
#include "main/orbs.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_sound.h"
#include "wm/module/wm_world.h"
#include "wm/wm_random.h"

// Paces battles in two stages: a counter spaces the rolls, and an accumulator makes a failed roll
// raise the chance of the next. wm_check_encounter runs the counter and asks wm_pick_battle for a
// battle; the pick reads wm_encounter_table, so wm_read_tables has to fill that first. The pick is
// more than a query: it moves the accumulator, and when it finds a battle it stores the id in
// wm_last_battle and starts the music.
int32_t wm_encounter_counter = -140;
int32_t wm_encounter_accumulator;
uint16_t wm_last_battle;
uint8_t wm_special_battle_value;

namespace {

// Columns are the record slots 0-3. Where a kind is repeated the first column answers: in region
// 0, kind 0 gives slot 0 and not 2.
constexpr uint8_t REGION_KINDS[16][4] = {
    {0, 9, 0, 17},  {0, 0, 0, 17}, {0, 9, 1, 17}, {0, 20, 0, 17}, {0, 9, 8, 17},  {0, 0, 25, 17},
    {0, 9, 19, 17}, {0, 0, 1, 17}, {0, 0, 1, 17}, {0, 9, 14, 17}, {0, 9, 25, 17}, {0, 10, 9, 17},
    {0, 9, 25, 17}, {0, 0, 8, 11}, {0, 0, 8, 0},  {0, 0, 1, 0},
};
constexpr uint8_t LEVEL_CHANCE[16] = {0, 0, 32, 0, 0, 64, 0, 64, 255, 0, 128, 0, 128, 0, 0, 128};

// Byte offsets: eight 4-byte level rows, 32 4-byte special rows, then four records for each of 16
// regions. 160 + 64 * 32 = 2208, exactly WM_ENCOUNTER_BYTES.
constexpr int32_t LEVEL_TABLE = 0, SPECIAL_TABLE = 32, RECORDS = 160, RECORD_BYTES = 32;
constexpr int32_t LEVEL_ENTRIES = 8, SPECIAL_ENTRIES = 32;
// Words of a record.
constexpr int32_t RATE = 0, NORMAL = 1, BACK = 7, SIDE = 9, PINCER = 10, SPECIAL = 11;

uint16_t word_at(int32_t offset) {
    return le16(wm_encounter_table + offset);
}

// The first of n words whose running sum passes x; 0 when none does.
uint16_t by_running_sum(int32_t record, int32_t first, int32_t n, int32_t x) {
    int32_t sum = 0;
    for (int32_t i = 0; i < n; i++) {
        const uint16_t w = word_at(record + 2 * (first + i));
        // The whole word is summed, battle id in the low ten bits included. With words 0x4005 and
        // 0x8007 and x = 0x5000, the first falls short, the sum 0xC00C passes, and 0x8007 is
        // returned.
        sum += w;
        if (sum > x) return w;
    }
    return 0;
}

int32_t filled_party_slots(void) {
    int32_t n = 0;
    for (int32_t i = 0; i < 3; i++)
        if (game_state[GS_PARTY_SLOTS + i] != 0xFF) n++;
    return n;
}

bool party_model(int32_t model) {
    return model >= 0 && model <= 2;
}

} // namespace

void wm_encounters_reset(void) {
    // Starting at -140 puts the first roll on the 157th counted frame instead of the 17th.
    wm_encounter_counter = -140;
    wm_encounter_accumulator = 0;
}

int32_t wm_encounter_slot(int32_t region, int32_t kind) {
    if (region < 0) region = 0;
    if (region > 15) region = 15;
    for (int32_t s = 0; s < 4; s++)
        if (REGION_KINDS[region][s] == kind) return s;
    return 0;
}

int32_t wm_pick_battle(void) {
    const wm_actor *p = wm_player_actor();
    if (!p) return -1;
    int32_t rate = party_modifiers[1];
    if (rate > 16) rate *= 2;
    const int32_t lure = party_modifiers[2];
    int32_t first_strike = party_modifiers[3] & 0x7F;
    if (first_strike > 16) first_strike *= 2;
    const int32_t shift = party_modifiers[3] >> 7;
    if (rate == 0) return -1;

    const int32_t true_kind = p->terrain & 31;
    int32_t kind = true_kind == 16 ? 0 : true_kind == 24 ? 8 : true_kind;
    const int32_t region = (p->terrain >> 9) & 31;
    const int32_t r = region > 15 ? 15 : region;
    const int32_t record = RECORDS + (r * 4 + wm_encounter_slot(r, kind)) * RECORD_BYTES;
    const uint16_t rate_word = word_at(record + 2 * RATE);

    // A high byte of 0 would divide by zero, so it takes the largest step. Otherwise rate 16 over
    // a high byte of 64 adds 256, which raises the threshold below by 1 per roll.
    const int32_t step = rate_word < 256 ? 0x7FFF : rate * 1024 / (rate_word >> 8);
    wm_encounter_accumulator += step;
    // An even rate word forbids battles in this record, yet the accumulator has already grown.
    if (int32_t(wm_random_byte()) >= (wm_encounter_accumulator >> 8) || !(rate_word & 1)) return -1;

    int32_t battle = -1;
    uint32_t bits = 0;
    bool special = false;
    if (int32_t(wm_random_byte()) < LEVEL_CHANCE[r] && (true_kind == 1 || true_kind == 25) &&
        (wm_saved_area()[WM_SAVE_LEVEL_BATTLES] & 1)) {
        const int32_t level = character0_level();
        int32_t e = LEVEL_ENTRIES - 1;
        // Takes the first row whose level reaches character 0's; above all rows the last one
        // stands.
        for (int32_t i = 0; i < LEVEL_ENTRIES; i++)
            if (word_at(LEVEL_TABLE + 4 * i) >= level) {
                e = i;
                break;
            }
        battle = (word_at(LEVEL_TABLE + 4 * e + 2) & 0x3FF) + (true_kind == 25 ? 1 : 0);
        bits |= WM_BATTLE_LEVEL;
    } else {
        // Cleared only on this path, even if no battle is found below; a level battle leaves the
        // accumulator as it is.
        wm_encounter_accumulator = 0;
        if ((p->terrain & 0x8000) && lure && party_model(p->model)) {
            // A larger lure shrinks x, so the special words pass more easily: byte 128 gives 32768
            // at lure 16 but 16384 at lure 32.
            const int32_t x = int32_t(wm_random_byte()) * 4096 / lure;
            if (uint16_t w = by_running_sum(record, SPECIAL, 4, x)) {
                battle = w & 0x3FF;
                special = true;
                for (int32_t i = 0; i < SPECIAL_ENTRIES; i++)
                    if (word_at(SPECIAL_TABLE + 4 * i) == battle) {
                        wm_special_battle_value = uint8_t(word_at(SPECIAL_TABLE + 4 * i + 2));
                        break;
                    }
            }
        }
        // A won first strike skips the BACK, SIDE and PINCER words; a special battle already
        // chosen is kept either way.
        if (int32_t(wm_random_byte()) < first_strike) {
            bits |= WM_BATTLE_FIRST_STRIKE;
        } else {
            if (battle < 0) {
                // Bit 7 of party_modifiers[3] doubles x, which about halves the chance of the BACK
                // and PINCER words. SIDE is not shifted.
                const int32_t x = int32_t(wm_random_byte()) << (8 + shift);
                if (uint16_t w = by_running_sum(record, BACK, 2, x)) battle = w & 0x3FF;
            }
            if (battle < 0 && filled_party_slots() >= 2) {
                const uint16_t w = word_at(record + 2 * SIDE);
                if ((int32_t(wm_random_byte()) << 8) < w) battle = w & 0x3FF;
            }
            if (battle < 0) {
                const uint16_t w = word_at(record + 2 * PINCER);
                if ((int32_t(wm_random_byte()) << (8 + shift)) < w) battle = w & 0x3FF;
            }
        }
        if (battle < 0) {
            // A repeat of the last battle is rolled once more, and the second result stands even
            // if it repeats again.
            for (int32_t tries = 0; tries < 2; tries++) {
                const uint16_t w =
                    by_running_sum(record, NORMAL, 6, int32_t(wm_random_byte()) << 8);
                if (!w) break;
                battle = w & 0x3FF;
                if (battle != wm_last_battle) break;
            }
        }
    }
    if (battle < 0) return -1;
    wm_last_battle = uint16_t(battle);
    wm_music_enable(1);
    wm_play_music(special ? 5 : 4);
    return int32_t(uint32_t(battle) | bits);
}

void wm_check_encounter(void) {
    if (field_request.encounters_off || wm_variant == 2 || wm_followers_busy() || !wm_control_on())
        return;
    wm_actor *p = wm_player_actor();
    if (!p) return;
    if (!(p->model <= 2 || p->model == 6) || p->model < 0 || !wm_encounter_enable) {
        // This also drops what is left of the -140 delay.
        wm_encounter_counter = 0;
        return;
    }
    if (((p->terrain >> 5) & 7) != 0 || (p->x == p->prev_x && p->z == p->prev_z)) return;
    if (wm_encounter_counter == 8 || wm_encounter_counter == 16) party_regen_tick();
    if (wm_encounter_counter++ < 16) return;
    wm_encounter_counter = 0;
    const int32_t battle = wm_pick_battle();
    // Compare with -1 exactly: a first-strike battle has bit 31 set and is negative too.
    if (battle == -1) return;
    // Steps back to the last position before leaving, so the leave sees the player where the
    // frame's move began.
    p->x = p->prev_x;
    p->y = p->prev_y;
    p->z = p->prev_z;
    wm_leave_to_battle(uint32_t(battle));
}
