// The target walk of step 9 and the added effects.
#include "battle/rules/apply.h"

#include <algorithm>
#include <cstring>

#include "battle/init/kernel_tables.h"
#include "battle/rules/action_helpers.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/damage.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/rewards.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "battle/rules/steps.h"
#include "dbg/dbg.h"
#include "menu/game_state.h"

// Carries the action held in action_ctx out on its targets and records the results.
// apply_action_to_targets pays the MP, settles the targets and walks source and target pairs in
// passes; hit_target works out one pair, and a reflection puts a new pair into next_targets for
// the following pass. Added effects hook into this by phase number and may reload the attack, add
// follow-ups or raise the repeat count. The functions share action_ctx, so setup_target must
// refill its target fields before a hit is worked out.
uint16_t next_targets[10];
// The pass being walked, copied from next_targets so that reflections can fill the next pass
// meanwhile.
uint16_t current_targets[10];
// The opponent drawn for each reflecting actor. It is drawn once per repeat, so what this actor
// reflects from its own side goes to one and the same opponent.
uint8_t reflect_target[10];
// Actors that may not reflect again during the current repeat.
uint16_t reflected_mask;
// Bit 0 keeps the pass loop going, bit 1 says that a pass reflected something, bit 2 that a
// further round is due.
uint8_t walk_loop_flags;
// Read by limit_chain: 0 adds no follow-up, 1 adds one, and a higher value adds one marked with
// 0x80.
uint8_t technique_reel_results[TECHNIQUE_REEL_BYTES];

namespace {

constexpr uint16_t PARTY_SIDE = 0x000F;
constexpr uint16_t ENEMY_SIDE = 0x03F0;
// Reflections between two actors that can neither lose their reflection nor be kept from
// reflecting again would bounce for ever; no real chain comes near this many passes.
constexpr int32_t MAX_WALK_PASSES = 64;

uint16_t side_of_mask(uint32_t m) {
    // One party bit is enough to count as the party's side; an empty mask counts as the enemies'.
    return (m & PARTY_SIDE) ? PARTY_SIDE : ENEMY_SIDE;
}

uint32_t down_actors(uint32_t mask) {
    uint32_t out = 0;
    for (int32_t a = 0; a < BATTLE_ACTORS; a++)
        if ((mask & bit(a)) && (combatants[a].status & STATUS_DOWN)) out |= bit(a);
    return out;
}

void clear_target_changes() {
    action_context &c = *action_ctx;
    c.add_status = c.remove_status = c.toggle_status = c.touched_status = 0;
    c.element_result = 0;
    c.damage = 0;
}

// A value entry of the result with its four amounts and the target's HP and MP now.
void add_value(result_record *r, int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
    result_value *v = alloc_result_ring_entry(r);
    // Without a free entry the result simply stays without this value.
    if (!v) return;
    const combatant &t = combatants[r->target < BATTLE_ACTORS ? r->target : 0];
    v->target = r->target;
    v->amount0 = (int16_t)a0;
    v->amount1 = (int16_t)a1;
    v->amount2 = (int16_t)a2;
    v->amount3 = (int16_t)a3;
    // HP and MP are taken at the time of the call, so it has to come after the damage was applied.
    v->hp_after = (uint16_t)t.hp;
    v->mp_after = t.mp;
}

// These scripts have a variant for several targets under the next number; the others serve both
// cases.
int32_t multi_target_script(int32_t s) {
    switch (s) {
    case 20:
    case 34:
    case 36:
    case 38:
    case 40:
    case 42:
    case 44:
        return s + 1;
    default:
        return s;
    }
}

} // namespace

void apply_action_to_targets(void) {
    action_context &c = *action_ctx;
    walk_loop_flags = 0;
    if (c.script == -1) return;
    if (c.fail_message != -1) {
        fail_action(c.fail_message);
        return;
    }
    // Classes above 32 pay nothing. When pay_mp returns 1 it has already reported the failure.
    if (c.command_class <= 32 && pay_mp()) return;
    if (c.sub_action != 0) apply_sub_action(c.sub_action);
    // select_targets narrows c.targets, so each repeat starts again from this copy. Effects that
    // chain another attack change the copy to steer the next repeat.
    c.saved_targets = c.targets;
    c.base_power = c.power;
    while (c.repeat_count > 0) {
        c.repeat_count--;
        // Each repeat takes one waiting follow-up and frees its slot. The low 7 bits are the
        // attack and bit 7 clears attack flag 13: 0xE2 loads attack 98 without that flag.
        for (int32_t i = 0; i < FOLLOW_UP_SLOTS; i++) {
            if (c.follow_up_ids[i] == 255) continue;
            int32_t id = c.follow_up_ids[i];
            c.follow_up_ids[i] = 255;
            c.attack_id = c.original_action = id & 0x7F;
            c.target_byte = 255;
            load_attack();
            if (id & 0x80) c.attack_flags &= ~(int32_t)bit(13);
            break;
        }
        reflected_mask = 0;
        c.targets = c.saved_targets;
        c.saved_random_hits = c.random_hits;
        select_targets();
        check_reach();
        // Flag 19 comes from effects 24 and 26: a chained attack skips actors that are already
        // down, and with none left the action closes quietly instead of failing.
        if (c.command_flags & bit(19)) {
            c.targets &= ~(int32_t)down_actors((uint32_t)c.targets);
            if (c.targets == 0) {
                push_simple_action(c.script);
                break;
            }
        }
        if (c.targets == 0) {
            // check_reach may have set the message when it removed the last target.
            fail_action(c.fail_message);
            break;
        }
        std::fill(next_targets, next_targets + 10, 0);
        std::fill(reflect_target, reflect_target + 10, BATTLE_NONE);
        decode_damage_calc();
        // In the first pass the actor is the one source; later passes may have reflecting actors
        // as sources.
        next_targets[c.actor] = (uint16_t)c.targets;
        walk_loop_flags |= 9;
        for (int32_t pass = 0; walk_loop_flags & 1; pass++) {
            if (pass == MAX_WALK_PASSES) {
                debug_printf("ERROR: ACTION %d OF ACTOR %d REFLECTED TOO OFTEN\n",
                             (int)c.original_action, (int)c.actor);
                break;
            }
            // From the second pass on, the records get type 3, except for class 3. Bit 1 is
            // cleared so that this pass reports its own reflections.
            if (walk_loop_flags & 6) {
                walk_loop_flags &= ~2;
                if (c.command_class != 3) c.record_type = 3;
            }
            std::copy(next_targets, next_targets + 10, current_targets);
            std::fill(next_targets, next_targets + 10, 0);
            for (int32_t j = 0; j < BATTLE_ACTORS; j++) {
                const uint32_t e = current_targets[j];
                if (e == 0) continue;
                c.source_actor = j;
                c.hits_done = 0;
                // The inner loop counts random_hits down to 0, so each source needs the saved
                // number back.
                c.random_hits = c.saved_random_hits;
                mark_action_queue();
                push_source_action(e);
                // The body runs once even with random_hits 0; with 3 it runs three times, drawing
                // a new target each time unless the class is 3.
                do {
                    c.targets = (int32_t)e;
                    if (c.command_class != 3 &&
                        (c.random_hits != 0 ||
                         (c.extra_rounds != 0 && (c.target_byte & 0x0C) != 4) ||
                         (c.target_byte & 0x80)))
                        c.targets = (int32_t)pick_random_target(e);
                    const uint32_t walk = (uint32_t)c.targets;
                    for (int32_t k = 0; k < BATTLE_ACTORS; k++)
                        if (walk & bit(k)) hit_target(j, k);
                    if (c.random_hits != 0) c.random_hits--;
                } while (c.random_hits != 0);
                close_result_list();
                run_added_effect(5);
            }
            // Amounts gathered during the pass are booked once per actor, after the sources are
            // done.
            for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
                if (combatant_displays[a].pending_hp != 0) queue_drain_results(a, 0);
                if (combatant_displays[a].pending_mp != 0) queue_drain_results(a, 1);
            }
            // A round counts as over only when nothing was reflected; otherwise bit 0 stays set
            // and the next pass delivers the reflections.
            if (!(walk_loop_flags & 2)) {
                // extra_rounds includes the round just done: with 4, the first pass leaves 3 and
                // four rounds are walked in total; with 1 there is no further one.
                if (c.extra_rounds != 0) c.extra_rounds--;
                if (c.extra_rounds != 0) {
                    uint32_t m =
                        c.command_class == 3 ? (member_mask & ENEMY_SIDE) : (uint32_t)c.targets;
                    // Actors that went down are dropped, and with nobody left the rounds end
                    // early.
                    m &= ~down_actors(m);
                    next_targets[c.actor] = (uint16_t)m;
                    if (m == 0) c.extra_rounds = 0;
                }
                if (c.extra_rounds != 0)
                    walk_loop_flags |= 4;
                else
                    walk_loop_flags &= ~1;
            }
            // The camera chosen for the action serves the first pass; later records get -1, or -4
            // with flag 12.
            c.camera_single = c.camera_multi = (c.command_flags & bit(12)) ? -4 : -1;
        }
        // Scripts 24 to 26 move on by one with each repeat. Script 22 becomes 23 and keeps the
        // targets it ended with for the repeats that follow.
        if (c.script >= 24 && c.script <= 26) {
            c.script++;
        } else if (c.script == 22) {
            c.script = 23;
            c.saved_targets = c.targets;
        }
    }
    // Set by limit_chain, whose chain is closed with script 71.
    if (c.command_flags & bit(16)) push_simple_action(71);
    if (c.after_message != -1) queue_message_record(c.after_message);
}

