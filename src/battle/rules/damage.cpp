// Damage steps and formulas over the action context.
#include "battle/rules/damage.h"

#include <algorithm>

#include "battle/init/battle_records.h"
#include "battle/rules/action_helpers.h"
#include "battle/rules/apply.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/combatant.h"
#include "battle/rules/logic.h"
#include "battle/rules/rules_util.h"
#include "menu/game_state.h"

// Lists lie back to back; every byte is an index into pre_damage_step_table and 8 ends a list. The
// run 0, 2, 8 thus means check_physical_hit, then check_critical, in that order because the
// critical check reads the miss bit. Adding or removing a byte shifts the start of the lists
// behind it, which damage_step_index must match.
const uint8_t damage_step_lists[DAMAGE_STEP_LIST_BYTES] = {
    8, 0, 2, 8, 1, 8, 3, 8, 4, 8, 5, 8, 0, 2, 8, 1, 8, 7, 8, 6, 8, 0, 2, 8, 0, 8, 8, 8, 8, 8};
uint8_t die_bytes[DAMAGE_DIE_BYTES];

namespace {

// Per step list: bit 0 physical, bit 1 formula from the second row, bit 2 the formula
// nibble picks a special multiplier.
constexpr uint8_t list_flags[16] = {1, 1, 0, 1, 0, 0, 3, 2, 0, 0, 5, 1, 0, 0, 0, 0};
// Indexed by the low nibble of command_param when list_flags has bit 2; the result goes to
// added_effect, so nibble 3 gives 13.
constexpr int8_t special_multiplier[16] = {10, 11, 12, 13, 30, 31, 32, 33, 34, 0, 0, 0, 0, 0, 0, 0};

// Formula amounts are formed in 64 bits: a strong attacker's base times (512 - defense)
// times power does not fit 32 bits. The cap brings them back into range.
int32_t clamp_amount(int64_t x) {
    // Clamping comes before the cast, so an oversized amount ends at the 32-bit limit instead of
    // wrapping to the other sign.
    return (int32_t)std::clamp<int64_t>(x, INT32_MIN, INT32_MAX);
}

// Leaves damage as it is and only sets bit 1 of hit_flags, which apply_element_result takes back
// when the target goes down or is refilled.
void formula_status_only() {
    action_ctx->hit_flags |= 2;
}

// With attack power 64, level 32, defense 0 and power 16, the base is 64 + 64 * 3 = 256 and x is
// 256 * 512 * 16 / 8192 = 256. A defense of 256 would halve that. The factors that follow are
// applied in sequence, each truncating, so reordering them changes results.
void formula_physical() {
    action_context &c = *action_ctx;
    // Without attack flag 13 the amount is doubled below, just as if check_critical had succeeded.
    if (!(c.attack_flags & bit(13))) c.damage_flags |= 2;
    int64_t ap = c.attack_power, lv = c.actor_level;
    int64_t base = ap + (ap * lv / 32) * ((ap + lv) / 32);
    int64_t x = base * (512 - c.target_defense) * c.power / 8192;
    const uint32_t as = (uint32_t)c.actor_status;
    if (c.damage_flags & 2) x *= 2;
    if (as & bit(23)) x = (x * 3) >> 1;
    // Needs both a qualifying action and flag bit 6 on either of the two combatants; the halving
    // for the target's own bit 5 stacks with it, giving a quarter.
    if (((c.target_byte & 0x20) || c.command_class == 32) &&
        ((target_rec().flags | actor_rec().flags) & bit(6)))
        x /= 2;
    if (target_rec().flags & bit(5)) x /= 2;
    // Set by adjust_facing. resist_class counts in eighths: 8 leaves the amount alone, 16 doubles
    // it.
    if (c.row_flags & 1) x = (x * target_rec().resist_class) >> 3;
    if (as & bit(11)) x >>= 2;
    // From here on the value is 32 bits wide, as the shared modifier chain expects.
    int32_t v = apply_target_guard(clamp_amount(x));
    v = split_damage(v, 0);
    v = apply_barriers_and_bonus(v);
    // Zeroed ahead of damage_variance, which does not return 0, so the final damage is still not
    // 0.
    if (as & bit(12)) v = 0;
    c.damage = damage_variance(v);
}

void formula_magical() {
    action_context &c = *action_ctx;
    // The sum is widened before the multiplications. Attack power 20, level 12, defense 0 and
    // power 16 give 32 * 6 * 512 * 16 / 8192 = 192.
    int64_t x =
        (int64_t)(c.attack_power + c.actor_level) * 6 * (512 - c.target_defense) * c.power / 8192;
    int32_t v = apply_target_guard(clamp_amount(x));
    // Bit 2 set with bit 3 clear in target_byte counts as a single target, so the two-thirds
    // reduction for several targets is not applied.
    v = split_damage(v, (c.target_byte & 0x0C) == 4);
    v = apply_barriers_and_bonus(v);
    c.damage = damage_variance(v);
}

// Power counts in 32nds: 1000 points at power 8 give 250, or 125 during extra rounds. Guard,
// barriers, bonus and variance are all bypassed.
void percent_of(int64_t amount) {
    action_context &c = *action_ctx;
    int64_t x = amount * c.power / 32;
    if (c.extra_rounds != 0) x /= 2;
    c.damage = clamp_amount(x);
}

// Attack flag 0 selects HP, otherwise MP is the pool measured; formula_max_percent chooses the
// same way.
void formula_current_percent() {
    const combatant &t = target_rec();
    percent_of((action_ctx->attack_flags & 1) ? t.hp : t.mp);
}

void formula_max_percent() {
    const combatant &t = target_rec();
    percent_of((action_ctx->attack_flags & 1) ? t.max_hp : t.max_mp);
}

// Neither defense nor the target's guard enters. Attack power 20, level 12 and power 10 give 32 *
// 6 + 220 = 412 before the split, barriers, bonus and variance.
void formula_recovery() {
    action_context &c = *action_ctx;
    int64_t x = (int64_t)(c.attack_power + c.actor_level) * 6 + (int64_t)c.power * 22;
    int32_t v = split_damage(clamp_amount(x), 0);
    v = apply_barriers_and_bonus(v);
    c.damage = damage_variance(v);
}

void formula_fixed() {
    action_ctx->damage = action_ctx->power * 20;
}

// Defense 0 gives 16 times the power; power 10 against defense 256 gives 80 before variance.
void formula_power_defense() {
    action_context &c = *action_ctx;
    c.damage = damage_variance(c.power * (512 - c.target_defense) / 32);
}

// Replaces the whole element result, so apply_element_result must run afterwards to act on it:
// 0x80 refills the target, while a target that had 0x40 goes down instead.
void formula_full_cure() {
    action_context &c = *action_ctx;
    c.element_result = (c.element_result & 0x40) ? 1 : 0x80;
}

// Overwrites the attack power from decode_damage_calc, then goes through the full physical chain,
// facing and critical included.
void formula_throw() {
    action_ctx->attack_power = 2 * action_ctx->throw_attack;
    formula_physical();
}

// Shares power among the targets, rounding up: 100 over three targets is 34 each. An empty target
// mask gives 0 rather than a division by zero.
void formula_divided() {
    action_context &c = *action_ctx;
    int32_t n = count_bits((uint32_t)c.targets & 0xFFFF);
    c.damage = n ? (c.power + n - 1) / n : 0;
}

void formula_own_hp() {
    action_ctx->damage = combatant_displays[action_ctx->actor].shown_hp;
}

void formula_hp_lost() {
    action_ctx->damage =
        (int32_t)actor_rec().max_hp - combatant_displays[action_ctx->actor].shown_hp;
}

// Unlike a null table slot, this still lets run_damage_steps call the added effect before and
// after it.
void formula_none() {}

} // namespace

