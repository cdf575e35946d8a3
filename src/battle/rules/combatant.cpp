// Setting up the ten combatants from the saved game state, the party's derived statistics
// and the loaded scene.
#include "battle/rules/combatant.h"

#include "battle/rules/arena.h"

#include <cstring>

#include "battle/battle.h"
#include "battle/init/kernel_battle.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/ai.h"
#include "battle/rules/defeat.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "bytes/bytes.h"
#include "menu/game_state.h"
#include "menu/party.h"

// Fills the per-actor tables for a battle, which share one actor number: party slots first,
// enemies from BATTLE_FIRST_ENEMY. The party set-up resets member_battle and combines it with the
// runtime record and the saved character, while the refresh for a later battle keeps member_battle
// and reloads hit points, statistics and commands over it. The enemy set-up turns the formation's
// enemy ids into kind indices, and prepare_enemy_ai then runs the start scripts and stores their
// results. setup_battle_layout reads party_mask and enemy_mask, so it has to follow both set-ups.
// The rest answers queries on a party slot and builds the item and damage-step tables.
battle_item_entry battle_inventory[BATTLE_INVENTORY_SIZE];
int32_t battle_inventory_lines;
uint8_t damage_step_index[DAMAGE_STEP_LISTS];
int32_t damage_step_list_count;
uint8_t arena_character_snapshot[132];
member_battle_data member_battle[BATTLE_PARTY_SLOTS];

// Character record fields the set-up reads beyond those of game_state.h.
namespace {

constexpr int32_t CR_SPEED_BASE = CR_BASE_STATS + 4;
constexpr int32_t CHARACTER_RECORD_BYTES = 132;

// Checks the range alone: a slot in range gives a record even when no member stands in it, so
// callers that care about presence test the combatant's id as well.
party_runtime_record *runtime_of(int32_t slot) {
    return slot >= 0 && slot < BATTLE_PARTY_SLOTS ? &party_runtime[slot] : nullptr;
}

int32_t slot_present(int32_t slot) {
    return slot >= 0 && slot < BATTLE_PARTY_SLOTS && combatants[slot].id != BATTLE_NONE;
}

// Copies the member's battle summary into the record that the commands read. It has to run before
// set_limit_offer, which may clear a bit in the copied first byte.
void copy_battle_summary(int32_t slot) {
    const member_battle_data &m = member_battle[slot];
    party_battle_stats &s = party_battle_stats_records[slot];
    memcpy(s.summary, m.summary, sizeof s.summary);
    // Each command byte becomes a word whose bit 8 is its flag: with command_flags 5, words 0 and
    // 2 get 0x100 added and word 1 does not.
    for (int32_t k = 0; k < 3; k++)
        s.command_words[k] =
            uint16_t(m.command_bytes[k] + ((m.command_flags >> k & 1) ? 0x100 : 0));
    s.elements = uint16_t(m.elements[0] | m.elements[1]);
    s.words[0] = m.words[0];
    s.words[1] = m.words[1];
    s.value = m.value;
}

// State flag bit 1 (no limit command) from the battle flag byte, whose bit 5 is first
// cleared when the second flag byte asks for it.
void set_limit_offer(int32_t slot) {
    // Works on the copied summary, not on member_battle, so the source byte keeps bit 5 for the
    // next copy. It must run before prepare_command_list, which reads both the summary byte and
    // DISPLAY_NO_LIMIT.
    party_battle_stats &s = party_battle_stats_records[slot];
    combatant_display &d = combatant_displays[slot];
    if (member_battle[slot].second_flags & 4) s.summary[0] &= uint8_t(~0x20);
    d.state_flags &= uint8_t(~DISPLAY_NO_LIMIT);
    if (!(s.summary[0] & 0x20)) d.state_flags |= DISPLAY_NO_LIMIT;
}

// Sets up one party slot and, only when a member is really placed, adds to the count and speed sum
// from which the caller derives speed_divisor.
void setup_party_slot(int32_t slot, int32_t *count, int32_t *speed_sum) {
    combatant &c = combatants[slot];
    combatant_display &d = combatant_displays[slot];
    combatant_view &v = combatant_views[slot];
    party_battle_record &p = party_battle_records[slot];
    // The slot is marked empty before anything is looked up, so both early returns below leave a
    // slot that the masks and later passes ignore.
    v.character_id = BATTLE_NONE;
    c.id = BATTLE_NONE;
    p.character = nullptr;
    const int32_t id = game_state[GS_PARTY_SLOTS + slot];
    if (id == BATTLE_NONE) return;
    uint8_t *rec = nullptr;
    // The party slot holds a character id, not a record index, so the records are searched for the
    // one that carries the id.
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT && !rec; r++) {
        uint8_t *candidate = character_record(r);
        if (!candidate) continue;
        if (battle_flags & 0x40)
            memcpy(arena_character_snapshot, candidate, CHARACTER_RECORD_BYTES);
        if (candidate[CR_ID] == id) rec = candidate;
    }
    // An id without a record leaves the slot empty and out of the speed average.
    if (!rec) return;
    party_runtime_record *rt = runtime_of(slot);
    // Must come before the status protection and the summary are read below, as it replaces what
    // an earlier chain left in member_battle.
    reset_member_battle_data(slot);
    *count += 1;
    *speed_sum += rec[CR_SPEED_BASE];

