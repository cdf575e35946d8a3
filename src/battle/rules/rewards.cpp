/*
 * Pays out what a battle earned: it grows characters by experience, learns limits and skills, and
 * writes party HP, MP and won items back to the saved game state. Growth runs through one path:
 * load_growth copies a character record into a growth_state, grow_one_level raises it level by
 * level, and grow_and_store puts the result back. give_experience therefore has the final values
 * in the record at once; for a party slot it also fills exp_counting. update_exp_gauges then
 * replays that gain frame by frame, so it needs reset_exp_counting and give_experience to have run
 * before it.
 */
#include "battle/rules/rewards.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/status.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"

// Shared between give_experience, which stores the start, end and thresholds of each slot, and
// update_exp_gauges, which moves the shown value between them.
exp_counting_record exp_counting;

namespace {

constexpr int32_t CHARACTER_GROWTH_IDS = 9; // characters 0-8 have growth records
constexpr int32_t CR_KILLS = 36;
constexpr int32_t CR_LIMIT_USES = 38;
constexpr int32_t STAT_COUNT = 6;
constexpr int32_t STAT_MAX = 100;
constexpr int32_t HP_MAX = 9999;
constexpr int32_t MP_MAX = 999;
constexpr int32_t GAIN_STAT = 0;
constexpr int32_t GAIN_HP = 1;
constexpr int32_t GAIN_MP = 2;
constexpr int32_t ORB_KIND_SKILLS = 7;
// A threshold of this value is never met, and growth_u16 also returns it when there is no growth
// record, so nothing is learned in that case.
constexpr uint16_t NEVER = 0xFFFF;

// Levels 1-60 fall into six brackets of ten, later ones into brackets of twenty: 60 gives 59 / 10
// = 5, 61 gives 6, and 81 gives 20 / 20 + 6 = 7, which is the last.
int32_t bracket_of(int32_t level) {
    if (level <= 0) return 0;
    if (level <= 60) return (level - 1) / 10;
    return std::min(7, (level - 61) / 20 + 6);
}

struct curve_point {
    int32_t gradient;
    int32_t base;
};

// Each bracket takes two bytes of the curve. The first is unsigned, the second signed, so a base
// can lower the target.
curve_point curve_at(int32_t curve, int32_t bracket) {
    const uint8_t *c = kernel_curve(curve);
    if (!c) return {0, 0};
    return {c[2 * bracket], int8_t(c[2 * bracket + 1])};
}

int32_t growth_byte(int32_t character, int32_t offset) {
    const uint8_t *g = kernel_growth_record(character);
    return g ? g[offset] : 0;
}

uint16_t growth_u16(int32_t character, int32_t offset) {
    const uint8_t *g = kernel_growth_record(character);
    return g ? le16(g + offset) : NEVER;
}

// A character's values as the growth works on them.
struct growth_state {
    int32_t character;
    int32_t level;
    int32_t values[8]; // six statistics, base max HP, base max MP; 0 counts as 1
    uint32_t experience;
};

growth_state load_growth(const uint8_t *rec) {
    growth_state g{};
    g.character = rec[CR_ID];
    g.level = rec[CR_LEVEL];
    for (int32_t j = 0; j < STAT_COUNT; j++)
        g.values[j] = rec[CR_BASE_STATS + j];
    g.values[6] = le16(rec + CR_BASE_MAX_HP);
    g.values[7] = le16(rec + CR_BASE_MAX_MP);
    // HP and MP are used as divisors in grow_one_level, so a zero in the record must not get
    // through.
    for (int32_t &v : g.values)
        v = std::max(v, 1);
    g.experience = le32(rec + CR_EXPERIENCE);
    return g;
}

// Turns the distance to the curve into a row of the gain table, with a random 0-7 added. A value
// on its curve (d = 0) gets 1-8; at d = -8 or lower the row is 0, and from d = 10 up it is 11.
// Characters behind their curve thus use the higher rows and those ahead the lower ones.
int32_t gain_index(int32_t d) {
    return std::clamp(d + 1 + (battle_rand8() & 7), 0, 11);
}

void grow_one_level(growth_state &g) {
    const int32_t L = g.level;
    const int32_t b = bracket_of(L);
    for (int32_t j = 0; j < STAT_COUNT; j++) {
        const curve_point p = curve_at(growth_byte(g.character, GROWTH_STAT_CURVES + j), b);
        // The target is for the level being reached, but the curve comes from the bracket of the
        // level being left. With L = 10, gradient 130 and base 12 it is 11 * 130 / 100 + 12 = 26;
        // a statistic of 24 then has d = 2 and uses gain rows 3-10.
        const int32_t target = (L + 1) * p.gradient / 100 + p.base;
        const int32_t index = gain_index(target - g.values[j]);
        g.values[j] = std::min(g.values[j] + kernel_gain(GAIN_STAT, index), STAT_MAX);
    }
    const curve_point hp = curve_at(growth_byte(g.character, GROWTH_HP_CURVE), b);
    auto h = [&](int32_t l) { return l * hp.gradient + hp.base * 40; };
    // For HP and MP the distance is a percentage of the present value, measured at the current
    // level. With 600 on the curve and 620 in the record, 60000 / 620 - 100 = -4, which gives rows
    // 0-4.
    int32_t index = gain_index(h(L) * 100 / g.values[6] - 100);
    // The gain is a percentage of the curve's step for one level. The base cancels out, so the
    // step equals the gradient: 42 at a gain of 110 adds 46.
    g.values[6] =
        std::min(g.values[6] + (h(L + 1) - h(L)) * kernel_gain(GAIN_HP, index) / 100, HP_MAX);
    const curve_point mp = curve_at(growth_byte(g.character, GROWTH_MP_CURVE), b);
    // The division by 10 truncates before the step is taken, so steps vary by one: a gradient of
    // 64 yields 6, 12 and 19 for levels 1 to 3, which is a step of 6 and then 7.
    auto m = [&](int32_t l) { return l * mp.gradient / 10 + mp.base * 2; };
    index = gain_index(m(L) * 100 / g.values[7] - 100);
    g.values[7] =
        std::min(g.values[7] + (m(L + 1) - m(L)) * kernel_gain(GAIN_MP, index) / 100, MP_MAX);
}

// The gauge of `value` between the start of its level and the next threshold. A record
// may hold less experience than its level starts at (or a curve whose threshold drops
// across a bracket): the gauge then stays empty instead of wrapping.
uint8_t exp_gauge(uint32_t value, uint32_t start, uint32_t next) {
    if (value <= start || next <= start) return 0;
    const uint64_t bar = uint64_t(value - start) * EXP_GAUGE_FULL / (next - start);
    return uint8_t(std::min<uint64_t>(bar, EXP_GAUGE_FULL));
}

// Grows g by x experience and stores it; the kept thresholds go to `kept` (up to 16).
int32_t grow_and_store(growth_state &g, uint32_t x, uint8_t *rec, uint32_t *kept,
                       uint32_t *start_threshold, uint32_t *new_total) {
    // The sum is formed in 64 bits so that a large gain stops at EXPERIENCE_MAX instead of
    // wrapping to a small total.
    const uint64_t sum = uint64_t(g.experience) + x;
    const uint32_t total = uint32_t(std::min<uint64_t>(sum, EXPERIENCE_MAX));
    *start_threshold = exp_needed(g.character, g.level - 1);
    int32_t n = 0;
    uint32_t t = 0;
    while (g.level <= LEVEL_MAX - 1) {
        t = exp_needed(g.character, g.level);
        // The threshold is kept before it is tested, so the last one kept is normally the one not
        // yet reached, which the gauge needs as its upper end. Growth goes on past 16 levels; only
        // the keeping stops.
        if (n < 16) kept[n++] = t;
        if (total < t) break;
        grow_one_level(g);
        g.level += 1;
    }
    rec[CR_LEVEL] = uint8_t(g.level);
    for (int32_t j = 0; j < STAT_COUNT; j++)
        rec[CR_BASE_STATS + j] = uint8_t(g.values[j]);
    put_le16(rec + CR_BASE_MAX_HP, uint16_t(g.values[6]));
    put_le16(rec + CR_BASE_MAX_MP, uint16_t(g.values[7]));
    put_le32(rec + CR_EXPERIENCE, total);
    if (g.level >= LEVEL_MAX) {
        put_le32(rec + CR_EXP_TO_NEXT, 0);
        rec[CR_EXPERIENCE_BAR] = EXP_GAUGE_FULL;
    } else {
        // Below LEVEL_MAX the loop can only have ended at its break, so t is the threshold of the
        // new level and t - total is above zero.
        const uint32_t start = exp_needed(g.character, g.level - 1);
        put_le32(rec + CR_EXP_TO_NEXT, t - total);
        rec[CR_EXPERIENCE_BAR] = exp_gauge(total, start, t);
    }
    g.experience = total;
    *new_total = total;
    return n;
}

} // namespace

