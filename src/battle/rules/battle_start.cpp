/*
 * Sets up a battle, swaps in the next formation, and closes the battle with its rewards and the
 * write-back to the game state. start_battle does its work in a single call, while
 * start_next_battle and update_battle_end are called repeatedly, keep their place in a state
 * variable, and raise rules_start_done or battle_end_done when through. The end works on
 * end_outcome, a copy of the battle's end flags that is first cleared of conflicting bits and then
 * decides the poses, the music, how many action lists still play and whether rewards are paid.
 * Enemy HP can be carried from one battle to a later one in carry_hp.
 */
#include "battle/rules/battle_start.h"

#include <algorithm>
#include <bit>

#include "battle/battle.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/ai.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/combatant.h"
#include "battle/rules/damage.h"
#include "battle/rules/defeat.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/rewards.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "host/host_rand.h"
#include "main/orbs.h"
#include "main/party_stats.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "menu/results.h"

uint8_t rules_start_done;
uint8_t battle_end_done;
uint8_t battle_end_wait_frame;
uint32_t start_next_state;
uint32_t battle_end_state;
uint32_t end_outcome;
uint32_t end_lists_wanted;
uint32_t end_lists_played;
uint32_t end_sub_state;
uint32_t end_wait_count;
uint32_t end_result_code;
uint32_t level_candidates;
uint32_t average_hp;
uint32_t average_mp;
// Counted with the drop list; the results screen reads the list itself.
uint32_t drop_count;
// One row a table, one column an enemy place; first_visit_mask holds one bit for each of these 30
// cells.
uint32_t carry_hp[CARRY_TABLES][6];
uint32_t carry_table;
uint32_t first_visit_mask;
uint8_t carry_tables_ready;
uint16_t victory_music_request;
uint16_t defeat_music_request;
int32_t battle_phase;
void (*stop_battle_sound_hook)(void);
int32_t arena_round_count;
// The two character codes of battle text 126 that the text routines use.
uint8_t battle_text_codes[2];

namespace {

constexpr int32_t GS_BATTLE_SPEED = GS_OPTION_A;
constexpr int32_t GS_TIME_MODE = GS_OPTION_WORD; // bits 6-7
constexpr uint32_t ST_DOWN = 1u << 0;
constexpr uint32_t ST_BIT14 = 1u << 14;
constexpr uint32_t OUT_DEFEAT = 1u << 1;
constexpr uint32_t OUT_ESCAPE = 1u << 2;
constexpr uint32_t OUT_ENDED = 1u << 3;
constexpr uint32_t OUT_NO_REWARD = 1u << 5;
constexpr uint32_t OUT_ARENA = 1u << 6;
constexpr uint32_t OUT_FLAG7 = 1u << 7;
constexpr uint32_t OUT_NOT_PLAIN_WIN = 0xDE; // bits 1-4, 6, 7
constexpr int32_t FINAL_LISTS = 16;

bool is_arena(void) {
    return battle_flags & 0x40;
}

// Speeds, presence, the battle's id and layout, and the sides of a newly set-up formation.
void place_formation(int32_t battle_id) {
    battle_vars.present_mask = 0;
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        compute_actor_speed(a);
        if (combatants[a].id != BATTLE_NONE) battle_vars.present_mask |= uint16_t(1u << a);
    }
    battle_vars.battle_id = uint16_t(battle_id);
    battle_vars.layout_byte = battle_scene.setup.layout_byte;
    setup_battle_layout();
    summarize_actor_flags();
}

void free_pending_actions(void) {
    for (pending_action &p : pending_action_table.entry)
        p.queue = PENDING_FREE;
    for (pending_action &p : held_actions)
        p.queue = PENDING_FREE;
    for (last_party_action &l : last_party_actions)
        l.actor = BATTLE_NONE;
}

void clear_help_bar(void) {
    help_text_id = 0;
    help_text_frames = 0;
}

// mode_parameter comes from the AI scripts; only tables 0-4 exist.
uint32_t carry_table_of(uint32_t parameter) {
    if (parameter < CARRY_TABLES) return parameter;
    debug_printf("ERROR: CARRY-OVER TABLE %u CLAMPED TO %d\n", unsigned(parameter),
                 CARRY_TABLES - 1);
    return CARRY_TABLES - 1;
}

} // namespace

