// Orb rules: every orb kind, linked support pairs, the command menu and its bound, orb
// levels, describe mode, party modifiers and the award of points.
#include "menu/party_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "support/capture.h"

namespace party_test {
namespace {

using orbs = party_fixture;

// An orb to define and equip in one step. The level is turned into points with points_for, and
// attributes that are not listed stay 255, which the effects treat as absent.
struct equipped {
    int32_t slot;
    int32_t id;
    uint8_t kind, sub;
    std::vector<uint8_t> attrs;
    int32_t level;
};

// A row of the table: the orbs to equip on slot 0's member and a check that runs after the
// recomputation. The check receives the fixture for helpers such as menu_command.
struct kind_case {
    const char *name;
    std::vector<equipped> orbs;
    std::function<void(party_fixture *)> check;
};

// Defines each orb record and writes the matching word into character record 0. It does not
// recompute, so the caller must do that before looking at results. A list may hold at most six
// attributes, the size of the array they are copied to.
void equip_all(party_fixture *f, const std::vector<equipped> &list) {
    for (const auto &e : list) {
        orb_spec s = {{LV[0], LV[1], LV[2], LV[3]},  255, 0, 0, e.kind, e.sub,
                      {255, 255, 255, 255, 255, 255}};
        for (size_t k = 0; k < e.attrs.size(); k++)
            s.attrs[k] = e.attrs[k];
        set_orb(e.id, s);
        cr_set_orb_word(e.slot, make_orb_word(e.id, points_for(e.level)), character_record(0));
    }
}

using orb_kinds = party_fixture;

// Names in the table start with kind/sub. Level-dependent kinds index the attributes by level: in
// "0/4 best value up to L" the first attribute names statistic 1, and at level 3 the next three,
// 10, 20 and 255, count. The best is 20 as 255 is skipped, and the 40 of level 4 is not reached.
TEST_F(orb_kinds, every_kind) {
    const kind_case cases[] = {
        {"0/0 party flag",
         {{0, 20, 0, 0, {0x0C}, 1}},
         [](party_fixture *) {
             EXPECT_TRUE(party_runtime[0].orb_flags & ORB_FLAG_PARTY);
             EXPECT_EQ(gs_party_flag() & 0x80, 0x80);
         }},
        {"0/0 other code",
         {{0, 20, 0, 0, {0x40}, 1}},
         [](party_fixture *) {
             EXPECT_EQ(party_runtime[0].orb_flags, 0);
             EXPECT_EQ(gs_party_flag(), 0);
         }},
        {"0/2 orb 13 support entry",
         {{0, 13, 0, 2, {0, 11, 22, 33}, 2}},
         [](party_fixture *) {
             // Attribute 0 is followed by one value per level, so level 2 picks 22 out of 11, 22
             // and 33.
             const party_support_entry &s = party_runtime[0].support[0];
             EXPECT_EQ(s.mode, 9);
             EXPECT_EQ(s.target, 9);
             EXPECT_EQ(s.value, 22);
             EXPECT_EQ(party_runtime[0].stats[0], 100) << "orb 13 adds no percentage";
         }},
        {"0/3 orb 11",
         {{0, 11, 0, 3, {}, 1}},
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].orb_flags, ORB_FLAG_ORB11); }},
        {"0/3 other orb",
         {{0, 12, 0, 3, {}, 1}},
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].orb_flags, 0); }},
        {"0/4 best value up to L",
         {{0, 20, 0, 4, {1, 10, 20, 255, 40}, 3}},
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].stats[1], 100 + 20); }},
        {"0/4 no value",
         {{0, 20, 0, 4, {1}, 3}},
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].stats[1], 100); }},
        {"1/2 modifier 0",
         {{0, 20, 1, 2, {0, 4}, 1}},
         [](party_fixture *) {
             // The party modifier starts from 16, so a contribution of 4 gives 20.
             EXPECT_EQ(party_runtime[0].contributions[0], 4);
             EXPECT_EQ(party_modifiers[0], 20);
         }},
        {"1/2 orb 10 at level 5",
         {{0, 10, 1, 2, {3, 90, 90, 90, 90, 90}, 5}},
         [](party_fixture *) {
             // The contribution is cut from 90 to 85. The modifier, 16 + 85, is cut to 85 again,
             // and bit 7 is then added because orb10_flag is set.
             EXPECT_EQ(party_runtime[0].contributions[3], 85);
             EXPECT_EQ(orb10_flag, 1);
             EXPECT_EQ(party_modifiers[3], 0x80 | 85);
         }},
        {"1/2 orb 10 below level 5",
         {{0, 10, 1, 2, {3, 10, 10, 10, 10, 10}, 4}},
         [](party_fixture *) {
             // The four values of 10 are not summed: the contribution is 10 and the modifier 16 +
             // 10. Below level 5 the flag stays clear and so does bit 7.
             EXPECT_EQ(orb10_flag, 0);
             EXPECT_EQ(party_modifiers[3], 26);
         }},
        {"1/4 orb 7",
         {{0, 7, 1, 4, {0, 20}, 1}},
         [](party_fixture *) {
             // Orb 7 goes into a contribution of its own that counts against modifier 1. As 20 is
             // more than the starting 16, the result is 2 and not a negative number. Orb 8 in the
             // next case adds instead: 16 + 5 is 21.
             EXPECT_EQ(party_runtime[0].contribution_1b, 20);
             EXPECT_EQ(party_modifiers[1], 2);
         }},
        {"1/4 other orb",
         {{0, 8, 1, 4, {1, 5}, 1}},
         [](party_fixture *) { EXPECT_EQ(party_modifiers[1], 21); }},
        {"2/1 level 1 takes attr 0",
         {{0, 20, 2, 1, {0x18, 0x19, 0x1A}, 1}},
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].commands[0].command, 0x18); }},
        {"2/1 level 3",
         {{0, 20, 2, 1, {0x18, 0x19, 0x1A}, 3}},
         [](party_fixture *) {
             // Here the first attribute already belongs to level 1, so level 3 takes the third. In
             // the test data byte0 of a command is 100 plus its number, which shows that the
             // command's own data was copied.
             EXPECT_EQ(party_runtime[0].commands[0].command, 0x1A);
             EXPECT_EQ(party_runtime[0].commands[0].byte0, 100 + 0x1A);
         }},
        {"3 magic upgrade",
         {{0, 20, 3, 0, {0x15}, 2}, {1, 21, 9, 0, {7}, 1}},
         [](party_fixture *) {
             // The upgrade takes over the place of the magic command, entry 1, and value1 holds
             // the orb's level. The following two cases do the same in entries 2 and 3.
             const party_command_entry &e = party_runtime[0].commands[1];
             EXPECT_EQ(e.command, 0x15);
             EXPECT_EQ(e.value1, 2);
         }},
        {"3 summon upgrade",
         {{0, 20, 3, 0, {0x16}, 3}},
         [](party_fixture *) {
             EXPECT_EQ(party_runtime[0].commands[2].command, 0x16);
             EXPECT_EQ(party_runtime[0].commands[2].value1, 3);
         }},
        {"3 item upgrade",
         {{0, 20, 3, 0, {0x17}, 4}},
         [](party_fixture *f) {
             EXPECT_EQ(party_runtime[0].commands[3].command, 0x17);
             EXPECT_EQ(party_runtime[0].commands[3].value1, 4);
             // The item command has been replaced by 0x17, not joined by it, so a search for 4
             // finds nothing.
             EXPECT_EQ(f->menu_command(4), nullptr);
         }},
        {"4 after-effects",
         {{0, 20, 4, 0, {}, 2}, {1, 21, 10, 0, {}, 1}, {2, 22, 6, 0, {5}, 1}},
         [](party_fixture *f) {
             // Kind 4 works on what the other orbs have produced, so it is equipped with all magic
             // and a kind 6 command. Its level 2 must reach the first and last magic and command
             // 5, but not the magic command itself.
             const party_runtime_record &r = party_runtime[0];
             EXPECT_EQ(r.commands[0].command, 24);
             EXPECT_EQ(r.commands[0].byte0, 124);
             EXPECT_EQ(r.commands[0].byte1, 224);
             EXPECT_EQ(r.abilities[0].value1, 2);
             EXPECT_EQ(r.abilities[55].value1, 2);
             EXPECT_EQ(f->menu_command(5)->value1, 2);
             EXPECT_EQ(f->menu_command(2)->value1, 0);
         }},
        {"4 keeps command 26",
         {{0, 20, 4, 0, {}, 2}, {1, 21, 2, 1, {26}, 1}},
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].commands[0].command, 26); }},
        {"5 alone",
         {{0, 20, 5, 2, {0x54, 1, 2}, 1}},
         [](party_fixture *) {
             // A support orb without a linked partner leaves no support entry.
             EXPECT_EQ(party_runtime[0].support[0].mode, 0);
             EXPECT_EQ(party_runtime[0].command_rows, 1);
         }},
        {"6 command of the level",
         {{0, 20, 6, 0, {5, 6, 7}, 2}},
         [](party_fixture *f) {
             // Kind 6 gives just the command of the current level: at level 2 that is 6, and the 5
             // of level 1 is no longer offered.
             auto *k = f;
             EXPECT_NE(k->menu_command(6), nullptr);
             EXPECT_EQ(k->menu_command(5), nullptr);
             EXPECT_EQ(party_runtime[0].commands[1].command, 6);
         }},
        {"8 all commands",
         {{0, 20, 8, 0, {}, 1}},
         [](party_fixture *f) {
             auto *k = f;
             for (int32_t c : {1, 4, 5, 6, 7, 9, 10, 11, 12})
                 EXPECT_NE(k->menu_command(c), nullptr) << c;
             EXPECT_EQ(party_runtime[0].command_rows, 3);
         }},
        {"9 magic highest first",
         {{0, 20, 9, 0, {10, 11, 12}, 2}},
         [](party_fixture *) {
             // At level 2 the first two attributes are known and the higher one comes first: 11,
             // then 10. The 12 belongs to level 3, so the third entry stays 255. The byte
             // attack_byte_4 is the attack number plus one.
             const party_runtime_record &r = party_runtime[0];
             EXPECT_EQ(r.abilities[0].id, 11);
             EXPECT_EQ(r.abilities[0].attack_byte_4, 12);
             EXPECT_EQ(r.abilities[1].id, 10);
             EXPECT_EQ(r.abilities[2].id, 255);
             EXPECT_EQ(r.commands[1].command, 2);
         }},
        {"10 all magic",
         {{0, 20, 10, 0, {}, 1}, {1, 21, 9, 0, {3}, 1}},
         [](party_fixture *) {
             // With all 56 magic entries present the index equals the id, and the extra orb for
             // magic 3 does not produce a second entry.
             for (int32_t i = 0; i < 56; i++)
                 EXPECT_EQ(party_runtime[0].abilities[i].id, i);
         }},
        {"11 summon",
         {{0, 20, 11, 0, {60}, 3}, {1, 21, 11, 0, {60}, 2}},
         [](party_fixture *) {
             // Summons occupy entries 56 to 71, so attack 60 has id 60 - 56 = 4. Two orbs for the
             // same summon add their levels, 3 + 2 = 5.
             const party_ability_entry &e = party_runtime[0].abilities[60];
             EXPECT_EQ(e.id, 4);
             EXPECT_EQ(e.value1, 5);
             EXPECT_EQ(e.attack_byte_4, 61);
             EXPECT_EQ(party_runtime[0].commands[2].command, 3);
         }},
        {"12 all summons",
         {{0, 20, 12, 0, {}, 1}, {1, 21, 11, 0, {60}, 3}},
         [](party_fixture *) {
             // The value 255 from the orb with all summons takes precedence over the level 3 of
             // the single summon orb, so entry 60 looks like the others.
             for (int32_t s = 0; s < 16; s++) {
                 EXPECT_EQ(party_runtime[0].abilities[56 + s].id, s);
                 EXPECT_EQ(party_runtime[0].abilities[56 + s].value1, 255);
             }
         }},
        {"17 removes 5",
         {{0, 20, 8, 0, {}, 1}, {1, 21, 6, 0, {17}, 1}},
         [](party_fixture *f) {
             // Kind 8 brings command 5 and the other orb brings 17. When both are there, 5 is
             // taken out.
             auto *k = f;
             EXPECT_EQ(k->menu_command(5), nullptr);
             EXPECT_NE(k->menu_command(17), nullptr);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is called again for each row because gtest runs it only once per test, and the
        // orbs of the row before would otherwise still be equipped.
        SetUp();
        set_base_stats({100, 100, 100, 100, 100, 100});
        equip_all(this, c.orbs);
        recompute();
        // Must follow recompute, which fills in the members' contributions and flags that the
        // party values are built from.
        compute_party_orb_modifiers();
        c.check(this);
    }
}