// Total experience at which a character leaves `level`; the start of a level is therefore
// exp_needed(level - 1), and level 1 starts at 0. The gradient of the bracket that holds `level`
// applies to the whole sum, not just to the levels inside that bracket. Each term is truncated on
// its own: gradient 70 at level 2 gives 7 + 28 = 35.
uint32_t exp_needed(int32_t character, int32_t level) {
    if (level <= 0) return 0;
    const int32_t g =
        curve_at(growth_byte(character, GROWTH_EXP_CURVE), bracket_of(level)).gradient;
    uint32_t sum = 0;
    for (int32_t i = 1; i <= level; i++)
        sum += uint32_t(g * i * i / 10);
    return sum;
}

// Leaves the slot values alone; give_experience sets those. Bits in empty_mask are party slots
// without a member, which update_exp_gauges counts as finished.
void reset_exp_counting(int32_t empty_mask) {
    exp_counting.frames = 0;
    exp_counting.done_mask = 0;
    exp_counting.empty_mask = uint8_t(empty_mask);
}

void reset_rewards(void) {
    battle_rewards.exp_total = 0;
    battle_rewards.orb_points_total = 0;
    battle_rewards.money = 0;
    for (reward_item_row &r : battle_rewards.items) {
        r.code = -1;
        r.taken = 0;
    }
    int32_t empty = 0;
    for (int32_t s = 0; s < REWARD_PARTY_SLOTS; s++) {
        battle_rewards.member[s].new_techniques = 0;
        battle_rewards.member[s].level = 0;
        if (party_slot_id(s) == BATTLE_NONE) empty |= 1 << s;
    }
    reset_exp_counting(empty);
}