// A set bit means that this table and place were not met before: the enemy then keeps its fresh HP
// and the bit is cleared, and from the next visit on it takes the HP that end_state_begin stored.
// Table 2, place 3 is bit 15. An empty place uses up its first visit as well.
void apply_enemy_hp_carry_over(void) {
    if (!carry_tables_ready) {
        carry_tables_ready = 1;
        first_visit_mask = 0xFFFFFFFF;
    }
    carry_table = carry_table_of(battle_vars.mode_parameter);
    for (int32_t j = 0; j < BATTLE_FORMATION_SIZE; j++) {
        const uint32_t b = 1u << (6 * carry_table + j);
        combatant &c = combatants[BATTLE_FIRST_ENEMY + j];
        if (first_visit_mask & b) {
            first_visit_mask &= ~b;
            continue;
        }
        if (c.id == BATTLE_NONE) continue;
        c.hp = carry_hp[carry_table][j];
        // An enemy stored with 0 HP starts down, with its acting and AI flags cleared. The bit
        // goes into both status words so that they do not differ over it.
        if (c.hp == 0) {
            c.status |= ST_DOWN;
            c.previous_status |= ST_DOWN;
            c.flags &= ~(COMBATANT_ACTING | COMBATANT_AI);
        }
    }
    summarize_actor_flags();
}

void copy_display_values(void) {
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        combatant_displays[a].shown_hp = uint16_t(combatants[a].hp);
        combatant_displays[a].shown_mp = combatants[a].mp;
    }
}

void start_battle(int32_t battle_id) {
    // Seeded before anything below can draw from the battle's random numbers.
    seed_battle_random(uint32_t(host_rand()));
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++) {
        party_recompute_stats(s);
        recompute_member_stats(s);
    }
    compute_party_orb_modifiers();
    const uint8_t *t = get_text16(126);
    battle_text_codes[0] = t[0];
    // With 0xFF as the first byte the second is not read, and both codes become 0xFF.
    battle_text_codes[1] = t[0] == 0xFF ? 0xFF : t[1];
    reset_action_queue();
    reset_battle_logic();
    build_damage_step_index(damage_step_lists, DAMAGE_STEP_LIST_BYTES);
    reset_battle_gauges();
    free_pending_actions();
    reset_battle_event_queues();
    clear_help_bar();
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        combatants[a].id = BATTLE_NONE;
        combatants[a].ai_counter = 16;
    }
    reset_item_reservations();
    gone_mask = no_reaction_mask = share_mask = 0;
    setup_party_combatants();
    build_battle_inventory();
    load_battle_scene(battle_id, nullptr);
    // Cleared once the scene is in, or start_next_battle would later take this load for its own
    // and skip the wait.
    scene_loaded = 0;
    setup_enemy_combatants();
    set_time_unit(gs_get_u8(GS_BATTLE_SPEED));
    time_mode = uint16_t((gs_get_u8(GS_TIME_MODE) >> 6) & 3);
    place_formation(battle_id);
    run_party_ai_start();
    prepare_enemy_ai();
    run_formation_ai();
    summarize_actor_flags();
    set_initial_gauges();
    copy_display_values();
    gauge_frozen_frame |= 1;
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++)
        run_auto_actions(s, 1);
    if (battle_vars.battle_mode & BATTLE_MODE_TRAINING) {
        set_time_unit(128);
        time_mode = 0;
        for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++)
            reset_command_list(s);
    } else {
        check_7777();
    }
    if (battle_vars.battle_mode & BATTLE_MODE_CARRY_HP) apply_enemy_hp_carry_over();
    rules_start_done = 1;
}

