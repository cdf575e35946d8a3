/*
 * Helpers that work on the battle's global tables. Those that index a table by actor or party slot
 * check the number first, and answer with a neutral value or do nothing when it is out of range.
 * Messages and actions take effect by way of records: a text goes into the text ring, then a
 * record pointing at it is pushed for later playback. The target pick and the drop roll draw from
 * the shared battle random stream, so adding or removing a draw shifts the rolls that follow.
 */
#include "battle/rules/rules_util.h"

#include <cstring>

#include "battle/init/kernel_battle.h"
#include "battle/init/kernel_tables.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/scene_load.h"
#include "bytes/bytes.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/party.h"

// The modifier is a percentage added to the value, and the division drops the fraction toward
// zero: value 50 with modifier -25 gives 50 - 12 = 38.
int32_t modified_stat(int32_t actor, int32_t value, int32_t kind) {
    if (actor < 0 || actor >= BATTLE_ACTORS || kind < 0 || kind > 7) return value;
    return value + value * combatant_displays[actor].stat_modifiers[kind] / 100;
}

// Bit k of `kinds` selects modifier k. The sum is formed as an int and clamped before the cast, so
// 90 + 50 becomes 100 instead of wrapping in the int8_t; modified_stat therefore stays between
// zero and double for a positive value.
void change_stat_modifiers(int32_t actor, int32_t delta, uint32_t kinds) {
    if (actor < 0 || actor >= BATTLE_ACTORS) return;
    int8_t *mods = combatant_displays[actor].stat_modifiers;
    for (int32_t k = 0; k < 8; k++) {
        if (!(kinds & (1u << k))) continue;
        const int32_t v = mods[k] + delta;
        mods[k] = int8_t(v < -100 ? -100 : v > 100 ? 100 : v);
    }
}

int32_t rows_allowed(void) {
    return battle_layout < 3 ? 1 : 0;
}

void cancel_actor_actions(int32_t actor, int32_t from_queue) {
    // A cancelled entry stays in the table with actor 255. Entries in queues below `from_queue`
    // are kept, and queue 255 is skipped.
    for (pending_action &p : pending_action_table.entry)
        if (p.actor == actor && p.queue != 255 && p.queue >= from_queue) p.actor = 255;
}

// Whole words; the scene loading reads its blocks through the byte cursor instead.
void copy_word_block(void *dst, const void *src, int32_t bytes) {
    // A trailing part word is dropped: 10 bytes copy 8. The test keeps a negative length from
    // turning into a huge size_t.
    if (bytes > 0) memcpy(dst, src, size_t(bytes / 4) * 4);
}

int32_t highest_bit_index(uint32_t mask) {
    // __builtin_clz is undefined for 0, hence the test; an empty mask gives the same 0 as a mask
    // with only bit 0 set.
    return mask ? 31 - __builtin_clz(mask) : 0;
}

int32_t count_bits(uint32_t mask) {
    return __builtin_popcount(mask);
}

uint32_t pick_random_target(uint32_t mask) {
    if (!mask) return 0;
    // Scales the random byte to 0 up to count - 1. With mask 0x16 (three bits) and byte 200, 600
    // >> 8 is 2, so the loop passes two set bits and returns the third, 0x10.
    int32_t n = count_bits(mask) * battle_rand8() >> 8;
    for (int32_t i = 0; i < 32; i++) {
        const uint32_t bit = 1u << i;
        if ((mask & bit) && n-- == 0) return bit;
    }
    return 0;
}

uint32_t change_points(uint32_t current, uint32_t amount, uint32_t maximum, int32_t recover) {
    if (!recover) return amount > current ? 0 : current - amount;
    const uint32_t sum = current + amount;
    // An unsigned sum smaller than its start has wrapped past 32 bits, so it counts as over the
    // maximum.
    if (sum < current) return maximum;
    return sum > maximum ? maximum : sum;
}

// The side an actor fights on; nothing in the battle asks it of one actor.
int32_t party_side_of(int32_t actor) {
    if (actor < 0 || actor >= BATTLE_ACTORS) return 0;
    const uint32_t status = combatants[actor].status;
    // Each of status bits 6 and 22 flips the side, so both together cancel out: actor 1 gives 0
    // with one of them set and 1 with both.
    return (actor < 4 ? 1 : 0) ^ int32_t(status >> 6 & 1) ^ int32_t(status >> 22 & 1);
}

uint16_t pick_drop(const uint8_t *enemy_record, int32_t kind, int32_t always, int32_t chance) {
    if (!enemy_record) return 0xFFFF;
    for (int32_t i = 0; i < ENEMY_DROP_COUNT; i++) {
        const int32_t rate = enemy_record[ENEMY_ITEM_RATES + i];
        if ((rate & 0xC0) != kind) continue;
        // A slot of another kind uses up no random number, while each matching slot draws one,
        // even when `always` makes the result certain.
        const int32_t r = battle_rand8() & 63;
        // The low six bits of the rate are scaled by chance / 256, and 256 beats each roll of
        // 0-63. A rate of 8 at chance 256 gives odds 8, so rolls 0-8 yield, 9 out of 64.
        const int32_t odds = always ? 256 : chance * (rate & 63) / 256;
        if (odds >= r) return le16(enemy_record + ENEMY_ITEM_CODES + 2 * i);
    }
    return 0xFFFF;
}