    d.state_flags = DISPLAY_NOTHING_TO_STEAL;
    d.linked_actor = BATTLE_NONE;
    d.name_letter = BATTLE_NONE;
    v.character_id = uint8_t(id);
    c.id = uint8_t(id);
    // The game texts name the member by this slot record.
    battle_slot_records[(BATTLE_PARTY_SLOT_FIRST + slot) * BATTLE_SLOT_RECORD_SIZE] = uint8_t(id);
    c.instance = uint8_t(id + 16);
    c.level = rec[CR_LEVEL];
    c.pose_override = 0;
    c.reaction_class = 8;
    c.target_class = 5;
    // In the saved row byte a set bit 0 means the front row, so the back-row flag is set when that
    // bit is clear.
    c.flags = COMBATANT_ACTING | ((rec[CR_ROW] & 1) ? 0 : COMBATANT_BACK_ROW);
    p.character = rec;
    battle_vars.party_mask |= uint16_t(1u << slot);

    // Shown and seen values start equal to the real ones, so at the start of the battle there is
    // no difference between them.
    c.hp = uint32_t(int32_t(rt->current_hp));
    c.mp = uint16_t(rt->current_mp);
    d.shown_hp = uint16_t(c.hp);
    d.shown_mp = c.mp;
    p.seen_hp = uint16_t(c.hp);
    p.seen_mp = c.mp;
    copy_runtime_stats(rt, &p, &c);
    c.resist_class = 16;
    // Only bits 4 and 5 of the saved status carry into battle. This assignment has to precede
    // apply_accessory_status, which adds its bits to the status and the guard instead of replacing
    // them.
    c.status = rec[CR_STATUS] & 0x30;
    c.previous_status = 0;
    d.status_guard = member_battle[slot].status_protection;
    copy_battle_summary(slot);

    // Without an armour record both evade values are 0; they come from the armour alone here.
    const uint8_t *armour = kernel_armour_record(rec[CR_ARMOUR]);
    c.evade = armour ? armour[ARMOUR_EVADE] : 0;
    c.magic_evade = armour ? armour[ARMOUR_MAGIC_EVADE] : 0;
    apply_accessory_status(slot, rec[CR_ACCESSORY]);

    c.carried_money = 0;
    c.carried_item = 0xFFFF;
    set_limit_offer(slot);

    party_gauge_display &g = party_gauge_displays[slot];
    d.gauge = 0;
    g = {};
    g.limit_level = 1;

    // BATTLE_NONE marks a member without a usable limit level. It stays for ids from 9 up and for
    // saved levels outside 1 to 4, and limit_value is then not written here.
    p.limit_index = BATTLE_NONE;
    const int32_t level = rec[CR_LIMIT_LEVEL];
    if (id < 9 && level >= 1 && level <= 4) {
        p.limit_value = p.limit_target = rec[CR_LIMIT_GAUGE];
        p.limit_index = uint8_t(level - 1);
        p.limit_data = kernel_limit_data(id, level);
        // The display value holds the gauge in its high byte: a full gauge of 255 gives 0xFF00.
        g.limit_display = uint16_t(p.limit_value << 8);
        g.limit_level = uint8_t(level);
        count_learned_limits(id, le16(rec + CR_LEARNED_LIMITS), member_limit_block(slot));
    }