// State 0 clears what the old formation left, state 1 polls the loader, state 2 sets up the new
// enemies; each runs on into the next when done. Until the scene is in, the loader's own result is
// returned and rules_start_done is not raised.
int32_t start_next_battle(int32_t battle_id) {
    if (start_next_state == 0) {
        // A later arena round cancels every actor's actions and refreshes the party; otherwise
        // only the enemies' actions are cancelled here.
        if (arena_round_count != 0) {
            queue_battle_event(0, 0, 15, 0);
            queue_battle_event(0, 0, 14, 0);
            for (int32_t a = 0; a < BATTLE_ACTORS; a++)
                cancel_actor_actions(a, 0);
        } else {
            for (int32_t a = BATTLE_FIRST_ENEMY; a < BATTLE_ACTORS; a++)
                cancel_actor_actions(a, 0);
        }
        for (party_battle_record &p : party_battle_records)
            p.controlled_actor = 0;
        if (arena_round_count != 0) refresh_party_combatants();
        start_next_state = 1;
    }
    if (start_next_state == 1) {
        const int32_t r = load_battle_scene(battle_id, run_action_queue);
        if (!scene_loaded) return r;
        scene_loaded = 0;
        start_next_state = 2;
    }
    if (start_next_state == 2) {
        setup_enemy_combatants();
        place_formation(battle_id);
        prepare_enemy_ai();
        summarize_actor_flags();
        for (int32_t a = BATTLE_FIRST_ENEMY; a < BATTLE_ACTORS; a++) {
            if (combatants[a].id == BATTLE_NONE) continue;
            // Between 0x8000 and 0xBF00, in steps of 256: the new enemies start with half to
            // nearly three quarters of the 16-bit range.
            combatant_displays[a].gauge = uint16_t(0x8000 + 256 * battle_rand_below(64));
            push_actor_refresh(a);
        }
        start_next_state = 0;
        rules_start_done = 1;
        return 1;
    }
    start_next_state = 0;
    rules_start_done = 1;
    return 1;
}

namespace {

void end_state_begin(void) {
    end_lists_wanted = 0;
    end_lists_played = 0;
    end_wait_count = 0;
    drop_count = 0;
    end_outcome = battle_vars.battle_end_flags;
    end_result_code = 0;
    level_candidates = gs_get_u16(GS_PARTY_MASK);
    average_hp = average_mp = 0;
    // The scripts run before enemy HP and the shared averages are taken, so what they change there
    // is still counted.
    for (int32_t a = 0; a < BATTLE_ACTORS; a++)
        if (battle_vars.present_mask & (1u << a)) run_actor_ai(a, 6, 6);
    if (battle_vars.battle_mode & BATTLE_MODE_CARRY_HP) {
        carry_table = carry_table_of(battle_vars.mode_parameter);
        for (int32_t j = 0; j < BATTLE_FORMATION_SIZE; j++)
            carry_hp[carry_table][j] = combatants[BATTLE_FIRST_ENEMY + j].hp;
    }
    // Adds up present actors 0 to 3 and divides by the bits in share_mask: 300 and 500 HP with two
    // bits give 400. Without sharing both averages stay 0; update_battle_end hands them to
    // write_back_party.
    if (share_mask != 0) {
        uint32_t hp = 0, mp = 0;
        bool any = false;
        for (int32_t a = 0; a < 4; a++) {
            if (!(battle_vars.present_mask & (1u << a))) continue;
            hp += combatants[a].hp;
            mp += combatants[a].mp;
            any = true;
        }
        if (!any) share_mask = 0;
        const int32_t n = std::popcount(uint32_t(share_mask));
        if (n != 0) {
            average_hp = hp / uint32_t(n);
            average_mp = mp / uint32_t(n);
        }
    }
    uint32_t &o = end_outcome;
    if (is_arena()) o |= OUT_ARENA;
    if (battle_flags & 0x80) o |= OUT_FLAG7;
    // Order matters: the arena drops OUT_NO_REWARD first, so the next line cannot take away
    // OUT_ESCAPE, the bit that giving up in the arena sets.
    if (o & OUT_ARENA) o &= ~OUT_NO_REWARD;
    if (o & OUT_NO_REWARD) o &= ~OUT_ESCAPE;
    // A defeat outranks an ended battle, unless a party actor is in gone_mask: then the defeat is
    // turned into OUT_ENDED and no lists are asked for.
    if (o & OUT_DEFEAT) {
        o &= ~OUT_ENDED;
        if (gone_mask & PARTY_ACTOR_BITS) o = (o & ~OUT_DEFEAT) | OUT_ENDED;
    }
    reset_rewards();
    for (int32_t a = 0; a < BATTLE_ACTORS; a++)
        queue_battle_event(0, a, 4, 0);
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++) {
        // Bits 0, 4, 5, 11 and 12 survive. Masking both copies alike adds no new difference
        // between them.
        combatant_views[s].status_copy &= 0x1831;
        combatant_views[s].status_copy_seen &= 0x1831;
    }
    if (o & OUT_ENDED) return;
    if ((o & OUT_DEFEAT) && !(o & OUT_ARENA)) {
        end_lists_wanted = 30;
        queue_message_record(8);
        defeat_music_request = 1;
    } else if ((o & OUT_ESCAPE) && !(o & OUT_ARENA)) {
        end_lists_wanted = 8;
        for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++)
            combatants[s].pose_override = 14;
    } else if (!(o & (OUT_DEFEAT | OUT_ESCAPE)) &&
               (battle_scene.setup.setup_flags & SETUP_VICTORY_POSE) && !(battle_flags & 0x100)) {
        for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++)
            combatants[s].pose_override = 12;
        end_lists_wanted = 49;
        victory_music_request = 1;
    }
}

