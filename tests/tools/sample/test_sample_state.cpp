// What the sample gives the menus: a start state with a party of three, a stocked
// inventory and orb stock, money and a play time; kernel names for everything stocked and
// the menus' fixed texts; and the gate's menu tour behind the trigger line's action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/rules/gauges.h"
#include "bytes/bytes.h"
#include "event_asm.h"
#include "field_writer.h"
#include "kernel_writer.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu_script_writer.h"
#include "sample.h"
#include "sample_layout.h"
#include "text_writer.h"

namespace {

using bytes = std::vector<uint8_t>;

// The kernel's text sections in load order, each as its list of readable texts.
std::vector<std::vector<std::string>> kernel_texts() {
    bytes kernel;
    std::string error;
    EXPECT_TRUE(sample_kernel_bin(&kernel, &error)) << error;
    std::vector<kernel_section> sections;
    EXPECT_TRUE(kernel_archive_unpack(kernel.data(), kernel.size(), &sections, &error)) << error;
    std::vector<std::vector<std::string>> texts;
    for (const kernel_section &s : sections) {
        if (s.id != 9) continue;
        std::vector<std::string> list;
        byte_reader r(s.data.data(), s.data.size());
        const size_t count = s.data.size() >= 2 ? r.u16_at(0) / 2 : 0;
        for (size_t i = 0; i < count; i++) {
            size_t at = r.u16_at(2 * i), end = at;
            while (end < s.data.size() && s.data[end] != 0xFF)
                end++;
            list.push_back(text_decode(s.data.data() + at, end - at));
        }
        texts.push_back(list);
    }
    return texts;
}

class sample_state : public testing::Test {
  protected:
    void SetUp() override {
        slot = sample_demo_save();
        ASSERT_EQ(slot.size(), size_t(4 + GAME_STATE_SIZE));
        gs = slot.data() + 4;
    }
    uint16_t u16(int32_t at) const { return uint16_t(gs[at] | gs[at + 1] << 8); }
    uint32_t u32(int32_t at) const { return le32(gs + at); }
    bytes slot;
    const uint8_t *gs = nullptr;
};

TEST_F(sample_state, the_party_is_three_named_members_with_hit_and_magic_points) {
    for (int slot_index = 0; slot_index < 3; slot_index++) {
        const int id = gs[GS_PARTY_SLOTS + slot_index];
        ASSERT_LT(id, CHARACTER_RECORD_COUNT) << "slot " << slot_index << " is empty";
        const uint8_t *r = gs + GS_CHARACTERS + CHARACTER_RECORD_SIZE * id;
        EXPECT_GT(r[CR_LEVEL], 0);
        EXPECT_NE(r[CR_NAME], 0xFF) << "no name";
        const int16_t hp = int16_t(le16(r + CR_CURRENT_HP));
        const int16_t mp = int16_t(le16(r + CR_CURRENT_MP));
        // The stored maxima are the bases the party statistics raise with the orbs.
        EXPECT_GT(hp, 0);
        EXPECT_GT(int16_t(le16(r + CR_MAX_HP)), 0);
        EXPECT_GT(mp, 0);
        EXPECT_GT(int16_t(le16(r + CR_MAX_MP)), 0);
        for (int other = 0; other < slot_index; other++)
            EXPECT_NE(gs[GS_PARTY_SLOTS + other], id) << "twice in the party";
    }
    // The party screen and the menus may show them.
    EXPECT_EQ(u16(GS_PARTY_MASK) & 7, 7);
    EXPECT_GT(u32(GS_MONEY), 0u);
    EXPECT_GT(u32(GS_PLAY_SECONDS), 0u);
    // Every command row the main menu can show is shown, none locked.
    EXPECT_EQ(u16(GS_MENU_SHOWN_MASK) & 0xFF, 0xFF);
    EXPECT_EQ(u16(GS_MENU_LOCKED_MASK), 0);
}

// Inventory entries are used from the top, with counts 1-99 and a kernel name each; orb
// stock entries likewise name a kernel orb.
TEST_F(sample_state, the_stock_is_used_from_the_top_and_every_entry_has_a_name) {
    // The names lie 8 sections past their kinds' base sections, where the menus look.
    const auto texts = kernel_texts();
    ASSERT_GE(texts.size(), 16u);
    constexpr size_t NAMES = 8;
    auto item_name = [&](int code) -> std::string {
        if (code < 128) return texts[2 + NAMES].at(size_t(code));
        if (code < 256) return texts[3 + NAMES].at(size_t(code - 128));
        if (code < 288) return texts[4 + NAMES].at(size_t(code - 256));
        return texts[6 + NAMES].at(size_t(code - 288));
    };
    int items = 0;
    bool ended = false;
    for (int i = 0; i < INVENTORY_COUNT; i++) {
        const uint16_t e = u16(GS_INVENTORY + 2 * i);
        if (e == 0xFFFF) {
            ended = true;
            continue;
        }
        EXPECT_FALSE(ended) << "entry " << i << " after an empty one";
        const int code = e & 0x1FF, count = e >> 9;
        EXPECT_GE(count, 1) << code;
        EXPECT_LE(count, 99) << code;
        EXPECT_LT(code, 320);
        const std::string name = item_name(code);
        EXPECT_FALSE(name.empty()) << code;
        EXPECT_EQ(name.find_first_of("0123456789"), std::string::npos) << code << " " << name;
        items++;
    }
    EXPECT_GE(items, 8);
    // Remedies, and one each of a weapon, an armour and an accessory.
    EXPECT_LT(u16(GS_INVENTORY) & 0x1FF, 128);

    int orbs = 0;
    ended = false;
    for (int i = 0; i < ORB_STOCK_COUNT; i++) {
        const uint32_t e = u32(GS_ORB_STOCK + 4 * i);
        if (e == 0xFFFFFFFFu) {
            ended = true;
            continue;
        }
        EXPECT_FALSE(ended) << "orb entry " << i << " after an empty one";
        const size_t id = e & 0xFF;
        ASSERT_LT(id, texts[5 + NAMES].size());
        EXPECT_EQ(texts[5 + NAMES][id].find("Orb "), std::string::npos) << id;
        orbs++;
    }
    EXPECT_GE(orbs, 10);
}

// Section 18: the ten command names, then the labels and marks, no text longer than the
// 20 bytes of a command field.
TEST(sample_kernel, holds_the_menus_fixed_texts_after_the_other_sections) {
    const auto texts = kernel_texts();
    ASSERT_EQ(texts.size(), 19u);
    const std::vector<std::string> &fixed = texts[18];
    ASSERT_GE(fixed.size(), 17u);
    EXPECT_EQ(fixed[0], "Items");
    EXPECT_EQ(fixed[10], "Time");
    for (size_t i = 0; i < fixed.size(); i++) {
        EXPECT_FALSE(fixed[i].empty()) << i;
        bytes codes;
        std::string error;
        ASSERT_TRUE(text_encode(fixed[i], &codes, &error)) << error;
        EXPECT_LE(codes.size(), 20u) << fixed[i];
    }
    // The results screen's phrases among the battle messages.
    for (int index : {9, 16, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 36, 37, 43, 44})
        EXPECT_EQ(texts[16].at(size_t(index)).find("Battle "), std::string::npos) << index;
}

// The battle menu's command names are looked up by the ids the battle rules act on.
TEST(sample_kernel, command_names_follow_the_battle_command_ids) {
    const auto texts = kernel_texts();
    ASSERT_EQ(texts.size(), 19u);
    const std::vector<std::string> &menu = texts[8];
    const std::vector<std::string> &names = texts[9]; // techniques after 56 + 16 + 56 names
    const struct {
        int id;
        const char *name;
    } rows[] = {{1, "Strike"},  {4, "Use"},     {17, "Snatch"},
                {18, "Change"}, {19, "Defend"}, {COMMAND_LIMIT, "Limit"},
                {27, "Quad"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(menu.at(size_t(r.id)), r.name);
    }
    // No commands, but the cost panel's labels.
    EXPECT_EQ(menu.at(14), "Cast");
    EXPECT_EQ(menu.at(15), "All");
    // Names looked up as techniques (kind 3, from 128) are techniques, not commands.
    for (const auto &r : rows)
        EXPECT_NE(names.at(size_t(128 + r.id)), r.name) << r.id;
    EXPECT_EQ(names.at(128), "Cleave");
}

// What the battle and the menus name on screen has a name of its own, never the filler a
// text without one gets: the spells, summons, enemy skills and techniques (section 9, and
// the summons again in section 17), the stocked items (section 10) and the battle messages
// the rules queue (section 16).
// All the text sections fit the game's text area together.
TEST(sample_kernel, every_name_and_battle_message_shown_has_its_own_text) {
    const auto texts = kernel_texts();
    ASSERT_EQ(texts.size(), 19u);
    auto starts = [](const std::string &text, const char *filler) {
        return text.rfind(filler, 0) == 0;
    };
    const std::vector<std::string> &names = texts[9];
    ASSERT_GE(names.size(), 224u);
    const struct {
        size_t first, end;
        const char *filler;
    } ranges[] = {
        {0, 56, "Spell "}, {56, 72, "Call "}, {72, 96, "Skill "}, {128, 224, "Technique "}};
    for (const auto &r : ranges)
        for (size_t i = r.first; i < r.end; i++) {
            EXPECT_FALSE(names[i].empty()) << i;
            EXPECT_FALSE(starts(names[i], r.filler)) << i << " " << names[i];
        }
    // The items the sample stocks for its effects (codes 64-82) name themselves too.
    for (size_t code = 64; code < 83; code++)
        EXPECT_FALSE(starts(texts[10].at(code), "Item ")) << code;
    ASSERT_EQ(texts[17].size(), 16u);
    for (size_t i = 0; i < 16; i++)
        EXPECT_EQ(texts[17][i], names[56 + i]) << i;
    const std::vector<std::string> &messages = texts[16];
    ASSERT_EQ(messages.size(), 128u);
    for (int id : {8,  47, 48, 49, 50, 51, 52, 53,  54,  81,  82,  83,  84,  85, 86,
                   87, 88, 89, 90, 91, 92, 93, 108, 109, 115, 116, 117, 118, 122})
        EXPECT_FALSE(starts(messages[size_t(id)], "Battle ")) << id;

    bytes kernel;
    std::string error;
    ASSERT_TRUE(sample_kernel_bin(&kernel, &error)) << error;
    std::vector<kernel_section> sections;
    ASSERT_TRUE(kernel_archive_unpack(kernel.data(), kernel.size(), &sections, &error)) << error;
    size_t area = 0;
    for (const kernel_section &section : sections)
        if (section.id == 9) area += section.data.size();
    EXPECT_LE(area, size_t(TEXT_AREA_SIZE));
}

// Every command name of the battle menu's grid fits its column: 88 pixels at 640x480, each
// glyph's lead and advance doubled.
TEST(sample_kernel, command_names_fit_the_battle_menus_columns) {
    const auto texts = kernel_texts();
    ASSERT_EQ(texts.size(), 19u);
    bytes window;
    std::vector<kernel_section> sections;
    std::string error;
    ASSERT_TRUE(sample_window_bin(&window, &error)) << error;
    ASSERT_TRUE(kernel_archive_unpack(window.data(), window.size(), &sections, &error)) << error;
    ASSERT_EQ(sections.size(), 2u);
    const bytes &widths = sections[1].data;
    for (int id = 1; id < 28; id++) {
        if (id >= 14 && id <= 16) continue; // no command
        const std::string &name = texts[8].at(size_t(id));
        bytes codes;
        ASSERT_TRUE(text_encode(name, &codes, &error)) << error;
        int width = 0;
        for (uint8_t c : codes)
            if (c != 0xFF) width += 2 * ((widths.at(c) >> 5) + (widths.at(c) & 31));
        EXPECT_LE(width, 88) << id << " " << name;
    }
}

// The trigger line's action script opens the menu with the block that holds the tour,
// and the tour needs no button before its last popup.
TEST(sample_field, the_gate_opens_the_menu_tour_from_the_trigger_lines_action) {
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
    const size_t line = text.find("entity line");
    ASSERT_NE(line, std::string::npos);
    const size_t action = text.find("script 1", line);
    ASSERT_NE(action, std::string::npos);
    EXPECT_LT(action, text.find("script 3", line));
    EXPECT_NE(text.find("OP_MENU_SCRIPT " + std::to_string(SAMPLE_TOUR_BLOCK), action),
              std::string::npos)
        << text;

    event_writer_input in;
    ASSERT_TRUE(event_parse(text, &in, &error)) << error;
    ASSERT_GT(in.blocks.size(), size_t(SAMPLE_TOUR_BLOCK));
    bytes tour;
    ASSERT_TRUE(menu_script_pack(sample_menu_tour(), &tour, &error)) << error;
    const bytes &block = in.blocks[SAMPLE_TOUR_BLOCK];
    ASSERT_GE(block.size(), tour.size());
    EXPECT_EQ(bytes(block.begin(), block.begin() + long(tour.size())), tour);

    // One popup, the last code but two: close the menu, then end.
    const std::string dumped = menu_script_dump(tour.data(), tour.size());
    const size_t popup = dumped.find("text ");
    ASSERT_NE(popup, std::string::npos);
    EXPECT_EQ(dumped.find("text ", popup + 1), std::string::npos);
    EXPECT_EQ(dumped.substr(dumped.find('\n', popup) + 1), "cancel\nend\n");
    EXPECT_NE(dumped.find("confirm"), std::string::npos);
}

} // namespace