// A slot of 0-2 also prepares the counting display; any other value, such as the -1 used for
// reserves, only grows the record. A null record is ignored.
void give_experience(uint8_t *record, uint32_t experience, int32_t slot) {
    if (!record) return;
    growth_state g = load_growth(record);
    // Taken before the growth, because grow_and_store overwrites g.experience with the new total
    // and the display has to start from the old one.
    const uint32_t old = g.experience;
    exp_counting_slot *c = slot >= 0 && slot < 3 ? &exp_counting.slot[slot] : nullptr;
    if (c) {
        c->fraction = 0;
        c->start_level = uint8_t(g.level);
    }
    uint32_t kept[16] = {};
    uint32_t start = 0, total = 0;
    grow_and_store(g, experience, record, kept, &start, &total);
    if (!c) return;
    c->end = total;
    c->shown = old;
    // Entry 0 is where the starting level begins, and entry i ends level start_level + i - 1.
    // Entries without a kept threshold stay 0, and update_exp_gauges steps over them because no
    // value is below 0.
    c->thresholds[0] = start;
    for (int32_t i = 1; i < LEVEL_THRESHOLDS; i++)
        c->thresholds[i] = kept[i - 1];
}

// The mask is indexed by character id, not by record position. Each chosen character gets half of
// the battle's experience, rounded down.
void give_reserve_experience(uint16_t mask) {
    for (int32_t i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        uint8_t *rec = character_record(i);
        const int32_t id = rec[CR_ID];
        if (id >= CHARACTER_GROWTH_IDS || !(mask & (1u << id))) continue;
        const int32_t hp_before = le16(rec + CR_BASE_MAX_HP);
        const int32_t mp_before = le16(rec + CR_BASE_MAX_MP);
        give_experience(rec, battle_rewards.exp_total / 2, -1);
        // A character at 0 HP still gains levels but stays at 0. The others have current HP and MP
        // raised by as much as the base maximum grew: 300 of 500 becomes 340 when the maximum
        // reaches 540.
        if (le16(rec + CR_CURRENT_HP) == 0) continue;
        const int32_t hp = le16(rec + CR_CURRENT_HP) + le16(rec + CR_BASE_MAX_HP) - hp_before;
        const int32_t mp = le16(rec + CR_CURRENT_MP) + le16(rec + CR_BASE_MAX_MP) - mp_before;
        put_le16(rec + CR_CURRENT_HP, uint16_t(hp));
        put_le16(rec + CR_CURRENT_MP, uint16_t(mp));
    }
}