// Plays the queued list; 1 when a list finished playing in this call.
int32_t play_end_list(void) {
    run_action_queue();
    if (!action_queue_done) return 0;
    action_queue_done = 0;
    return 1;
}

void write_back_inventory(void) {
    for (int32_t i = 0; i < BATTLE_INVENTORY_SIZE; i++) {
        const battle_item_entry &e = battle_inventory[i];
        // Code in the low 9 bits, count above: code 5 with count 3 is 5 + 3 * 512 = 1541. An entry
        // with count 0 is written as empty, 0xFFFF.
        const uint16_t v = e.code == INVENTORY_EMPTY || e.count == 0
                               ? 0xFFFF
                               : uint16_t((e.code & 0x1FF) | (uint32_t(e.count) << 9));
        gs_set_u16(GS_INVENTORY + 2 * i, v);
    }
}

// A code already listed only raises its row's count, so drop_count counts different codes. The
// caller must not pass 0xFFFF, which as int16_t is the -1 of a free row.
void add_drop(uint16_t code) {
    for (reward_item_row &r : battle_rewards.items) {
        if (r.code != int16_t(code)) continue;
        r.count += 1;
        return;
    }
    for (reward_item_row &r : battle_rewards.items) {
        if (r.code != -1) continue;
        r.code = int16_t(code);
        r.count = 1;
        drop_count += 1;
        return;
    }
    debug_printf("ERROR: NO DROP ROW FOR ITEM %d\n", int(code));
}

void hand_out_rewards(void) {
    end_result_code = 4;
    for (int32_t j = 0; j < BATTLE_FORMATION_SIZE; j++) {
        const int32_t a = BATTLE_FIRST_ENEMY + j;
        const combatant &c = combatants[a];
        if (c.id == BATTLE_NONE || !(c.status & (ST_DOWN | ST_BIT14))) continue;
        if (gone_mask & (1u << a)) continue;
        battle_rewards.exp_total += c.exp_reward;
        battle_rewards.money += c.money_reward;
        const uint8_t *rec = combatant_displays[a].enemy_record;
        if (rec) battle_rewards.orb_points_total += le16(rec + ENEMY_AP);
        // Experience, money and points are already added; such an enemy only loses its drop.
        if (combatant_displays[a].state_flags & (DISPLAY_NOTHING_TO_STEAL | DISPLAY_MORPHED))
            continue;
        // A drop slot's rate is its chance in 64.
        const uint16_t drop = rec ? pick_drop(rec, 0x00, 0, 256) : 0xFFFF;
        if (drop != 0xFFFF) add_drop(drop);
    }
    // The modifier counts in sixteenths: 24 turns 200 into 300, and 0 leaves the money as it is.
    // The product is taken in 64 bits so that it cannot overflow.
    if (party_modifiers[0] != 0)
        battle_rewards.money = uint32_t(uint64_t(battle_rewards.money) * party_modifiers[0] / 16);
    orb_added_log_reset();
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++) {
        uint8_t *rec = party_character_record(s);
        if (!rec || combatants[s].id == BATTLE_NONE) continue;
        // Takes the fighting members out of the party mask; the bits left over go to
        // give_reserve_experience.
        level_candidates &= ~(1u << rec[CR_ID]);
        uint32_t exp = 0;
        // A member with either status gets no orb points and 0 experience, but still passes
        // through the calls below, so its results are filled in too.
        if (!(combatants[s].status & (ST_DOWN | ST_BIT14))) {
            award_orb_points(s, battle_rewards.orb_points_total);
            exp = battle_rewards.exp_total;
            const uint8_t factor = member_battle[s].exp_factor;
            if (factor != 0) exp = uint32_t(uint64_t(exp) * factor / 16);
        }
        give_experience(rec, exp, s);
        const party_battle_record &p = party_battle_records[s];
        fill_member_result(s);
        battle_rewards.member[s].new_techniques =
            uint16_t(apply_limit_counters(rec, p.enemies_defeated, p.limit_uses));
        if (p.orb_summary != p.start_orb_summary)
            record_learned_skills(rec, p.orb_summary ^ p.start_orb_summary);
    }
    give_reserve_experience(uint16_t(level_candidates));
}

} // namespace