void push_source_action(uint32_t mask) {
    action_context &c = *action_ctx;
    // Needed beyond this record: roll_status_change lowers the chance when there is more than one
    // target.
    c.target_count = count_bits(mask);
    int32_t kind = c.script;
    // An enemy with status bit 11 shows script 20 for the class 32 action without an effect and 29
    // for the other classes up to 32, script 52 excepted.
    if (is_enemy(c.actor) && (c.actor_status & bit(11))) {
        if (c.command_class == 32 && c.effect_id == 255)
            kind = 20;
        else if (c.command_class <= 32 && c.script != 52)
            kind = 29;
    } else if (is_party(c.actor) && (c.target_count > 1 || (c.command_flags & bit(17)))) {
        // Flag 17 is set by check_reach for a member who reaches the far row, and selects the same
        // variant as several targets do.
        kind = multi_target_script(c.script);
    }
    action_record *r = push_action_record(c.actor, c.record_type, kind, c.original_action);
    if (!r) return;
    // Its results follow: hit_target fills them from here on.
    r->first_result = int16_t(result_count);
    r->action = (uint8_t)c.effect_id;
    r->command = (uint8_t)c.command_class;
    r->spare = 0;
    r->camera = (int16_t)(c.target_count > 1 ? c.camera_multi : c.camera_single);
}