uint32_t limit_roll_word(void) {
    return uint32_t(die_bytes[0]) | uint32_t(die_bytes[1]) << 8 | uint32_t(die_bytes[2]) << 16 |
           uint32_t(die_bytes[3]) << 24;
}

namespace {

// The die count is a tenth of the level, held to 2-6: level 35 throws three. Dice are packed two
// to a byte, the even one in the low nibble.
void formula_dice() {
    action_context &c = *action_ctx;
    int32_t n = std::clamp(c.actor_level / 10, 2, 6);
    // Clears the last throw, so nibbles of dice not thrown now read 15.
    std::fill(die_bytes, die_bytes + DAMAGE_DIE_BYTES, 0xFF);
    int32_t sum = 0, counts[6] = {};
    for (int32_t i = 0; i < n; i++) {
        int32_t face = battle_rand_below(6);
        if (i % 2 == 0)
            die_bytes[i / 2] = (uint8_t)(0xF0 | face);
        else
            die_bytes[i / 2] = (uint8_t)((die_bytes[i / 2] & 0x0F) | (face << 4));
        next_random_index();
        sum += face + 1;
        counts[face]++;
    }
    // Sum times the largest group of equal faces times 100: dice showing 4, 4 and 2 give 10 * 2 *
    // 100 = 2000. cap_damage limits larger results later.
    c.damage = sum * *std::max_element(counts, counts + 6) * 100;
}

void formula_script_value() {
    action_ctx->damage = script_bank_get_u16(0, 26);
}

// Leaves the target 1 hit point if nothing alters the amount. At 1 hit point the amount is 0,
// which apply_damage_to_target skips.
void formula_hp_minus_one() {
    action_ctx->damage = (int32_t)target_rec().hp - 1;
}

// Reads as hours and minutes in decimal: 12 hours 34 minutes give 1234.
void formula_play_time() {
    uint32_t s = gs_play_seconds();
    action_ctx->damage = (int32_t)(s / 3600 * 100 + s / 60 % 60);
}

// Null for a target outside the party; both callers then produce a damage of 0.
const uint8_t *target_character() {
    int32_t t = action_ctx->target;
    return is_party(t) ? party_battle_records[t].character : nullptr;
}

void formula_record_counter() {
    const uint8_t *ch = target_character();
    action_ctx->damage = ch ? 10 * le16(ch + 36) : 0;
}

// A low byte of 0xFF marks an empty slot. Each filled one adds 1111, so nine would give 9999.
void formula_orb_count() {
    const uint8_t *ch = target_character();
    int32_t n = 0;
    for (int32_t k = 0; ch && k < CR_ORB_SLOT_COUNT; k++)
        if ((cr_orb_word(k, ch) & 0xFF) != 0xFF) n++;
    action_ctx->damage = 1111 * n;
}

} // namespace

