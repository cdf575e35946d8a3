// Party derived statistics: recompute_member_stats and its command menu.
#include "main/party_stats.h"

#include <cstring>

#include "battle/battle.h"
#include "battle/init/kernel_tables.h"
#include "graphics/dx_dbg.h"
#include "main/orbs.h"
#include "menu/game_state.h"
#include "menu/party.h"

// Turns a party member's orbs into commands, magic, summons, statistics and HP and MP maxima.
// recompute_member_stats resets the shared stats_work, lets the orb functions add to it, then
// turns its totals into the slot's runtime record and writes the maxima to the character record.
// The order matters, since later stages read totals left by earlier ones. Base values come from
// the same record that receives the results, so a second run without a fresh base would add the
// bonuses twice.
member_work stats_work;

static int32_t clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

static void fill_ability_bytes(int32_t attack, party_ability_entry *e) {
    const uint8_t *rec = kernel_attack_record(attack);
    // Without a kernel record the entry keeps the two bytes it had.
    if (!rec) return;
    e->attack_byte_4 = attack_byte_4(rec);
    e->attack_byte_12 = attack_byte_12(rec);
}

void member_work_begin(int32_t slot, party_runtime_record *r) {
    member_work *w = &stats_work;
    memset(w, 0, sizeof *w);
    w->record = r;
    w->slot = slot;
    for (auto &e : w->commands)
        e.command = 255;
    for (auto &e : w->magic)
        e.magic = 255;
    for (auto &e : r->abilities) {
        e.id = 255;
        e.value1 = e.count = e.value2 = e.flags = 0;
    }
    for (auto &e : r->commands) {
        e.command = 255;
        e.empty = 1;
        e.value2 = 0;
    }
    memset(r->support, 0, sizeof r->support);
    // The totals build up in copies, so percentages apply to the base values and not to a partly
    // raised result.
    for (int32_t k = 0; k < 6; k++)
        w->stats[k] = r->stats[k];
    w->max_hp = r->max_hp;
    w->max_mp = r->max_mp;
    r->orb_flags = 0;
    for (int32_t k = 0; k < 4; k++)
        w->derived[k] = (int16_t)party_equip_byte(slot, k);
    add_command(1);
    add_command(4);
    r->contributions[0] = r->contributions[1] = r->contributions[2] = r->contributions[3] = 0;
    r->contribution_1b = 0;
    orb10_flag = 0;
    orb_describe_flag = 0;
}

// Returns the fixed position of a known command, the next open position for any other one, or -1
// when none is left. With both states at NONE, three other commands land in 1, 2 and 4, because
// each claim marks its state as present.
static int32_t command_menu_slot(int32_t command, party_runtime_record *r) {
    member_work *w = &stats_work;
    switch (command) {
    case 1:
    case 0x18:
    case 0x19:
    case 0x1A:
    case 0x1B:
        return 0;
    case 2:
    case 0x15:
        return 1;
    case 3:
    case 0x16:
        return 2;
    case 4:
    case 0x17:
        return 3;
    }
    if (w->magic_state == ABILITY_STATE_NONE) {
        w->magic_state = ABILITY_STATE_PRESENT;
        return 1;
    }
    if (w->summon_state == ABILITY_STATE_NONE) {
        w->summon_state = ABILITY_STATE_PRESENT;
        return 2;
    }
    for (int32_t i = 4; i < PARTY_COMMAND_COUNT; i++)
        if (r->commands[i].command == 255) return i;
    return -1;
}