void hit_target(int32_t source, int32_t t) {
    action_context &c = *action_ctx;
    result_record *r = alloc_result_record();
    r->target = (uint8_t)t;
    r->source = (uint8_t)source;
    r->result_flags = 0;
    combatants[t].target_hint = BATTLE_NONE;
    // Cover is settled first, because it can swap the target, and setup_target must load the
    // values of the one who is really hit.
    const int32_t covered = try_cover(r);
    t = r->target;
    setup_target(t);
    if (covered) {
        clear_last_action_camera();
        // Set after setup_target, which starts hit_flags afresh from the command flags.
        c.hit_flags |= bit(5);
    }
    context_affinities();
    adjust_element_result();
    // Bit 0 marks an amount that works in the opposite direction, as in queue_drain_results; bit 2
    // moves the amount from HP to MP.
    if (c.elements & bit(9)) c.damage_flags |= 1;
    if (!(c.attack_flags & 1)) c.damage_flags |= 4;
    combatant &tr = combatants[t];
    if (tr.flags & bit(14)) c.hit_flags |= 1;
    // Bit 0 of hit_flags stands for a miss. A status action whose roll failed already has it here
    // and skips the damage steps.
    if (!(c.hit_flags & 1)) run_damage_steps();
    run_added_effect(3);
    // An action without power has no damage to show; bit 1 keeps the normal value entry away.
    if (c.power == 0) c.hit_flags |= 2;
    // The flag against the action's kind, magical or physical, replaces whatever element_result
    // held before.
    if (tr.flags & (action_is_magical() ? bit(9) : bit(8))) c.element_result = 0x20;
    apply_element_result();

    // Attack flag 9 passes through reflection, and an actor in reflected_mask has used up its
    // reflection for this repeat.
    const int32_t reflected =
        !(c.attack_flags & bit(9)) && !(reflected_mask & bit(t)) && (tr.status & bit(18));
    const int32_t missed = (c.hit_flags & 1) && !(c.attack_flags & bit(8)) && !reflected &&
                           !(tr.status & STATUS_DOWN) && !(c.element_result & 0xC1);
    if (missed) {
        // Drops the status changes as well as the damage, so the later steps find nothing to
        // apply.
        clear_target_changes();
    } else {
        // Effect 1 reads this count in phase 5 to see whether the action hit anybody.
        c.hits_done++;
        r->result_flags |= 1;
        run_added_effect(4);
        if (t != c.actor) c.hit_mask |= (int32_t)bit(t);
        if ((c.hit_flags & bit(2)) && c.random_hits <= 8) try_steal();
        if (reflected) {
            // From the other side the action bounces back to its source. From the reflecting
            // actor's own side it goes to a random opponent: source 1 and target 2 are both party
            // members, so an enemy is drawn. With no opponent to draw it ends there.
            int32_t dest = source;
            if ((source < 4) == (t < 4)) {
                if (reflect_target[t] == BATTLE_NONE) {
                    uint32_t other = member_mask & (t < 4 ? ENEMY_SIDE : PARTY_SIDE);
                    int32_t drawn = lowest_actor(battle_random_bit(other));
                    if (drawn >= 0) reflect_target[t] = (uint8_t)drawn;
                }
                dest = reflect_target[t] == BATTLE_NONE ? -1 : reflect_target[t];
            }
            walk_loop_flags |= 2;
            // The reflecting actor becomes the source of the next pass.
            if (dest >= 0) next_targets[t] |= (uint16_t)bit(dest);
            // Has to come before the branch below, since it would wipe the removal of status bit
            // 18 set there.
            clear_target_changes();
            combatant_display &d = combatant_displays[t];
            // A guarded reflection cannot be removed, so it is limited to once per repeat.
            // Otherwise pose_request counts down and the status goes when it is found at 0: a
            // count of 2 allows three reflections.
            if (d.status_guard & bit(18)) {
                reflected_mask |= (uint16_t)bit(t);
            } else if (d.pose_request == 0) {
                c.remove_status |= (int32_t)bit(18);
            } else {
                d.pose_request--;
            }
            c.hit_flags |= 2;
            r->result_flags |= 2;
            if (is_party(t)) c.hit_kind = 10;
        }
    }
    if (c.hit_flags & bit(14)) r->result_flags |= 16;
    if (c.hit_flags & bit(15)) r->result_flags |= 32;

    cap_damage();

    if (c.hit_flags & 1) {
        c.sound = c.miss_sound;
    } else if (c.hit_flags & 2) {
        c.sound = c.impact_sound;
        if (c.element_result & 1) set_result_kind(0);
    } else {
        if (!(c.damage_flags & 1) && t != c.actor) c.counter_mask |= (int32_t)bit(t);
        // -1 means that no step has chosen a value to show; other values, such as -2, are kept.
        if (c.shown_value == -1) c.shown_value = c.damage;
        c.reaction = c.hurt_action;
        c.sound = (c.damage_flags & 2) ? c.critical_sound : c.impact_sound;
        // Hits in the opposite direction and hits for 0 show kind 51 instead of a hurt reaction.
        if ((c.damage_flags & 1) || c.shown_value == 0)
            c.hit_kind = 51;
        else
            set_result_kind(0);
    }

    if (c.hit_flags & 1) {
        c.hit_flags |= (int32_t)bit(23);
    } else {
        const uint32_t old = tr.status;
        const uint32_t add = (uint32_t)c.add_status;
        uint32_t add_now = add, remove = (uint32_t)c.remove_status;
        // Status bits 8 and 9 replace each other: adding one removes the other.
        if (add & bit(9)) remove |= bit(8);
        if (add & bit(8)) remove |= bit(9);
        // Bits 4 and 5 cancel each other: adding bit 4 to a target with bit 5 removes bit 5 and
        // leaves neither. The added bit remains only when its opposite was absent.
        if (add & bit(4)) {
            remove |= bit(5);
            if (old & bit(5)) add_now &= ~bit(4);
        }
        if (add & bit(5)) {
            remove |= bit(4);
            if (old & bit(4)) add_now &= ~bit(5);
        }
        c.add_status = (int32_t)add_now;
        c.remove_status = (int32_t)remove;
        // The bits that may change. A shown value of -2 lets bit 0 through despite an immunity.
        uint32_t u = ~(uint32_t)c.status_immunity;
        if (c.shown_value == -2) u |= 1;
        // Adds, then removes, then toggles, each within u. Old status 0x8 with add 0x4, remove 0x8
        // and immunity 0x4 ends as 0: the add is blocked, the removal is not.
        const uint32_t now =
            ((old | (u & add_now)) & ~(u & remove)) ^ (u & (uint32_t)c.toggle_status);
        // set_result_kind reads the status from the context, so the new one must be stored here
        // before the call below.
        c.target_status = (int32_t)now;
        tr.status = now;
        if (now == old) {
            c.hit_flags |= (int32_t)bit(23);
        } else {
            if ((now & (uint32_t)c.touched_status) && t != c.actor)
                c.counter_mask |= (int32_t)bit(t);
            // The old bit 0 tells the direction: it was set when the target has just been revived.
            if ((now ^ old) & 1) set_result_kind((int32_t)(old & 1));
            if ((now ^ old) & ~1u) r->result_flags |= 8;
        }
    }

    apply_damage_to_target();
    // A miss with flag 18, set by effects 1, 24 and 35, loses the no-damage mark so that it still
    // gets a value entry.
    if ((c.hit_flags & 1) && (c.hit_flags & bit(18))) c.hit_flags &= ~2;

    if (c.hit_flags & 2) {
        // Without damage an entry is added only if a status change was tried, the target is not
        // immune to the whole of it, nothing changed and no other entry exists.
        const uint32_t changes = (uint32_t)(c.status_add | c.status_remove | c.status_toggle) &
                                 ~(uint32_t)c.status_immunity;
        if ((c.hit_flags & bit(23)) && r->value_index == NO_VALUE && changes)
            add_value(r, -1, 0, -1, -1);
    } else {
        add_value(r, c.shown_value, c.damage_flags, c.sound, c.reaction);
    }

    apply_target_drains();

    // Comes before the result is filled in, because learning a skill changes hit_kind.
    if (is_party(t) && is_enemy(c.actor) && c.command_class == 13 &&
        party_battle_records[t].orb_summary != 0)
        learn_hit_skill();

    r->result_word = tr.status;
    // A covering actor shows kind 9 whatever the hit itself would have shown.
    r->result_kind = (uint8_t)(covered ? 9 : c.hit_kind);
    if (tr.status & STATUS_DOWN) {
        // For a target that is down, flag 4 takes the place of the general status-change flag 8.
        r->result_flags = (uint16_t)((r->result_flags | 4) & ~8);
        c.reaction_mask |= (int32_t)bit(t);
        if (c.command_class == 26) {
            combatant_view &v = combatant_views[t];
            if (v.death_kind < 17) v.death_kind = 8;
            add_value(r, -2, 0, c.sound, c.hurt_action);
        }
    }
}

void setup_target(int32_t a) {
    action_context &c = *action_ctx;
    const combatant &t = combatants[a];
    c.target = a;
    c.target_enemy_kind = -1;
    c.damage_flags = c.target_defense = c.damage = c.row_flags = 0;
    // Command flags set by apply_sub_action or by effects before this point reach each target
    // through this copy.
    c.hit_flags = c.command_flags;
    c.target_hit_chance = c.hit_chance;
    c.hit_kind = t.reaction_class;
    c.target_status = (int32_t)t.status;
    c.target_level = t.level;
    c.target_hp = (int32_t)t.hp;
    c.target_mp = t.mp;
    c.target_member = is_party(a) ? a : -1;
    c.sound = c.reaction = c.shown_value = -1;
    // Must precede the roll, which fills in the status changes again when it succeeds.
    clear_target_changes();
    if (c.power == 0) c.hit_kind = 51;
    if (roll_status_change()) {
        // A target with status bit 14 gains no new status, but can still lose or toggle some.
        c.add_status = (t.status & bit(14)) ? 0 : c.status_add;
        c.remove_status = c.status_remove;
        c.toggle_status = c.status_toggle;
        c.touched_status = c.add_status | c.remove_status | c.toggle_status;
    } else if (c.power == 0) {
        // With neither power nor a successful status roll the action has done nothing, so it
        // counts as a miss.
        c.hit_flags |= 1;
    }
    c.status_immunity = (int32_t)status_immunity_word(a, 1, c.remove_status & 1);
    // Without attack flag 10 the defense stays at the 0 set above and the hit ignores it. With it,
    // the value is capped at 512.
    if (c.attack_flags & bit(10)) {
        int32_t d = action_is_magical() ? modified_stat(a, t.magic_defense, 3)
                                        : modified_stat(a, t.defense, 2);
        c.target_defense = std::min(d, 512);
    }
    if (is_enemy(a)) c.target_enemy_kind = t.id;
}

