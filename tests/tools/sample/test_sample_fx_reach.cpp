// The sample reaches the filled rows of the effect start table: the party's orbs offer
// the spells and summons, save slot 4 carries an item for each item row, and the rites'
// caster casts each monster-magic row in turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai_asm.h"
#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "kernel_writer.h"
#include "menu/game_state.h"
#include "sample.h"
#include "scene_writer.h"

namespace {

using bytes = std::vector<uint8_t>;

const bytes &kernel_section_of(const std::vector<kernel_section> &sections, int id) {
    for (const kernel_section &s : sections)
        if (s.id == id) return s.data;
    static const bytes none;
    return none;
}

// The orb's level for its points: one more than the thresholds reached.
int orb_level_of(const uint8_t *orb, uint32_t points) {
    int level = 1;
    for (int k = 0; k < 4; k++) {
        const uint16_t t = le16(orb + ORB_THRESHOLDS + 2 * k);
        if (t != 0xFFFF && points >= uint32_t(t) * 100) level = k + 2;
    }
    return level;
}

TEST(sample_fx_reach, the_party_offers_every_filled_magic_row_and_the_summon_rows) {
    bytes kernel;
    std::string error;
    ASSERT_TRUE(sample_kernel_bin(&kernel, &error)) << error;
    std::vector<kernel_section> sections;
    ASSERT_TRUE(kernel_archive_unpack(kernel.data(), kernel.size(), &sections, &error)) << error;
    const bytes &orbs = kernel_section_of(sections, 8);
    ASSERT_FALSE(orbs.empty());
    const bytes slot = sample_demo_save();
    const uint8_t *gs = slot.data() + 4;
    std::set<int> magic, summons;
    for (int m = 0; m < 3; m++) {
        const int character = gs[GS_PARTY_SLOTS + m];
        ASSERT_LT(character, 9);
        const uint8_t *rec = gs + GS_CHARACTERS + character * CHARACTER_RECORD_SIZE;
        for (int k = 0; k < 16; k++) {
            const uint32_t word = le32(rec + CR_ORB_SLOTS + 4 * k);
            if ((word & 0xFF) == 0xFF || (word & 0xFF) * ORB_RECORD_SIZE >= orbs.size()) continue;
            const uint8_t *orb = &orbs[(word & 0xFF) * ORB_RECORD_SIZE];
            const int level = orb_level_of(orb, word >> 8);
            switch (orb[ORB_KIND] & 0x0F) {
            case 9:
                for (int a = 0; a < level && a < 6; a++)
                    if (orb[ORB_ATTRS + a] != 255) magic.insert(orb[ORB_ATTRS + a]);
                break;
            case 10:
                for (int a = 0; a < 56; a++)
                    magic.insert(a);
                break;
            case 11:
                summons.insert(orb[ORB_ATTRS] - 56);
                break;
            case 12:
                for (int s = 0; s < 16; s++)
                    summons.insert(s);
                break;
            }
        }
    }
    for (int id : {0, 1, 7, 8, 9, 10, 27, 28, 29, 30, 31, 32, 33, 34, 35})
        EXPECT_TRUE(magic.count(id)) << "magic " << id;
    // The summon list has sixteen rows: summon id 16 lies beyond what a member can hold.
    for (int id : {0, 2, 7})
        EXPECT_TRUE(summons.count(id)) << "summon " << id;
}

TEST(sample_fx_reach, save_slot_4_carries_an_item_of_every_filled_item_row) {
    bytes kernel;
    std::string error;
    ASSERT_TRUE(sample_kernel_bin(&kernel, &error)) << error;
    std::vector<kernel_section> sections;
    ASSERT_TRUE(kernel_archive_unpack(kernel.data(), kernel.size(), &sections, &error)) << error;
    const bytes &items = kernel_section_of(sections, 4);
    const bytes file = sample_save_file();
    const size_t slot_size = 4 + GAME_STATE_SIZE;
    ASSERT_GE(file.size(), 15 * slot_size);
    const uint8_t *gs = file.data() + (file.size() - 15 * slot_size) + 4 * slot_size + 4;
    std::set<int> rows;
    for (int i = 0; i < INVENTORY_COUNT; i++) {
        const uint16_t entry = le16(gs + GS_INVENTORY + 2 * i);
        const int code = entry & 0x1FF;
        if (entry == 0xFFFF || code >= 128 || (entry >> 9) == 0) continue;
        ASSERT_LE(size_t(code + 1) * ITEM_RECORD_SIZE, items.size());
        rows.insert(items[code * ITEM_RECORD_SIZE + 13]);
    }
    for (int id : {0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 21, 24, 34, 35, 50, 51, 53})
        EXPECT_TRUE(rows.count(id)) << "item row " << id;
    // The start state itself carries none of them: the recorded runs see its own stock.
    const bytes start = sample_demo_save();
    for (int i = 0; i < INVENTORY_COUNT; i++) {
        const int code = le16(start.data() + 4 + GS_INVENTORY + 2 * i) & 0x1FF;
        EXPECT_FALSE(code >= SAMPLE_REACH_ITEM_FIRST &&
                     code < SAMPLE_REACH_ITEM_FIRST + SAMPLE_REACH_ITEM_COUNT)
            << "start state entry " << i;
    }
}

TEST(sample_fx_reach, the_rites_caster_queues_every_monster_magic_row) {
    scene_spec spec;
    std::string error;
    ASSERT_TRUE(sample_rites_spec(&spec, &error)) << error;
    // The scene is the fourth of the archive.
    bytes archive, built;
    ASSERT_TRUE(sample_demo_bin(&archive, &error)) << error;
    std::vector<bytes> scenes;
    ASSERT_TRUE(scene_archive_unpack(archive.data(), archive.size(), &scenes, &error)) << error;
    ASSERT_EQ(scenes.size(), 4u);
    ASSERT_TRUE(scene_build(spec, &built, &error)) << error;
    EXPECT_EQ(scenes[3], built);
    EXPECT_EQ(SAMPLE_RITES_BATTLE / 4, 126);

    std::string text;
    ASSERT_TRUE(ai_disassemble(spec.enemy_ai.data(), spec.enemy_ai.size(), &text, &error)) << error;
    std::istringstream lines(text);
    std::string line, previous;
    std::set<int> effects;
    while (std::getline(lines, line)) {
        if (line.find("queue") != std::string::npos) {
            const size_t at = previous.find("push16");
            ASSERT_NE(at, std::string::npos) << previous;
            const long id = std::strtol(previous.c_str() + at + 6, nullptr, 0);
            for (const scene_attack_spec &a : spec.attacks)
                if (a.id == id) effects.insert(a.record[13]);
        }
        if (line.find_first_not_of(" \t") != std::string::npos) previous = line;
    }
    for (int id : {1, 5, 6, 7, 13, 27, 31, 64, 67, 122})
        EXPECT_TRUE(effects.count(id)) << "monster magic " << id;
}

} // namespace