// Positions are the step bytes of damage_step_lists. Value 8 is the end mark there, so a ninth
// routine could not be reached without moving that mark.
const damage_routine pre_damage_step_table[8] = {
    check_physical_hit, check_magic_hit,  check_critical,   damage_step_none,
    damage_step_none,   damage_step_none, check_manipulate, check_level_multiple};

// The low nibble reaches slots 0-15, and list_flags bit 1 moves it to 16-31. Null slots make
// run_damage_steps skip the added effect too, not just the formula.
const damage_routine damage_formula_table[DAMAGE_FORMULAS] = {
    formula_status_only,
    formula_physical,
    formula_magical,
    formula_current_percent,
    formula_max_percent,
    formula_recovery,
    formula_fixed,
    formula_power_defense,
    formula_full_cure,
    formula_throw,
    formula_divided,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    formula_own_hp,
    formula_hp_lost,
    formula_none,
    formula_none,
    formula_none,
    formula_none,
    formula_none,
    formula_none,
    formula_dice,
    formula_script_value,
    formula_hp_minus_one,
    formula_play_time,
    formula_record_counter,
    formula_orb_count,
    nullptr,
    nullptr,
};

// Splits command_param into step list and formula. 0x11 means list 1 with formula 1; 0x68 means
// list 6, whose flags move nibble 8 to formula 24; 0xA3 means list 10, which turns nibble 3 into
// added effect 13 and forces formula 1.
void decode_damage_calc(void) {
    action_context &c = *action_ctx;
    c.damage_steps = (c.command_param >> 4) & 15;
    int32_t nibble = c.command_param & 15;
    c.formula = nibble;
    uint8_t f = list_flags[c.damage_steps];
    if (f & 1) c.attack_flags &= ~4;
    if (f & 2) c.formula += 16;
    if (f & 4) {
        c.added_effect = special_multiplier[nibble];
        c.formula = 1;
    }
    c.attack_power = action_is_magical() ? modified_stat(c.actor, actor_rec().magic_attack, 1)
                                         : modified_stat(c.actor, actor_rec().attack, 0);
}