int32_t roll_status_change(void) {
    action_context &c = *action_ctx;
    const uint32_t m = (uint32_t)(c.status_add | c.status_remove | c.status_toggle);
    const uint32_t ts = combatants[c.target].status;
    int32_t chance;
    // 252 beats the roll below with certainty. It applies when the action's whole change is bit 11
    // or bit 12 and the target already has that bit, and to some changes on party members. An
    // action without a status change (m is 0) also matches if the target lacks one of the two
    // bits, so such an action does not turn into a miss here.
    if (m == (ts & 0x800) || m == (ts & 0x1000) ||
        (is_party(c.target) && (m & (bit(8) | bit(20) | bit(23)))))
        chance = 252;
    else
        chance = c.status_chance;
    if (chance < 252) {
        // With chance 60 and bonus 10 this gives 66, then 44 for several targets and 22 during
        // extra rounds.
        chance += chance * c.damage_bonus / 100;
        if ((c.target_byte & 0x0C) != 4 && c.target_count > 1) chance = chance * 2 / 3;
        if (c.extra_rounds != 0) chance /= 2;
    }
    // The draw plus 1 must stay below the chance, so 60 succeeds for draws 0 to 58.
    int32_t ok = battle_rand_below(100) + 1 < chance;
    // An actor marked as gone can neither gain nor lose the down status.
    if ((m & 1) && (gone_mask & bit(c.target))) ok = 0;
    return ok;
}

void select_targets(void) {
    action_context &c = *action_ctx;
    uint32_t r = active_mask & member_mask;
    // Actors that are down stay selectable unless attack flags 8 and 11 are both set; those in
    // gone_mask are left out in either case.
    if (!((c.attack_flags & bit(8)) && (c.attack_flags & bit(11)))) r |= down_mask & ~gone_mask;
    if (c.command_flags & bit(24)) r = active_mask | down_mask;
    uint32_t targets = (uint32_t)c.targets & 0xFFFF;
    // An unreachable target passes the action on to the actor it is linked to, a link that
    // copy_actor_state sets.
    for (int32_t k = 0; k < BATTLE_ACTORS; k++) {
        uint8_t link = combatant_displays[k].linked_actor;
        if ((targets & bit(k)) && !(r & bit(k)) && is_actor(link)) targets |= bit(link);
    }
    if (c.target_byte == 0) {
        targets = (uint32_t)c.actor_bit;
    } else if (c.target_byte & 0x40) {
        targets = member_mask & ~down_mask;
    } else {
        // Target bit 1 means the opposing side: for actor 1 it gives 1 ^ 1 = 0, the enemies, and
        // for an enemy 1 ^ 0 = 1, the party. With the bit clear it is the actor's own side.
        int32_t flag = ((c.target_byte >> 1) & 1) ^ (c.actor < 4);
        const int32_t may_turn = c.command_class != 3 && c.command_class != 20;
        if (may_turn && (c.actor_status & (bit(6) | bit(22)))) flag ^= 1;
        uint32_t side = flag ? PARTY_SIDE : ENEMY_SIDE;
        // Status bit 6 also discards the chosen targets and takes the turned side, narrowed to one
        // random actor unless flag 9 is set.
        if (may_turn && (c.actor_status & bit(6))) {
            targets = side;
            if (!(c.command_flags & bit(9))) targets = pick_random_target(targets);
        }
        if (c.target_byte & 0x10)
            r &= side;
        else if (c.target_byte & 0x20)
            r &= uncovered_mask;
        targets &= r;
        side &= r;
        if (!(c.command_flags & bit(21))) {
            // The choice grows to the whole reachable side of the targets. The outer groups
            // side_masks[0] and side_masks[2] join only if one of their actors was already
            // targeted.
            if ((targets != 0 && count_bits((uint32_t)c.original_targets & 0xFFFF) > 1) ||
                c.extra_rounds != 0 || (c.target_byte & 0x0C) == 4) {
                uint32_t t2 = r & side_of_mask(targets);
                if (!(targets & side_masks[0])) t2 &= ~(uint32_t)side_masks[0];
                if (!(targets & side_masks[2])) t2 &= ~(uint32_t)side_masks[2];
                targets = t2;
            }
            // During extra rounds the action is treated as one for several targets.
            const int32_t working = c.target_byte | (c.extra_rounds != 0 ? 4 : 0);
            if (targets == 0) {
                // The chosen targets are no longer reachable, so the action falls back on the
                // reachable actors of its side.
                targets = side;
                if ((working & 4) && (c.target_byte & 8) && !(c.command_flags & bit(9)))
                    targets = pick_random_target(targets);
            }
            if (!(working & 4))
                targets = pick_random_target(targets);
            else if ((c.command_flags & bit(9)) && (c.command_flags & bit(20)))
                targets = pick_random_target(targets);
        }
        // The two outer groups are not hit together: one is drawn, and saved_targets is cut to
        // match so that repeats stay with the same group.
        if ((targets & side_masks[0]) && (targets & side_masks[2])) {
            uint32_t keep = (battle_rand8() & 2) ? side_masks[2] : side_masks[0];
            targets &= keep;
            c.saved_targets &= (int32_t)keep;
        }
    }
    c.targets = (int32_t)targets;
    // Set once, by the first selection. Later repeats still see how many targets the action had at
    // the start.
    if (c.original_targets == 0) c.original_targets = c.targets;
}

int32_t try_cover(result_record *result) {
    action_context &c = *action_ctx;
    const int32_t t = result->target;
    constexpr uint32_t unable = bit(0) | bit(2) | bit(6) | bit(10) | bit(11) | bit(12) | bit(14) |
                                bit(23) | bit(25) | bit(26) | bit(31);
    // Only a physical action with power against a single party member can be covered, and a class
    // 32 one only when it has no effect.
    if (!is_party(t) || t == c.actor || c.power == 0 || count_bits((uint32_t)c.targets) != 1 ||
        action_is_magical() || ((c.status_add | c.status_remove | c.status_toggle) & bit(11)) ||
        (c.command_class == 32 && c.effect_id != 255))
        return 0;
    uint32_t group = side_masks[2];
    for (int32_t i = 0; i < 3; i++) {
        // Just members of the target's own group can step in; without a match the group is
        // side_masks[2].
        if (side_masks[i] & bit(t)) {
            group = side_masks[i];
            break;
        }
    }
    uint32_t candidates = 0;
    for (int32_t k = 0; k < BATTLE_PARTY_SLOTS; k++) {
        if (k == t || !(group & bit(k))) continue;
        if (combatant_displays[k].state_flags & DISPLAY_TRANSFORMED) continue;
        if (combatants[k].status & unable) continue;
        int32_t chance = member_cover_chance(k);
        // Each able member rolls separately, a chance of 30 succeeding for draws 0 to 29, and one
        // of the successful ones is then picked at random.
        if (chance != 0 && chance > battle_rand_below(100)) candidates |= bit(k);
    }
    int32_t k = lowest_actor(pick_random_target(candidates & battle_vars.party_mask));
    if (k < 0) return 0;
    result->target = (uint8_t)k;
    // The source becomes the actor who was covered, no longer the attacker.
    result->source = (uint8_t)t;
    combatants[k].target_hint = combatants[t].instance;
    return 1;
}