// Adds to the kill and use counters, which stop at 65535, and returns just the limit bits that
// were newly learned. Characters without a growth record are still counted but learn nothing.
int32_t apply_limit_counters(uint8_t *record, int32_t kills, int32_t uses) {
    const int32_t id = record[CR_ID];
    const bool known = id < CHARACTER_GROWTH_IDS;
    const uint16_t before = le16(record + CR_LEARNED_LIMITS);
    uint16_t learned = before;
    const uint16_t k = uint16_t(std::min<int32_t>(le16(record + CR_KILLS) + kills, 0xFFFF));
    put_le16(record + CR_KILLS, k);
    if (known) {
        const int32_t kill_bits[2] = {3, 6};
        for (int32_t i = 0; i < 2; i++) {
            const uint16_t need = growth_u16(id, GROWTH_KILLS + 2 * i);
            if (!(learned & (1u << kill_bits[i])) && need != NEVER && k >= need)
                learned |= uint16_t(1u << kill_bits[i]);
        }
    }
    // Limit levels 1-3 each have a use counter; level 4 gives n = 3 and has none.
    const int32_t n = (record[CR_LIMIT_LEVEL] - 1) & 3;
    if (n < 3) {
        uint8_t *counter = record + CR_LIMIT_USES + 2 * n;
        const uint16_t used = uint16_t(std::min<int32_t>(le16(counter) + uses, 0xFFFF));
        put_le16(counter, used);
        for (int32_t i = 0; known && i < 2; i++) {
            // Use counts unlock two bits per level: 1 and 2 at level 1, 4 and 5 at level 2, 7 and
            // 8 at level 3. Bits 3 and 6 between them belong to the kill counts above.
            const int32_t b = 3 * n + 1 + i;
            const uint16_t need = growth_u16(id, GROWTH_USES + 4 * n + 2 * i);
            if (!(learned & (1u << b)) && need != NEVER && used >= need)
                learned |= uint16_t(1u << b);
        }
    }
    put_le16(record + CR_LEARNED_LIMITS, learned);
    return learned ^ before;
}

// An orb word holds the orb id in its low byte and 24 bits of progress above it, hence the shift
// by 8. The bits are ORed in, so skills already learned stay, and every orb of the skill kind on
// the character receives the same ones.
void record_learned_skills(uint8_t *record, uint32_t bits) {
    for (int32_t i = 0; i < 8; i++) {
        for (int32_t slot : {i, i + 8}) {
            uint8_t *w = record + CR_ORB_SLOTS + 4 * slot;
            const uint32_t word = le32(w);
            const uint8_t *orb = kernel_orb_record(int32_t(word & 0xFF));
            if ((word & 0xFF) == 0xFF || !orb || orb_kind(orb) != ORB_KIND_SKILLS) continue;
            put_le32(w, word | ((bits & 0xFFFFFF) << 8));
        }
    }
}