// Call until battle_end_done is raised; battle_end_wait_frame asks for the frame to end. State 1
// plays the wanted lists, 2 waits for the music, 3 queues the closing action, 4 plays FINAL_LISTS
// more, 5 writes everything back. A state with nothing to wait for runs on into the next in the
// same call.
void update_battle_end(void) {
    if (battle_end_state > 5) {
        battle_end_state = 0;
        battle_end_done = 1;
        return;
    }
    if (battle_end_state == 0) {
        end_state_begin();
        battle_end_state = 1;
    }
    if (battle_end_state == 1) {
        if (end_lists_played < end_lists_wanted) {
            end_lists_played += uint32_t(play_end_list());
            battle_end_wait_frame = 1;
            if (end_lists_played < end_lists_wanted) return;
        }
        battle_end_state = 2;
    }
    if (battle_end_state == 2) {
        // Holds here, with lists still running, until both requests are back to 0.
        if (victory_music_request || defeat_music_request) {
            play_end_list();
            battle_end_wait_frame = 1;
            return;
        }
        battle_end_state = 3;
    }
    if (battle_end_state == 3) {
        if (!(battle_vars.battle_mode & BATTLE_MODE_TRAINING))
            push_action_record(0, ACTION_TYPE_END_OF_BATTLE, 0, 0);
        if (end_outcome & OUT_DEFEAT)
            battle_request.flags |= 1;
        else if (end_outcome & (OUT_ESCAPE | OUT_ENDED))
            battle_request.flags |= 8;
        // Without a present enemy outside gone_mask the request gets 8 as well, even after a
        // defeat.
        bool enemy_left = false;
        for (int32_t a = BATTLE_FIRST_ENEMY; a < BATTLE_ACTORS; a++)
            if ((battle_vars.present_mask & (1u << a)) && !(gone_mask & (1u << a)))
                enemy_left = true;
        if (!enemy_left) battle_request.flags |= 8;
        end_wait_count = 0;
        battle_end_state = 4;
    }
    if (battle_end_state == 4) {
        // Gains and returns are settled after each finished list, ahead of state 5, which saves
        // battle_inventory as it then stands.
        if (play_end_list()) {
            release_item_gain(ITEM_RESERVATION_KEY_BATTLE);
            for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++)
                release_item_gain(s);
            return_items();
            end_wait_count += 1;
        }
        battle_end_wait_frame = 1;
        if (end_wait_count < FINAL_LISTS) return;
        battle_end_state = 5;
        return;
    }
    clear_help_bar();
    write_back_inventory();
    // Rewards need an end_outcome with none of bits 1 to 4, 6 and 7, so a battle marked OUT_ARENA
    // does not pay here.
    if (!(end_outcome & OUT_NOT_PLAIN_WIN) && !(battle_vars.battle_mode & BATTLE_MODE_NO_REWARDS))
        hand_out_rewards();
    write_back_party(average_hp, average_mp);
    if (stop_battle_sound_hook) stop_battle_sound_hook();
    // 4 after rewards, otherwise 0.
    battle_phase = int32_t(end_result_code);
    if (end_result_code == 4) {
        battle_outcome = 4;
        battle_results_begin();
    }
    battle_end_state = 0;
    battle_end_done = 1;
}