void check_reach(void) {
    action_context &c = *action_ctx;
    if (!is_party(c.actor) || (c.command_flags & bit(4))) return;
    // Reach matters for elements 10 to 12 and for class 5; other actions get at enemies in any
    // row.
    if (!((c.elements & (bit(10) | bit(11) | bit(12))) || c.command_class == 5)) return;
    uint32_t out = 0;
    for (int32_t k = BATTLE_FIRST_ENEMY; k < BATTLE_ACTORS; k++)
        if ((c.targets & bit(k)) && combatants[k].row >= 16) out |= bit(k);
    if (out == 0) return;
    if (member_reaches_far_row(c.actor)) {
        // The member reaches anyway: the targets stay, and the flag makes push_source_action use
        // the other script variant.
        c.command_flags |= (int32_t)bit(17);
        return;
    }
    c.targets &= ~(int32_t)out;
    // With no target left, apply_action_to_targets ends the action with this message.
    if (c.targets == 0) c.fail_message = 119;
}

int32_t pay_mp(void) {
    action_context &c = *action_ctx;
    combatant &a = actor_rec();
    // A cost of -1 means the loaders set none.
    const int32_t cost = std::max(c.mp_cost, 0);
    // Cleared once read, so the cost cannot be charged a second time.
    c.mp_cost = 0;
    if ((a.flags & bit(10)) || c.script == 52) return 0;
    const int32_t cls = c.command_class;
    int32_t forbidden = 0;
    // Status bit 7 forbids these classes; class 32 stays allowed as long as it costs nothing.
    if (c.actor_status & bit(7))
        forbidden =
            cls == 2 || cls == 3 || cls == 13 || cls == 21 || cls == 22 || (cls == 32 && cost > 0);
    // Status bit 11 leaves classes 1 and 4, attack 10 of classes 2 and 21, and class 32 without a
    // cost.
    if (c.actor_status & bit(11))
        forbidden |= !(cls == 1 || cls == 4 || ((cls == 2 || cls == 21) && c.attack_id == 10) ||
                       (cls == 32 && cost == 0));
    if (forbidden) {
        fail_action(-1);
        return 1;
    }
    if (a.mp < cost) {
        fail_action(c.actor < 3 ? 91 : 92);
        return 1;
    }
    a.mp = (uint16_t)(a.mp - cost);
    return 0;
}

void fail_action(int32_t message) {
    action_context &c = *action_ctx;
    int32_t s = 3;
    switch (c.command_class) {
    case 2:
        s = 56;
        break;
    case 3:
        s = 54;
        break;
    case 13:
        s = 55;
        break;
    case 20:
        s = 53;
        break;
    }
    // A party member plays the failure script of its class, with script 4 after the general one.
    // An enemy shows at most a message.
    if (is_party(c.actor)) {
        push_simple_action(s);
        if (message != -1) {
            queue_message_record(message);
            push_simple_action(59);
        }
        if (s == 3) push_simple_action(4);
    } else if (message != -1) {
        queue_actor_message(c.actor, message, 1, {c.actor, name_letter_value(c.actor)});
    }
}

void push_simple_action(int32_t script) {
    action_context &c = *action_ctx;
    push_action_with_result(c.actor, script, c.command_class, c.effect_id, c.original_action, 0, 0);
}

void queue_drain_results(int32_t a, int32_t which) {
    action_context &c = *action_ctx;
    combatant &t = combatants[a];
    if (t.status & STATUS_DOWN) return;
    action_record *ar = push_action_record(a, ACTION_TYPE_ACTION, 46, 0);
    if (ar) {
        ar->action = ar->command = ar->spare = 0;
        ar->camera = -1;
        ar->first_result = int16_t(result_count);
    }
    combatant_display &d = combatant_displays[a];
    int32_t total = which ? d.pending_mp : d.pending_hp;
    (which ? d.pending_mp : d.pending_hp) = 0;
    // The context's target and damage fields are reused for this booking, so the values of the
    // last hit are gone afterwards.
    c.target = a;
    c.damage_flags = which ? 4 : 0;
    // The sign becomes bit 0: a total of -120 is booked as 120 with the flag set.
    if (total < 0) {
        c.damage_flags |= 1;
        total = -total;
    }
    c.damage = takes_no_damage(a) ? 0 : total;
    apply_damage_to_target();
    result_record *r = alloc_result_record();
    r->target = r->source = (uint8_t)a;
    r->result_kind = 46;
    r->result_flags = 1;
    if (t.status & STATUS_DOWN) {
        r->result_flags = 5;
        c.reaction_mask |= (int32_t)bit(a);
    }
    r->result_word = t.status;
    add_value(r, c.damage, c.damage_flags, -1, -1);
    close_result_list();
}

void apply_sub_action(int32_t f) {
    action_context &c = *action_ctx;
    if (f & 1) c.command_flags |= (int32_t)bit(7);
    if (f & 2) c.command_flags |= (int32_t)bit(6);
    if (f & 8) c.command_flags |= (int32_t)bit(2);
    if (f & 16) c.command_flags |= (int32_t)bit(11);
    // The top three bits are a bonus in steps of 10. With f at 0x48 the bonus is 20, and bit 3
    // sets command flag 2, which makes hit_target try to steal.
    c.damage_bonus = ((f >> 5) & 7) * 10;
}

void try_steal(void) {
    action_context &c = *action_ctx;
    if (c.target_enemy_kind == -1) return;
    const uint8_t *rec = combatant_displays[c.target].enemy_record;
    if (!rec) return;
    // Message 49 stays when there is nothing to take, 48 reports a failed try and 47 a success.
    int32_t message = 49, item = 0xFFFF;
    combatant_display &d = combatant_displays[c.target];
    if (pick_drop(rec, 0x80, 1, 0) != 0xFFFF && !(d.state_flags & DISPLAY_NOTHING_TO_STEAL)) {
        int32_t chance = c.actor_level + 40 - c.target_level;
        // The accessory raises a lower chance to 100 but does not reduce a higher one.
        if (chance < 100 && combatant_displays[c.actor].accessory_kind == 4) chance = 100;
        // The percentage is rescaled to 512: level 30 against level 20 gives 50, so 256.
        item = pick_drop(rec, 0x80, 0, chance * 512 / 100);
        if (item == 0xFFFF) {
            message = 48;
        } else {
            queue_battle_event(0, c.actor, 3, item);
            // After one success this enemy counts as empty, and the next try ends with message 49.
            d.state_flags |= DISPLAY_NOTHING_TO_STEAL;
            message = 47;
        }
    }
    queue_actor_message(c.actor, message, 1, {item});
}