    c.flags |= COMBATANT_ACTING;
    // A member who enters with no hit points is down from the start, which run_party_ai_start
    // checks and which makes the refresh below go out.
    if (c.hp == 0) c.status |= STATUS_DOWN;
    // Needs the summary and the limit offer settled above; the first command is copied afterwards
    // so that it takes the finished entry.
    prepare_command_list(slot);
    copy_first_command(slot);
    // The index is tested too because limit_value is only loaded above for a valid limit level.
    // Bit 0 of the gauge flags is cleared last, so it is 0 whatever the call left in it.
    if (p.limit_value == 255 && p.limit_index != BATTLE_NONE) {
        mark_limit_ready(slot);
        d.gauge_flags &= uint16_t(~1);
    }
    // Actors without any status need no refresh. The test comes after the accessory and the down
    // status were added, so it sees those too.
    if (c.status) push_actor_refresh(slot);
    p.orb_summary = p.start_orb_summary = orb_summary_of(rec);
    // The automatic actions the member's orbs granted.
    for (int32_t i = 0; i < AUTO_ACTION_ENTRIES && i < PARTY_SUPPORT_COUNT; i++)
        auto_actions[slot][i] = {rt->support[i].mode, rt->support[i].target, rt->support[i].value};
}

} // namespace

// The pointer leads into the live runtime record: what count_learned_limits writes through it is
// what the three readers below return.
uint8_t *member_limit_block(int32_t slot) {
    party_runtime_record *rt = runtime_of(slot);
    return rt ? rt->special_tables : nullptr;
}

// An out-of-range slot or row gives BATTLE_NONE, the same value as a row without a limit, so
// callers need one test.
int32_t member_limit_id(int32_t slot, int32_t j) {
    const uint8_t *block = member_limit_block(slot);
    return block && j >= 0 && j < 3 ? block[LIMIT_BLOCK_IDS + j] : BATTLE_NONE;
}

// Records are 28 bytes each after the 8-byte head, so row 2 starts at byte 64 of the block.
const uint8_t *member_limit_record(int32_t slot, int32_t j) {
    const uint8_t *block = member_limit_block(slot);
    return block && j >= 0 && j < 3 ? block + LIMIT_BLOCK_RECORDS + j * 28 : nullptr;
}

uint8_t member_limit_targets(int32_t slot, int32_t j) {
    const uint8_t *block = member_limit_block(slot);
    return block && j >= 0 && j < 3 ? block[LIMIT_BLOCK_TARGETS + j] : 0;
}

int32_t member_cover_chance(int32_t slot) {
    return slot >= 0 && slot < BATTLE_PARTY_SLOTS ? member_battle[slot].cover_chance : 0;
}

int32_t member_reaches_far_row(int32_t slot) {
    return slot >= 0 && slot < BATTLE_PARTY_SLOTS && (member_battle[slot].reach & 4) ? 1 : 0;
}

uint16_t member_extra_elements(int32_t slot) {
    party_runtime_record *rt = runtime_of(slot);
    return rt ? rt->weapon_elements : 0;
}

int32_t member_stat_byte(int32_t slot, int32_t k) {
    party_runtime_record *rt = runtime_of(slot);
    return rt && k >= 0 && k < 6 ? rt->stats[k] : 0;
}

// Everything is zeroed first, so fields not named below, such as cover chance and reach, start at
// 0. An experience factor of 0 would not mean x1, hence the explicit 16.
void reset_member_battle_data(int32_t slot) {
    if (slot < 0 || slot >= BATTLE_PARTY_SLOTS) return;
    member_battle_data &m = member_battle[slot];
    m = {};
    m.exp_factor = 16;
    // The party's derived statistics say nothing of how they fill the battle summary, the
    // status protection or the element words, so a plain weapon attack stands in: the limit
    // command offered and one opponent by default; physical hit, critical and formula 1;
    // always hits; no camera and no special flag cleared; no protection, no elements.
    const uint8_t summary[6] = {0x23, 0, 0x11, 100, 0, 0};
    memcpy(m.summary, summary, sizeof summary);
    m.words[0] = 0xFFFF;
    m.words[1] = 0xFFFF;
}

// Used by both the set-up and the refresh. It writes maxima and statistics but leaves current HP
// and MP to the caller.
void copy_runtime_stats(const party_runtime_record *rt, party_battle_record *p, combatant *c) {
    c->speed = rt->stats[4];
    c->luck = rt->stats[5];
    c->max_hp = uint32_t(int32_t(rt->max_hp));
    c->max_mp = uint16_t(rt->max_mp);
    c->attack = uint8_t(rt->derived[0]);
    c->magic_attack = uint8_t(rt->derived[2]);
    c->defense = uint16_t(rt->derived[1]);
    c->magic_defense = uint16_t(rt->derived[3]);
    // Attack is kept in one byte and is never left at 0: a derived value of 0 becomes 1.
    if (c->attack == 0) c->attack = 1;
    p->base_max_hp = uint16_t(rt->max_hp);
    p->base_max_mp = uint16_t(rt->max_mp);
    // The orb flag exchanges the two caps, giving 999 HP and 9999 MP in place of 9999 and 999.
    const bool swapped = rt->orb_flags & ORB_FLAG_SWAP_HP_MP;
    p->mp_cap = swapped ? 9999 : 999;
    p->hp_cap = swapped ? 999 : 9999;
}