void build_command_menu(void) {
    member_work *w = &stats_work;
    party_runtime_record *r = w->record;
    w->support_count = 0;
    int32_t count = 0;

    // Command 17 displaces command 5: that entry is blanked to 255, which the loop below skips, so
    // the other entries keep their indices.
    int32_t has_17 = 0;
    for (int32_t i = 0; i < w->command_count; i++)
        has_17 |= w->commands[i].command == 17;
    if (has_17)
        for (int32_t i = 0; i < w->command_count; i++)
            if (w->commands[i].command == 5) w->commands[i].command = 255;

    for (int32_t i = 0; i < w->command_count; i++) {
        int32_t command = w->commands[i].command;
        if (command == 255) continue;
        // The upgraded form replaces the command before the lookup, so the kernel bytes are also
        // those of 0x15 or 0x16.
        if (command == 2 && w->magic_state == ABILITY_STATE_UPGRADED) command = 0x15;
        if (command == 3 && w->summon_state == ABILITY_STATE_UPGRADED) command = 0x16;
        int32_t slot = command_menu_slot(command, r);
        if (slot < 0) {
            debug_printf("ERROR: COMMAND MENU FULL, COMMAND %d DROPPED\n", (int)command);
            continue;
        }
        party_command_entry *e = &r->commands[slot];
        const uint8_t *rec = kernel_command_record(command);
        e->command = (uint8_t)command;
        e->byte0 = rec ? command_byte(0, rec) : 0xFF;
        e->byte1 = rec ? command_byte(1, rec) : 0xFF;
        e->empty = 0;
        e->value1 = w->commands[i].value1;
        e->value2 = w->commands[i].value2;
        count++;
    }
    // Rows of four, rounded up: 4 commands give 1 row, 5 give 2.
    r->command_rows = (uint8_t)((count - 1) / 4 + 1);
}

