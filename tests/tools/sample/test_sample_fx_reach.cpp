// The sample reaches the filled rows of the effect start table: the party's orbs offer
// the spells and summons, save slot 4 carries an item for each item row, and the rites'
// caster casts each monster-magic row in turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai_asm.h"
#include "battle/init/kernel_battle.h"
#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "effects/registry.h"
#include "event_asm.h"
#include "field_writer.h"
#include "kernel_writer.h"
#include "lgp_writer.h"
#include "menu/game_state.h"
#include "raw_model_writer.h"
#include "sample.h"
#include "support/test_folder.h"
#include "sample_fx.h"
#include "scene_writer.h"
#include "text_writer.h"
#include "tool_file.h"

namespace {

using bytes = std::vector<uint8_t>;

const bytes &kernel_section_of(const std::vector<kernel_section> &sections, int id) {
    for (const kernel_section &s : sections)
        if (s.id == id) return s.data;
    static const bytes none;
    return none;
}

// The game state of a slot of the sample save file.
const uint8_t *slot_state(const bytes &file, int slot) {
    const size_t slot_size = 4 + GAME_STATE_SIZE;
    if (file.size() < 15 * slot_size) return nullptr;
    return file.data() + (file.size() - 15 * slot_size) + size_t(slot) * slot_size + 4;
}

// The start-table rows of one action kind that the registry fills.
std::set<int> start_rows_of(uint8_t kind) {
    std::set<int> rows;
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        for (int32_t r = 0; m && r < m->reach_count; r++)
            if (m->reach[r].how == FX_AT_START && m->reach[r].kind == kind)
                rows.insert(m->reach[r].id);
    }
    return rows;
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
    const bytes &attacks = kernel_section_of(sections, 1);
    ASSERT_FALSE(orbs.empty());
    ASSERT_EQ(attacks.size(), size_t(ATTACK_RECORD_COUNT * ATTACK_RECORD_SIZE));
    // What an attack plays is its record's effect byte, not its place in the table.
    auto played = [&](int attack) {
        return int(attacks[size_t(attack * ATTACK_RECORD_SIZE + 13)]);
    };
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
                    if (orb[ORB_ATTRS + a] != 255) magic.insert(played(orb[ORB_ATTRS + a]));
                break;
            case 10:
                for (int a = 0; a < 56; a++)
                    magic.insert(played(a));
                break;
            case 11:
                summons.insert(played(orb[ORB_ATTRS]));
                break;
            case 12:
                for (int s = 0; s < 16; s++)
                    summons.insert(played(56 + s));
                break;
            }
        }
    }
    for (int id : {0, 1, 7, 8, 9, 10, 27, 28, 29, 30, 31, 32, 33, 34, 35})
        EXPECT_TRUE(magic.count(id)) << "magic " << id;
    // Sixteen summon slots: the last slot's record plays module 16.
    for (int id : {0, 2, 7, 16})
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
        const uint8_t *record = &items[size_t(code * ITEM_RECORD_SIZE)];
        // The battle's item list refuses an item whose usable byte has bit 1.
        if (code >= SAMPLE_REACH_ITEM_FIRST) {
            EXPECT_FALSE(record[ITEM_USABLE] & 0x02) << "item " << code << " refused in battle";
        }
        rows.insert(record[13]);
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