// Merges the upper 24 bits of every kind-7 orb word by OR. Bit 31 says that at least one such orb
// was found, even if its upper bits are all 0; the shift leaves that bit free. A word 0x00000132
// whose orb 0x32 is of kind 7 gives 0x80000001.
uint32_t orb_summary_of(const uint8_t *character) {
    uint32_t summary = 0;
    for (int32_t i = 0; i < CR_ORB_SLOT_COUNT; i++) {
        const uint32_t word = le32(character + CR_ORB_SLOTS + 4 * i);
        // A low byte of 0xFF is an empty orb slot and must not be looked up.
        const uint8_t *orb = (word & 0xFF) == 0xFF ? nullptr : kernel_orb_record(word & 0xFF);
        if (orb && orb_kind(orb) == 7) summary |= (word >> 8) | 0x80000000u;
    }
    return summary;
}

// The learned bit of a limit is its position in the character's growth record, not its row in the
// block. If limit id 3 stands in the growth record as 131 at position 4, bit 4 (0x10) of
// learned_bits decides. Learned rows get their target byte from the attack record and are counted;
// other rows keep the target byte they had.
void count_learned_limits(int32_t character, uint32_t learned_bits, uint8_t *table) {
    if (!table) return;
    int32_t count = 0;
    for (int32_t i = 0; i < 3; i++) {
        const int32_t id = table[LIMIT_BLOCK_IDS + i];
        if (id == BATTLE_NONE) continue;
        const uint8_t *growth = kernel_growth_record(character);
        int32_t j = 0;
        while (j < 12 && !(growth && growth[GROWTH_LIMITS + j] != 255 &&
                           growth[GROWTH_LIMITS + j] - 128 == id))
            j++;
        // j reaches 12 when the growth record is missing or does not list the id; such a limit
        // counts as not learned.
        if (j < 12 && (learned_bits >> j & 1)) {
            table[LIMIT_BLOCK_TARGETS + i] = table[LIMIT_BLOCK_RECORDS + i * 28 + ATTACK_TARGET];
            count++;
        }
    }
    table[LIMIT_BLOCK_COUNT + 1] = 0;
    table[LIMIT_BLOCK_COUNT] = uint8_t(count);
}

// Can be called again after a change of accessory: the bits the last one gave are remembered in
// accessory_status and taken back before the new ones go in. Going from kind 0 to kind 6 removes
// 0x100 from status and guard, then sets 0x30000 in the status.
void apply_accessory_status(int32_t slot, int32_t accessory) {
    if (slot < 0 || slot >= BATTLE_PARTY_SLOTS) return;
    combatant &c = combatants[slot];
    combatant_display &d = combatant_displays[slot];
    party_battle_record &p = party_battle_records[slot];
    c.status &= ~p.accessory_status;
    d.status_guard &= ~p.accessory_status;
    p.accessory_status = 0;
    d.accessory_kind = BATTLE_NONE;
    if (accessory == BATTLE_NONE) return;
    const uint8_t *rec = kernel_accessory_record(accessory);
    if (!rec) return;
    const uint8_t kind = rec[ACCESSORY_KIND];
    d.accessory_kind = kind;
    static const uint32_t guarded[4] = {0x100, 0x800000, 0x200000, 0x40000};
    uint32_t bits = 0;
    // Kinds 0 to 3 both give a status and guard against that same bit, while kind 6 gives its two
    // bits without a guard.
    if (kind < 4) {
        bits = guarded[kind];
        d.status_guard |= bits;
        if (kind == 2) c.resist_class = 255;
    } else if (kind == 6) {
        bits = 0x30000;
    }
    c.status |= bits;
    p.accessory_status = bits;
}

// Rebuilt from the ids of all actors, so it may be called after either side's set-up; the later
// call sees both sides.
void update_present_mask(void) {
    uint16_t mask = 0;
    for (int32_t a = 0; a < BATTLE_ACTORS; a++)
        if (combatants[a].id != BATTLE_NONE) mask |= uint16_t(1u << a);
    battle_vars.present_mask = mask;
}