// For this kind the upper 24 bits of the orb word are one bit per skill, not points. Bit 8 is
// skill 0 and lands in entry 72, bit 31 is skill 23 and lands in entry 95. Entry 73, whose bit is
// clear, must stay empty.
TEST_F(orbs, enemy_skill_orb_learns_its_set_bits) {
    set_orb(44, 7, 0, {});
    cr_set_orb_word(0, (1u << 8) | (1u << 31) | 44, chr());
    recompute();
    const party_runtime_record *r = rec();
    EXPECT_EQ(r->abilities[72].id, 0);
    EXPECT_EQ(r->abilities[72].attack_byte_4, 73);
    EXPECT_EQ(r->abilities[72].attack_byte_12, 0x80 | 72);
    EXPECT_EQ(r->abilities[95].id, 23);
    EXPECT_EQ(r->abilities[73].id, 255);
    EXPECT_NE(menu_command(13), nullptr);
}

// Each orb points outside one of the tables it would index. The recomputation has to report them
// one by one and go on, so a single call is expected to give all five messages.
TEST_F(orbs, damaged_orb_values_are_refused) {
    std::string text = capture_debug([&] {
        equip_all(this, {{0, 20, 0, 2, {40, 10}, 1}, // percentage accumulator 40
                         {1, 21, 1, 2, {9, 10}, 1},  // modifier accumulator 9
                         {2, 22, 11, 0, {3}, 1}});   // summon attack 3
        set_orb(23, 15, 15, {}, 99);                 // statistic set 99
        equip(3, 23);
        equip(4, ORB_RECORD_COUNT + 5);
        recompute();
    });
    EXPECT_NE(text.find("ERROR: ORB PERCENTAGE INDEX 40 OUT OF RANGE"), std::string::npos);
    EXPECT_NE(text.find("ERROR: ORB MODIFIER INDEX 9 OUT OF RANGE"), std::string::npos);
    EXPECT_NE(text.find("ERROR: ORB SUMMON 3 OUT OF RANGE"), std::string::npos);
    EXPECT_NE(text.find("ERROR: ORB STATISTIC SET 99 OUT OF RANGE"), std::string::npos);
    EXPECT_NE(text.find("ERROR: NO ORB RECORD"), std::string::npos);
    // The refused summon must not bring the summon command into the menu either.
    EXPECT_EQ(menu_command(3), nullptr);
}