void grant_morph_item(void) {
    action_context &c = *action_ctx;
    if (!is_enemy(c.target)) return;
    combatant_display &d = combatant_displays[c.target];
    // One item per enemy: the flag set at the end stops a second grant.
    if ((d.state_flags & DISPLAY_MORPHED) || !d.enemy_record) return;
    int32_t item = le16(d.enemy_record + ENEMY_MORPH_ITEM);
    if (item == 0xFFFF) return;
    if (combatant_views[c.target].death_kind < 17) combatant_views[c.target].death_kind = 7;
    queue_battle_event(0, c.actor, 3, item);
    queue_actor_message(c.actor, 86, 1, {item});
    d.state_flags |= DISPLAY_MORPHED;
}

void learn_hit_skill(void) {
    action_context &c = *action_ctx;
    if (battle_flags & bit(6)) return;
    // Attacks 72 to 95 map to bits 0 to 23 of orb_summary: attack 75 is bit 3.
    if (c.attack_id < 72 || c.attack_id > 95 || !is_party(c.target)) return;
    const uint32_t b = bit(c.attack_id - 72);
    party_battle_record &m = party_battle_records[c.target];
    if (m.orb_summary & b) return;
    m.orb_summary |= b;
    queue_actor_message(c.target, 115, 1, {c.attack_id});
    queue_battle_event(2, c.target, 18, c.attack_id);
    c.hit_kind = 10;
}

void set_result_kind(int32_t revived) {
    action_context &c = *action_ctx;
    // A revived enemy shows kind 57; a revived party member keeps the kind it has.
    if (revived) {
        if (is_enemy(c.target)) c.hit_kind = 57;
        return;
    }
    // Relies on target_status being current, so a status change must be stored before this is
    // called.
    if (c.target_status & bit(10))
        c.hit_kind = 48;
    else if (c.target_status & bit(11))
        c.hit_kind = 5;
    else
        c.hit_kind = reaction_for_target();
}

int32_t reaction_for_target(void) {
    action_context &c = *action_ctx;
    static constexpr uint8_t party_kinds[5] = {5, 6, 7, 18, 15};
    if (is_enemy(c.target)) return combatants[c.target].target_class;
    // The reaction byte comes from the attack record; an unknown one shows the plain hit.
    int32_t k = c.target_reaction;
    return party_kinds[k >= 0 && k < 5 ? k : 0];
}

void add_follow_up(int32_t id) {
    // Takes the first free slot; with none free the id is dropped.
    for (uint8_t &slot : action_ctx->follow_up_ids) {
        if (slot == 255) {
            slot = (uint8_t)id;
            return;
        }
    }
}

namespace {

// Bit n lets an effect run in phase n: 36 is 4 + 32, phases 2 and 5, and 60 covers phases 2 to 5.
constexpr uint8_t added_effect_phases[ADDED_EFFECT_COUNT] = {
    4,  60, 4,  32, 1,  36, 16, 16, 4,  2,  2,  2,  2, 1, 32, 4, 36, 16,
    16, 4,  32, 16, 16, 16, 48, 16, 32, 16, 16, 20, 1, 1, 1,  1, 1,  24};

int32_t party_down_count() {
    int32_t n = 0;
    for (int32_t a = 0; a < BATTLE_PARTY_SLOTS; a++)
        if (combatants[a].status & STATUS_DOWN) n++;
    return n;
}

void enemy_target_unreactive() {
    if (is_enemy(action_ctx->target)) no_reaction_mask |= (uint16_t)bit(action_ctx->target);
}

// Effects 17 and 18: a party target leaves the battle's view.
void remove_party_target() {
    action_context &c = *action_ctx;
    if (!is_party(c.target)) return;
    queue_battle_event(2, c.target, 19, (int32_t)bit(c.target));
    c.hit_kind = reaction_for_target();
}

void repeat_with(int32_t id) {
    action_context &c = *action_ctx;
    // Keeps the loop in apply_action_to_targets going, which then loads the follow-up queued here.
    c.repeat_count++;
    c.original_action = id;
    add_follow_up(id);
}

// Power from a ratio of the actor's values; a zero maximum gives no share.
int32_t power_from_ratio(uint32_t value, uint32_t maximum) {
    const uint32_t base = (uint32_t)action_ctx->base_power;
    // Multiplies before dividing to keep the fraction: base power 16 at half of the maximum gives
    // 16 * 3 / 2 + 1 = 25.
    return (int32_t)(maximum ? base * 3 * value / maximum + 1 : 1);
}

int32_t orb_growth_power() {
    action_context &c = *action_ctx;
    const uint8_t *ch = is_party(c.actor) ? party_battle_records[c.actor].character : nullptr;
    uint32_t s = 0;
    for (int32_t k = 0; ch && k < 8; k++) {
        uint32_t word = cr_orb_word(k, ch);
        const uint8_t *orb = (word & 0xFF) == 0xFF ? nullptr : kernel_orb_record(word & 0xFF);
        if (!orb) continue;
        uint32_t top = 0;
        // The last threshold present sets the cap, 100 times its value. Growth beyond it adds
        // nothing to the sum.
        for (int32_t i = 0; i < 4; i++)
            if (orb_threshold(i, orb) != ORB_NO_THRESHOLD) top = orb_threshold(i, orb);
        s += std::min(word >> 8, 100 * top);
    }
    // A sum of 160000 with base power 20 gives 20 * 16 / 16 + 1 = 21.
    return (int32_t)((uint32_t)c.base_power * (s / 10000) / 16 + 1);
}

} // namespace