// party_mask is cleared here and each placed member adds its own bit, so a rerun leaves no stale
// bits.
void setup_party_combatants(void) {
    int32_t count = 0, speed_sum = 0;
    battle_vars.party_mask = 0;
    combatants[3].id = BATTLE_NONE; // the extra-model slot never holds a combatant
    for (int32_t slot = 0; slot < BATTLE_PARTY_SLOTS; slot++)
        setup_party_slot(slot, &count, &speed_sum);
    // The average speed is rounded up and 50 is added: speeds 20, 25 and 31 sum to 76, (76 + 2) /
    // 3 is 26, and the divisor becomes 76. With no members the old divisor stays, which also
    // avoids a division by zero.
    if (count) speed_divisor = uint16_t((speed_sum + count - 1) / count + 50);
    update_present_mask();
}

// Current HP and MP come from the saved character record, while maxima and statistics come from
// the runtime record. Statuses other than the accessory's are left as they are.
void refresh_party_combatants(void) {
    for (int32_t slot = 0; slot < BATTLE_PARTY_SLOTS; slot++) {
        if (!slot_present(slot) || !party_battle_records[slot].character) continue;
        combatant &c = combatants[slot];
        combatant_display &d = combatant_displays[slot];
        party_battle_record &p = party_battle_records[slot];
        const uint8_t *rec = p.character;
        c.level = rec[CR_LEVEL];
        c.hp = uint32_t(int32_t(int16_t(le16(rec + CR_CURRENT_HP))));
        c.mp = le16(rec + CR_CURRENT_MP);
        d.shown_hp = uint16_t(c.hp);
        d.shown_mp = c.mp;
        copy_runtime_stats(runtime_of(slot), &p, &c);
        d.status_guard = member_battle[slot].status_protection;
        party_battle_stats &s = party_battle_stats_records[slot];
        const member_battle_data &m = member_battle[slot];
        // The first summary byte is restored from member_battle because set_limit_offer may have
        // cleared its bit 5 in the copy; the limit offer is then worked out anew.
        s.summary[0] = m.summary[0];
        s.summary[3] = m.summary[3];
        s.elements = uint16_t(m.elements[0] | m.elements[1]);
        s.value = m.value;
        set_limit_offer(slot);
        apply_accessory_status(slot, rec[CR_ACCESSORY]);
        prepare_command_list(slot);
        copy_first_command(slot);
        // A handicap status brings its own refresh through its battle event.
        if (!apply_arena_handicap(slot)) push_actor_refresh(slot);
    }
}

// Members who are down run no start script. The test relies on the party set-up having marked
// those with 0 HP.
void run_party_ai_start(void) {
    for (int32_t slot = 0; slot < BATTLE_PARTY_SLOTS; slot++)
        if (slot_present(slot) && !(combatants[slot].status & STATUS_DOWN))
            run_actor_ai(slot, 0, 0);
}

// Works out the target flags of each command and how many rows of four the menu needs, and edits
// the runtime entries in place. Flag bytes it sets to 0 are not restored by a later call.
void prepare_command_list(int32_t slot) {
    party_runtime_record *rt = runtime_of(slot);
    if (!rt) return;
    const combatant_display &d = combatant_displays[slot];
    rt->command_rows = 1;
    for (int32_t i = 0; i < PARTY_COMMAND_COUNT; i++) {
        party_command_entry &e = rt->commands[i];
        if (e.command == BATTLE_NONE) continue;
        const uint8_t *command = kernel_command_record(e.command);
        int32_t target = command ? command[COMMAND_TARGET] : 255;
        // A command without target flags of its own, 255, takes those of the member's summary:
        // 0x23 by default, or 0x03 once set_limit_offer has cleared bit 5.
        if (target == 255) target = party_battle_stats_records[slot].summary[0];
        // Must precede the value1 tests below: commands 24, 26 and 27 thereby count as having uses
        // and get 0x0C added when their flag byte is 7, so target flags 0x03 become 0x0F. Command
        // 25 is left out by name.
        if (e.command >= 24 && e.command <= 27) e.value1 = 255;
        // byte0 is the entry's flag byte (byte 1), value1 its uses (byte 4).
        if (e.byte0 == 7) {
            if (d.state_flags & DISPLAY_NO_LIMIT) e.byte0 = 0;
            if (e.value1 && e.command != 25) target |= 0x0C;
            if (e.command == 5 || e.command == 17) {
                target |= 0x10;
                if (e.value1) e.byte0 = 0;
            }
        }
        // The last used entry decides, since empty ones are skipped: entry 5 gives 2 rows, even
        // with gaps before it.
        rt->command_rows = uint8_t(i / 4 + 1);
        e.byte1 = uint8_t(target);
    }
    for (int32_t i = 0; i < PARTY_MAGIC_COUNT; i++) {
        party_ability_entry &e = rt->abilities[i];
        if (e.id == BATTLE_NONE) continue;
        const uint8_t *attack = kernel_attack_record(e.id);
        // Abilities whose attack lacks target bit 3 cannot keep a value1, so it is zeroed; one
        // without an attack record is left alone.
        if (attack && !(attack[ATTACK_TARGET] & 8)) e.value1 = 0;
    }
}