// Steps communicate through the context, so a miss bit set by one does not stop the formula here.
// The bound on i ends the walk even if an index is off.
void run_damage_steps(void) {
    action_context &c = *action_ctx;
    for (int32_t i = damage_step_index[c.damage_steps & 15];
         i < DAMAGE_STEP_LIST_BYTES && damage_step_lists[i] != DAMAGE_STEP_END; i++)
        pre_damage_step_table[damage_step_lists[i]]();
    damage_routine formula = damage_formula_table[c.formula & 31];
    // A power of 0 still gets its hit checks above, but neither a formula nor an added effect.
    if (c.power != 0 && formula) {
        run_added_effect(0);
        formula();
        run_added_effect(1);
    }
}

// Takes three tenths off, 100 becoming 70. Values from 255 up mean a sure hit and pass unchanged.
int32_t apply_blind(int32_t v) {
    if (v < 255 && (action_ctx->actor_status & bit(5))) return v - v * 3 / 10;
    return v;
}

int32_t evade_factor(int32_t a) {
    int32_t e = modified_stat(a, combatants[a].evade, 4);
    if (a >= 0 && a <= 3) e += combatants[a].speed / 4;
    return e;
}

namespace {
// The last side (0-2) whose mask holds the actor, 0 when none does.
int32_t side_of(int32_t a) {
    int32_t s = 0;
    for (int32_t i = 0; i < 3; i++)
        if (side_masks[i] & bit(a)) s = i;
    return s;
}
} // namespace

// Combatants on different sides are expected to have opposite back-turned bits. Equal bits mean
// the target has its back to the actor: row_flags bit 0 is set for the damage formula and the
// target is due to turn.
void adjust_facing(void) {
    action_context &c = *action_ctx;
    const uint32_t a = bit(c.actor), b = bit(c.target);
    uint32_t cf = 0;
    if (actor_rec().flags & COMBATANT_BACK_TURNED) cf |= a;
    if (target_rec().flags & COMBATANT_BACK_TURNED) cf |= b;
    const int32_t st = side_of(c.target), sa = side_of(c.actor);
    uint32_t f = cf;
    // An actor on side 1 first turns toward the target's side, so its own bit is settled before
    // the comparison.
    if (sa == 1) {
        if (st == 0) f |= a;
        if (st == 2) f &= ~a;
    }
    if (st != sa && ((f & a) != 0) == ((f & b) != 0)) {
        c.row_flags |= 1;
        f ^= b;
    }
    // The actor turns at once. The target's turn is merely noted in row_flags bit 1, and
    // flip_target_facing carries it out if the blow lands.
    if ((cf ^ f) & a) actor_rec().flags ^= COMBATANT_BACK_TURNED;
    if ((cf ^ f) & b) c.row_flags |= 2;
}

void flip_target_facing(void) {
    if (action_ctx->row_flags & 2) target_rec().flags ^= COMBATANT_BACK_TURNED;
}

// Chance example: modified speed 40 gives 10, plus a hit chance of 90, plus the actor's evade
// factor 5, minus the target's 15, makes 90; blindness lowers it to 63.
void check_physical_hit(void) {
    action_context &c = *action_ctx;
    adjust_facing();
    const uint32_t ts = target_rec().status;
    constexpr uint32_t forcing = bit(0) | bit(2) | bit(6) | bit(10) | bit(14) | bit(22) | bit(25);
    int32_t hit;
    if ((c.row_flags & 1) || (c.element_result & 0x63) || (c.hit_flags & bit(5))) {
        hit = 255;
    } else if (ts & forcing) {
        hit = 255;
        // The forced hit also lifts these three statuses. That does not happen when the branch
        // above already decided the hit.
        c.remove_status |= (int32_t)(ts & (bit(2) | bit(6) | bit(22)));
    } else {
        int32_t h = modified_stat(c.actor, actor_rec().speed, 5) / 4 + c.target_hit_chance +
                    evade_factor(c.actor) - evade_factor(c.target);
        hit = std::max(1, apply_blind(h));
    }
    // One roll serves both luck tests, the actor's first. The target's test overrides even a
    // chance of 255, so a party member can dodge an otherwise sure enemy hit.
    int32_t t = battle_rand_below(100);
    if (t < actor_rec().luck / 4)
        hit = 255;
    else if (is_enemy(c.actor) && is_party(c.target) && t < target_rec().luck / 4)
        hit = 0;
    if (battle_percent() < hit)
        flip_target_facing();
    else
        c.hit_flags |= 1;
}