// Every filled limit row is offered in a battle by the first two members of slots 4-7:
// the member's level takes its three entries from the growth record's list, each
// learned, with a full gauge and a limit record that can be aimed and plays the limit's
// own row; above level 1 a level data word lets the gauge fill again. The reels' member
// is left out: its model plays no limit effect.
TEST(sample_fx_reach, slots_4_to_7_offer_every_filled_limit_row) {
    bytes kernel;
    std::string error;
    ASSERT_TRUE(sample_kernel_bin(&kernel, &error)) << error;
    std::vector<kernel_section> sections;
    ASSERT_TRUE(kernel_archive_unpack(kernel.data(), kernel.size(), &sections, &error)) << error;
    const bytes &rules = kernel_section_of(sections, 2);
    const bytes &limits = kernel_section_of(sections, KERNEL_LIMIT_SECTION_ID);
    ASSERT_GE(rules.size(), size_t(KB_RANDOM_TABLE));
    ASSERT_EQ(limits.size(), size_t(KERNEL_LIMIT_RECORD_COUNT * ATTACK_RECORD_SIZE));
    const bytes file = sample_save_file();
    std::set<int> offered;
    for (int slot = SAMPLE_LIMIT_SLOT_FIRST; slot < SAMPLE_LIMIT_SLOT_FIRST + SAMPLE_LIMIT_SLOTS;
         slot++) {
        const uint8_t *gs = slot_state(file, slot);
        ASSERT_NE(gs, nullptr);
        for (int m = 0; m < 3; m++) {
            SCOPED_TRACE("slot " + std::to_string(slot) + " member " + std::to_string(m));
            const int character = gs[GS_PARTY_SLOTS + m];
            ASSERT_LT(character, 9);
            if (character == SAMPLE_TECHNIQUE_MEMBER) continue;
            const uint8_t *rec = gs + GS_CHARACTERS + character * CHARACTER_RECORD_SIZE;
            const int level = rec[CR_LIMIT_LEVEL];
            ASSERT_TRUE(level >= 1 && level <= 4);
            EXPECT_EQ(level, slot - SAMPLE_LIMIT_SLOT_FIRST + 1);
            EXPECT_EQ(rec[CR_LIMIT_GAUGE], 255);
            if (level > 1) {
                EXPECT_NE(le32(rules.data() + KB_LIMIT_DATA + (character * 4 + level - 1) * 4), 0u);
            }
            const uint8_t *growth = rules.data() + KB_GROWTH + character * KB_GROWTH_SIZE;
            const uint16_t learned = le16(rec + CR_LEARNED_LIMITS);
            for (int k = 0; k < 3; k++) {
                const int entry = 3 * (level - 1) + k;
                if (growth[GROWTH_LIMITS + entry] == 255) continue;
                const int id = growth[GROWTH_LIMITS + entry] - 128;
                ASSERT_LT(id, KERNEL_LIMIT_RECORD_COUNT);
                EXPECT_TRUE(learned >> entry & 1) << "limit " << id << " not learned";
                const uint8_t *record = &limits[size_t(id * ATTACK_RECORD_SIZE)];
                EXPECT_NE(record[12], 0) << "limit " << id << " has no targets";
                offered.insert(record[13]);
            }
        }
    }
    const std::set<int> rows = start_rows_of(LIMIT_TYPE);
    ASSERT_FALSE(rows.empty());
    for (int id : rows)
        EXPECT_TRUE(offered.count(id)) << "limit row " << id;
    // The start state keeps its own limits: nothing newly learned, no gauge filled.
    const bytes start = sample_demo_save();
    for (int c = 0; c < 2; c++) {
        const uint8_t *rec = start.data() + 4 + GS_CHARACTERS + c * CHARACTER_RECORD_SIZE;
        EXPECT_EQ(le16(rec + CR_LEARNED_LIMITS), 0) << "character " << c;
        EXPECT_EQ(rec[CR_LIMIT_GAUGE], 0) << "character " << c;
    }
}

// The gate's walk-over line that starts the rites' battle.
TEST(sample_fx_reach, a_line_of_the_gate_starts_the_rites_battle) {
    std::vector<lgp_writer_file> files;
    std::string error;
    ASSERT_TRUE(sample_field_files(&files, &error)) << error;
    const lgp_writer_file *gate = nullptr;
    for (const lgp_writer_file &f : files)
        if (f.path == "hm_gate") gate = &f;
    ASSERT_NE(gate, nullptr);
    std::vector<field_file_section> sections;
    ASSERT_TRUE(field_file_split(gate->data.data(), gate->data.size(), &sections, &error)) << error;
    std::string text;
    ASSERT_TRUE(event_disassemble(sections[0].data.data(), sections[0].data.size(), &text, &error))
        << error;
    const size_t battle = text.find("OP_BATTLE " + std::to_string(SAMPLE_RITES_BATTLE) + "\n");
    ASSERT_NE(battle, std::string::npos) << text;
    // The battle is in the walk-over script of an entity that defines a line.
    const size_t entity = text.rfind("entity ", battle);
    ASSERT_NE(entity, std::string::npos);
    const std::string owner = text.substr(entity, battle - entity);
    EXPECT_NE(owner.find("OP_LINE_DEFINE"), std::string::npos) << owner;
    EXPECT_NE(owner.rfind("script 3"), std::string::npos) << owner;
    EXPECT_GT(owner.rfind("script 3"), owner.find("OP_LINE_DEFINE")) << owner;
}