// Entry 0 stays, and entries 1 to 3 become empty, which leaves one row.
void reset_command_list(int32_t slot) {
    party_runtime_record *rt = runtime_of(slot);
    if (!rt) return;
    rt->command_rows = 1;
    for (int32_t i = 1; i <= 3; i++)
        rt->commands[i] = {255, 0, 0, 3, 0, 0};
}

// Needs a freshly loaded formation: each enemy_id is replaced by its index among the scene's
// kinds, so a second run would look up indices as if they were enemy ids.
void setup_enemy_combatants(void) {
    memset(enemy_kind_counts, 0, sizeof enemy_kind_counts);
    battle_vars.enemy_mask = 0;
    for (int32_t i = 0; i < BATTLE_FORMATION_SIZE; i++) {
        const int32_t actor = BATTLE_FIRST_ENEMY + i;
        combatant &c = combatants[actor];
        combatant_display &d = combatant_displays[actor];
        formation_placement &f = battle_scene.formation[i];
        // Clearing comes before the test for an empty place, so an unused actor keeps no script
        // memory, timers, statuses or attacks from the last battle.
        memset(battle_ai_memory.locals[actor], 0, AI_LOCAL_BLOCK_SIZE);
        c.id = BATTLE_NONE;
        c.formation_id = 0xFFFF;
        c.flags = 0;
        c.status = 0;
        c.hit_joint = BATTLE_NONE;
        held_actions[actor].queue = 255;
        memset(d.status_timers, 0, sizeof d.status_timers);
        memset(d.stat_modifiers, 0, sizeof d.stat_modifiers);
        for (enemy_attack_entry &e : enemy_attack_lists[i])
            e = {255, 0, 0, 3, {0, 0}};
        // The game texts find the enemy's name through its slot record (no record: none).
        put_le16(battle_slot_records + i * BATTLE_SLOT_RECORD_SIZE, 0xFFFF);
        if (f.enemy_id == -1) continue;
        int32_t kind = 0;
        while (kind < SCENE_KINDS && battle_scene.enemy_ids[kind] != uint16_t(f.enemy_id))
            kind++;
        // Writing -1 makes the place empty in the formation too, so it agrees with the combatant's
        // id.
        if (kind == SCENE_KINDS) {
            // No such enemy kind in the scene: nothing to set it up from.
            f.enemy_id = -1;
            continue;
        }
        c.formation_id = uint16_t(f.enemy_id);
        enemy_kind_counts[kind]++;
        f.enemy_id = int16_t(kind);
        c.id = uint8_t(kind);
        put_le16(battle_slot_records + i * BATTLE_SLOT_RECORD_SIZE, uint16_t(kind));
        uint8_t *rec = scene_enemy_record(kind);
        c.max_hp = c.hp = le32(rec + ENEMY_HP);
        c.max_mp = c.mp = le16(rec + ENEMY_MP);
        c.attack = rec[ENEMY_ATTACK];
        c.magic_attack = rec[ENEMY_MAGIC_ATTACK];
        // Both defences are stored halved in the scene record: a byte of 60 gives 120 in battle.
        c.defense = uint16_t(rec[ENEMY_DEFENSE] * 2);
        c.magic_defense = uint16_t(rec[ENEMY_MAGIC_DEFENSE] * 2);
        c.evade = rec[ENEMY_EVADE];
        c.speed = rec[ENEMY_SPEED];
        c.luck = rec[ENEMY_LUCK];
        c.level = rec[ENEMY_LEVEL];
        c.resist_class = rec[ENEMY_RESIST_CLASS];
        c.money_reward = le32(rec + ENEMY_MONEY);
        c.exp_reward = le32(rec + ENEMY_EXP);
        c.target_class = 1;
        c.enemy_marker = 1;
        c.reaction_class = 2;
        c.idle_pose = 0;
        c.previous_status = 0;
        c.carried_money = 0;
        c.carried_item = 0xFFFF;
        // Only the low five placement flags become combatant flags. Among them setup_battle_layout
        // looks for COMBATANT_SPLIT.
        c.flags = f.placement_flags & 0x1F;
        c.row = f.row;
        d.enemy_record = rec;
        d.linked_actor = BATTLE_NONE;
        d.accessory_kind = BATTLE_NONE;
        d.name_letter = BATTLE_NONE;
        // The record's mask has the opposite sense of status_guard, so it is inverted: a 0 bit in
        // the record becomes a guarded status.
        d.status_guard = ~le32(rec + ENEMY_IMMUNITY);
        battle_vars.enemy_mask |= uint16_t(1u << actor);
        // Counts earlier places with the same enemy, so three alike get 0, 1 and 2. Empty places
        // hold 0xFFFF and never match.
        c.instance = 0;
        for (int32_t j = 0; j < i; j++)
            if (combatants[BATTLE_FIRST_ENEMY + j].formation_id == c.formation_id) c.instance++;
        for (int32_t k = 0; k < 3; k++) {
            const uint16_t attack_id = le16(rec + ENEMY_ATTACK_IDS + 2 * k);
            if (attack_id == 0xFFFF) continue;
            const int32_t j = scene_attack_index(attack_id);
            // An attack id the scene does not hold leaves the entry empty, as does 0xFFFF above.
            if (j == SCENE_ATTACKS) continue;
            uint8_t target = battle_scene.attacks[j][ATTACK_TARGET];
            // Bit 1 is flipped for nonzero flags only: 1 becomes 3 and 3 becomes 1, while 0 stays
            // 0.
            if (target) target ^= 2;
            enemy_attack_lists[i][k] = {uint8_t(j), 0, target, 0, {0, 0}};
        }
        d.state_flags = 0;
    }
    // A second pass, because the number of each kind is known only once all places are filled.
    // Names get a letter only where a kind appears more than once.
    for (int32_t i = 0; i < BATTLE_FORMATION_SIZE; i++) {
        const combatant &c = combatants[BATTLE_FIRST_ENEMY + i];
        if (c.id != BATTLE_NONE && enemy_kind_counts[c.id] > 1)
            combatant_displays[BATTLE_FIRST_ENEMY + i].name_letter = c.instance;
    }
    update_present_mask();
}