// Both rolls are drawn before the early return, so the number of random draws does not depend on
// the target's state.
void check_magic_hit(void) {
    action_context &c = *action_ctx;
    int32_t lead = c.actor_level - c.target_level / 2;
    int32_t d = battle_rand_below(100);
    int32_t e = battle_rand_below(100) + 1;
    const uint32_t ts = target_rec().status;
    constexpr uint32_t sure = bit(0) | bit(2) | bit(6) | bit(10) | bit(14) | bit(25);
    if (c.target_hit_chance >= 255 || (c.element_result & 0x63) ||
        (!(c.attack_flags & bit(9)) && (ts & bit(18))) || (c.status_add == 0 && (ts & sure)))
        return;
    int32_t h = apply_blind(c.target_hit_chance);
    // Level 30 against 40 gives a lead of 10. With a hit chance of 70, e from 80 to 100 misses,
    // unless magic evade has already decided it.
    if (d < target_rec().magic_evade || e >= h + lead) c.hit_flags |= 1;
}

void check_critical(void) {
    action_context &c = *action_ctx;
    if (c.hit_flags & 1) return;
    int32_t chance;
    if (c.actor_status & bit(30)) {
        chance = 255;
    } else {
        // Luck 40 at equal levels gives 10. The comparison below includes equality, so a chance of
        // 0 still succeeds on a roll of 0.
        chance = (actor_rec().luck + c.actor_level - c.target_level) / 4;
        if (is_party(c.actor)) chance += party_battle_stats_records[c.actor].summary[5];
    }
    if (battle_percent() <= chance) c.damage_flags |= 2;
}

void damage_step_none(void) {}

// Each unmet condition or failed roll falls through to the miss bit at the end. An enemy can be
// held by one member at a time, and a controlled_actor of 0 means the member holds none.
void check_manipulate(void) {
    action_context &c = *action_ctx;
    int32_t taken = 0;
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++)
        if (party_battle_records[s].controlled_actor == c.target) taken = 1;
    if (!taken && is_enemy(c.target) && is_party(c.actor) &&
        party_battle_records[c.actor].controlled_actor == 0 && !(target_rec().status & bit(22)) &&
        combatant_displays[c.target].gauge_speed != 0 && !(c.element_result & 0x20)) {
        // Level 40 against 30 gives 60, several targets cut it to 48, and extra rounds to 24. The
        // accessory is tested after these cuts, so it lifts the result to a certain 100.
        int32_t chance = std::max(0, c.actor_level + 50 - c.target_level);
        if (c.target_count > 1) chance = chance * 4 / 5;
        if (c.extra_rounds != 0) chance /= 2;
        if (c.element_result & 2) chance = 255;
        if (chance < 100 && combatant_displays[c.actor].accessory_kind == 5) chance = 100;
        if (battle_rand_below(100) < chance) {
            party_battle_records[c.actor].controlled_actor = (uint8_t)c.target;
            queue_actor_message(c.actor, 90, 1, {c.target, name_letter_value(c.target)});
            c.after_message = -1;
            return;
        }
    }
    c.hit_flags |= 1;
}

// hit_chance acts as a divisor: 5 hits level 25 and misses level 27. Zero hits every level and
// must not reach the modulo.
void check_level_multiple(void) {
    action_context &c = *action_ctx;
    if (c.hit_chance != 0 && c.target_level % c.hit_chance != 0) c.hit_flags |= 1;
}