// --- linked pairs ----------------------------------------------------------------------

struct pair_case {
    const char *name;
    // The code becomes the first attribute of the support orb; the sub kind is the one under which
    // that code is recognised.
    uint8_t support_code, support_sub;
    // Besides choosing the support's value, an odd level puts the support orb in the first slot of
    // the pair and an even level puts it in the second.
    int32_t support_level;
    uint8_t partner_kind;
    std::vector<uint8_t> partner_attrs;
    int32_t partner_level;
    int32_t armour; // 1: armour pair 0
    std::function<void(party_fixture *)> check;
};

// Each row links one support orb with one partner and checks what the pair changes. Codes 0x54 to
// 0x57 leave a support entry, while the others tested here mark abilities, commands, or the
// elements and statuses of the equipment.
TEST_F(orbs, support_pairs) {
    const pair_case cases[] = {
        {"0x51 magic",
         0x51,
         3,
         2,
         9,
         {10, 11},
         2,
         0,
         [](party_fixture *) {
             // Both known magics receive the support level 2, not just the highest one.
             EXPECT_EQ(party_runtime[0].abilities[0].value1, 2);
             EXPECT_EQ(party_runtime[0].abilities[1].value1, 2);
         }},
        {"0x51 all magic",
         0x51,
         3,
         1,
         10,
         {},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].abilities[55].value1, 1); }},
        {"0x54 all commands",
         0x54,
         2,
         2,
         8,
         {},
         1,
         0,
         [](party_fixture *) {
             // The target 0xFD stands for all commands. The support's attributes are its code and
             // then 10, 20, 30 and so on, so level 2 yields 20.
             const party_support_entry &s = party_runtime[0].support[0];
             EXPECT_EQ(s.mode, 8);
             EXPECT_EQ(s.target, 0xFD);
             EXPECT_EQ(s.value, 20);
         }},
        {"0x54 ignores magic",
         0x54,
         2,
         2,
         9,
         {10},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].support[0].mode, 0); }},
        {"0x55 magic",
         0x55,
         2,
         3,
         9,
         {10, 11, 255},
         3,
         0,
         [](party_fixture *) {
             // With several magics on the partner, the target is the highest present one: the
             // third attribute is 255, so level 3 still ends at 11. The support's own level 3
             // gives 30.
             const party_support_entry &s = party_runtime[0].support[0];
             EXPECT_EQ(s.mode, 7);
             EXPECT_EQ(s.target, 11);
             EXPECT_EQ(s.value, 30);
         }},
        {"0x55 ignores commands",
         0x55,
         2,
         1,
         8,
         {},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].support[0].mode, 0); }},
        {"0x56 all commands",
         0x56,
         2,
         1,
         8,
         {},
         1,
         0,
         [](party_fixture *) {
             // The same code gives mode 5 for a command partner and mode 4 for a magic partner, as
             // the next case shows with target 0xFE.
             EXPECT_EQ(party_runtime[0].support[0].mode, 5);
             EXPECT_EQ(party_runtime[0].support[0].target, 0xFD);
         }},
        {"0x56 all magic",
         0x56,
         2,
         1,
         10,
         {},
         1,
         0,
         [](party_fixture *) {
             EXPECT_EQ(party_runtime[0].support[0].mode, 4);
             EXPECT_EQ(party_runtime[0].support[0].target, 0xFE);
         }},
        {"0x57 summon",
         0x57,
         3,
         1,
         11,
         {60},
         1,
         0,
         [](party_fixture *) {
             // A single summon is named by its ability entry, 60. All summons together use the
             // target 0xFF instead.
             EXPECT_EQ(party_runtime[0].support[0].mode, 1);
             EXPECT_EQ(party_runtime[0].support[0].target, 60);
             EXPECT_EQ(party_runtime[0].support[0].value, 10);
         }},
        {"0x57 all summons",
         0x57,
         3,
         1,
         12,
         {},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].support[0].target, 0xFF); }},
        {"0x58 all summons",
         0x58,
         2,
         2,
         12,
         {},
         1,
         0,
         [](party_fixture *) {
             // The support level is kept in the top three bits of flags, hence the shift by 5.
             // With an all-summons partner it reaches entries 56 to 71.
             for (int32_t s = 56; s < 72; s++)
                 EXPECT_EQ(party_runtime[0].abilities[s].flags >> 5, 2);
         }},
        {"0x58 summon",
         0x58,
         2,
         4,
         11,
         {60},
         1,
         0,
         [](party_fixture *) {
             // The neighbouring entry is checked to show that a single summon partner marks no
             // other summon.
             EXPECT_EQ(party_runtime[0].abilities[60].flags >> 5, 4);
             EXPECT_EQ(party_runtime[0].abilities[61].flags >> 5, 0);
         }},
        {"0x59 every command",
         0x59,
         2,
         1,
         8,
         {},
         1,
         0,
         [](party_fixture *) {
             // Code 0x59 sets bit 0 of value2 and code 0x5A, in the next case, sets bit 1.
             for (int32_t i : {0, 3, 4})
                 EXPECT_EQ(party_runtime[0].commands[i].value2 & 0x01, 1) << i;
         }},
        {"0x5A command partner",
         0x5A,
         2,
         1,
         6,
         {5, 255},
         1,
         0,
         [](party_fixture *) {
             // Only the partner's command 5 is marked; the first command of the menu is not part
             // of the pair.
             EXPECT_EQ(party_runtime[0].commands[1].command, 5);
             EXPECT_EQ(party_runtime[0].commands[1].value2, 0x02);
             EXPECT_EQ(party_runtime[0].commands[0].value2, 0);
         }},
        {"0x5C magic flags",
         0x5C,
         2,
         1,
         9,
         {10},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].abilities[0].flags, 0x10); }},
        {"0x5D all magic flags",
         0x5D,
         2,
         1,
         10,
         {},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].abilities[30].flags, 0x08); }},
        {"0x5E weapon element",
         0x5E,
         2,
         1,
         9,
         {10},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].weapon_elements, 1 << 3); }},
        {"0x5E armour element set 2",
         0x5E,
         2,
         2,
         9,
         {10},
         1,
         1,
         [](party_fixture *) {
             // In armour the support level chooses the element set: level 2 writes the second one.
             // Level 5 in the next case still writes the third, which is the last. The weapon's
             // elements must stay clear.
             EXPECT_EQ(party_runtime[0].armour_elements[1], 1 << 3);
             EXPECT_EQ(party_runtime[0].weapon_elements, 0);
         }},
        {"0x5E armour element set 3 and above",
         0x5E,
         2,
         5,
         9,
         {10},
         1,
         1,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].armour_elements[2], 1 << 3); }},
        {"0x5F weapon status",
         0x5F,
         2,
         1,
         9,
         {10},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].weapon_status, 0x123456u); }},
        {"0x5F armour status",
         0x5F,
         2,
         1,
         9,
         {10},
         1,
         1,
         [](party_fixture *) {
             // Which equipment holds the pair decides where the partner's status bits go, so the
             // weapon's must remain 0.
             EXPECT_EQ(party_runtime[0].armour_status, 0x123456u);
             EXPECT_EQ(party_runtime[0].weapon_status, 0u);
         }},
        {"0x63 magic",
         0x63,
         3,
         3,
         9,
         {10, 11},
         1,
         0,
         [](party_fixture *) {
             // The entry gets a count of 1, and value2 takes the support level 3.
             EXPECT_EQ(party_runtime[0].abilities[0].count, 1);
             EXPECT_EQ(party_runtime[0].abilities[0].value2, 3);
         }},
        {"0x63 summon",
         0x63,
         3,
         3,
         11,
         {60},
         1,
         0,
         [](party_fixture *) {
             EXPECT_EQ(party_runtime[0].abilities[60].count, 1);
             EXPECT_EQ(party_runtime[0].abilities[60].value2, 3);
             EXPECT_EQ(party_runtime[0].abilities[61].count, 0);
         }},
        {"0x63 all summons",
         0x63,
         3,
         2,
         12,
         {},
         1,
         0,
         [](party_fixture *) { EXPECT_EQ(party_runtime[0].abilities[71].value2, 2); }},
        {"unknown code",
         0x70,
         2,
         2,
         9,
         {10},
         1,
         0,
         [](party_fixture *) {
             // A code the rules do not know leaves the partner's magic as it would be without a
             // support.
             EXPECT_EQ(party_runtime[0].abilities[0].value1, 0);
             EXPECT_EQ(party_runtime[0].abilities[0].flags, 0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Bytes 28 and 29 are the kinds of the weapon's first two slots, where 2 followed by 3
        // makes a linked pair. In the armour the same pair is written as 6 and 7 from byte 9 on.
        weapon()[28] = 2, weapon()[29] = 3;
        armour()[9] = 6, armour()[10] = 7;
        // Weapon slots are numbered 0 to 7 and armour slots follow from 8, so the first armour
        // pair is 8 and 9.
        int32_t first = c.armour ? 8 : 0;
        // The partner carries status bits 0x123456 and element 3. These are what the 0x5E and 0x5F
        // rows expect to find, the element as 1 << 3.
        orb_spec partner = {{LV[0], LV[1], LV[2], LV[3]},  255, 0x123456, 3, c.partner_kind, 0,
                            {255, 255, 255, 255, 255, 255}};
        for (size_t k = 0; k < c.partner_attrs.size(); k++)
            partner.attrs[k] = c.partner_attrs[k];
        set_orb(40, partner);
        set_orb(41, 5, c.support_sub, {c.support_code, 10, 20, 30, 40, 50});
        // Support first in one half of the cases: the order within a pair does not matter.
        int32_t support_first = c.support_level % 2;
        equip(first + (support_first ? 1 : 0), 40, points_for(c.partner_level));
        equip(first + (support_first ? 0 : 1), 41, points_for(c.support_level));
        recompute();
        c.check(this);
    }
}

// The support orb has code 0x5C, which would set flag 0x10 on the partner's magic if the pair
// counted. Each row breaks one condition: the order of the slot kinds, a partner that is a support
// itself, or a missing partner.
TEST_F(orbs, pairs_that_do_not_count) {
    struct {
        const char *name;
        uint8_t kind_a, kind_b;
        uint8_t partner_kind;
        int32_t partner_present;
    } cases[] = {
        {"slot kinds reversed", 3, 2, 9, 1},
        {"slot kinds 6 and 7 reversed", 7, 6, 9, 1},
        {"both supports", 2, 3, 5, 1},
        {"partner slot empty", 2, 3, 9, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        weapon()[28] = c.kind_a, weapon()[29] = c.kind_b;
        set_orb(40, c.partner_kind, 2, {10});
        set_orb(41, 5, 2, {0x5C, 1});
        if (c.partner_present) equip(0, 40);
        equip(1, 41);
        recompute();
        // Looks through the complete ability list, because a wrongly accepted pair might mark an
        // entry other than the first.
        for (const auto &a : rec()->abilities)
            EXPECT_EQ(a.flags, 0);
        EXPECT_EQ(rec()->weapon_elements, 0);
    }
}

TEST_F(orbs, pairs_with_two_command_targets_and_the_ninth_support_entry) {
    // Each weapon and armour pair: a kind 6 partner with commands 5 then 7 and a 0x56
    // support: two entries of mode 5 per pair once both commands are present.
    for (int32_t k = 0; k < 8; k++)
        weapon()[28 + k] = armour()[9 + k] = k % 2 ? 3 : 2;
    // The partner names commands 5 and 7, and a support entry is made for a target that is present
    // in the menu. Orb 42 supplies command 7, so that orb 40 can lead to two entries per pair and
    // the eight places run out.
    set_orb(40, 6, 0, {5, 7});
    set_orb(41, 5, 2, {0x56, 9, 19});
    set_orb(42, 6, 0, {7});
    equip(0, 40);
    equip(1, 41, points_for(2));
    equip(2, 42);
    equip(3, 41, points_for(2));
    for (int32_t k = 4; k < 16; k += 2) {
        equip(k, 40);
        equip(k + 1, 41, points_for(2));
    }
    // A marker that the recomputation must leave alone. It is checked at the end to show that the
    // entries beyond the eighth were not written.
    rec()->base_55 = 0x5A;
    recompute();
    const party_support_entry *s = rec()->support;
    EXPECT_EQ(s[0].mode, 5);
    EXPECT_EQ(s[0].target, 5);
    // At level 2 the value is the third attribute, 19.
    EXPECT_EQ(s[0].value, 19);
    EXPECT_EQ(s[1].target, 7);
    for (int32_t i = 0; i < 8; i++)
        EXPECT_EQ(s[i].mode, 5) << i;
    EXPECT_EQ(rec()->base_55, 0x5A) << "a ninth entry is dropped";
    EXPECT_EQ(stats_work.support_count, 0) << "reset by the command menu";
}

// Sixteen orbs compete for eight entries and the first ones win, in slot order. The attributes are
// chosen so that the value equals the level, which gives 1, 2, 3, 4 and then 1, 2, 3, 4 again.
TEST_F(orbs, orb_13_support_entries_stop_at_eight) {
    set_orb(13, 0, 2, {0, 1, 2, 3, 4});
    for (int32_t k = 0; k < 16; k++)
        equip(k, 13, points_for(k % 4 + 1));
    rec()->base_55 = 0x5A;
    recompute();
    for (int32_t i = 0; i < 8; i++)
        EXPECT_EQ(rec()->support[i].value, i % 4 + 1) << i;
    EXPECT_EQ(rec()->base_55, 0x5A);
}

// --- command menu ----------------------------------------------------------------------

TEST_F(orbs, more_than_16_distinct_commands_are_bounded) {
    // Sixteen orbs bring commands 40 to 55. Commands 1 and 4 are in the list before them, so 40 to
    // 53 fill the remaining 14 places and 54 is the first to be dropped.
    for (int32_t k = 0; k < 16; k++) {
        set_orb(20 + k, 6, 0, {uint8_t(40 + k)});
        equip(k, 20 + k);
    }
    std::string text = capture_debug([&] { recompute(); });
    EXPECT_NE(text.find("ERROR: COMMAND SCRATCH FULL, COMMAND 54 DROPPED"), std::string::npos);
    EXPECT_EQ(stats_work.command_count, COMMAND_SCRATCH_COUNT);
    EXPECT_EQ(stats_work.magic[0].magic, 255) << "the magic scratch after it is untouched";
    EXPECT_EQ(stats_work.magic_count, 0);
    EXPECT_EQ(rec()->command_rows, 4);
    // A full list still has to give a complete menu without gaps.
    for (int32_t i = 0; i < PARTY_COMMAND_COUNT; i++) {
        EXPECT_NE(rec()->commands[i].command, 255) << i;
        EXPECT_EQ(rec()->commands[i].empty, 0) << i;
    }
    EXPECT_EQ(rec()->commands[0].command, 1);
    EXPECT_EQ(rec()->commands[3].command, 4);
}

// Both functions return the index of the entry, whether new or already present, and -1 when there
// is no room. After 1 and 4 the commands 30 to 43 take indexes 2 to 15, so 33 is found again at 5.
TEST_F(orbs, add_command_and_add_magic_report_a_full_scratch) {
    member_work_begin(0, rec());
    EXPECT_EQ(add_command(1), 0);
    EXPECT_EQ(add_command(4), 1);
    for (int32_t c = 0; c < 14; c++)
        EXPECT_EQ(add_command(30 + c), 2 + c);
    EXPECT_EQ(add_command(33), 5) << "present commands keep their index";
    // Run inside capture_debug because a full list is reported as an error, which would otherwise
    // appear in the test output.
    capture_debug([] { EXPECT_EQ(add_command(99), -1); });
    for (int32_t m = 0; m < 56; m++)
        EXPECT_EQ(add_magic(m), m);
    EXPECT_EQ(add_magic(7), 7);
    capture_debug([] { EXPECT_EQ(add_magic(60), -1); });
}

// --- levels and describe mode ----------------------------------------------------------

TEST_F(orbs, orb_levels_from_thresholds) {
    struct {
        // Thresholds are in units of 100 points, so 10 means 1000. The value 0xFFFF marks a
        // threshold that is not used.
        uint16_t t[4];
        uint32_t points;
        // The level follows from the position of the highest threshold reached, but the maximum is
        // one plus the number of used thresholds. With a gap the two disagree: for 10, unused, 50
        // and 5000 points the level is 4 and the maximum 3. The needed points are 0 when the next
        // threshold is unused or there is none.
        int32_t level, max, needed;
    } cases[] = {
        {{10, 30, 0xFFFF, 0xFFFF}, 999, 1, 3, 1},
        {{10, 30, 0xFFFF, 0xFFFF}, 1000, 2, 3, 2000},
        {{10, 30, 0xFFFF, 0xFFFF}, 2500, 2, 3, 500},
        {{10, 30, 0xFFFF, 0xFFFF}, 3000, 3, 3, 0},
        {{10, 0xFFFF, 50, 0xFFFF}, 5000, 4, 3, 0},
        {{10, 0xFFFF, 50, 0xFFFF}, 1500, 2, 3, 0},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFFFF, 1, 1, 0},
        {{1, 2, 3, 4}, 0xFFFFFF, 5, 5, 0},
        {{0xFFFF, 0xFFFF, 0xFFFF, 10}, 1000, 5, 2, 0},
    };
    uint8_t desc[ORB_DESCRIPTION_SIZE];
    for (const auto &c : cases) {
        set_orb(30, {{c.t[0], c.t[1], c.t[2], c.t[3]}, 255, 0, 0, 15, 15, {}});
        // The level is taken once in normal mode and once in describe mode, where the same call
        // also writes level, maximum and needed points into the description.
        orb_describe_flag = 0;
        EXPECT_EQ(orb_level(30, c.points), c.level) << c.points;
        EXPECT_EQ(orb_max_level, c.max) << c.points;
        orb_describe_flag = 1;
        orb_description = desc;
        memset(desc, 0xEE, sizeof desc);
        orb_level(30, c.points);
        EXPECT_EQ(desc[0], c.level);
        EXPECT_EQ(desc[1], c.max);
        EXPECT_EQ(le32(desc + 4), uint32_t(c.needed)) << c.points;
    }
    // Describe mode writes through orb_description, which points to the local array, so it is
    // switched off before the calls below. An id just past the table must give level 1 of 1.
    orb_describe_flag = 0;
    EXPECT_EQ(orb_level(ORB_RECORD_COUNT, 5000), 1);
    EXPECT_EQ(orb_max_level, 1);
}

// In describe mode apply_orb_effect explains an orb and must not apply it. Each row gives the
// expected description code and the pairs that follow the statistics.
TEST_F(orbs, describe_mode_fills_the_description_and_leaves_the_member) {
    struct {
        const char *name;
        int32_t id;
        uint8_t kind, sub;
        std::vector<uint8_t> attrs;
        int32_t level;
        uint8_t code;
        // For magic the second byte tells whether the level has been reached, so level 2 marks 10
        // and 11. For commands it marks only the one in use. For most value rows it is the amount
        // itself. An empty list means that no pair may be written.
        std::vector<uint8_t> pairs;
    } cases[] = {
        {"magic", 20, 9, 0, {10, 11, 12, 13, 14}, 2, 1, {10, 1, 11, 1, 12, 0, 13, 0, 14, 0}},
        {"summon", 20, 11, 0, {60}, 3, 2, {4, 3}},
        {"command below maximum", 20, 6, 0, {5, 6, 7, 8, 9}, 1, 3, {5, 1, 6, 0, 7, 0}},
        {"command at maximum", 20, 6, 0, {5, 6, 7, 8, 9}, 5, 3, {5, 0, 6, 0, 7, 0, 8, 1, 9, 0}},
        {"percentage", 20, 0, 2, {8, 5, 10}, 2, 4, {8, 10}},
        {"orb 13", 13, 0, 2, {8, 5, 10}, 2, 18, {}},
        {"orb 11", 11, 0, 3, {}, 1, 18, {}},
        {"all commands", 20, 8, 0, {}, 1, 5, {}},
        {"all magic", 20, 10, 0, {}, 1, 6, {}},
        {"all summons", 20, 12, 0, {}, 1, 7, {}},
        {"enemy skills", 20, 7, 0, {}, 1, 8, {}},
        {"party 1/4", 20, 1, 4, {1, 3, 9, 255}, 3, 9, {1, 9}},
        {"party 1/2", 20, 1, 2, {0, 3}, 4, 10, {0, 4}},
        {"boost", 20, 4, 0, {}, 1, 11, {}},
        {"statistic 0/4", 20, 0, 4, {2, 7, 8}, 5, 13, {2, 8}},
        {"upgrade", 20, 3, 0, {0x15}, 2, 14, {0x15, 2}},
        {"support 0x63", 20, 5, 3, {0x63}, 2, 15, {0x63, 2}},
        {"support 0x54", 20, 5, 2, {0x54}, 2, 15, {0x54, 20}},
        {"support 0x57", 20, 5, 3, {0x57}, 3, 16, {0x57, 3}},
        {"support 0x5E", 20, 5, 2, {0x5E}, 3, 16, {0x5E, 30}},
        {"swap", 20, 0, 0, {0x62}, 1, 17, {}},
        {"attack 2/1", 20, 2, 1, {0x18, 0x19}, 2, 19, {0x18, 0, 0x19, 1}},
        {"nothing", 20, 5, 1, {0x51}, 1, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike in equip_all, the orb uses statistic set 1 so that the description has bonuses to
        // show.
        orb_spec s = {{LV[0], LV[1], LV[2], LV[3]},  1, 0, 0, c.kind, c.sub,
                      {255, 255, 255, 255, 255, 255}};
        for (size_t k = 0; k < c.attrs.size(); k++)
            s.attrs[k] = c.attrs[k];
        set_orb(c.id, s);
        uint8_t desc[ORB_DESCRIPTION_SIZE];
        memset(desc, 0xEE, sizeof desc);
        // Filling the working state with a pattern makes any write to it visible, including a
        // write of zero.
        memset(&stats_work, 0x3C, sizeof stats_work);
        member_work before = stats_work;
        orb_describe_flag = 1;
        orb_description = desc;
        apply_orb_effect(make_orb_word(c.id, points_for(c.level)));
        orb_describe_flag = 0;
        EXPECT_EQ(memcmp(&before, &stats_work, sizeof before), 0) << "working state touched";
        EXPECT_EQ(orb_description_code, c.code);
        EXPECT_EQ(desc[0], c.level);
        EXPECT_EQ(desc[1], 5);
        // The eight signed 16-bit values of set 1 take bytes 10 to 25 of the description, which is
        // why the pairs begin at byte 26.
        const int16_t set1[8] = {-2, -1, 2, 1, 0, 0, -5, 5};
        for (int32_t k = 0; k < 8; k++)
            EXPECT_EQ(int16_t(le16(desc + 10 + 2 * k)), set1[k]) << k;
        for (size_t i = 0; i < c.pairs.size(); i++)
            EXPECT_EQ(desc[26 + i], c.pairs[i]) << i;
        if (c.pairs.empty()) {
            // The byte still has the fill value, so nothing was written where pairs would start.
            EXPECT_EQ(desc[26], 0xEE);
        }
    }
    // The working state is a global, so the pattern is removed before another test can meet it.
    memset(&stats_work, 0, sizeof stats_work);
}

// --- party modifiers -------------------------------------------------------------------

TEST_F(orbs, party_modifiers_from_contributions) {
    // The first, second and fourth modifier start from 16, the third from 0. Three times 10 gives
    // 46 and is capped at 32. Three times 255 is 765, whose low byte 253 counts as -3, hence 13.
    // For the chance, 16 - 20 is negative, looks huge when compared unsigned and ends at the cap
    // of 85.
    struct {
        const char *name;
        uint8_t c[3][5]; // per slot: contributions 0, 1a, 2, 3, 1b
        int32_t members;
        int32_t orb10;
        uint8_t expected[4];
    } cases[] = {
        {"nothing", {}, 3, 0, {16, 16, 0, 16}},
        {"money capped", {{10}, {10}, {10}}, 3, 0, {32, 16, 0, 16}},
        {"signed money", {{0xF8}, {}, {}}, 3, 0, {8, 16, 0, 16}},
        {"1b above 1a + 16", {{0, 0, 0, 0, 20}}, 3, 0, {16, 2, 0, 16}},
        {"1a minus 1b", {{0, 10, 0, 0, 6}}, 3, 0, {16, 20, 0, 16}},
        {"1b equals 1a + 16", {{0, 4, 0, 0, 20}}, 3, 0, {16, 0, 0, 16}},
        {"1a sums keep the low byte", {{0, 255}, {0, 255}, {0, 255}}, 3, 0, {16, 13, 0, 16}},
        {"count capped", {{0, 0, 40}}, 3, 0, {16, 16, 32, 16}},
        {"chance capped", {{0, 0, 0, 100}}, 3, 0, {16, 16, 0, 85}},
        {"negative chance compares unsigned", {{0, 0, 0, 0xEC}}, 3, 0, {16, 16, 0, 85}},
        {"orb 10 flag", {{0, 0, 0, 4}}, 3, 1, {16, 16, 0, 0x80 | 20}},
        {"empty slots ignored", {{0}, {16}, {16}}, 1, 0, {16, 16, 0, 16}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t s = 0; s < 3; s++) {
            // Slots beyond the number of members are emptied, yet their records still receive
            // contributions. The last row relies on this to show that empty slots are skipped.
            set_party_slot_id(s, s < c.members ? uint8_t(s) : 255);
            party_runtime_record *r = rec(s);
            for (int32_t k = 0; k < 4; k++)
                r->contributions[k] = c.c[s][k];
            r->contribution_1b = c.c[s][4];
            r->orb_flags = 0;
        }
        // Normally a result of recompute, which is not called here, so the flag is set by hand
        // together with the contributions.
        orb10_flag = c.orb10;
        compute_party_orb_modifiers();
        for (int32_t k = 0; k < 4; k++)
            EXPECT_EQ(party_modifiers[k], c.expected[k]) << k;
    }
}

// Only bit 7 may change; bit 0 is set from the start to show that the rest of the byte survives.
// In the last step the record of slot 1 still has its flag, but the slot is empty and so the bit
// goes away.
TEST_F(orbs, party_flag_bit_7_follows_the_members) {
    set_party_slot_id(1, 1);
    gs_set_party_flag(0x81);
    rec(0)->orb_flags = 0;
    rec(1)->orb_flags = 0;
    compute_party_orb_modifiers();
    EXPECT_EQ(gs_party_flag(), 0x01);
    rec(1)->orb_flags = ORB_FLAG_PARTY;
    compute_party_orb_modifiers();
    EXPECT_EQ(gs_party_flag(), 0x81);
    set_party_slot_id(1, 255);
    compute_party_orb_modifiers();
    EXPECT_EQ(gs_party_flag(), 0x01);
}

// --- orb points ------------------------------------------------------------------------

TEST_F(orbs, award_multiplies_by_the_equipment_growth) {
    struct {
        // The growth byte multiplies the award of 300 on top of 500 points: 2 gives 1100, which
        // passes the threshold of 1000 and so counts as a level gained. The unknown value 7
        // behaves like 1.
        int32_t growth;
        uint32_t expected;
        int32_t levelled;
    } cases[] = {{0, 500, 0}, {1, 800, 0}, {2, 1100, 1}, {3, 1400, 1}, {7, 800, 0}};
    for (const auto &c : cases) {
        for (int32_t armour_slot = 0; armour_slot < 2; armour_slot++) {
            SetUp();
            set_orb(30, {{10, 30, 0xFFFF, 0xFFFF}, 255, 0, 0, 15, 15, {}});
            // Slot 12 lies in the armour and slot 3 in the weapon, so both growth bytes are tried
            // with the same numbers.
            int32_t k = armour_slot ? 12 : 3;
            equip(k, 30, 500);
            // The other equipment grows normally and so shows which byte was read.
            weapon()[WEAPON_GROWTH] = uint8_t(armour_slot ? 1 : c.growth);
            armour()[ARMOUR_GROWTH] = uint8_t(armour_slot ? c.growth : 1);
            recompute();
            award_orb_points(0, 300);
            EXPECT_EQ(cr_orb_word(k, chr()), make_orb_word(30, c.expected))
                << c.growth << armour_slot;
            EXPECT_EQ(orb_level_up_mask[0], c.levelled ? 1u << k : 0u) << c.growth << armour_slot;
        }
    }
}

// The last used threshold is 3000. Slot 0 reaches it with 2500 + 600 and becomes mastered, which
// also puts a new orb with 0 points into the stock and logs it. Slot 9 only gets to 2100, still
// level 2, so its bit in the mask stays clear.
TEST_F(orbs, award_masters_an_orb_at_its_last_level) {
    set_orb(30, {{10, 30, 0xFFFF, 0xFFFF}, 255, 0, 0, 15, 15, {}});
    equip(0, 30, 2500);
    equip(9, 30, 1500);
    recompute();
    award_orb_points(0, 600);
    EXPECT_EQ(cr_orb_word(0, chr()), make_orb_word(30, ORB_MASTERED));
    EXPECT_EQ(cr_orb_word(9, chr()), make_orb_word(30, 2100));
    EXPECT_EQ(orb_level_up_mask[0], 1u);
    EXPECT_EQ(orb_stock_get(0), make_orb_word(30, 0));
    EXPECT_EQ(orb_stock_get(1), 0xFFFFFFFFu);
    ASSERT_EQ(orb_added_count, 1);
    EXPECT_EQ(orb_added_log[0], 30);
    // A mastered orb gains nothing more.
    award_orb_points(0, 900);
    EXPECT_EQ(cr_orb_word(0, chr()), make_orb_word(30, ORB_MASTERED));
    EXPECT_EQ(cr_orb_word(9, chr()), make_orb_word(30, ORB_MASTERED));
    // The mask describes the latest award alone: slot 9 has now reached 2100 + 900 = 3000, and the
    // bit of slot 0 from the award before is gone.
    EXPECT_EQ(orb_level_up_mask[0], 1u << 9);
    EXPECT_EQ(orb_stock_get(1), make_orb_word(30, 0));
}

// For orb 44 and other orbs of kind 7 the upper 24 bits are skills, so adding points would change
// which ones are known. A low byte of 255 marks an empty slot, whose remaining bits must be kept
// as well.
TEST_F(orbs, award_skips_empty_slots_orb_44_and_enemy_skill_sets) {
    set_orb(44, 7, 0, {});
    set_orb(45, 7, 0, {});
    cr_set_orb_word(0, 0x00ABCD00u | 44, chr());
    cr_set_orb_word(1, 0x00ABCD00u | 45, chr());
    cr_set_orb_word(2, 0x12345600u | 255, chr());
    recompute();
    award_orb_points(0, 1000);
    EXPECT_EQ(cr_orb_word(0, chr()), 0x00ABCD00u | 44);
    EXPECT_EQ(cr_orb_word(1, chr()), 0x00ABCD00u | 45);
    EXPECT_EQ(cr_orb_word(2, chr()), 0x12345600u | 255);
    EXPECT_EQ(orb_level_up_mask[0], 0u);
}

// The largest possible award with growth 3 does not fit in 32 bits when multiplied, and the result
// must still stop one below the mastered value. The orb has no thresholds to reach, so it must not
// count as mastered or put a new orb into the stock.
TEST_F(orbs, award_points_stop_below_the_mastered_mark) {
    set_orb(30, {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 255, 0, 0, 15, 15, {}});
    equip(0, 30, 0xFFFFF0);
    weapon()[WEAPON_GROWTH] = 3;
    recompute();
    award_orb_points(0, 0xFFFFFFFFu);
    EXPECT_EQ(cr_orb_word(0, chr()), make_orb_word(30, ORB_MASTERED - 1));
    EXPECT_EQ(orb_stock_get(0), 0xFFFFFFFFu);
}

// The mask and describe mode are reset before the slot is found to be empty, so results of an
// earlier award do not remain visible for a member who has left.
TEST_F(orbs, award_to_an_empty_slot_only_clears_its_mask) {
    orb_level_up_mask[1] = 0xFFFF;
    orb_describe_flag = 1;
    award_orb_points(1, 100);
    EXPECT_EQ(orb_level_up_mask[1], 0u);
    EXPECT_EQ(orb_describe_flag, 0);
    award_orb_points(5, 100); // no such slot
}

} // namespace
} // namespace party_test