void queue_actor_message(int32_t actor, int32_t text, int32_t mode, const int32_t *values,
                         int32_t count) {
    // The text takes as many values as it has inserts: those past the list are 0.
    uint16_t words[8] = {};
    if (count > 8) count = 8;
    for (int32_t i = 0; i < count; i++)
        words[i] = uint16_t(values[i]);
    // The text has to be in the ring first, because the record carries its ring index plus 256.
    const int32_t i = queue_battle_text(get_text16_expanded(text), words, count);
    push_action_record(actor, ACTION_TYPE_MESSAGE, mode, 256 + i);
}

void queue_actor_message(int32_t actor, int32_t text, int32_t mode,
                         std::initializer_list<int32_t> values) {
    queue_actor_message(actor, text, mode, values.begin(), int32_t(values.size()));
}

void queue_message_record(int32_t id) {
    push_action_record(ACTION_NO_ACTOR, ACTION_TYPE_MESSAGE, 1, id);
}

void push_actor_refresh(int32_t actor) {
    push_action_record(actor, ACTION_TYPE_POSE, 0, 0);
}

int32_t near_death(int32_t actor) {
    if (actor < 0 || actor >= BATTLE_ACTORS) return 0;
    // The quarter is rounded down and included: with 103 maximum HP, 25 counts and 26 does not.
    // Zero HP counts too.
    return combatants[actor].max_hp / 4 >= combatants[actor].hp ? 1 : 0;
}

// Queues an action whose single result has the actor as both source and target. The result list is
// closed last, once that result is filled in.
void push_action_with_result(int32_t actor, int32_t kind, int32_t command, int32_t action,
                             int32_t argument, int32_t flags, uint32_t word) {
    action_record *a = alloc_action_record();
    a->actor = uint8_t(actor);
    a->type = ACTION_TYPE_ACTION;
    a->action = uint8_t(action);
    a->command = uint8_t(command);
    a->spare = 0;
    a->kind = uint8_t(kind);
    a->argument = int16_t(argument);
    a->camera = -1;
    result_record *r = alloc_result_record();
    r->target = uint8_t(actor);
    r->source = uint8_t(actor);
    r->result_kind = 51;
    r->result_flags = uint16_t(flags);
    r->result_word = word;
    close_result_list();
}

int32_t scene_attack_index(int32_t id) {
    for (int32_t i = 0; i < SCENE_ATTACKS; i++)
        if (battle_scene.attack_ids[i] == id) return i;
    return SCENE_ATTACKS;
}

uint8_t *find_attack_record(int32_t id) {
    if (id < 0) return nullptr;
    if (id < 256) return kernel_attack_record(id); // null for 128-255
    const int32_t i = scene_attack_index(id);
    return i < SCENE_ATTACKS ? battle_scene.attacks[i] : nullptr;
}

// Rebuilds the list in place from a copy: `from` gives the old slot of each spell id the member
// has, `places` the spell wanted at each group and position, and the last loop joins the two.
void sort_member_magic_list(int32_t member) {
    if (member < 0 || member >= BATTLE_PARTY_SLOTS) return;
    party_runtime_record &rt = party_runtime[member];
    // The place (0-3) that key groups 0-3 take in each order.
    static const uint8_t orders[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {2, 0, 1, 3},
                                         {1, 0, 2, 3}, {1, 2, 0, 3}, {2, 1, 0, 3}};
    const int32_t order = le16(game_state + GS_OPTION_WORD) >> 10 & 7;
    party_ability_entry saved[PARTY_MAGIC_COUNT];
    int8_t from[256];
    memset(from, -1, sizeof from);
    memcpy(saved, rt.abilities, sizeof saved);
    for (int32_t i = 0; i < PARTY_MAGIC_COUNT; i++) {
        if (saved[i].id != 255) from[saved[i].id] = int8_t(i);
        // Only the id is cleared; the other fields of a slot left empty keep their old bytes, so
        // an entry counts only when its id is not 255.
        rt.abilities[i].id = 255;
    }
    uint8_t places[4][24];
    memset(places, 255, sizeof places);
    for (int32_t s = 0; s < KB_SORT_KEY_COUNT; s++) {
        const uint8_t key = kernel_spell_sort_key(s);
        // Orders 6 and 7 and positions past 23 have no place.
        if (order > 5 || (key & 31) >= 24) continue;
        // Key bits 5-6 are the group and the low five bits the position. Key 0x45 is group 2,
        // position 5; under order 2 that group takes place 1, so the spell lands in row 1, column
        // 2 of places[1].
        places[orders[order][key >> 5 & 3]][key & 31] = uint8_t(s);
    }
    int32_t next = 0;
    for (int32_t g = 0; g < 4; g++) {
        for (int32_t row = 0; row < 8; row++) {
            uint8_t *p = places[g] + 3 * row;
            bool any = false;
            for (int32_t k = 0; k < 3; k++) {
                // Spells the member lacks leave a gap rather than closing up, so the others in the
                // row keep their column.
                if (p[k] != 255 && from[p[k]] < 0) p[k] = 255;
                any = any || p[k] != 255;
            }
            if (!any) continue;
            // Sparse keys could ask for more rows than there are slots.
            if (next + 3 > PARTY_MAGIC_COUNT) break;
            for (int32_t k = 0; k < 3; k++, next++)
                if (p[k] != 255) rt.abilities[next] = saved[from[p[k]]];
        }
    }
    // Runs after the sort because it looks at the final slots and ids.
    for (int32_t i = 0; i < PARTY_ENEMY_SKILL_FIRST; i++)
        if (rt.abilities[i].id == 25 || rt.abilities[i].id == 71 ||
            (i == PARTY_SUMMON_FIRST + 15 && rt.abilities[i].id != 255))
            rt.abilities[i].value2 = 0;
}