int32_t apply_target_guard(int32_t x) {
    if (action_ctx->target_status & bit(4)) return x - x * 3 / 10;
    return x;
}

// Extra rounds halve the amount whatever the target count, in place of the two-thirds share: 300
// becomes 150 instead of 200.
int32_t split_damage(int32_t x, int32_t single) {
    action_context &c = *action_ctx;
    if (single == 0) single = c.target_count < 2 || (c.target_byte & 0x80);
    if (c.extra_rounds != 0) return x >> 1;
    return single ? x : (int32_t)((int64_t)x * 2 / 3);
}

// A barrier is recorded in hit_flags, and the halving reads that record, so a bit set earlier
// halves as well. The bonus works on the halved value: 1000 becomes 500, then 600 at 20 percent.
int32_t apply_barriers_and_bonus(int32_t x) {
    action_context &c = *action_ctx;
    if (action_is_magical() ? (c.target_status & bit(17)) : (c.target_status & bit(16)))
        c.hit_flags |= action_is_magical() ? bit(15) : bit(14);
    if (c.hit_flags & (bit(14) | bit(15))) x /= 2;
    if (c.damage_bonus != 0) x += (int32_t)((int64_t)x * c.damage_bonus / 100);
    return x;
}

// Returning 1 for 0 keeps a landed hit from looking like no damage to the later steps.
int32_t damage_variance(int32_t x) {
    int32_t v = battle_vary(x);
    return v == 0 ? 1 : v;
}

// With 0x40 the status changes swap roles. An action meant to put the target down (status bit 0)
// then refills it, and one meant to lift that status puts it down.
void adjust_element_result(void) {
    action_context &c = *action_ctx;
    if (c.element_result & 0x40) {
        std::swap(c.add_status, c.remove_status);
        if (c.add_status & 1) {
            c.add_status &= ~1;
            c.element_result = 1;
        }
        if (c.remove_status & 1) {
            c.remove_status &= ~1;
            c.element_result = 0x80;
        }
    }
    // For the two percentage formulas, going down holds with a chance of power in 32; power 8
    // holds on rolls 0-7. Otherwise the result becomes 0x20, no effect.
    if ((c.element_result & 1) && (c.formula == 3 || c.formula == 4) &&
        battle_rand_below(32) >= c.power)
        c.element_result = (c.element_result & ~1) | 0x20;
    // With no power there is no damage to scale, so the double and half results act on the hit
    // chance instead.
    if (c.power == 0) {
        if (c.element_result & 4) c.target_hit_chance *= 2;
        if (c.element_result & 0x10) c.target_hit_chance /= 2;
    }
}

namespace {
void clear_changes() {
    action_context &c = *action_ctx;
    c.add_status = c.remove_status = c.toggle_status = c.touched_status = 0;
    c.element_result = 0;
    c.damage = 0;
}
} // namespace

void apply_element_result(void) {
    action_context &c = *action_ctx;
    const int32_t er = c.element_result;
    if (er & 0x40) {
        // Flips the recover bit, turning damage into healing and healing into damage. The double
        // and half results are ignored in this case.
        c.damage_flags ^= 1;
    } else {
        if (er & 4) c.damage *= 2;
        // Rounds up, so 1 stays 1.
        if (er & 0x10) c.damage = (c.damage + 1) / 2;
    }
    if (er & 1) {
        // A target already down cannot go down again; the action counts as a miss and its pending
        // changes are dropped.
        if (target_rec().status & STATUS_DOWN) {
            c.hit_flags |= 3;
            clear_changes();
            return;
        }
        c.add_status |= 1;
        c.remove_status &= ~1;
        c.shown_value = -2;
        c.hit_flags &= ~2;
        c.damage_flags &= ~1;
    } else if (er & 0x80) {
        combatant &t = target_rec();
        // Points are refilled directly here, not through apply_damage_to_target.
        t.hp = t.max_hp;
        t.mp = t.max_mp;
        c.damage_flags = 1;
        c.add_status &= ~1;
        c.shown_value = -3;
        c.hit_flags &= ~2;
    } else if (er & 0x20) {
        if (c.touched_status != 0 || (c.elements & 8)) c.hit_flags |= 1;
        clear_changes();
    }
}