int32_t run_added_effect(int32_t phase) {
    action_context &c = *action_ctx;
    const int32_t e = c.added_effect;
    // An effect acts just in the phases its table entry allows. hit_target runs phases 3 and 4 for
    // each target, the target walk runs phase 5 after each source. Most cases therefore need no
    // phase test of their own.
    if (e < 0 || e >= ADDED_EFFECT_COUNT || !(added_effect_phases[e] & bit(phase))) return 0;
    const int32_t p = c.added_effect_param;
    combatant &a = actor_rec();
    switch (e) {
    case 0:
        c.random_hits = p;
        break;
    case 1:
    case 24:
    case 35:
        if (phase == 2) c.command_flags |= (int32_t)bit(18);
        // Bit 7 of the element result turns the hit into a miss.
        if (phase == 3 && (c.element_result & 0x80)) c.hit_flags |= 1;
        if (phase == 4) enemy_target_unreactive();
        if (phase == 4 && e == 35 && is_enemy(c.target)) {
            combatant_displays[c.target].state_flags |= DISPLAY_NOTHING_TO_STEAL;
            target_rec().money_reward = 0;
        }
        // When nobody was hit, attack 97 is carried out instead and the queue is wound back.
        if (phase == 5 && e == 1 && c.hits_done == 0) {
            repeat_with(97);
            rewind_action_queue();
        }
        // The chained attack p keeps the targets of this one, and flag 19 leaves out those that
        // went down.
        if (phase == 5 && e == 24) {
            c.repeat_count++;
            c.original_action = p;
            c.saved_targets = c.targets;
            add_follow_up(p);
            c.command_flags |= (int32_t)(bit(12) | bit(19));
        }
        break;
    case 2:
        // p is a chance out of 256: 64 turns a quarter of the uses into attack 96.
        if (battle_rand8() < p) {
            c.attack_id = c.original_action = 96;
            load_attack();
        }
        break;
    case 3:
        transform_actor(p);
        break;
    case 4: {
        int32_t facing = (target_rec().flags & COMBATANT_BACK_TURNED) ? 1 : 0;
        // Bit 0 is set when the facing agrees with the parameter: a turned target with p nonzero,
        // or an unturned one with p 0.
        c.row_flags = (c.row_flags & ~1) | ((facing ^ (p != 0)) ? 0 : 1);
        c.damage_flags &= ~2;
        break;
    }
    case 5:
        if (phase == 2 && !(battle_scene.setup.setup_flags & SETUP_CAN_ESCAPE)) c.fail_message = 54;
        if (phase == 5) battle_vars.battle_end_flags |= 8;
        break;
    case 6:
    case 7:
        if (e == 6 && is_party(c.target)) {
            // Level 10 takes 200, or whatever the party has if that is less. If the carried sum
            // would reach 0xFFFF, nothing is taken.
            uint32_t v = std::min<uint32_t>((uint32_t)(c.actor_level * 20) & 0xFFFF, gs_money());
            if (v != 0 && a.carried_money + v < 0xFFFF) {
                a.carried_money = (uint16_t)(a.carried_money + v);
                gs_set_money(gs_money() - v);
                queue_actor_message(c.actor, 85, 1, {(int32_t)v});
            }
        }
        if (e == 7 && a.carried_item == 0xFFFF && is_party(c.target))
            queue_battle_event(0, c.actor, 11, 0);
        if (c.power == 0) {
            c.hit_flags |= 2;
            c.hit_kind = target_rec().target_class;
        }
        break;
    case 8: {
        int32_t r = battle_rand_below(7);
        c.effect_id += r;
        // The draw of 0 to 6 moves the effect along with the power, which runs from 32 to 80 in
        // steps of 8.
        c.power = (r + 4) * 8;
        break;
    }
    case 9:
        if (c.actor_level == c.target_level) c.damage *= 8;
        break;
    case 10: {
        const uint32_t s = (uint32_t)c.actor_status;
        int32_t n = count_bits(s & (bit(3) | bit(4) | bit(7) | bit(9) | bit(26)));
        // Status bit 1 and being near death count as one ailment together. With bits 3 and 9, near
        // death and bit 13, the factor is 1 + 3 + 2 = 6.
        if ((s & bit(1)) || near_death(c.actor)) n++;
        int32_t t2 = count_bits(s & (bit(13) | bit(21)));
        c.damage *= 1 + n + 2 * t2;
        break;
    }
    case 11: {
        int32_t near = near_death(c.actor);
        if (c.actor_status & bit(21))
            c.damage *= near ? 8 : 4;
        else
            c.damage *= near ? 2 : 1;
        break;
    }
    case 12:
        // Each member that is down adds the damage once more: two down give three times the
        // damage.
        c.damage *= 1 + party_down_count();
        break;
    case 13: {
        int32_t n = 0, sum = 0;
        for (int32_t k = BATTLE_FIRST_ENEMY; k < BATTLE_ACTORS; k++) {
            if (!(c.targets & bit(k))) continue;
            n++;
            sum += combatants[k].level;
        }
        // The power is the average level of the targeted enemies, 0 without any.
        c.power = n ? sum / n : 0;
        break;
    }
    case 14:
        for (int32_t k = 0; k < BATTLE_PARTY_SLOTS; k++) {
            if (!(combatants[k].status & STATUS_DOWN)) continue;
            combatants[k].status &= ~STATUS_DOWN;
            combatants[k].hp = combatants[k].max_hp;
        }
        break;
    case 15:
        reel_attack();
        break;
    case 16:
        if (phase == 2) {
            // Phase 2 refuses the merge with fewer than two members present; phase 5 carries it
            // out.
            int32_t n = 0;
            for (int32_t k = 0; k < BATTLE_PARTY_SLOTS; k++)
                if (combatants[k].id != BATTLE_NONE) n++;
            if (n < 2) c.fail_message = 80;
        } else {
            merge_party();
        }
        break;
    case 17:
    case 18:
        remove_party_target();
        // Effect 18 also marks the member as gone, which keeps it from being selected while down
        // or revived by a status roll.
        if (e == 18 && is_party(c.target)) gone_mask |= (uint16_t)bit(c.target);
        break;
    case 19:
        limit_chain();
        break;
    case 20:
        for (int32_t k = 0; k < BATTLE_PARTY_SLOTS; k++)
            if (k != c.actor) party_battle_records[k].limit_value = 255;
        break;
    case 21:
        // The parameter is stored 100 too high to allow reductions: 150 means +50 and 30 means
        // -70.
        change_stat_modifiers(c.target, p - 100, 0x0F);
        break;
    case 22:
        change_stat_modifiers(c.actor, p - 100, 0x10);
        break;
    case 23:
        change_stat_modifiers(c.actor, p - 100, 0x01);
        break;
    case 25:
        if (rows_allowed() && is_party(c.target)) {
            combatant &t = target_rec();
            c.hit_kind = (t.flags & COMBATANT_BACK_ROW) ? 50 : 49;
            t.flags ^= COMBATANT_BACK_ROW;
        }
        break;
    case 26: {
        uint32_t side = side_of_mask((uint32_t)c.targets);
        // The follow-up goes to those standing on the same side that this attack left out. Flag 21
        // stops select_targets from widening or drawing among them again.
        c.saved_targets = (int32_t)(member_mask & ~down_mask & side & ~(uint32_t)c.targets);
        repeat_with(p);
        c.command_flags |= (int32_t)(bit(12) | bit(19) | bit(21));
        break;
    }
    case 27:
        if (is_enemy(c.target)) gone_mask |= (uint16_t)bit(c.target);
        break;
    case 28:
        change_stat_modifiers(c.target, p - 100, 0x0C);
        break;
    case 29:
        // Lets select_targets accept actors that are down or outside the member mask.
        if (phase == 2) c.command_flags |= (int32_t)bit(24);
        if (phase == 4) c.hit_kind = 51;
        break;
    case 30:
        c.power = power_from_ratio(combatant_displays[c.actor].shown_hp, a.max_hp);
        break;
    case 31:
        c.power = power_from_ratio(combatant_displays[c.actor].shown_mp, a.max_mp);
        break;
    case 32:
        c.power = orb_growth_power();
        break;
    case 33: {
        const uint8_t *ch = is_party(c.actor) ? party_battle_records[c.actor].character : nullptr;
        int32_t kills = ch ? le16(ch + 36) : 0;
        // 1280 kills with base power 16 give 10 * 16 / 16 + 10 = 20.
        c.power = (kills >> 7) * c.base_power / 16 + 10;
        break;
    }
    case 34:
        if (is_party(c.actor)) {
            const party_battle_record &m = party_battle_records[c.actor];
            // A limit_target of 128 at limit_index 1 gives 256 / 16 = 16 and so the base power
            // plus 1.
            c.power = ((m.limit_target * (m.limit_index + 1)) >> 4) * c.base_power / 16 + 1;
        }
        break;
    }
    return 0;
}

