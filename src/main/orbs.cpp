// Orb effects, linked pairs, orb levels, party modifiers and orb points.
#include "main/orbs.h"

#include <cstring>
#include <initializer_list>

#include "bytes/bytes.h"
#include "battle/init/kernel_tables.h"
#include "graphics/dx_dbg.h"
#include "main/party_stats.h"
#include "menu/game_state.h"
#include "menu/party.h"

// Flat additions to statistics 1-6, then the percentage added to maximum HP and MP.
const int16_t stat_change_sets[STAT_CHANGE_SET_COUNT][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},    {-2, -1, 2, 1, 0, 0, -5, 5}, {-4, -2, 4, 2, 0, 0, -10, 10},
    {0, 0, 0, 0, 2, -2, 0, 0},   {-1, -1, 1, 1, 0, 0, 0, 0},  {1, 1, -1, -1, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 1, 0, 0},    {0, 0, 0, 0, 0, -1, 0, 0},
    {0, 0, 0, 0, -2, 0, 0, 0},   {0, 0, 0, 0, 2, 0, 0, 0},    {-1, 0, 1, 0, 0, 0, -2, 2},
    {0, 0, 1, 0, 0, 0, -2, 2},   {0, 0, 1, 1, 0, 0, -5, 5},   {0, 0, 2, 2, 0, 0, -10, 10},
    {0, 0, 4, 4, 0, 0, -10, 15}, {0, 0, 8, 8, 0, 0, -10, 20}, {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Until the party is first recomputed the modifiers hold their neutral values: money and
// encounter rate unchanged (16 sixteenths), the start-kind chance 16.
uint8_t party_modifiers[4] = {16, 16, 0, 16};
uint16_t orb_level_up_mask[3];
// Each orb_level call overwrites this, so read it before another orb is looked up.
// describe_command_list and award_orb_points both depend on the value left by the call just made
// for their orb.
int32_t orb_max_level;
// apply_orb_effect only ever sets this flag, so it must be zero before a recompute for
// compute_party_orb_modifiers to report that recompute alone.
int32_t orb10_flag;
int32_t orb_describe_flag;
uint8_t *orb_description;
// Tells the reader of orb_description which layout the pairs follow; describe_orb stores 0 when no
// case fits the orb.
uint8_t orb_description_code;

// Logs an id without a record and returns null, so callers must test the result. Code that accepts
// unknown ids quietly calls kernel_orb_record directly.
static const uint8_t *orb_record(int32_t id) {
    const uint8_t *rec = kernel_orb_record(id);
    if (!rec) debug_printf("ERROR: NO ORB RECORD %d\n", (int)id);
    return rec;
}

// attr[k] for the highest k from `from` down to `to` that is not 255, or -1.
static int32_t highest_attr(const uint8_t *rec, int32_t from, int32_t to) {
    // An empty range (from below to) gives -1 without reading anything, and positions above 5 are
    // skipped because attributes end at index 5.
    for (int32_t k = from; k >= to; k--)
        if (k <= 5 && orb_attr(k, rec) != 255) return orb_attr(k, rec);
    return -1;
}

// The best value up to level L: attr[k] for the highest k from L down to 1.
static int32_t best_value(const uint8_t *rec, int32_t level) {
    // Stops at 1 because attr[0] holds the effect's target, not a value. At level 3 it tries
    // attr[3], attr[2], attr[1], so a level without its own value inherits the one below.
    return highest_attr(rec, level, 1);
}

// Unlike best_value this reads attr[level] as it stands: a 255 is returned as 255, with no
// fallback to a lower level.
static int32_t value_at(const uint8_t *rec, int32_t level) {
    return orb_attr(level, rec);
}

// Thresholds are stored in hundreds of points, threshold k opening level k + 2. With thresholds 20
// and 50 and no others, 5000 points meet 50 * 100, so the level is 3 and the maximum 1 + 2 = 3. A
// 16-bit threshold times 100 stays below ORB_MASTERED, so a mastered orb comes out at the level of
// its highest existing threshold.
int32_t orb_level(int32_t orb_id, uint32_t points) {
    const uint8_t *rec = kernel_orb_record(orb_id);
    int32_t level = 1;
    int32_t existing = 0;
    if (rec) {
        for (int32_t k = 0; k < 4; k++)
            existing += orb_threshold(k, rec) != ORB_NO_THRESHOLD;
        // Scans from the top so that the first threshold met is the highest one; scanning upwards
        // with this break would stop at level 2.
        for (int32_t k = 3; k >= 0; k--) {
            uint16_t t = orb_threshold(k, rec);
            if (t != ORB_NO_THRESHOLD && (uint32_t)t * 100 <= points) {
                level = k + 2;
                break;
            }
        }
    }
    orb_max_level = 1 + existing;
    if (orb_describe_flag && orb_description) {
        // Stays 0 at the last level or when the next threshold is absent. Otherwise the
        // subtraction cannot go below zero, since a met threshold would already have raised the
        // level: level 2 with 3000 points and a next threshold of 50 needs 5000 - 3000 = 2000.
        uint32_t needed = 0;
        if (rec && level != orb_max_level && level - 1 <= 3) {
            uint16_t t = orb_threshold(level - 1, rec);
            if (t != ORB_NO_THRESHOLD) needed = (uint32_t)t * 100 - points;
        }
        orb_description[ORB_DESC_LEVEL] = (uint8_t)level;
        orb_description[ORB_DESC_MAX_LEVEL] = (uint8_t)orb_max_level;
        put_le32(orb_description + ORB_DESC_POINTS_NEEDED, needed);
    }
    return level;
}

// A command already listed keeps its entry and its values, so several orbs can grant the same
// command without making duplicates.
int32_t add_command(int32_t command) {
    member_work *w = &stats_work;
    for (int32_t i = 0; i < w->command_count; i++)
        if (w->commands[i].command == command) return i;
    if (w->command_count >= COMMAND_SCRATCH_COUNT) {
        debug_printf("ERROR: COMMAND SCRATCH FULL, COMMAND %d DROPPED\n", (int)command);
        return -1;
    }
    command_scratch_entry *e = &w->commands[w->command_count];
    e->command = (uint8_t)command;
    // Both values start at zero because linked pairs later OR bits into value2, and upgrade orbs
    // may set value1 afterwards.
    e->value1 = e->value2 = 0;
    return w->command_count++;
}

int32_t add_magic(int32_t magic) {
    member_work *w = &stats_work;
    for (int32_t i = 0; i < w->magic_count; i++)
        if (w->magic[i].magic == magic) return i;
    if (w->magic_count >= MAGIC_SCRATCH_COUNT) {
        debug_printf("ERROR: MAGIC SCRATCH FULL, MAGIC %d DROPPED\n", (int)magic);
        return -1;
    }
    magic_scratch_entry *e = &w->magic[w->magic_count];
    // The whole entry is cleared because linked pairs accumulate into flags, value, count and
    // value2; anything left in the slot would be added to their results.
    memset(e, 0, sizeof *e);
    e->magic = (uint8_t)magic;
    return w->magic_count++;
}

// Looks up without appending, so linked pairs and after-effects change only commands that some orb
// or the member already supplied.
static int32_t find_command(int32_t command) {
    member_work *w = &stats_work;
    for (int32_t i = 0; i < w->command_count; i++)
        if (w->commands[i].command == command) return i;
    return -1;
}

static int32_t find_magic(int32_t magic) {
    member_work *w = &stats_work;
    for (int32_t i = 0; i < w->magic_count; i++)
        if (w->magic[i].magic == magic) return i;
    return -1;
}

// The index serves twice: it is the position in the ability table and the number of the attack
// record. The id is stored first, so the ability counts as present even when no attack record
// exists and its two attack bytes stay untouched.
static void set_ability(int32_t index, int32_t id, party_ability_entry *abilities) {
    party_ability_entry *e = &abilities[index];
    e->id = (uint8_t)id;
    const uint8_t *rec = kernel_attack_record(index);
    if (!rec) return;
    e->attack_byte_4 = attack_byte_4(rec);
    e->attack_byte_12 = attack_byte_12(rec);
}

// Entries go straight into the party record, while the count lives in the working state. Once
// PARTY_SUPPORT_COUNT entries are used, further ones are dropped silently; all three values are
// cut to a byte.
static void add_support_entry(int32_t mode, int32_t target, int32_t value) {
    member_work *w = &stats_work;
    if (w->support_count >= PARTY_SUPPORT_COUNT) return;
    party_support_entry *e = &w->record->support[w->support_count++];
    e->mode = (uint8_t)mode;
    e->target = (uint8_t)target;
    e->value = (uint8_t)value;
}

// The index comes from orb data, so it is checked before use. A null result is fine to pass on,
// since add_to ignores it.
static int16_t *percent_accumulator(int32_t index) {
    if (index < 0 || index >= PERCENT_ACCUMULATOR_COUNT) {
        debug_printf("ERROR: ORB PERCENTAGE INDEX %d OUT OF RANGE\n", (int)index);
        return nullptr;
    }
    return &stats_work.percent[index];
}

static int16_t *modifier_accumulator(int32_t index) {
    if (index < 0 || index >= MODIFIER_ACCUMULATOR_COUNT) {
        debug_printf("ERROR: ORB MODIFIER INDEX %d OUT OF RANGE\n", (int)index);
        return nullptr;
    }
    return &stats_work.modifier[index];
}

// A negative value is the -1 of highest_attr, meaning the orb has no value at this level, and must
// not be subtracted. The null test covers an index rejected by the accumulator lookups.
static void add_to(int16_t *acc, int32_t value) {
    if (acc && value >= 0) *acc = (int16_t)(*acc + value);
}

static void set_desc_pair(int32_t i, int32_t a, int32_t b) {
    if (i < 0 || i >= ORB_DESC_PAIR_COUNT) return;
    orb_description[ORB_DESC_PAIRS + 2 * i] = (uint8_t)a;
    orb_description[ORB_DESC_PAIRS + 2 * i + 1] = (uint8_t)b;
}

// Pairs attr[0-4] with flag 0, then flag 1 on the pair of the reached level.
static void describe_command_list(const uint8_t *rec, int32_t level) {
    for (int32_t i = 0; i < ORB_DESC_PAIR_COUNT; i++)
        set_desc_pair(i, orb_attr(i, rec), 0);
    // Depends on orb_max_level from the orb_level call made just before. Below the maximum, level
    // L marks pair L - 1; at the maximum it marks L - 2. Level 2 of 4 marks pair 1, level 3 of 3
    // also marks pair 1, and level 1 of 1 marks none.
    int32_t mark = level == orb_max_level ? level - 2 : level - 1;
    if (mark >= 0 && mark < ORB_DESC_PAIR_COUNT) orb_description[ORB_DESC_PAIRS + 2 * mark + 1] = 1;
}

static void describe_orb(int32_t id, uint32_t points, const uint8_t *rec) {
    uint8_t *d = orb_description;
    // Sixteen bytes are the eight 16-bit statistic changes at offsets 10 to 25, ending just before
    // the pairs at 26. Without this, an orb with no set would show the previous orb's changes.
    memset(d + ORB_DESC_STAT_SET, 0, 16);
    int32_t set = orb_stat_set(rec);
    if (set != 255 && set < STAT_CHANGE_SET_COUNT)
        for (int32_t k = 0; k < 8; k++)
            put_le16(d + ORB_DESC_STAT_SET + 2 * k, (uint16_t)stat_change_sets[set][k]);
    // This call also writes the level, maximum level and points needed into the description and
    // sets orb_max_level, which describe_command_list reads further down.
    int32_t level = orb_level(id, points);
    int32_t kind = orb_kind(rec);
    int32_t sub = orb_sub_kind(rec);
    int32_t a0 = orb_attr(0, rec);
    int32_t code = 0;
    switch (kind) {
    case ORB_KIND_INDEPENDENT:
        if (sub == 0 && (a0 == 0x62 || a0 == 0x0C))
            code = 17;
        else if (sub == 2 && id == 13)
            code = 18;
        else if (sub == 2) {
            code = 4;
            set_desc_pair(0, a0, value_at(rec, level));
        } else if (sub == 3 && id == 11)
            code = 18;
        else if (sub == 4) {
            code = 13;
            int32_t best = best_value(rec, level);
            // A missing value is shown as 0; storing -1 in the byte would turn it into 255.
            set_desc_pair(0, a0, best < 0 ? 0 : best);
        }
        break;
    case ORB_KIND_PARTY:
        if (sub == 4) {
            code = 9;
            int32_t best = best_value(rec, level);
            set_desc_pair(0, a0, best < 0 ? 0 : best);
        } else if (sub == 2) {
            code = 10;
            set_desc_pair(0, a0, level);
        }
        break;
    case ORB_KIND_ATTACK:
        if (sub == 1) {
            code = 19;
            describe_command_list(rec, level);
        }
        break;
    case ORB_KIND_UPGRADE:
        code = 14;
        set_desc_pair(0, a0, level);
        break;
    case ORB_KIND_BOOST:
        code = 11;
        break;
    case ORB_KIND_SUPPORT:
        if ((sub == 3 && (a0 == 0x51 || a0 == 0x63)) || (sub == 2 && (a0 == 0x54 || a0 == 0x55)))
            code = 15;
        else if ((sub == 3 && a0 == 0x57) ||
                 (sub == 2 && (a0 == 0x56 || a0 == 0x58 || a0 == 0x59 || a0 == 0x5A || a0 == 0x5C ||
                               a0 == 0x5D || a0 == 0x5E || a0 == 0x5F || a0 == 0x64)))
            code = 16;
        // The pair is written only when a case above chose a code. Sub-kind 2 shows ten times the
        // level, so level 3 gives 30, while sub-kind 3 shows the level itself.
        if (code) set_desc_pair(0, a0, sub == 2 ? level * 10 : level);
        break;
    case ORB_KIND_COMMAND:
        code = 3;
        describe_command_list(rec, level);
        break;
    case ORB_KIND_ENEMY_SKILL:
        code = 8;
        break;
    case ORB_KIND_ALL_COMMANDS:
        code = 5;
        break;
    case ORB_KIND_MAGIC:
        code = 1;
        // All five magics are listed and those already reached carry a 1: level 3 gives flags 1,
        // 1, 1, 0, 0.
        for (int32_t i = 0; i < ORB_DESC_PAIR_COUNT; i++)
            set_desc_pair(i, orb_attr(i, rec), i < level ? 1 : 0);
        break;
    case ORB_KIND_ALL_MAGIC:
        code = 6;
        break;
    case ORB_KIND_SUMMON:
        code = 2;
        // The pair holds attr[0] less 56 rather than the attack number, so an attribute of 58 is
        // shown as 2.
        set_desc_pair(0, a0 - 56, level);
        break;
    case ORB_KIND_ALL_SUMMONS:
        code = 7;
        break;
    }
    orb_description_code = (uint8_t)code;
}

static void apply_summon(int32_t attack, int32_t level) {
    member_work *w = &stats_work;
    if (attack < PARTY_SUMMON_FIRST || attack >= PARTY_SUMMON_FIRST + PARTY_SUMMON_COUNT) {
        debug_printf("ERROR: ORB SUMMON %d OUT OF RANGE\n", (int)attack);
        return;
    }
    int32_t s = attack - PARTY_SUMMON_FIRST;
    // 255 is the mark ORB_KIND_ALL_SUMMONS leaves and must not be added to, or the byte would
    // wrap. Otherwise the levels of several orbs for the same summon add up: levels 2 and 3 give
    // 5.
    if (w->summon_uses[s] != 255) w->summon_uses[s] = (uint8_t)(w->summon_uses[s] + level);
    set_ability(attack, s, w->record->abilities);
    add_command(3);
    // Moves only from NONE to PRESENT, so an UPGRADED state set by an upgrade orb survives
    // whichever orb is applied first. The magic cases below keep the same rule.
    if (w->summon_state == ABILITY_STATE_NONE) w->summon_state = ABILITY_STATE_PRESENT;
}

// Adds the statistic set first, then the effect of the orb's kind. Effects accumulate in
// stats_work, whose record must be set beforehand, and some go directly into that record. Both
// orbs of a linked pair have to pass through here before apply_orb_pair, which finds its commands
// and magics in the scratch lists filled here.
void apply_orb_effect(uint32_t word) {
    int32_t id = orb_word_id(word);
    if (id == (int32_t)ORB_EMPTY_ID) return;
    const uint8_t *rec = orb_record(id);
    if (!rec) return;
    // Describe mode leaves before anything in stats_work is touched, so menus can ask about an orb
    // without altering a member's figures.
    if (orb_describe_flag) {
        if (orb_description) describe_orb(id, orb_word_points(word), rec);
        return;
    }
    member_work *w = &stats_work;
    party_runtime_record *r = w->record;
    if (!r) return;
    int32_t level = orb_level(id, orb_word_points(word));

    int32_t set = orb_stat_set(rec);
    // 255 means the orb changes no statistics; other numbers past the table are logged and
    // skipped, and the rest of the orb still applies.
    if (set != 255) {
        if (set >= STAT_CHANGE_SET_COUNT) {
            debug_printf("ERROR: ORB STATISTIC SET %d OUT OF RANGE\n", (int)set);
        } else {
            // The first six columns are flat additions, the last two go to percentage accumulators
            // 8 and 9. Set 1 thus adds -2, -1, 2, 1, 0, 0, then -5 to percent[8] and 5 to
            // percent[9].
            for (int32_t k = 0; k < 6; k++)
                w->flat[k] = (int16_t)(w->flat[k] + stat_change_sets[set][k]);
            w->percent[8] = (int16_t)(w->percent[8] + stat_change_sets[set][6]);
            w->percent[9] = (int16_t)(w->percent[9] + stat_change_sets[set][7]);
        }
    }

    int32_t kind = orb_kind(rec);
    int32_t sub = orb_sub_kind(rec);
    int32_t a0 = orb_attr(0, rec);
    switch (kind) {
    case ORB_KIND_INDEPENDENT:
        if (sub == 0) {
            if (a0 == 0x62)
                r->orb_flags |= ORB_FLAG_SWAP_HP_MP;
            else if (a0 == 0x0C)
                r->orb_flags |= ORB_FLAG_PARTY;
        } else if (sub == 2) {
            // Orb 13 makes a support entry with mode 9 and target 9; other orbs of this sub-kind
            // add their value to the percentage that attr[0] selects.
            if (id == 13)
                add_support_entry(9, 9, value_at(rec, level));
            else
                add_to(percent_accumulator(a0), value_at(rec, level));
        } else if (sub == 3) {
            if (id == 11) r->orb_flags |= ORB_FLAG_ORB11;
        } else if (sub == 4) {
            add_to(percent_accumulator(a0), best_value(rec, level));
        }
        break;
    case ORB_KIND_PARTY:
        if (sub == 2) {
            add_to(modifier_accumulator(a0), best_value(rec, level));
            if (id == 10) {
                // Capped after each addition so that several such orbs on one member never exceed
                // 85; compute_party_orb_modifiers applies the same limit to the party's sum.
                if (w->modifier[3] > 85) w->modifier[3] = 85;
                if (level == 5) orb10_flag = 1;
            }
        } else if (sub == 4) {
            // Orb 7 has an accumulator of its own, so its value is not mixed into modifier[a0].
            if (id == 7)
                add_to(&w->modifier_1b, best_value(rec, level));
            else
                add_to(modifier_accumulator(a0), best_value(rec, level));
        }
        break;
    case ORB_KIND_ATTACK:
        if (sub == 1) {
            // The range excludes attr[0], which is the fallback: level 3 tries attr[2], then
            // attr[1], then a0, and level 1 goes directly to a0.
            int32_t command = highest_attr(rec, level - 1, 1);
            // The command is replaced in place at entry 0, so that entry must already have been
            // added; with an empty list nothing is written.
            if (w->command_count > 0)
                w->commands[0].command = (uint8_t)(command < 0 ? a0 : command);
        }
        break;
    case ORB_KIND_UPGRADE:
        if (a0 == 0x15 || a0 == 0x16) {
            // Attribute 0x15 upgrades command 2 and the magic state, 0x16 command 3 and the summon
            // state. The state is set unconditionally, since UPGRADED outranks PRESENT.
            int32_t i = add_command(a0 == 0x15 ? 2 : 3);
            if (a0 == 0x15)
                w->magic_state = ABILITY_STATE_UPGRADED;
            else
                w->summon_state = ABILITY_STATE_UPGRADED;
            if (i >= 0) w->commands[i].value1 = (uint8_t)level;
        } else if (a0 == 0x17) {
            // Command 0x17 takes over the entry of command 4, keeping its place in the list.
            // Failing that, an existing 0x17 is reused, and only then is a new one appended, which
            // may return -1 when the scratch is full.
            int32_t i = find_command(4);
            if (i < 0) i = find_command(0x17);
            if (i < 0) i = add_command(0x17);
            if (i >= 0) {
                w->commands[i].command = 0x17;
                w->commands[i].value1 = (uint8_t)level;
            }
        }
        break;
    case ORB_KIND_COMMAND: {
        // Only the highest command reached is added, not the lower ones: level 2 with attributes 5
        // and 7 adds 7 alone.
        int32_t command = highest_attr(rec, level - 1, 0);
        if (command >= 0) add_command(command);
        break;
    }
    case ORB_KIND_ENEMY_SKILL:
        // The upper 24 bits of the word are learned skills, so skill i sits at bit 8 + i; skill 5
        // is bit 13. Each learned one fills its ability entry, but command 13 is added even when
        // none is learned.
        for (int32_t i = 0; i < PARTY_ENEMY_SKILL_COUNT; i++)
            if ((word >> (8 + i)) & 1) set_ability(PARTY_ENEMY_SKILL_FIRST + i, i, r->abilities);
        add_command(13);
        break;
    case ORB_KIND_ALL_COMMANDS:
        for (int32_t command : {5, 6, 7, 9, 10, 11, 12})
            add_command(command);
        break;
    case ORB_KIND_MAGIC:
        // Every magic reached is added, the highest first: level 3 adds attr[2], attr[1], attr[0].
        // This order decides their positions in the scratch list.
        for (int32_t k = level - 1; k >= 0; k--)
            if (orb_attr(k, rec) != 255) add_magic(orb_attr(k, rec));
        add_command(2);
        if (w->magic_state == ABILITY_STATE_NONE) w->magic_state = ABILITY_STATE_PRESENT;
        break;
    case ORB_KIND_ALL_MAGIC:
        for (int32_t m = 0; m < PARTY_MAGIC_COUNT; m++)
            add_magic(m);
        add_command(2);
        if (w->magic_state == ABILITY_STATE_NONE) w->magic_state = ABILITY_STATE_PRESENT;
        break;
    case ORB_KIND_SUMMON:
        apply_summon(a0, level);
        break;
    case ORB_KIND_ALL_SUMMONS:
        for (int32_t s = 0; s < PARTY_SUMMON_COUNT; s++) {
            // Overwrites whatever single summon orbs added so far; apply_summon then leaves the
            // 255 alone, so the result does not depend on the order of the orbs.
            w->summon_uses[s] = 255;
            set_ability(PARTY_SUMMON_FIRST + s, s, r->abilities);
        }
        add_command(3);
        if (w->summon_state == ABILITY_STATE_NONE) w->summon_state = ABILITY_STATE_PRESENT;
        break;
    default:
        break;
    }
}

// Works on the record's finished ability and command tables, not the scratch lists, so those
// tables must be filled first. Orbs of kinds other than ORB_KIND_BOOST do nothing here, and
// several boost orbs add their levels together.
void apply_orb_after_effect(uint32_t word) {
    int32_t id = orb_word_id(word);
    if (id == (int32_t)ORB_EMPTY_ID) return;
    const uint8_t *rec = kernel_orb_record(id);
    member_work *w = &stats_work;
    party_runtime_record *r = w->record;
    if (!rec || !r || orb_kind(rec) != ORB_KIND_BOOST) return;
    int32_t level = orb_level(id, orb_word_points(word));
    for (int32_t i = 0; i < PARTY_MAGIC_COUNT; i++)
        if (r->abilities[i].id != 255)
            r->abilities[i].value1 = (uint8_t)(r->abilities[i].value1 + level);
    for (auto &e : r->commands) {
        int32_t c = e.command;
        if (c == 5 || c == 6 || c == 9 || c == 10 || c == 11 || c == 17)
            e.value1 = (uint8_t)(e.value1 + level);
    }
    party_command_entry *e = &r->commands[0];
    // Command 26 in the first entry is kept; otherwise that entry becomes command 24. This comes
    // after the loop above, which compares against the commands as they stood before the
    // replacement.
    if (e->command == 26) return;
    const uint8_t *crec = kernel_command_record(24);
    e->command = 24;
    e->byte0 = crec ? command_byte(0, crec) : 0xFF;
    e->byte1 = crec ? command_byte(1, crec) : 0xFF;
    e->empty = 0;
    // Values for command 24 come from the scratch list only if it was added there; otherwise the
    // entry keeps the values it already had.
    int32_t i = find_command(24);
    if (i >= 0) {
        e->value1 = w->commands[i].value1;
        e->value2 = w->commands[i].value2;
    }
}

// The top three bits are a counter limited to 5, and the low five hold the bits pair_flag_bit
// sets, which are kept. Raising 0x61 by 4 gives 3 + 4 = 7, capped to 5, so the byte becomes 0xA1.
static void raise_level_field(uint8_t *flags, int32_t by) {
    int32_t q = (*flags >> 5) + by;
    if (q > 5) q = 5;
    *flags = (uint8_t)((*flags & 0x1F) | (q << 5));
}

// What a support orb does to the magic scratch entries of a kind-9 partner's abilities
// (attr[0 .. L-1]), to every magic entry in use (kind 10), and so on.
struct pair_context {
    // Record of the orb that is not the support orb; apply_orb_pair makes sure that exactly one of
    // the two is.
    const uint8_t *partner;
    int32_t partner_kind;
    int32_t partner_level;
    int32_t support_level;
    // The support orb's attribute at its own level, read without filtering 255.
    int32_t support_value;
};

// Visits only the magics the partner has reached, and only those already in the scratch list, so a
// partner that was not applied first gets no effect.
template <typename F> static void each_partner_magic(const pair_context *p, F f) {
    for (int32_t k = 0; k < p->partner_level && k <= 5; k++) {
        int32_t a = orb_attr(k, p->partner);
        if (a == 255) continue;
        int32_t i = find_magic(a);
        if (i >= 0) f(&stats_work.magic[i]);
    }
}

template <typename F> static void each_magic_in_use(F f) {
    for (int32_t i = 0; i < stats_work.magic_count; i++)
        if (stats_work.magic[i].magic != 255) f(&stats_work.magic[i]);
}

// Summons have no scratch list, so this changes the record's ability entries directly. The range
// test also drops unused attributes of 255 whenever they lie outside the summon block.
template <typename F> static void each_partner_summon(const pair_context *p, F f) {
    for (int32_t k = 0; k < p->partner_level && k <= 5; k++) {
        int32_t a = orb_attr(k, p->partner);
        if (a >= PARTY_SUMMON_FIRST && a < PARTY_SUMMON_FIRST + PARTY_SUMMON_COUNT)
            f(&stats_work.record->abilities[a]);
    }
}

template <typename F> static void each_summon_entry(F f) {
    for (int32_t s = 0; s < PARTY_SUMMON_COUNT; s++)
        f(&stats_work.record->abilities[PARTY_SUMMON_FIRST + s]);
}

// Command 7 is left out because the callers look for 7 and 17 in the partner's second attribute
// instead.
static int32_t is_command_target(int32_t c) {
    return c == 5 || c == 6 || c == 8 || c == 9 || c == 10 || c == 11 || c == 12;
}

static void pair_support_entries(int32_t code, const pair_context *p) {
    int32_t mode = code == 0x54 ? 8 : code == 0x55 ? 7 : code == 0x56 ? 4 : 1;
    int32_t pk = p->partner_kind;
    int32_t for_commands = code == 0x54 || code == 0x56 || code == 0x57;
    int32_t for_abilities = code == 0x55 || code == 0x56 || code == 0x57;
    // For these two codes a command partner uses the next mode: 0x57 gives mode 1 with magic or
    // summons but 2 with commands, and 0x56 gives 4 or 5.
    if ((code == 0x56 || code == 0x57) && (pk == ORB_KIND_COMMAND || pk == ORB_KIND_ALL_COMMANDS))
        mode += 1;
    int32_t value = p->support_value;
    if (pk == ORB_KIND_COMMAND && for_commands) {
        int32_t a0 = orb_attr(0, p->partner);
        int32_t a1 = orb_attr(1, p->partner);
        if (is_command_target(a0) && find_command(a0) >= 0) add_support_entry(mode, a0, value);
        if ((a1 == 7 || a1 == 17) && find_command(a1) >= 0) add_support_entry(mode, a1, value);
    } else if (pk == ORB_KIND_ALL_COMMANDS && for_commands) {
        // Targets 0xFD, 0xFE and 0xFF stand for all commands, all magic and all summons, where a
        // single partner would supply its own command or attack number.
        add_support_entry(mode, 0xFD, value);
    } else if (pk == ORB_KIND_MAGIC && for_abilities) {
        // Only the highest magic the partner has reached gets the support entry; a level 2 partner
        // uses attr[1], or attr[0] if that is 255.
        int32_t target = highest_attr(p->partner, p->partner_level - 1, 0);
        if (target >= 0) add_support_entry(mode, target, value);
    } else if (pk == ORB_KIND_ALL_MAGIC && for_abilities) {
        add_support_entry(mode, 0xFE, value);
    } else if (pk == ORB_KIND_SUMMON && for_abilities) {
        add_support_entry(mode, orb_attr(0, p->partner), value);
    } else if (pk == ORB_KIND_ALL_SUMMONS && for_abilities) {
        add_support_entry(mode, 0xFF, value);
    }
}

// Commands take the bit in value2, magics in the scratch flags, summons in the record's ability
// flags. Since it is ORed in, linking the same support twice changes nothing more.
static void pair_flag_bit(uint8_t bit, const pair_context *p) {
    member_work *w = &stats_work;
    switch (p->partner_kind) {
    case ORB_KIND_COMMAND: {
        int32_t a0 = orb_attr(0, p->partner);
        int32_t a1 = orb_attr(1, p->partner);
        int32_t i = find_command(a0);
        if (i >= 0) w->commands[i].value2 |= bit;
        if (a1 == 7 || a1 == 17) {
            i = find_command(a1);
            if (i >= 0) w->commands[i].value2 |= bit;
        }
        break;
    }
    case ORB_KIND_ALL_COMMANDS:
        // Marks every command in the scratch list, including those that did not come from the
        // partner orb.
        for (int32_t i = 0; i < w->command_count; i++)
            w->commands[i].value2 |= bit;
        break;
    case ORB_KIND_MAGIC:
        each_partner_magic(p, [&](magic_scratch_entry *m) { m->flags |= bit; });
        break;
    case ORB_KIND_ALL_MAGIC:
        each_magic_in_use([&](magic_scratch_entry *m) { m->flags |= bit; });
        break;
    case ORB_KIND_SUMMON:
        each_partner_summon(p, [&](party_ability_entry *e) { e->flags |= bit; });
        break;
    case ORB_KIND_ALL_SUMMONS:
        each_summon_entry([&](party_ability_entry *e) { e->flags |= bit; });
        break;
    }
}

void apply_orb_pair(int32_t kind_a, int32_t kind_b, uint32_t word_a, uint32_t word_b,
                    int32_t armour) {
    if (!((kind_a == 2 && kind_b == 3) || (kind_a == 6 && kind_b == 7))) return;
    int32_t id_a = orb_word_id(word_a);
    int32_t id_b = orb_word_id(word_b);
    if (id_a == (int32_t)ORB_EMPTY_ID || id_b == (int32_t)ORB_EMPTY_ID) return;
    const uint8_t *rec_a = orb_record(id_a);
    const uint8_t *rec_b = orb_record(id_b);
    member_work *w = &stats_work;
    party_runtime_record *r = w->record;
    if (!rec_a || !rec_b || !r) return;
    int32_t support_a = orb_kind(rec_a) == ORB_KIND_SUPPORT;
    int32_t support_b = orb_kind(rec_b) == ORB_KIND_SUPPORT;
    // Two support orbs, or none, make no pair. Past this point one is the support and the other
    // its partner, in either slot order.
    if (support_a == support_b) return;
    const uint8_t *support = support_a ? rec_a : rec_b;
    uint32_t support_word = support_a ? word_a : word_b;
    uint32_t partner_word = support_a ? word_b : word_a;

    pair_context p;
    p.partner = support_a ? rec_b : rec_a;
    p.partner_kind = orb_kind(p.partner);
    // These calls overwrite orb_max_level, so a caller must not expect its earlier value
    // afterwards.
    p.support_level = orb_level(orb_word_id(support_word), orb_word_points(support_word));
    p.partner_level = orb_level(orb_word_id(partner_word), orb_word_points(partner_word));
    p.support_value = value_at(support, p.support_level);
    int32_t s = p.support_level;
    int32_t code = orb_attr(0, support);

    switch (code) {
    case 0x51:
        if (p.partner_kind == ORB_KIND_MAGIC)
            each_partner_magic(&p,
                               [&](magic_scratch_entry *m) { m->value = (uint8_t)(m->value + s); });
        else if (p.partner_kind == ORB_KIND_ALL_MAGIC)
            each_magic_in_use([&](magic_scratch_entry *m) { m->value = (uint8_t)(m->value + s); });
        break;
    case 0x54:
    case 0x55:
    case 0x56:
    case 0x57:
        pair_support_entries(code, &p);
        break;
    case 0x58:
        if (p.partner_kind == ORB_KIND_MAGIC)
            each_partner_magic(&p,
                               [&](magic_scratch_entry *m) { raise_level_field(&m->flags, s); });
        else if (p.partner_kind == ORB_KIND_ALL_MAGIC)
            each_magic_in_use([&](magic_scratch_entry *m) { raise_level_field(&m->flags, s); });
        else if (p.partner_kind == ORB_KIND_SUMMON)
            each_partner_summon(&p,
                                [&](party_ability_entry *e) { raise_level_field(&e->flags, s); });
        else if (p.partner_kind == ORB_KIND_ALL_SUMMONS)
            each_summon_entry([&](party_ability_entry *e) { raise_level_field(&e->flags, s); });
        break;
    case 0x59:
        pair_flag_bit(0x01, &p);
        break;
    case 0x5A:
        pair_flag_bit(0x02, &p);
        break;
    case 0x5D:
        pair_flag_bit(0x08, &p);
        break;
    case 0x5C:
        pair_flag_bit(0x10, &p);
        break;
    case 0x5E: {
        int32_t element = orb_element(p.partner);
        // The element becomes a bit of a 16-bit mask, so 16 and above cannot be held. Element 3
        // gives 0x0008.
        if (element >= 16) {
            debug_printf("ERROR: ORB ELEMENT %d OUT OF RANGE\n", (int)element);
            break;
        }
        uint16_t bit = (uint16_t)(1u << element);
        // The weapon has a single mask, while armour has one for each support level: level 1 uses
        // index 0, level 2 index 1, and level 3 or more index 2.
        if (!armour)
            r->weapon_elements |= bit;
        else
            r->armour_elements[(s >= 3 ? 3 : s) - 1] |= bit;
        break;
    }
    case 0x5F:
        if (!armour)
            r->weapon_status |= orb_status_bits(p.partner);
        else
            r->armour_status |= orb_status_bits(p.partner);
        break;
    case 0x63: {
        // Counts the linked supports and sums their levels separately: supports at levels 2 and 3
        // leave a count of 2 and a value2 of 5.
        auto bump = [&](magic_scratch_entry *m) {
            m->count = (uint8_t)(m->count + 1);
            m->value2 = (uint8_t)(m->value2 + s);
        };
        if (p.partner_kind == ORB_KIND_MAGIC) {
            each_partner_magic(&p, bump);
        } else if (p.partner_kind == ORB_KIND_ALL_MAGIC) {
            // Runs over the whole array, unlike each_magic_in_use. Counts put on unused entries do
            // not last, because add_magic clears an entry when it takes it.
            for (auto &m : w->magic)
                bump(&m);
        } else if (p.partner_kind == ORB_KIND_SUMMON) {
            int32_t summon = orb_attr(0, p.partner) - PARTY_SUMMON_FIRST;
            if (summon >= 0 && summon < PARTY_SUMMON_COUNT) {
                w->summon_support_count[summon]++;
                w->summon_support_value[summon] = (uint8_t)(w->summon_support_value[summon] + s);
            }
        } else if (p.partner_kind == ORB_KIND_ALL_SUMMONS) {
            for (int32_t i = 0; i < PARTY_SUMMON_COUNT; i++) {
                w->summon_support_count[i]++;
                w->summon_support_value[i] = (uint8_t)(w->summon_support_value[i] + s);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Starts from the neutral values and adds each present member's contributions, then limits the
// sums before publishing them. The party flag's bit 7 is cleared first and set again if any member
// carries ORB_FLAG_PARTY, so removing the last such orb turns it off.
void compute_party_orb_modifiers(void) {
    uint8_t m0 = 16, m1 = 16, m2 = 0, m3 = 16;
    int32_t sum_a = 0, sum_b = 0;
    gs_set_party_flag((uint8_t)(gs_party_flag() & 0x7F));
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        const party_runtime_record *r = party_runtime_ptr(slot);
        if (!r) continue;
        m0 = (uint8_t)(m0 + (int8_t)r->contributions[0]);
        sum_a += r->contributions[1];
        sum_b += r->contribution_1b;
        m2 = (uint8_t)(m2 + (int8_t)r->contributions[2]);
        m3 = (uint8_t)(m3 + (int8_t)r->contributions[3]);
        if (r->orb_flags & ORB_FLAG_PARTY) gs_set_party_flag((uint8_t)(gs_party_flag() | 0x80));
    }
    // The second sum lowers the factor and may exceed the rest, in which case 2 is used instead of
    // a negative result. With sum_a 0, a sum_b of 8 gives 8 and a sum_b of 20 gives 2.
    m1 = sum_a + 16 < sum_b ? 2 : (uint8_t)(sum_a + 16 - sum_b);
    if (m0 > 32) m0 = 32;
    if (m1 > 32) m1 = 32;
    if (m2 > 32) m2 = 32;
    // This limit has to come before the flag: 85 fits in seven bits, leaving bit 7 free, so a
    // capped value with the flag set is 0xD5.
    if (m3 > 85) m3 = 85;
    if (orb10_flag) m3 |= 0x80;
    party_modifiers[0] = m0;
    party_modifiers[1] = m1;
    party_modifiers[2] = m2;
    party_modifiers[3] = m3;
}

void award_orb_points(int32_t slot, uint32_t points) {
    // orb_level writes into the description record while this flag is set, so it is cleared before
    // any level is computed here.
    orb_describe_flag = 0;
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) return;
    // Cleared before the null checks, so a slot without a member does not keep the marks of an
    // earlier award.
    orb_level_up_mask[slot] = 0;
    const party_runtime_record *r = party_runtime_ptr(slot);
    uint8_t *c = party_character_record(slot);
    const uint8_t *armour_data = party_armour_data(slot);
    if (!r || !c || !armour_data) return;
    int32_t armour_growth = armour_data[ARMOUR_GROWTH - ARMOUR_SLOT_KINDS];
    int32_t weapon_growth = r->weapon_copy[WEAPON_GROWTH];
    // Words 0 to 7 belong to the weapon and 8 to 15 to the armour, each half using the growth of
    // its own equipment.
    for (int32_t i = 0; i < 16; i++) {
        uint32_t word = cr_orb_word(i, c);
        int32_t id = orb_word_id(word);
        uint32_t old_points = orb_word_points(word);
        // Empty slots, orb 44 and mastered orbs gain nothing; skipping mastered ones also keeps
        // them from putting a new orb in stock again.
        if (id == (int32_t)ORB_EMPTY_ID || id == 44 || old_points == ORB_MASTERED) continue;
        // Enemy-skill orbs keep learned skills, not points, in the upper bits.
        const uint8_t *rec = kernel_orb_record(id);
        if (rec && orb_kind(rec) == ORB_KIND_ENEMY_SKILL) continue;
        int32_t growth = i < 8 ? weapon_growth : armour_growth;
        // Growth 0 gives no points, 2 and 3 multiply them, and any other value gives them once.
        // The 64-bit sum cannot overflow before the limit below is applied.
        uint64_t add = growth == 0   ? 0
                       : growth == 2 ? 2ull * points
                       : growth == 3 ? 3ull * points
                                     : points;
        // Points stop short of the mastered mark; only reaching the last level masters.
        uint64_t sum = old_points + add;
        uint32_t new_points = sum >= ORB_MASTERED ? ORB_MASTERED - 1 : (uint32_t)sum;
        int32_t before = orb_level(id, old_points);
        int32_t after = orb_level(id, new_points);
        cr_set_orb_word(i, make_orb_word(id, new_points), c);
        if (after > before) {
            // One bit marks the slot however many levels were gained; slot 10, the third armour
            // slot, sets 0x0400.
            orb_level_up_mask[slot] |= (uint16_t)(1u << i);
            // orb_max_level still belongs to this orb from the call above. Reaching the last level
            // puts a fresh orb with no points in stock and rewrites the equipped one as mastered,
            // replacing the points just stored.
            if (after == orb_max_level) {
                orb_stock_add_or_replace(make_orb_word(id, 0));
                cr_set_orb_word(i, make_orb_word(id, ORB_MASTERED), c);
            }
        }
    }
}