void recompute_member_stats(int32_t slot) {
    party_runtime_record *r = party_runtime_ptr(slot);
    uint8_t *c = party_character_record(slot);
    // An empty slot returns before stats_work is touched, so the last member's working state
    // stays.
    if (!r || !c) return;
    member_work *w = &stats_work;
    member_work_begin(slot, r);

    for (int32_t i = 0; i < 16; i++)
        w->orb_words[i] = cr_orb_word(i, c);
    for (int32_t i = 0; i < 16; i++)
        apply_orb_effect(w->orb_words[i]);

    const uint8_t *armour_kinds = party_armour_data(slot);
    // Words 0 to 7 belong to the weapon and 8 to 15 to the armour, taken as neighbouring pairs: k
    // = 1 joins words 2 and 3 here, 10 and 11 below.
    for (int32_t k = 0; k < 4; k++)
        apply_orb_pair(r->weapon_copy[WEAPON_SLOT_KINDS + 2 * k],
                       r->weapon_copy[WEAPON_SLOT_KINDS + 2 * k + 1], w->orb_words[2 * k],
                       w->orb_words[2 * k + 1], 0);
    for (int32_t k = 0; k < 4; k++)
        apply_orb_pair(armour_kinds[2 * k], armour_kinds[2 * k + 1], w->orb_words[8 + 2 * k],
                       w->orb_words[9 + 2 * k], 1);

    for (int32_t i = 0; i < PARTY_MAGIC_COUNT; i++) {
        party_ability_entry *e = &r->abilities[i];
        const magic_scratch_entry *m = &w->magic[i];
        e->id = m->magic;
        if (m->magic != 255) fill_ability_bytes(m->magic, e);
        e->value1 = m->value;
        e->count = m->count;
        e->value2 = m->value2;
        e->flags = m->flags;
    }

    build_command_menu();

    for (int32_t s = 0; s < PARTY_SUMMON_COUNT; s++) {
        party_ability_entry *e = &r->abilities[PARTY_SUMMON_FIRST + s];
        e->value1 = w->summon_uses[s];
        e->count = w->summon_support_count[s];
        e->value2 = w->summon_support_value[s];
    }

    // Statistics after the orbs. Products are formed in full width and clamped, so that
    // a damaged base maximum cannot wrap the 16-bit accumulators.
    for (int32_t k = 0; k <= 10; k++)
        if (w->percent[k] > 100) w->percent[k] = 100;
    if (w->percent[10] > 32) w->percent[10] = 32;
    // A non-negative addition keeps its low byte, so 260 counts as 4, while a negative one stays
    // whole and lowers the statistic.
    for (auto &f : w->flat)
        if (f >= 0) f &= 0xFF;
    for (int32_t k = 0; k < 6; k++) {
        int32_t s = w->stats[k];
        // Base 50 with 20 percent and 5 flat gives 50 + 10 + 5 = 65; the division drops fractions.
        w->stats[k] = (int16_t)clamp(s + s * w->percent[k] / 100 + w->flat[k], 0, 255);
    }
    int32_t max_hp = w->max_hp + w->max_hp * w->percent[8] / 100;
    int32_t max_mp = w->max_mp + w->max_mp * w->percent[9] / 100;
    int32_t d1 = w->derived[0] + w->derived[0] * w->percent[6] / 100;
    int32_t d2 = w->derived[1] + w->derived[1] * w->percent[7] / 100;
    max_hp = clamp(max_hp, 0, 9999);
    max_mp = clamp(max_mp, 0, 999);
    for (int32_t k = 0; k < 6; k++)
        r->stats[k] = (uint8_t)w->stats[k];
    r->max_hp = (int16_t)max_hp;
    r->max_mp = (int16_t)max_mp;
    r->extra_a = (uint8_t)w->percent[10];
    r->extra_b = (uint8_t)w->percent[11];

    // Uses the finished statistics just stored, so a bonus to statistic 1 also raises this value.
    r->derived[0] = (int16_t)clamp(d1 + r->stats[0], 0, 255);
    r->derived[1] = (int16_t)clamp(d2 + r->stats[1], 0, 255);
    r->derived[2] = (int16_t)clamp(w->derived[2] + r->stats[2], 0, 255);
    r->derived[3] = (int16_t)clamp(w->derived[3] + r->stats[3], 0, 255);

    // Each modifier is capped before it is added, at 32 or 255, except the fourth, which goes in
    // as it is.
    r->contributions[0] =
        (uint8_t)(r->contributions[0] + (w->modifier[0] > 32 ? 32 : w->modifier[0]));
    r->contributions[1] =
        (uint8_t)(r->contributions[1] + (w->modifier[1] > 255 ? 255 : w->modifier[1]));
    r->contributions[2] =
        (uint8_t)(r->contributions[2] + (w->modifier[2] > 32 ? 32 : w->modifier[2]));
    r->contributions[3] = (uint8_t)(r->contributions[3] + w->modifier[3]);
    r->contribution_1b =
        (uint8_t)(r->contribution_1b + (w->modifier_1b > 255 ? 255 : w->modifier_1b));

    for (int32_t i = 0; i < 16; i++)
        apply_orb_after_effect(w->orb_words[i]);

    battle_module.sort_member_magic_list(slot);

    for (int32_t i = 0; i < PARTY_ENEMY_SKILL_FIRST; i++) {
        party_ability_entry *e = &r->abilities[i];
        int32_t q = e->flags >> 5;
        if (q == 0) continue;
        int32_t v = e->attack_byte_4;
        // The level field adds a tenth of the byte per level, plus one: 20 at level 3 becomes 20 +
        // 1 + 6 = 27.
        int32_t nv = v + 1 + v * q / 10;
        e->attack_byte_4 = (uint8_t)(nv > 255 ? 255 : nv);
    }

    // The swap comes before the floor of 10, so a maximum MP of 4 that becomes maximum HP is still
    // raised to 10.
    if (r->orb_flags & ORB_FLAG_SWAP_HP_MP) {
        int16_t t = r->max_hp;
        r->max_hp = r->max_mp;
        r->max_mp = t;
    }
    if (r->max_hp < 10) r->max_hp = 10;
    if (r->max_mp < 10) r->max_mp = 10;

    // Current values are only lowered to the new maximum, never raised, and the character record
    // is changed along with the runtime record so that the two agree.
    if (r->current_hp > r->max_hp) {
        r->current_hp = r->max_hp;
        cr_set_i16(CR_CURRENT_HP, r->current_hp, c);
    }
    if (r->current_mp > r->max_mp) {
        r->current_mp = r->max_mp;
        cr_set_i16(CR_CURRENT_MP, r->current_mp, c);
    }
    cr_set_i16(CR_MAX_HP, r->max_hp, c);
    cr_set_i16(CR_MAX_MP, r->max_mp, c);
}