void write_back_party(uint32_t average_hp, uint32_t average_mp) {
    gs_set_u32(GS_BATTLE_AWARD_TOTAL,
               gs_get_u32(GS_BATTLE_AWARD_TOTAL) + battle_rewards.orb_points_total);
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++) {
        const combatant &c = combatants[s];
        if (c.id == BATTLE_NONE) continue;
        uint8_t *rec = character_record_for_id(c.id);
        if (!rec) continue;
        uint16_t hp = uint16_t(c.hp);
        uint16_t mp = c.mp;
        // Members in share_mask all take the averages passed in, in place of their own values.
        if (share_mask & (1u << s)) {
            hp = uint16_t(average_hp);
            mp = uint16_t(average_mp);
        }
        // Tested after the sharing step, so an average of exactly 7777 is also written back as 1.
        if (hp == 7777) hp = 1;
        put_le16(rec + CR_CURRENT_HP, hp);
        put_le16(rec + CR_CURRENT_MP, mp);
        rec[CR_LIMIT_GAUGE] = uint8_t(party_battle_records[s].limit_value);
        rec[CR_STATUS] = uint8_t(c.status & 0x30);
        // In this mode character 0 learns each limit whose byte is not 127, the value for no
        // entry. It has to follow the gauge write above, since it empties the gauge again.
        if ((battle_vars.battle_mode & BATTLE_MODE_LEARN_LIMITS) && c.id == 0) {
            uint16_t learned = le16(rec + CR_LEARNED_LIMITS);
            for (int32_t k = 0; k < 12; k++)
                if (get_member_stat_byte(0, k) != 127) learned |= uint16_t(1u << k);
            put_le16(rec + CR_LEARNED_LIMITS, learned);
            rec[CR_LIMIT_LEVEL] = 4;
            rec[CR_LIMIT_GAUGE] = 0;
        }
    }
    // Must stay behind the loop: it puts the whole saved record back over whatever the loop has
    // just written for that character.
    if (battle_flags & 0x40) {
        uint8_t *rec = character_record_for_id(arena_character_snapshot[0]);
        if (rec)
            std::copy(arena_character_snapshot, arena_character_snapshot + CHARACTER_RECORD_SIZE,
                      rec);
    }
}

// Brings a new member to a suitable level by growing the record through the normal path. An odd
// join byte takes the level from the game state and regrows the character from level 1; an even
// one is a signed offset, in halves, to the average level of the others in the roster.
void init_joining_member(uint8_t *record) {
    if (!record) return;
    const int32_t id = record[CR_ID];
    const int32_t j = id < CHARACTER_GROWTH_IDS ? growth_byte(id, GROWTH_JOIN) : 0;
    const uint16_t roster = gs_get_u16(GS_PARTY_MASK);
    int32_t sum = 0, count = 0;
    for (int32_t c = 0; c < 16; c++) {
        if (!(roster & (1u << c)) || c == id) continue;
        const uint8_t *rec = character_record_for_id(c);
        if (!rec) continue;
        sum += rec[CR_LEVEL];
        count += 1;
    }
    if (count == 0) {
        count = 1;
        sum = record[CR_LEVEL];
    }
    // With a join byte of 4 and others at levels 20 and 23, this is 2 + 43 / 2 = 23. A byte of
    // 0xFE reads as -2 and lowers the average by 1.
    int32_t level = (j & 1) ? gs_get_u8(GS_JOIN_LEVEL) : int8_t(j) / 2 + sum / count;
    level = std::clamp(level, 1, LEVEL_MAX);
    growth_state g = load_growth(record);
    if (j & 1) {
        g.experience = 0;
        g.level = 1;
        for (int32_t &v : g.values)
            v = 1;
    }
    // The record grows to the experience of the joining level; experience it already has
    // counts towards it instead of being added on top, so a member who stands at or above
    // that level keeps it.
    const uint32_t needed = exp_needed(id, level - 1);
    const uint32_t x = needed > g.experience ? needed - g.experience : 0;
    uint32_t kept[16], start, total;
    grow_and_store(g, x, record, kept, &start, &total);
}

void fill_member_result(int32_t slot) {
    const uint8_t *rec = party_character_record(slot);
    reward_member_row &row = battle_rewards.member[slot];
    if (!rec) return;
    row.level = rec[CR_LEVEL];
    row.exp = le32(rec + CR_EXPERIENCE);
    row.exp_needed = le32(rec + CR_EXP_TO_NEXT);
    row.bar = rec[CR_EXPERIENCE_BAR];
}