void prepare_enemy_ai(void) {
    for (int32_t i = 0; i < BATTLE_FORMATION_SIZE; i++) {
        const int32_t actor = BATTLE_FIRST_ENEMY + i;
        if (combatants[actor].id != BATTLE_NONE) run_actor_ai(actor, 0, 0);
    }
    // Runs after all start scripts, so the flags, pose and statuses kept here include what any of
    // them set. Equal previous and current statuses mean that those starting statuses do not show
    // up as a change.
    for (int32_t i = 0; i < BATTLE_FORMATION_SIZE; i++) {
        const int32_t actor = BATTLE_FIRST_ENEMY + i;
        combatant &c = combatants[actor];
        if (c.id == BATTLE_NONE) continue;
        battle_scene.formation[i].placement_flags = c.flags;
        combatant_views[actor].pose = c.idle_pose;
        c.previous_status = c.status;
    }
}

// Sorts the actors into two sides and a split group and decides who has his back turned. For
// layout 2 the party rows are flipped, so a second call on the same flags would flip them back.
void setup_battle_layout(void) {
    const uint16_t enemies = battle_vars.enemy_mask;
    const uint16_t party = battle_vars.party_mask;
    // Slots 0 and 2 form side 0 by default and slot 1 is split off. With layout_byte 7 the set is
    // 2 instead, so slot 1 is side 0 and slots 0 and 2 are split off.
    const uint16_t split_set = battle_vars.layout_byte == 7 ? uint16_t(~0x5u & 0x7) : 0x5;
    const int32_t layout = battle_layout;
    static const int16_t messages[6] = {-1, 50, 51, 52, 53, -1};
    // Layouts 1 to 4 announce themselves with messages 50 to 53; 0 and 5 are silent, and so is
    // battle 982.
    if (layout < 6 && messages[layout] >= 0 && battle_vars.battle_id != 982)
        queue_message_record(messages[layout]);
    uint16_t back = 0, side0 = 0, side1 = 0, split = 0;
    switch (layout) {
    case 0:
        back = enemies, side0 = party, side1 = enemies;
        break;
    case 1:
        side0 = party, side1 = enemies;
        break;
    case 2:
        back = party, side0 = enemies, side1 = party;
        break;
    case 4:
        side1 = party;
        for (int32_t a = BATTLE_FIRST_ENEMY; a < BATTLE_ACTORS; a++) {
            if (!(enemies >> a & 1)) continue;
            // The enemy's own split flag is read here, before the loop below clears and rewrites
            // it for every actor.
            if (combatants[a].flags & COMBATANT_SPLIT)
                split |= uint16_t(1u << a);
            else
                side0 |= uint16_t(1u << a);
        }
        // Party slot 1 and the split enemies turn their backs; in battle 982 no party member does.
        back = uint16_t((party & 2) | split);
        if (battle_vars.battle_id == 982) back &= uint16_t(~party);
        break;
    default: // 3 and 5
        side0 = party & split_set;
        side1 = enemies;
        split = party & uint16_t(~split_set);
        back = split;
        for (int32_t i = 0; i < BATTLE_FORMATION_SIZE; i++)
            if ((enemies >> (BATTLE_FIRST_ENEMY + i) & 1) && battle_scene.formation[i].z >= 0)
                back |= uint16_t(1u << (BATTLE_FIRST_ENEMY + i));
        break;
    }
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        uint32_t &flags = combatants[a].flags;
        flags &= ~(COMBATANT_SPLIT | COMBATANT_BACK_TURNED);
        if (split >> a & 1) flags |= COMBATANT_SPLIT;
        if (back >> a & 1) flags |= COMBATANT_BACK_TURNED;
    }
    for (int32_t a = 0; a < BATTLE_PARTY_SLOTS; a++) {
        uint32_t &flags = combatants[a].flags;
        // Layout 2 swaps front and back rows, layouts above 2 put everyone in the front row, and 0
        // and 1 keep the saved rows.
        if (layout == 2)
            flags ^= COMBATANT_BACK_ROW;
        else if (layout > 2)
            flags &= ~COMBATANT_BACK_ROW;
        combatant_views[a].row = (flags & COMBATANT_BACK_ROW) ? 1 : 0;
    }
    side_masks[0] = side0;
    side_masks[1] = side1;
    side_masks[2] = split;
}