// The files the modules load by names of their own stand where the game looks: in the
// battle data folder and the wardens' folder of the written tree, the wardens' model sets
// in the magic archive; the sky deltas cover their model's vertices one for one, and the
// boss files' model section lists parts that lie inside it.
TEST(sample_fx_reach, the_files_loaded_apart_from_the_file_rows_are_written) {
    const std::filesystem::path root = test_file("sample");
    std::string error;
    ASSERT_TRUE(sample_write_tree(root.string(), &error)) << error;
    const std::filesystem::path battle = root / "kv3/data/battle";
    auto read = [](const std::filesystem::path &p) {
        bytes b;
        tool_read_file(p.string().c_str(), &b);
        return b;
    };
    for (const auto &sky : SAMPLE_SKY_MODELS) {
        SCOPED_TRACE(sky[0]);
        const bytes lmd = read(battle / sky[0]), ply = read(battle / sky[1]);
        ASSERT_GE(lmd.size(), 8u);
        const uint32_t vertex_bytes = le32(lmd.data());
        EXPECT_GT(vertex_bytes, 0u);
        EXPECT_LT(size_t(vertex_bytes) + 4, lmd.size());
        EXPECT_EQ(ply.size(), size_t(vertex_bytes));
    }
    for (const char *name : SAMPLE_BOSS_MODEL_FILES) {
        SCOPED_TRACE(name);
        std::vector<raw_bytes> file_sections;
        ASSERT_TRUE(raw_sections_split(read(battle / name), &file_sections, &error)) << error;
        ASSERT_FALSE(file_sections.empty());
        const raw_bytes &model = file_sections[0];
        ASSERT_GE(model.size(), 12u);
        const int32_t parts = int32_t(le32(model.data()));
        ASSERT_GE(parts, 1);
        ASSERT_GE(model.size(), size_t(12 + 8 * parts));
        for (int32_t p = 1; p <= parts; p++) {
            const uint32_t at = le32(model.data() + 4 + 8 * p + 4);
            ASSERT_GT(at, 0u);
            ASSERT_LT(size_t(at) + 4, model.size());
            EXPECT_LE(size_t(at) + 4 + le32(model.data() + at), model.size()) << "part " << p;
        }
    }
    std::vector<lgp_writer_file> archive;
    std::filesystem::create_directories(root / "again/battle");
    ASSERT_TRUE(sample_write_fx_extra((root / "again").string(), &archive, &error)) << error;
    std::set<std::string> archived;
    for (const lgp_writer_file &f : archive)
        archived.insert(f.path);
    for (int k = 1; k <= SAMPLE_WARDENS; k++) {
        char name[16];
        snprintf(name, sizeof name, "WARDEN%02d", k);
        EXPECT_TRUE(
            std::filesystem::exists(battle / SAMPLE_WARDEN_FOLDER / (std::string(name) + ".DAT")))
            << name;
        EXPECT_TRUE(archived.count(std::string("KV3/DATA/BATTLE/") + SAMPLE_WARDEN_FOLDER + "/" +
                                   name + ".D"))
            << name;
    }
}

// The key mapping's title texts follow the level-up text in the menus' section.
TEST(sample_fx_reach, the_menu_texts_hold_the_key_mappings_title_texts) {
    bytes kernel;
    std::string error;
    ASSERT_TRUE(sample_kernel_bin(&kernel, &error)) << error;
    std::vector<kernel_section> sections;
    ASSERT_TRUE(kernel_archive_unpack(kernel.data(), kernel.size(), &sections, &error)) << error;
    std::vector<const bytes *> texts;
    for (const kernel_section &s : sections)
        if (s.id == 9) texts.push_back(&s.data);
    ASSERT_GT(texts.size(), 18u);
    std::string source;
    ASSERT_TRUE(text_section_to_source(texts[18]->data(), texts[18]->size(), &source));
    size_t at = source.find("Level up!");
    ASSERT_NE(at, std::string::npos) << source;
    for (const char *text : {"Press the new input", "Pick an action", "Esc to finish"}) {
        const size_t next = source.find(text, at);
        EXPECT_NE(next, std::string::npos) << text << " in\n" << source;
        if (next != std::string::npos) at = next;
    }
}

} // namespace