void transform_actor(int32_t form) {
    action_context &c = *action_ctx;
    const int32_t a = c.actor;
    combatant &t = combatants[a];
    combatant_display &d = combatant_displays[a];
    t.flags |= COMBATANT_AI;
    t.status &= ~(bit(6) | bit(11) | bit(23));
    d.state_flags |= DISPLAY_TRANSFORMED;
    add_pending_action(a, 0, 255, 0, 0);
    battle_vars.transform_form = (uint8_t)form;
    struct change {
        int8_t kind, delta;
    };
    // The kind becomes the bit passed to change_stat_modifiers and -1 marks an unused place. Form
    // 1 raises kind 2 by 50 and lowers kinds 3 and 5 by 70 and 20.
    static constexpr change changes[4][3] = {{{4, 20}, {5, 50}, {-1, 0}},
                                             {{2, 50}, {3, -70}, {5, -20}},
                                             {{2, 50}, {4, 50}, {-1, 0}},
                                             {{2, 100}, {3, 100}, {-1, 0}}};
    if (form >= 0 && form < 4)
        for (const change &ch : changes[form])
            if (ch.kind >= 0) change_stat_modifiers(a, ch.delta, (int32_t)bit(ch.kind));
    if (form == 0) t.max_hp = t.max_hp * 13 / 10;
    if (form == 1) t.max_hp *= 2;
    // The cap comes after the raise and before the HP are filled up, so both end within it.
    if (is_party(a)) t.max_hp = std::min<uint32_t>(t.max_hp, party_battle_records[a].hp_cap);
    t.hp = t.max_hp;
    compute_actor_speed(a);
    queue_battle_event(2, a, 24, 1);
}

void reel_attack(void) {
    action_context &c = *action_ctx;
    static constexpr uint8_t triples[7][3] = {{1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {2, 2, 2},
                                              {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
    int32_t match = -1;
    for (int32_t k = 0; k < 7 && match < 0; k++)
        if (std::memcmp(triples[k], die_bytes, 3) == 0) match = k;
    // Rows 1 to 6 give attacks 105 to 110 and no match gives 111. Row 0, three ones, draws from
    // attacks 56 to 71 below. The bytes must match in order: 0, 0, 1 counts but 1, 0, 0 does not.
    if (match > 0) {
        c.attack_id = 104 + match;
    } else if (match < 0) {
        c.attack_id = 111;
    } else {
        int32_t s = 4;
        for (int32_t i = 0; i < 4; i++) {
            s += battle_rand_below(10);
            next_random_index();
        }
        // Four draws make s run from 4 to 40, so middle results are the likeliest. At level 42
        // with s at 22, (22 + 2) / 2 - 4 = 8 gives attack 64; the clamp catches both ends.
        int32_t k = std::clamp((s + c.actor_level / 21) / 2 - 4, 0, 15);
        c.attack_id = 56 + k;
        c.command_class = 3;
    }
    c.target_byte = 255;
    c.original_action = c.attack_id;
    // load_attack would bring the new attack's script along; the one already chosen is put back.
    const int32_t script = c.script;
    load_attack();
    c.script = script;
    c.mp_cost = 0;
}

void limit_chain(void) {
    action_context &c = *action_ctx;
    // The action itself hits nobody. Each successful reel below adds one follow-up and one repeat
    // to carry it out.
    c.targets = 0;
    c.repeat_count = 0;
    const uint8_t *ch = is_party(c.actor) ? party_battle_records[c.actor].character : nullptr;
    if (ch) {
        const int32_t record = character_record_index(ch[CR_ID]);
        const uint32_t learned = le16(ch + 34);
        const int32_t first = get_member_stat_byte(record, 0);
        int32_t j = 0;
        for (int32_t i = 0; i < TECHNIQUE_REEL_RESULTS; i++) {
            // Pairs reel i with the i-th technique learned: with learned 0x5, reel 1 belongs to
            // technique 2. The index moves on for failed reels too, so the pairing holds.
            while (j < 16 && !(learned & bit(j)))
                j++;
            int32_t id = j < 16 ? get_member_stat_byte(record, j) : 127;
            j++;
            const int32_t step = id - first;
            const uint8_t result = technique_reel_results[i];
            if (result != 0 && step >= 0 && step < 7) {
                // The first technique maps to attack 98. The 0x80 mark makes the follow-up load
                // clear attack flag 13.
                add_follow_up((98 + step) | (result > 1 ? 0x80 : 0));
                c.repeat_count++;
            }
        }
    }
    c.command_flags |= (int32_t)bit(16);
}

void merge_party(void) {
    action_context &c = *action_ctx;
    // In the order of v below: attack doubles, evade loses 20 percent, magic evade and speed are
    // halved, luck stays.
    static constexpr int32_t percent[8] = {100, 20, 20, 20, -20, -50, -50, 0};
    uint32_t stat[8] = {}, hp = 0, mp = 0, max_hp = 0, max_mp = 0;
    int32_t n = 0;
    for (int32_t k = 0; k < BATTLE_PARTY_SLOTS; k++) {
        const combatant &m = combatants[k];
        if (m.id == BATTLE_NONE) continue;
        n++;
        const uint32_t v[8] = {m.attack, m.magic_attack, m.defense, m.magic_defense,
                               m.evade,  m.magic_evade,  m.speed,   m.luck};
        for (int32_t i = 0; i < 8; i++)
            stat[i] += v[i];
        hp += m.hp;
        mp += m.mp;
        max_hp += m.max_hp;
        max_mp += m.max_mp;
        // The other members leave the view, but each present one, the actor included, enters
        // share_mask.
        if (k != c.actor) queue_battle_event(2, k, 19, (int32_t)bit(k));
        share_mask |= (uint16_t)bit(k);
    }
    if (n == 0 || !is_party(c.actor)) return;
    for (int32_t i = 0; i < 8; i++) {
        // Averages first and changes the average by its percentage: attack adding up to 240 over
        // three members gives 80, then 160. No stat ends above 255.
        int32_t v = (int32_t)(stat[i] / n);
        v += v * percent[i] / 100;
        stat[i] = (uint32_t)std::min(v, 255);
    }
    const party_battle_record &pm = party_battle_records[c.actor];
    combatant &a = actor_rec();
    a.attack = (uint8_t)stat[0];
    a.magic_attack = (uint8_t)stat[1];
    a.defense = (uint16_t)stat[2];
    a.magic_defense = (uint16_t)stat[3];
    a.evade = (uint8_t)stat[4];
    a.magic_evade = (uint8_t)stat[5];
    a.speed = (uint8_t)stat[6];
    a.luck = (uint8_t)stat[7];
    // HP and MP are the members' sums, not averages, and are held to the actor's own caps.
    a.hp = std::min<uint32_t>(hp, pm.hp_cap);
    a.max_hp = std::min<uint32_t>(max_hp, pm.hp_cap);
    a.mp = (uint16_t)std::min<uint32_t>(mp, pm.mp_cap);
    a.max_mp = (uint16_t)std::min<uint32_t>(max_mp, pm.mp_cap);
    queue_battle_event(2, c.actor, 24, 1);
    party_battle_records[c.actor].limit_index = 255;
}