// Advances the display by one frame and returns 1 while any slot is still counting. A nonzero
// `finish` marks all three slots done, so their rows show the final record values at once.
int32_t update_exp_gauges(int32_t finish) {
    exp_counting_record &e = exp_counting;
    if (finish) e.done_mask = 7;
    for (int32_t i = 0; i < REWARD_PARTY_SLOTS; i++) {
        reward_member_row &row = battle_rewards.member[i];
        const uint8_t *rec = party_character_record(i);
        if (!rec || (e.empty_mask & (1 << i))) {
            e.done_mask |= uint8_t(1 << i);
            if (e.empty_mask & (1 << i)) row.level = 0;
            continue;
        }
        exp_counting_slot &s = e.slot[i];
        uint32_t r = s.shown;
        int32_t c = 1;
        // Finds the level the shown value lies in: c is the first threshold above it, so c - 1
        // levels have been gained so far.
        while (c <= 10 && !(r < s.thresholds[c]))
            c++;
        uint32_t a, b;
        // No usable threshold is left, either after ten shown level-ups or because LEVEL_MAX was
        // reached, so the display jumps to the final total.
        if (c > 10) {
            c = 11;
            b = s.thresholds[11];
            a = s.thresholds[10];
            r = s.end;
        } else {
            b = s.thresholds[c];
            a = s.thresholds[c - 1];
        }
        // The first call moves nothing, so the values from before the battle are seen for one
        // frame.
        if (e.frames > 0 && r < s.end) {
            if (r < b) {
                // Each frame adds 1/256 of the level's span, whatever its size, and carries the
                // remainder. A span of 1000 adds 3 and keeps 232, then 1232 adds 4 and keeps 208.
                const uint32_t step = s.fraction + (b - a);
                r += step >> 8;
                s.fraction = uint8_t(step & 0xFF);
            }
            // Stopping exactly on the threshold shows a full gauge at the old level for one frame;
            // the next call finds the following threshold and moves the level up.
            if (r >= b) {
                r = b;
                s.fraction = 0;
            }
        }
        if (r >= s.end) {
            e.done_mask |= uint8_t(1 << i);
            r = s.end;
        }
        s.shown = r;
        if ((e.done_mask & (1 << i)) || c + s.start_level - 1 > LEVEL_MAX - 1) {
            fill_member_result(i);
        } else {
            row.level = uint8_t(c + s.start_level - 1);
            row.exp = r;
            row.exp_needed = b - r;
            row.bar = exp_gauge(r, a, b);
        }
    }
    e.frames += 1;
    return e.done_mask != 7;
}

namespace {

// Stores n of an item code; returns how many found no room.
int32_t store_items(int32_t code, int32_t n) {
    // The first free entry is only remembered, because the code may already have an entry further
    // on and would otherwise end up with two.
    int32_t free_index = -1;
    for (int32_t i = 0; i < INVENTORY_COUNT; i++) {
        const uint16_t e = gs_get_u16(GS_INVENTORY + 2 * i);
        if (e == 0xFFFF) {
            if (free_index < 0) free_index = i;
            continue;
        }
        if (inventory_entry_code(e) != code) continue;
        // What exceeds INVENTORY_COUNT_MAX is dropped and still counts as stored, so the caller
        // sees no remainder.
        const int32_t count = std::min(inventory_entry_count(e) + n, INVENTORY_COUNT_MAX);
        gs_set_u16(GS_INVENTORY + 2 * i, inventory_entry(code, count));
        return 0;
    }
    if (free_index < 0) return n;
    gs_set_u16(GS_INVENTORY + 2 * free_index,
               inventory_entry(code, std::min(n, INVENTORY_COUNT_MAX)));
    return 0;
}

// Orbs go in one at a time. If the second of three is refused, k is 1 and 2 are returned, the
// refused one included.
int32_t store_orbs(int32_t orb_id, int32_t n) {
    for (int32_t k = 0; k < n; k++)
        if (orb_stock_add(uint32_t(orb_id) & 0xFF) != ORB_STOCK_EMPTY) return n - k;
    return 0;
}

} // namespace

void add_won_items(void) {
    for (reward_item_row &row : battle_rewards.items) {
        if (row.taken == 0 || row.code == -1) continue;
        const int32_t n = row.count;
        const int32_t left = row.code < ITEM_CODE_ORB_FIRST
                                 ? store_items(row.code, n)
                                 : store_orbs(row.code - ITEM_CODE_ORB_FIRST, n);
        if (left > 0)
            debug_printf("ERROR: NO ROOM FOR %d OF WON ITEM %d\n", int(left), int(row.code));
        // The row keeps only what found no room, so a second call does not add the stored items
        // again.
        row.count = int16_t(left);
    }
}

// The stored byte is shifted down by 128, so 255 becomes 127, the same value that an index out of
// range returns.
int32_t get_member_stat_byte(int32_t character, int32_t k) {
    if (character < 0 || character >= CHARACTER_GROWTH_IDS || k < 0 || k >= 12) return 127;
    return growth_byte(character, GROWTH_LIMITS + k) - 128;
}