int32_t takes_no_damage(int32_t a) {
    const combatant &t = combatants[a];
    uint32_t immune = action_is_magical() ? bit(9) : bit(8);
    return (t.flags & immune) || (t.status & (bit(14) | bit(24)));
}

void cap_damage(void) {
    action_context &c = *action_ctx;
    const int32_t mp = c.damage_flags & 4;
    int32_t cap = mp ? 999 : 9999;
    if (is_party(c.target))
        cap = mp ? party_battle_records[c.target].mp_cap : party_battle_records[c.target].hp_cap;
    c.damage = std::min(c.damage, cap);
    // Immunity is tested after the cap and before the 7777 rule, so an immune target stays at 0
    // while other nonzero damage is replaced by 7777.
    if (takes_no_damage(c.target)) c.damage = 0;
    if (c.damage != 0 && combatant_displays[c.actor].shown_hp == 7777) c.damage = 7777;
}

void apply_damage_to_target(void) {
    action_context &c = *action_ctx;
    if (c.damage == 0) return;
    combatant &t = target_rec();
    const int32_t recover = c.damage_flags & 1;
    if (c.damage_flags & 4) {
        t.mp = (uint16_t)change_points(t.mp, c.damage, t.max_mp, recover);
        return;
    }
    uint32_t old = t.hp;
    t.hp = (uint32_t)change_points((int32_t)t.hp, c.damage, (int32_t)t.max_hp, recover);
    // Comparing with the old value makes the defeat count once, at the blow that brings the points
    // to 0.
    if (t.hp == 0 && old != 0) {
        t.status |= STATUS_DOWN;
        if (c.command_flags & bit(13)) grant_morph_item();
    }
    if (!is_party(c.target) || !is_enemy(c.actor) || recover) return;
    party_battle_record &m = party_battle_records[c.target];
    if (m.limit_index > 3 || (combatant_displays[c.target].state_flags & DISPLAY_TRANSFORMED))
        return;
    // A member without a limit level's data word or without maximum HP gains nothing.
    if (m.limit_data == 0 || t.max_hp == 0) return;
    uint32_t k = (t.status & bit(5)) ? 512 : (t.status & bit(4)) ? 128 : 256;
    // 300 damage against 900 maximum gives 100; with k 256 and limit_data 256 that adds 100.
    // Status bit 5 doubles the gain and bit 4 halves it. The sum is formed in 64 bits and stops at
    // 255.
    uint64_t gain = (uint64_t)(uint32_t)c.damage * 300 / t.max_hp * k / m.limit_data;
    m.limit_value = (uint16_t)std::min<uint64_t>(m.limit_value + gain, 255);
}

void add_drain(int32_t source, int32_t target, int32_t amount, int32_t mode) {
    action_context &c = *action_ctx;
    const int32_t recover = c.damage_flags & 1;
    combatant_display &d = combatant_displays[source];
    (void)target;
    // The amount is limited to the points in the context's target_mp, and below to target_hp.
    // Damage is subtracted from the source's pending totals and recovery is added.
    if (mode & 1) {
        int32_t v = std::min(amount, c.target_mp);
        d.pending_mp += recover ? v : -v;
    }
    if (mode & 2) {
        int32_t v = std::min(amount, c.target_hp);
        d.pending_hp += recover ? v : -v;
    }
}

void apply_drain(void) {
    action_context &c = *action_ctx;
    int32_t mode = 3;
    // Attack flag 5 narrows the drain to the pool this action works on; without it both totals
    // change.
    if (c.attack_flags & bit(5)) mode = (c.damage_flags & 4) ? 1 : 2;
    add_drain(c.source_actor, c.target, c.damage, mode);
}

// Up to three drains add up. 2500 damage yields 25 MP through command flag 7 and 250 HP through
// flag 6.
void apply_target_drains(void) {
    action_context &c = *action_ctx;
    if (!(c.attack_flags & bit(4))) apply_drain();
    if (c.command_flags & bit(7)) add_drain(c.source_actor, c.target, c.damage / 100, 1);
    if (c.command_flags & bit(6)) add_drain(c.source_actor, c.target, c.damage / 10, 2);
}