// One code range covers four tables: 130 is weapon 2 and 300 is accessory 12. Codes from 320 up
// and missing records keep the defaults, target kind 0 and flags 11.
void battle_item_kind(int32_t code, battle_item_entry *entry) {
    entry->target_kind = 0;
    entry->flags = 11;
    const uint8_t *rec = nullptr;
    if (code < 128 && (rec = kernel_item_record(code))) {
        entry->target_kind = rec[ITEM_TARGET_KIND];
        entry->flags = rec[ITEM_USABLE] & 0xB;
    } else if (code >= 128 && code < 256 && (rec = kernel_weapon_record(code - 128))) {
        entry->target_kind = rec[WEAPON_TARGET_KIND];
        entry->flags = rec[WEAPON_USABLE] & 0xB;
    } else if (code >= 256 && code < 288 && (rec = kernel_armour_record(code - 256))) {
        entry->target_kind = 3;
        entry->flags = rec[ARMOUR_USABLE] & 0xB;
    } else if (code >= 288 && code < 320 && (rec = kernel_accessory_record(code - 288))) {
        entry->target_kind = 3;
        entry->flags = rec[ACCESSORY_USABLE] & 0xB;
    }
}

// Entries keep their saved positions, gaps included, so index i means the same place in both
// inventories.
void build_battle_inventory(void) {
    int32_t last = -1;
    for (int32_t i = 0; i < BATTLE_INVENTORY_SIZE; i++) {
        const uint16_t word = inventory_get(i);
        battle_item_entry &e = battle_inventory[i];
        e = {0xFFFF, 0, 0, 11, 0};
        if (word == 0xFFFF) continue;
        // The low 9 bits are the code and the upper 7 the count: 0x0602 is 3 of item 2.
        e.code = word & 0x1FF;
        e.count = uint8_t(word >> 9);
        battle_item_kind(e.code, &e);
        last = i;
    }
    // Two entries share a line and the last used one decides: last index 6 gives 4 lines. An empty
    // inventory gives 0, raised to the minimum of 3.
    const int32_t lines = (last + 2) / 2;
    battle_inventory_lines = lines < 3 ? 3 : lines;
}

// A list starts at index 0 and after each step 8: steps 1, 8, 3, 8, 2 give starts 0, 2 and 4. A
// closing 8 at the very end starts no new list, and starts beyond DAMAGE_STEP_LISTS are dropped.
// Starts are kept in bytes, so they must stay below 256.
void build_damage_step_index(const uint8_t *steps, int32_t size) {
    damage_step_list_count = 0;
    memset(damage_step_index, 0, sizeof damage_step_index);
    for (int32_t i = 0; i < size && damage_step_list_count < DAMAGE_STEP_LISTS; i++)
        if (i == 0 || steps[i - 1] == 8) damage_step_index[damage_step_list_count++] = uint8_t(i);
}
