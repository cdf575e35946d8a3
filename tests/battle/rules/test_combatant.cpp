// Setting up the combatants from a synthetic game state and scene.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/battle.h"
#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/arena.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/scene_load.h"
#include "bytes/bytes.h"
#include "menu/game_state.h"
#include "menu/party.h"

namespace {

// Clears the globals that the set-up functions read and write and fills in neutral values, so that
// a test states just what matters to it. A test places members with member(), or enemies in the
// scene's formation, adds the kernel bytes it needs, and then calls the set-up function; changes
// made after that call are not seen until a refresh or another set-up.
class combatant_setup : public ::testing::Test {
  protected:
    void SetUp() override {
        game_state_clear();
        memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
        memset(combatant_displays, 0, sizeof combatant_displays);
        memset(party_battle_records, 0, sizeof party_battle_records);
        memset(party_runtime, 0, sizeof party_runtime);
        // With the whole rule area at zero, a test writes just the kernel bytes whose effect it
        // checks.
        memset(kernel_battle_rules(), 0, KB_END);
        reset_action_queue();
        reset_battle_gauges();
        reset_battle_arena(); // a handicap left by an earlier arena would act on a refresh
        battle_flags = 0;
        speed_divisor = 0;
        // Each record holds its own index as its id, so character n is found in record n, and an
        // id without a record can be used for an unknown character.
        for (int r = 0; r < CHARACTER_RECORD_COUNT; r++) {
            uint8_t *rec = character_record(r);
            memset(rec, 0, CHARACTER_RECORD_SIZE);
            rec[CR_ID] = uint8_t(r);
            rec[CR_ROW] = 1; // front row
            rec[CR_ARMOUR] = 0;
            // 255 is no accessory. Left at 0, accessory 0 could add its status to the ones the
            // tests expect.
            rec[CR_ACCESSORY] = 255;
            // All bits set is an empty orb slot. A slot of zero would name orb 0, as the low byte
            // is the orb's id.
            for (int i = 0; i < CR_ORB_SLOT_COUNT; i++)
                put_le32(rec + CR_ORB_SLOTS + 4 * i, 0xFFFFFFFF);
        }
        for (int s = 0; s < 3; s++) {
            reset_member_battle_data(s);
            // Id 255 is an empty entry in the command and ability lists, where 0 would read as an
            // id of its own.
            for (party_command_entry &e : party_runtime[s].commands)
                e = {255, 0, 0, 1, 0, 0};
            for (party_ability_entry &e : party_runtime[s].abilities)
                e.id = 255;
            memset(party_runtime[s].special_tables, 255, 6);
        }
        clear_battle_scene();
        for (combatant &c : combatants)
            c.id = BATTLE_NONE;
    }
    // The set-up leaves its results in globals that outlive the fixture, so the scene, the layout
    // and the runtime records are emptied for whatever test runs next.
    void TearDown() override {
        clear_battle_scene();
        battle_layout = 0;
        memset(party_runtime, 0, sizeof party_runtime);
        game_state_clear();
    }
    // Character id `id` in party slot `slot` with the runtime values of a live member.
    uint8_t *member(int slot, int id, int hp, int speed_base) {
        // The party slot holds the id alone and the set-up looks up the record by it. The record
        // is returned so that the caller can change more of its bytes before the set-up runs.
        game_state[GS_PARTY_SLOTS + slot] = uint8_t(id);
        uint8_t *rec = character_record(id);
        rec[CR_LEVEL] = 20;
        // This base value goes into the speed divisor. The combatant's own speed comes from
        // stats[4], which is 30 for every member made here.
        rec[CR_BASE_STATS + 4] = uint8_t(speed_base);
        party_runtime_record &rt = party_runtime[slot];
        rt.current_hp = int16_t(hp);
        rt.max_hp = 500;
        rt.current_mp = 40;
        rt.max_mp = 60;
        rt.stats[4] = 30;
        rt.stats[5] = 12;
        rt.derived[0] = 0x1234; // the low byte is the attack
        // The values all differ, so a mix-up shows: 70 has to arrive as the defense and 25 as the
        // magic attack.
        rt.derived[1] = 70;
        rt.derived[2] = 25;
        rt.derived[3] = 80;
        return rec;
    }
};

TEST_F(combatant_setup, party_members_from_their_character_records) {
    uint8_t *rec = member(0, 2, 0, 31);
    // 0x3F & 0x30 leaves 0x30, and the HP of 0 given above adds bit 0, which makes 0x31. Bits 1 to
    // 3 must not come into the battle.
    rec[CR_STATUS] = 0x3F;
    rec[CR_ROW] = 0; // back row
    member(2, 5, 300, 40);
    game_state[GS_PARTY_SLOTS + 1] = 255;
    party_runtime[2].derived[0] = 0x0100; // low byte 0 becomes 1
    party_runtime[2].orb_flags = ORB_FLAG_SWAP_HP_MP;
    setup_party_combatants();
    const combatant &a = combatants[0];
    EXPECT_EQ(a.id, 2);
    EXPECT_EQ(a.instance, 18);
    EXPECT_EQ(a.status, 0x31u) << "bits 4-5 kept, down at HP 0";
    EXPECT_EQ(a.flags, COMBATANT_ACTING | COMBATANT_BACK_ROW);
    EXPECT_EQ(a.attack, 0x34);
    EXPECT_EQ(a.magic_attack, 25);
    EXPECT_EQ(a.defense, 70);
    EXPECT_EQ(a.speed, 30);
    EXPECT_EQ(a.luck, 12);
    EXPECT_EQ(a.max_hp, 500u);
    EXPECT_EQ(a.reaction_class, 8);
    EXPECT_EQ(a.target_class, 5);
    EXPECT_EQ(a.resist_class, 16);
    EXPECT_EQ(a.carried_item, 0xFFFF);
    EXPECT_EQ(combatant_displays[0].state_flags & DISPLAY_NOTHING_TO_STEAL,
              DISPLAY_NOTHING_TO_STEAL);
    EXPECT_EQ(combatants[1].id, BATTLE_NONE);
    EXPECT_EQ(combatant_views[1].character_id, BATTLE_NONE);
    EXPECT_EQ(combatants[2].attack, 1);
    // The swap flag exchanges the caps: slot 2 has 999 for HP and 9999 for MP, while slot 0,
    // without the flag, keeps 9999 for HP.
    EXPECT_EQ(party_battle_records[2].hp_cap, 999);
    EXPECT_EQ(party_battle_records[2].mp_cap, 9999);
    EXPECT_EQ(party_battle_records[0].hp_cap, 9999);
    // One bit per actor: slots 0 and 2 are filled, slot 1 is not.
    EXPECT_EQ(battle_vars.party_mask, 0x0005);
    EXPECT_EQ(battle_vars.present_mask, 0x0005);
    // The average of the members' speed bases, rounded to the nearest, plus 50: 72 / 2 + 50 = 86.
    // The empty slot does not count in the division.
    EXPECT_EQ(speed_divisor, (31 + 40 + 1) / 2 + 50);
}

TEST_F(combatant_setup, an_unknown_character_leaves_its_slot_empty_and_uncounted) {
    member(0, 3, 100, 20);
    game_state[GS_PARTY_SLOTS + 1] = 9; // no record holds id 9
    game_state[GS_PARTY_SLOTS + 2] = 255;
    setup_party_combatants();
    EXPECT_EQ(combatants[1].id, BATTLE_NONE);
    // If the unknown id were counted as a member, the average would be (20 + 1) / 2 = 10 and the
    // divisor 60.
    EXPECT_EQ(speed_divisor, 20 + 50);
    // With nobody in the party the divisor stays as it was.
    game_state[GS_PARTY_SLOTS + 0] = 255;
    setup_party_combatants();
    EXPECT_EQ(speed_divisor, 70);
    EXPECT_EQ(battle_vars.party_mask, 0);
}

TEST_F(combatant_setup, limits_only_for_levels_1_to_4) {
    // The index is the level less 1. Levels 0 and 5 lie outside the four and give 255, no limit.
    struct {
        int level, index;
    } cases[] = {{0, 255}, {1, 0}, {4, 3}, {5, 255}};
    for (const auto &c : cases) {
        // Emptied for each case, so that a value left by the case before cannot pass for this
        // one's.
        party_battle_records[0] = {};
        uint8_t *rec = member(0, 1, 100, 20);
        rec[14] = uint8_t(c.level);
        rec[15] = 200;
        // The table has four entries of 4 bytes for each character, so character 1 at level 4
        // reads entry 1 * 4 + 3 = 7, at byte 28.
        put_le32(kernel_battle_rules() + KB_LIMIT_DATA + (1 * 4 + 3) * 4, 0xABCD);
        setup_party_combatants();
        EXPECT_EQ(party_battle_records[0].limit_index, c.index) << c.level;
        if (c.index != 255) {
            EXPECT_EQ(party_battle_records[0].limit_value, 200);
            // The gauge display holds the value shifted up by 8 bits: 200 becomes 51200.
            EXPECT_EQ(party_gauge_displays[0].limit_display, 200 << 8);
        }
    }
    // The last case was level 5, so nothing was read although the table's entry for level 4 is
    // filled. The same member at level 4 then gets it.
    EXPECT_EQ(party_battle_records[0].limit_data, 0u);
    uint8_t *rec = member(0, 1, 100, 20);
    rec[14] = 4;
    setup_party_combatants();
    EXPECT_EQ(party_battle_records[0].limit_data, 0xABCDu);
}

TEST_F(combatant_setup, learned_limits_count_from_the_growth_record) {
    uint8_t *rec = member(0, 1, 100, 20);
    rec[14] = 1;
    put_le16(rec + 34, 0x0004); // learned: entry 2 of the limit list
    uint8_t *growth = kernel_battle_rules() + KB_GROWTH + 1 * KB_GROWTH_SIZE;
    memset(growth + GROWTH_LIMITS, 255, 12);
    // The growth record stores a limit id with 128 added, so 228 stands for id 100 and 229 for
    // 101. The place in this list is the bit tested in the learned word: 0x0004 has bit 2 but not
    // bit 3, so 100 counts and 101 does not.
    growth[GROWTH_LIMITS + 2] = 128 + 100;
    growth[GROWTH_LIMITS + 3] = 128 + 101;
    uint8_t *block = party_runtime[0].special_tables;
    block[0] = 100;
    block[1] = 101; // not learned
    block[2] = 255;
    // Byte 12 of the block's first record, the place where an attack record has its target byte.
    // The set-up copies it to the block's target list.
    block[LIMIT_BLOCK_RECORDS + 12] = 0x21;
    setup_party_combatants();
    EXPECT_EQ(block[LIMIT_BLOCK_COUNT], 1);
    EXPECT_EQ(block[LIMIT_BLOCK_TARGETS], 0x21);
}

TEST_F(combatant_setup, orb_summary_ors_the_enemy_skill_orbs) {
    uint8_t *rec = member(0, 4, 100, 20);
    kernel_orb_record(9)[ORB_KIND] = 0x17; // kind 7 in the low nibble
    kernel_orb_record(10)[ORB_KIND] = 0x03;
    // A slot word has the orb's id in the low byte and a 24-bit value above it. Orb 9, of kind 7,
    // is in two slots with different bits, and orb 10, of another kind, has bits that must not
    // show up.
    put_le32(rec + CR_ORB_SLOTS + 4 * 2, 9 | 0x000500u << 8);
    put_le32(rec + CR_ORB_SLOTS + 4 * 9, 9 | 0x030000u << 8);
    put_le32(rec + CR_ORB_SLOTS + 4 * 3, 10 | 0x000077u << 8);
    setup_party_combatants();
    // 0x000500 | 0x030000 = 0x030500, with bit 31 set on top. The 0x77 of the kind 3 orb is
    // missing.
    EXPECT_EQ(party_battle_records[0].orb_summary, 0x80030500u);
    EXPECT_EQ(party_battle_records[0].start_orb_summary, 0x80030500u);
}

TEST_F(combatant_setup, a_following_battle_refreshes_the_members_from_their_records) {
    uint8_t *rec = member(0, 6, 300, 20);
    game_state[GS_PARTY_SLOTS + 1] = game_state[GS_PARTY_SLOTS + 2] = 255;
    setup_party_combatants();
    // Written to the character record while the runtime record still says 300 HP and 40 MP, so the
    // checks show which of the two the refresh reads.
    put_le16(rec + CR_CURRENT_HP, 120);
    put_le16(rec + CR_CURRENT_MP, 7);
    rec[CR_LEVEL] = 21;
    // Emptied so that the count below is of records queued by the refresh and not by the set-up.
    reset_action_queue();
    refresh_party_combatants();
    EXPECT_EQ(combatants[0].hp, 120u);
    EXPECT_EQ(combatants[0].mp, 7);
    EXPECT_EQ(combatant_displays[0].shown_hp, 120);
    EXPECT_EQ(combatants[0].level, 21);
    ASSERT_EQ(action_count, 1);
    EXPECT_EQ(action_records[0].type, ACTION_TYPE_POSE);
    EXPECT_EQ(action_records[0].actor, 0);
    // A handicap that applies a status refreshes the member through its own event, with
    // no second pose record; a heal alone applies no status.
    struct handicap_case {
        // The record count is the reverse of what apply_arena_handicap returns: bit 1 applies a
        // status, so 0x02 and 0x12 leave no pose record, while the heal bit 0x10 alone leaves one.
        uint16_t bits;
        int32_t records;
    } cases[] = {{0x02, 0}, {0x10, 1}, {0x12, 0}};
    for (const handicap_case &c : cases) {
        SCOPED_TRACE(c.bits);
        arena_handicap_bits = c.bits;
        reset_action_queue();
        refresh_party_combatants();
        EXPECT_EQ(action_count, c.records);
    }
    arena_handicap_bits = 0;
}

TEST_F(combatant_setup, accessory_kinds_grant_their_status) {
    struct {
        int kind;
        // guard holds the status bits that are protected from then on. Kinds 0 to 3 guard the bit
        // they give; kind 6 gives bits 16 and 17 and guards neither.
        uint32_t status, guard;
    } cases[] = {{0, 0x100, 0x100},
                 {1, 0x800000, 0x800000},
                 {2, 0x200000, 0x200000},
                 {3, 0x40000, 0x40000},
                 {4, 0, 0},
                 {6, 0x30000, 0},
                 {7, 0, 0}};
    member(0, 0, 100, 20);
    setup_party_combatants();
    for (const auto &c : cases) {
        // The same accessory 3 is given another kind for each case. Status, guard and resist class
        // are put back too, or the bits of earlier cases would add up.
        kernel_accessory_record(3)[ACCESSORY_KIND] = uint8_t(c.kind);
        combatants[0].status = 0;
        combatant_displays[0].status_guard = 0;
        combatants[0].resist_class = 16;
        apply_accessory_status(0, 3);
        EXPECT_EQ(combatants[0].status, c.status) << c.kind;
        EXPECT_EQ(combatant_displays[0].status_guard, c.guard) << c.kind;
        EXPECT_EQ(combatant_displays[0].accessory_kind, c.kind);
        // Kind 2 also changes the resist class, to 255; the other kinds leave the 16 set above.
        EXPECT_EQ(combatants[0].resist_class, c.kind == 2 ? 255 : 16);
    }
    // Taking the accessory off removes what it granted.
    apply_accessory_status(0, 255);
    EXPECT_EQ(combatants[0].status, 0u);
    EXPECT_EQ(combatant_displays[0].accessory_kind, 255);
}

TEST_F(combatant_setup, enemies_by_formation_with_instances_and_letters) {
    battle_scene.enemy_ids[0] = 100;
    battle_scene.enemy_ids[1] = 101;
    // Ids 100 and 101 are the scene's enemy kinds 0 and 1, 555 is no kind of this scene and -1 is
    // an empty place. Formation place i becomes actor 4 + i.
    const int16_t ids[6] = {100, 101, 100, 555, -1, 100};
    for (int i = 0; i < 6; i++) {
        battle_scene.formation[i].enemy_id = ids[i];
        battle_scene.formation[i].placement_flags = 0xFF;
        battle_scene.formation[i].row = uint8_t(i);
    }
    uint8_t *rec = scene_enemy_record(0);
    put_le32(rec + ENEMY_HP, 777);
    rec[ENEMY_DEFENSE] = 40;
    rec[ENEMY_LEVEL] = 9;
    put_le32(rec + ENEMY_IMMUNITY, 0x0000FFFF);
    // The record's list is 300, a gap and 301. Each id is looked up among the scene's attack ids,
    // which gives the indices 3 and 4; the gap keeps its place as index 255, so 301 stays third.
    put_le16(rec + ENEMY_ATTACK_IDS, 300);
    put_le16(rec + ENEMY_ATTACK_IDS + 2, 0xFFFF);
    put_le16(rec + ENEMY_ATTACK_IDS + 4, 301);
    battle_scene.attack_ids[3] = 300;
    battle_scene.attacks[3][12] = 0x03;
    battle_scene.attack_ids[4] = 301;
    battle_scene.attacks[4][12] = 0x00;
    setup_enemy_combatants();
    const int kinds[6] = {0, 1, 0, 255, 255, 0};
    // An instance counts the earlier enemies of the same kind, so kind 0 at places 0, 2 and 5 gets
    // 0, 1 and 2. Letters run the same way, but a kind that occurs once, such as 101, gets 255, no
    // letter.
    const int instances[6] = {0, 0, 1, 0, 0, 2};
    const int letters[6] = {0, 255, 1, 255, 255, 2};
    for (int i = 0; i < 6; i++) {
        const combatant &c = combatants[4 + i];
        EXPECT_EQ(c.id, kinds[i]) << i;
        if (kinds[i] == 255) continue;
        EXPECT_EQ(combatant_displays[4 + i].name_letter, letters[i]) << i;
        EXPECT_EQ(c.instance, instances[i]) << i;
        // The low five bits of the placement flags come through: 0xFF & 0x1F = 0x1F.
        EXPECT_EQ(c.flags, 0x1Fu);
        EXPECT_EQ(c.row, i);
        // The set-up writes the kind over the enemy id, so afterwards the formation holds 0 and 1
        // where 100 and 101 stood.
        EXPECT_EQ(battle_scene.formation[i].enemy_id, kinds[i]);
    }
    // The game texts name enemies by their slot records.
    EXPECT_EQ(le16(battle_slot_records + 2 * BATTLE_SLOT_RECORD_SIZE), 0);
    EXPECT_EQ(le16(battle_slot_records + 1 * BATTLE_SLOT_RECORD_SIZE), 1);
    EXPECT_EQ(le16(battle_slot_records + 3 * BATTLE_SLOT_RECORD_SIZE), 0xFFFF);
    // The unmatched enemy id is an empty entry, not a read of a missing kind.
    EXPECT_EQ(battle_scene.formation[3].enemy_id, -1);
    EXPECT_EQ(combatants[7].formation_id, 0xFFFF);
    // Bits 4, 5, 6 and 9, or 0x0270: actors 7 and 8 are the unknown and the empty place.
    EXPECT_EQ(battle_vars.enemy_mask, (1 << 4) | (1 << 5) | (1 << 6) | (1 << 9));
    const combatant &a = combatants[4];
    EXPECT_EQ(a.hp, 777u);
    // The record's 40, doubled.
    EXPECT_EQ(a.defense, 80);
    EXPECT_EQ(a.level, 9);
    EXPECT_EQ(a.hit_joint, 255);
    EXPECT_EQ(a.target_class, 1);
    EXPECT_EQ(a.reaction_class, 2);
    // The guard is the immunity word inverted: a bit that is set in 0x0000FFFF leaves the enemy
    // open to that status, and a clear one protects it.
    EXPECT_EQ(combatant_displays[4].status_guard, 0xFFFF0000u);
    EXPECT_EQ(combatant_displays[4].enemy_record, rec);
    EXPECT_EQ(enemy_attack_lists[0][0].attack_index, 3);
    // 0x03 ^ 0x02 = 0x01.
    EXPECT_EQ(enemy_attack_lists[0][0].target, 0x01); // bit 1 inverted
    EXPECT_EQ(enemy_attack_lists[0][1].attack_index, 255);
    EXPECT_EQ(enemy_attack_lists[0][2].attack_index, 4);
    EXPECT_EQ(enemy_attack_lists[0][2].target, 0x00); // a zero target stays
    EXPECT_EQ(enemy_attack_lists[0][2].state, 0);
    EXPECT_EQ(enemy_attack_lists[0][3].state, 3);
}

TEST_F(combatant_setup, layouts_set_sides_and_back_turned_groups) {
    // Three members, actors 0 to 2, against two enemies, actors 4 and 5.
    battle_vars.party_mask = 0x0007;
    battle_vars.enemy_mask = 0x0030;
    for (int a = 0; a < 10; a++)
        combatants[a].flags = COMBATANT_BACK_ROW;
    combatants[5].flags |= COMBATANT_SPLIT;
    battle_scene.formation[0].z = -10;
    battle_scene.formation[1].z = 0;
    struct {
        int layout, layout_byte;
        // Masks with one bit per actor: 0x0007 is the party and 0x0030 the enemies. Layout 2
        // exchanges the sides. Layouts 3 and 4 take a split group out of its side: 0x0007 without
        // 0x0002 leaves 0x0005, and 0x0030 without 0x0020 leaves 0x0010. Layout byte 7 is layout 3
        // with 4 added, which exchanges the party's two groups.
        uint16_t side0, side1, split, back;
        uint16_t party_row; // party back-row flags after
    } cases[] = {
        {0, 0, 0x0007, 0x0030, 0, 0x0030, 1},      {1, 1, 0x0007, 0x0030, 0, 0, 1},
        {2, 2, 0x0030, 0x0007, 0, 0x0007, 0},      {3, 3, 0x0005, 0x0030, 0x0002, 0x0022, 0},
        {3, 7, 0x0002, 0x0030, 0x0005, 0x0025, 0}, {4, 4, 0x0010, 0x0007, 0x0020, 0x0022, 0},
    };
    for (const auto &c : cases) {
        battle_layout = uint8_t(c.layout);
        battle_vars.layout_byte = uint8_t(c.layout_byte);
        // Set again for each case, because layouts 2 to 4 end with the party out of the back row
        // and the next case must not start from that.
        for (int a = 0; a < 3; a++)
            combatants[a].flags |= COMBATANT_BACK_ROW;
        combatants[5].flags |= COMBATANT_SPLIT; // the placement's split bit
        reset_action_queue();
        setup_battle_layout();
        EXPECT_EQ(side_masks[0], c.side0) << c.layout << "/" << c.layout_byte;
        EXPECT_EQ(side_masks[1], c.side1) << c.layout;
        EXPECT_EQ(side_masks[2], c.split) << c.layout;
        // Gathers the flag over all ten actors, so an actor turned by mistake fails the check too.
        uint16_t back = 0;
        for (int a = 0; a < 10; a++)
            if (combatants[a].flags & COMBATANT_BACK_TURNED) back |= uint16_t(1 << a);
        EXPECT_EQ(back, c.back) << c.layout << "/" << c.layout_byte;
        EXPECT_EQ(combatant_views[0].row, c.party_row) << c.layout;
        // Layouts 1-4 announce themselves with a battle message.
        EXPECT_EQ(action_count, c.layout >= 1 && c.layout <= 4 ? 1 : 0) << c.layout;
    }
}

TEST_F(combatant_setup, battle_inventory_kinds_and_shown_lines) {
    kernel_item_record(5)[ITEM_TARGET_KIND] = 2;
    kernel_item_record(5)[ITEM_USABLE] = 0xFF;
    kernel_weapon_record(1)[WEAPON_TARGET_KIND] = 6;
    kernel_weapon_record(1)[WEAPON_USABLE] = 0x04;
    kernel_armour_record(2)[ARMOUR_USABLE] = 0x01;
    for (int i = 0; i < BATTLE_INVENTORY_SIZE; i++)
        inventory_set(i, 0xFFFF);
    // An inventory word has the code in its low 9 bits and the count above them. Weapons start at
    // code 128 and armour at 256, so 129 is weapon 1 and 258 is armour 2.
    inventory_set(0, uint16_t(5 | 3 << 9));
    inventory_set(1, uint16_t(129 | 1 << 9));
    inventory_set(2, uint16_t(258 | 2 << 9));
    // Placed behind a gap: the number of lines follows the last used entry, 9, and not the four
    // entries in use.
    inventory_set(9, uint16_t(400 | 1 << 9));
    build_battle_inventory();
    EXPECT_EQ(battle_inventory[0].code, 5);
    EXPECT_EQ(battle_inventory[0].count, 3);
    EXPECT_EQ(battle_inventory[0].target_kind, 2);
    // Bit 2 of the record's byte does not come through: 0xFF & 0xB = 0xB, and in the same way the
    // weapon's 0x04 gives 0 and the armour's 0x01 stays 1.
    EXPECT_EQ(battle_inventory[0].flags, 0xB);
    EXPECT_EQ(battle_inventory[1].target_kind, 6);
    EXPECT_EQ(battle_inventory[1].flags, 0x0);
    EXPECT_EQ(battle_inventory[2].target_kind, 3);
    EXPECT_EQ(battle_inventory[2].flags, 0x1);
    EXPECT_EQ(battle_inventory[9].target_kind, 0);
    EXPECT_EQ(battle_inventory[9].flags, 11);
    EXPECT_EQ(battle_inventory[3].code, 0xFFFF);
    EXPECT_EQ(battle_inventory[3].flags, 11);
    EXPECT_EQ(battle_inventory_lines, 5); // (9 + 2) / 2
    for (int i = 0; i < BATTLE_INVENTORY_SIZE; i++)
        inventory_set(i, 0xFFFF);
    build_battle_inventory();
    // An empty inventory still has 3 lines, the least there is.
    EXPECT_EQ(battle_inventory_lines, 3);
}

// The battle's command list as the battle menu gets it: set up with the member, then
// rebuilt for the menu; and again in an arena chain's following battle, where the limit
// is no longer offered. Entries in the runtime record's layout: {id, flag byte, target
// byte, state byte, uses (byte 4), byte 5}; the state byte's bit 4 is the menu's marker
// of an entry that can take every target.
TEST_F(combatant_setup, command_list_as_the_menu_gets_it) {
    member(0, 0, 100, 20);
    party_runtime_record &rt = party_runtime[0];
    // Copies six raw bytes over entry i, so the list passed in must have six values.
    auto put = [&](int i, std::initializer_list<uint8_t> bytes) {
        memcpy(&rt.commands[i], std::data(bytes), 6);
    };
    auto byte_of = [&](int i, int k) {
        return reinterpret_cast<const uint8_t *>(&rt.commands[i])[k];
    };
    // Byte 1 of a command record is its target byte. 0x09 and 0x01 are kept as the base to which
    // the rules add or from which they take bits.
    kernel_command_record(2)[1] = 0xFF; // takes the battle flag byte
    kernel_command_record(5)[1] = 0x09;
    kernel_command_record(7)[1] = 0x09;
    kernel_command_record(17)[1] = 0x01;
    kernel_command_record(25)[1] = 0x09;
    put(0, {1, 0, 0, 0, 0, 0});
    put(1, {2, 0, 0, 0, 0, 0});
    put(2, {7, 0, 0, 0, 2, 0});  // flag 0: the uses do not widen it
    put(4, {5, 7, 0, 0, 2, 0});  // 5 with uses: every target and 0x10; flag cleared
    put(5, {7, 7, 0, 0, 3, 0});  // uses: every target
    put(6, {7, 7, 0, 0, 0, 0});  // no uses: one target
    put(8, {17, 7, 0, 0, 0, 0}); // 17 without uses: 0x10, flag kept
    put(9, {25, 7, 0, 0, 3, 0}); // 24-27: uses 255, and 25 never takes every target

    struct entry_case {
        int index;
        uint8_t flag, target, marked;
    };
    auto expect_entries = [&](std::initializer_list<entry_case> cases) {
        // The rebuild is asked for by hand before each call, as the menu is not running here.
        combatant_displays[0].refresh_flags |= 1;
        rebuild_battle_command_list(0, 0);
        for (const entry_case &c : cases) {
            SCOPED_TRACE(c.index);
            EXPECT_EQ(byte_of(c.index, 1), c.flag);
            EXPECT_EQ(byte_of(c.index, 2), c.target);
            EXPECT_EQ(byte_of(c.index, 3) & 0x10, c.marked);
        }
    };
    setup_party_combatants();
    ASSERT_EQ(combatant_displays[0].state_flags & DISPLAY_NO_LIMIT, 0);
    // Read after the set-up, which fills it in, and compared with the target byte of command 2,
    // whose record says 0xFF.
    const uint8_t flag_byte = member_battle[0].summary[0];
    // 0x0C is the pair of bits for every target: 0x09 | 0x0C = 0x0D with uses, and 0x09 & ~0x0C =
    // 0x01 without. With 0x10 added, command 5 has 0x1D and command 17 has 0x11.
    expect_entries({{1, 0, flag_byte, 0},
                    {2, 0, 0x09, 0},
                    {4, 0, 0x09 | 0x0C | 0x10, 0x10},
                    {5, 7, 0x09 | 0x0C, 0x10},
                    {6, 7, 0x09 & ~0x0C, 0},
                    {8, 7, 0x01 | 0x10, 0},
                    {9, 7, 0x09, 0}});
    EXPECT_EQ(byte_of(9, 4), 255);
    EXPECT_EQ(rt.command_rows, 3); // the last entry, 9, is in row 9 / 4 + 1

    // The battle flag byte without bit 5: flag 7 is cleared, except where the menu's
    // rebuild gives 5 and 17 without uses their flag back.
    member_battle[0].summary[0] = 0x03;
    // The refresh is the path of a chain's following battle. It sets DISPLAY_NO_LIMIT, and command
    // 2 takes the new flag byte 0x03 as its target.
    refresh_party_combatants();
    ASSERT_EQ(combatant_displays[0].state_flags & DISPLAY_NO_LIMIT, DISPLAY_NO_LIMIT);
    expect_entries({{1, 0, 0x03, 0},
                    {5, 0, 0x09 | 0x0C, 0x10},
                    {6, 0, 0x09 & ~0x0C, 0},
                    {8, 7, 0x01 | 0x10, 0}});
}

TEST_F(combatant_setup, spells_keep_their_uses_only_where_the_attack_counts_them) {
    member(0, 0, 100, 20);
    party_runtime_record &rt = party_runtime[0];
    rt.abilities[3] = {3, 5, 9, 1, 1, 0, 0, 0};
    rt.abilities[4] = {4, 5, 9, 1, 1, 0, 0, 0};
    // Ability entries 3 and 4 differ in byte 12 of their attack records: 0x08 keeps the 9 uses,
    // and with 0x01 the set-up writes 0 over them.
    kernel_attack_record(3)[12] = 0x08;
    kernel_attack_record(4)[12] = 0x01;
    setup_party_combatants();
    EXPECT_EQ(rt.abilities[3].value1, 9);
    EXPECT_EQ(rt.abilities[4].value1, 0);
    // Training: the list keeps only its first command.
    reset_command_list(0);
    EXPECT_EQ(rt.command_rows, 1);
    EXPECT_EQ(rt.commands[1].command, 255);
}

TEST_F(combatant_setup, damage_step_lists_start_after_each_byte_8) {
    // The damage steps read the index: it is put back afterwards.
    uint8_t saved[DAMAGE_STEP_LISTS];
    memcpy(saved, damage_step_index, sizeof saved);
    const int32_t saved_count = damage_step_list_count;
    // A list starts at 0 and behind each 8: the 8s at 2, 4 and 5 give 3, 5 and 6. The list at 5 is
    // empty, as it begins with an 8. The 8 at 9 would give 10, which is past the end and is left
    // out.
    const uint8_t steps[10] = {1, 2, 8, 3, 8, 8, 4, 5, 6, 8};
    build_damage_step_index(steps, sizeof steps);
    EXPECT_EQ(damage_step_list_count, 4); // none starts past the string's end
    const int starts[4] = {0, 3, 5, 6};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(damage_step_index[i], starts[i]);
    // At most 16 lists.
    uint8_t eights[40];
    memset(eights, 8, sizeof eights);
    // Forty 8s would start forty lists, at 0 to 39; the index stops at 16.
    build_damage_step_index(eights, sizeof eights);
    EXPECT_EQ(damage_step_list_count, 16);
    // The checks above are EXPECTs, which do not leave the test when they fail, so this restore is
    // reached in any case. An ASSERT there would return early and leave the index spoiled for the
    // tests after it.
    memcpy(damage_step_index, saved, sizeof saved);
    damage_step_list_count = saved_count;
}

} // namespace
