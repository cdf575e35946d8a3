// Game texts: the text area, lookup of every kind, back-references and inserts (and
// their bounds), enemy display names, the battle text ring, and the text writer's
// readable form and sections, also through hmdata.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "support/process.h"
#include "kernel_writer.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "support/capture.h"
#include "text_writer.h"
#include "tool_file.h"
#include "support/test_folder.h"
#include "support/test_paths.h"

namespace {

// Encodes with text_encode, so the result carries the end mark that text_encode appends. A failed
// encode only records a test failure and the caller goes on with whatever was written to out.
std::vector<uint8_t> codes(const std::string &readable) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(text_encode(readable, &out, &error)) << readable << ": " << error;
    return out;
}

// The readable form of a text up to its end mark (parameters may be 0xFF).
std::string readable(const uint8_t *text) {
    size_t n = 0;
    while (text[n] != TEXT_END)
        n += text[n] >= TEXT_INSERT_FIRST && text[n] <= TEXT_INSERT_LAST ? 3
             : text[n] == TEXT_BACKREF                                   ? 2
                                                                         : 1;
    return text_decode(text, n);
}

// Fills the text area: sections[s] holds the readable texts of section s.
void install(const std::vector<std::vector<std::string>> &sections) {
    reset_text_sections();
    for (const std::vector<std::string> &texts : sections) {
        std::vector<std::vector<uint8_t>> coded;
        for (const std::string &t : texts)
            coded.push_back(codes(t));
        std::vector<uint8_t> section;
        std::string error;
        ASSERT_TRUE(text_section_pack(coded, &section, &error)) << error;
        uint8_t *at = alloc_text_section(int32_t(section.size()));
        ASSERT_NE(at, nullptr);
        memcpy(at, section.data(), section.size());
    }
}

// Sections 0-17; text i of section s reads "s.i"; section 9 has 140 texts and section 16
// 130, the others 20.
std::vector<std::vector<std::string>> numbered_sections() {
    std::vector<std::vector<std::string>> sections(18);
    for (int s = 0; s < 18; s++) {
        int count = s == 9 ? 140 : s == 16 ? 130 : 20;
        for (int i = 0; i < count; i++)
            sections[s].push_back(std::to_string(s) + "." + std::to_string(i));
    }
    return sections;
}

std::string name_of(int s, int i) {
    return std::to_string(s) + "." + std::to_string(i);
}

// Holds the readable sections a test may edit before placing them. The fixture object is new for
// each test, but the text area and the battle tables are globals, so a test sets up the parts of
// them it reads.
class texts : public testing::Test {
  protected:
    void SetUp() override {
        sections = numbered_sections();
        // Text codes are the ASCII value minus 32, so '0' is 0x10 and 'A' is 0x21. With these
        // bases the digits and letters that the engine writes decode back through text_decode.
        text_digit_base = '0' - 32;
        text_letter_base = 'A' - 32;
    }
    // Changes to the sections member do not reach the engine until this packs and copies them
    // again, so a test that edits a text must call it afterwards.
    void use() { install(sections); }
    std::vector<std::vector<std::string>> sections;
};

TEST_F(texts, entries_by_section_index_and_variant) {
    use();
    EXPECT_EQ(readable(get_text_entry(3, 7, 0)), "3.7");
    // The variant is added to the section number: section 1 with variant 8 reads section 9.
    EXPECT_EQ(readable(get_text_entry(1, 7, 8)), "9.7");
    EXPECT_EQ(readable(get_text16(129)), "16.129");
    // Outside the sections or their tables: the empty text.
    for (auto [s, i] : {std::pair{18, 0}, {-1, 0}, {3, 20}, {3, -1}, {9, 140}})
        EXPECT_EQ(get_text_entry(s, i, 0)[0], TEXT_END) << s << "/" << i;
}

TEST_F(texts, game_text_kinds) {
    use();
    struct row {
        int32_t kind, index, variant;
        std::string expected;
    };
    // Kinds 1, 2 and 3 read the section of kind 0 with 56, 72 and 128 added to the index: 5
    // becomes 61, 77 and 133. Kind 4 moves to a later section as the index grows: 130 is entry 2
    // of section 11 (130 - 128), 300 is entry 12 of section 13 (300 - 288), and 400 is entry 16 of
    // section 14 (400 - 384). Kind 6 reads section 17 at index 15 but section 1 plus the variant
    // at 16.
    const std::vector<row> rows = {
        {0, 5, 8, name_of(9, 5)},
        {1, 5, 8, name_of(9, 61)},
        {2, 5, 8, name_of(9, 77)},
        {3, 5, 8, name_of(9, 133)},
        {4, 5, 8, name_of(10, 5)},
        {4, 130, 8, name_of(11, 2)},
        {4, 256, 8, name_of(12, 0)},
        {4, 300, 8, name_of(13, 12)},
        {4, 400, 8, name_of(14, 16)},
        {5, 3, 8, name_of(8, 3)},
        {15, 3, 8, name_of(8, 3)},
        {10, 1, 0, name_of(3, 1)},
        {14, 2, 8, name_of(15, 2)},
        {6, 15, 0, name_of(17, 15)},
        {6, 16, 8, name_of(9, 16)},
        {8, 129, 0, name_of(16, 129)},
        {3, 127, 8, ""},
        {0, 255, 8, ""},
        {11, -4, 8, ""},
        {16, 0, 0, ""},
        {-1, 0, 0, ""},
    };
    for (const row &r : rows) {
        EXPECT_EQ(readable(get_game_text(r.kind, r.index, r.variant)), r.expected)
            << r.kind << "/" << r.index << "/" << r.variant;
    }
    // Kind 3 index 100 is not raised past 224: section 1 index 100 (beyond its 20 texts).
    sections[1].resize(101, "x");
    sections[1][100] = "limit";
    // Packs again, since section 1 in the text area still has its 20-entry table.
    use();
    EXPECT_EQ(readable(get_game_text(3, 100, 0)), "limit");
}

TEST_F(texts, kind_9_and_kind_7_read_the_battle) {
    use();
    // Filling the table with end marks makes each record not written below an empty name, which
    // the lookup of index 32 relies on.
    memset(scene_name_table, TEXT_END, sizeof scene_name_table);
    std::vector<uint8_t> name = codes("Claw");
    memcpy(scene_name_table + 31 * BATTLE_NAME_SIZE, name.data(), name.size());
    EXPECT_EQ(readable(get_game_text(9, 31, 0)), "Claw");
    EXPECT_EQ(get_game_text(9, 32, 0)[0], TEXT_END);

    // Kind 7 appends these section 16 texts to the enemy name: 113 for the back row, then 127 and
    // 114 for a sensed enemy, with the shown and the maximum HP as the two values of 114.
    sections[16][113] = " (back)";
    sections[16][127] = " HP";
    sections[16][114] = " {num ?}/{num ?}";
    use();
    memset(scene_enemy_records, TEXT_END, sizeof scene_enemy_records);
    name = codes("Wolf");
    memcpy(scene_enemy_records + 2 * SCENE_ENEMY_RECORD_SIZE, name.data(), name.size());
    // The slot record starts with the enemy record number, low byte first. Two steps lead to the
    // name: slot 1 gives record 2, and record 2 holds "Wolf".
    battle_slot_records[1 * BATTLE_SLOT_RECORD_SIZE] = 2; // enemy slot 1 is enemy record 2
    battle_slot_records[1 * BATTLE_SLOT_RECORD_SIZE + 1] = 0;
    // Enemy slot 1 is combatant 5, four entries on. Both structures are cleared so that no flag
    // left from before adds a suffix to the name.
    combatant_displays[5] = {};
    combatant_displays[5].name_letter = 1;
    combatants[5] = {};
    EXPECT_EQ(readable(get_game_text(7, 1, 0)), "WolfB");
    // 255 means no letter, while 1 gave "B" above, counting from 0 for "A".
    combatant_displays[5].name_letter = 255;
    combatant_displays[5].state_flags = DISPLAY_SENSED;
    combatant_displays[5].shown_hp = 45;
    combatants[5].flags = COMBATANT_BACK_ROW;
    combatants[5].max_hp = 300;
    EXPECT_EQ(readable(get_game_text(7, 1, 0)), "Wolf (back) HP 45/300");
    EXPECT_EQ(get_game_text(7, 6, 0)[0], TEXT_END);
    battle_slot_records[1 * BATTLE_SLOT_RECORD_SIZE] = 3; // no such enemy record
    EXPECT_EQ(get_game_text(7, 1, 0)[0], TEXT_END);

    // A long name and long additions stop at the 48-byte buffer with whole codes.
    memset(scene_enemy_records, 0x21, BATTLE_NAME_SIZE); // 32 letters, no end mark
    battle_slot_records[1 * BATTLE_SLOT_RECORD_SIZE] = 0;
    sections[16][113] = "{num 1}{num 2}{num 3}{num 4}{num 5}{num 6}";
    use();
    const uint8_t *t = get_game_text(7, 1, 0);
    EXPECT_EQ(t, text_compose_buffer);
    // 32 letters and five inserts of three bytes take 47 bytes, and the end mark fills the 48th.
    // The sixth insert would need 50, so it is left out whole. The codes of text 113 are appended
    // as stored, which is why {num 1} appears unexpanded.
    std::string expected = std::string(32, 'A') + "{num 1}{num 2}{num 3}{num 4}{num 5}";
    EXPECT_EQ(readable(t), expected);
}

TEST_F(texts, backreferences) {
    // The pair 249, 0x45 at position 20 copies 6 bytes from position 14.
    std::vector<uint8_t> text = codes("abcdefghijklmnopqrst{x00}");
    // The {x00} at position 20 only reserves a byte: it becomes the back-reference code, and its
    // parameter is inserted behind it. Position 14 is "o", so the run copied is "opqrst".
    text[20] = TEXT_BACKREF;
    text.insert(text.begin() + 21, 0x45);
    EXPECT_EQ(readable(expand_text_backrefs(text.data(), text.data())),
              "abcdefghijklmnopqrstopqrst");
    // The first argument is the text to expand, the second the text that runs are copied from.
    // Here they are separate but equal buffers, and both temporaries live until the whole
    // expression ends. The reference stands at position 8 and copies "two " from position 4.
    EXPECT_EQ(readable(expand_text_backrefs(codes("one two {ref 4 4}!").data(),
                                            codes("one two {ref 4 4}!").data())),
              "one two two !");
    // Insert codes are copied whole, parameters and all; a run that ends with 255 ends
    // the text.
    std::vector<uint8_t> t2 = codes("q{num 255}{ref 4 4}z");
    const uint8_t *out = expand_text_backrefs(t2.data(), t2.data());
    // Compared as raw bytes because the 0xFF at index 3 is a parameter, not an end mark. The
    // copied run ends with such a byte at index 7, which does end the text, so the "z" never
    // appears.
    const uint8_t expected[] = {0x51, 0xEC, 0, 0xFF, 0x51, 0xEC, 0, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof expected),
              std::vector<uint8_t>(expected, expected + sizeof expected));
    // A back-reference before the start of its text is dropped with one error line.
    std::vector<uint8_t> bad = codes("x{ref 5 4}y");
    std::string log = capture_debug([&] {
        EXPECT_EQ(readable(expand_text_backrefs(bad.data(), bad.data())), "xy");
        // A second expansion of the same text must add nothing to the log, since the comparison
        // below expects exactly one line.
        expand_text_backrefs(bad.data(), bad.data());
    });
    EXPECT_EQ(log, "ERROR: TEXT BACK-REFERENCE AT 1 OUTSIDE ITS TEXT\n");
}

TEST_F(texts, backreference_past_the_text_area_is_dropped) {
    // A last section whose text refers to bytes past the end of the area.
    reset_text_sections();
    // Taking all the room makes the last byte of the section the last byte of the text area, so a
    // run that reads on from there leaves the area.
    int32_t room = text_area_room();
    uint8_t *s = alloc_text_section(room);
    ASSERT_NE(s, nullptr);
    memset(s, 0x21, size_t(room));
    int32_t at = room - 3;
    // Entry 0 of the offset table, low byte first, points at the last three bytes: one letter and
    // a back-reference pair.
    s[0] = uint8_t(at);
    s[1] = uint8_t(at >> 8);
    s[at] = 0x21;
    s[at + 1] = TEXT_BACKREF;
    s[at + 2] = 0xC0; // 10 bytes starting one byte back: 5 lie past the area
    std::string log = capture_debug([] { EXPECT_EQ(readable(get_game_text(5, 0, 0)), "A"); });
    EXPECT_NE(log.find("OUTSIDE ITS TEXT"), std::string::npos);
    // The text area is global, so the malformed section is removed before other tests look texts
    // up.
    reset_text_sections();
}

TEST_F(texts, expansion_stops_at_256_bytes_with_whole_codes) {
    std::string long_text(254, 'a');
    std::vector<uint8_t> t = codes(long_text + "{num 7}bcd");
    const uint8_t *out = expand_text_backrefs(t.data(), t.data());
    // After 254 letters the insert would end at byte 257. Expansion stops there instead of
    // skipping it: the "b" behind it would still have fitted, but is not written.
    EXPECT_EQ(readable(out), long_text); // the insert code does not fit whole
    std::vector<uint8_t> t2 = codes(std::string(300, 'z'));
    out = expand_text_backrefs(t2.data(), t2.data());
    EXPECT_EQ(readable(out), std::string(255, 'z'));
    EXPECT_EQ(out[255], TEXT_END);
}

TEST_F(texts, inserts) {
    sections[9][4] = "nine-four";
    sections[16][5] = "sixteen-five";
    sections[3][0] = "a sword";
    sections[10][6] = "a potion"; // item names: section 2 + variant 8
    sections[11][0] = "a sword";
    use();
    memset(game_state + GS_CHARACTERS, 0, CHARACTER_RECORD_COUNT * CHARACTER_RECORD_SIZE);
    // Records are found by their ID, not their position: with IDs 20 to 20 + r, {char 24} must
    // find record 4, and {char 99} matches no record and gives nothing.
    for (int r = 0; r < CHARACTER_RECORD_COUNT; r++)
        character_record(r)[CR_ID] = uint8_t(20 + r);
    uint8_t *rec = character_record(4);
    std::vector<uint8_t> name = codes("Maren");
    memcpy(rec + CR_NAME, name.data(), name.size());
    // A name that fills its field has no end mark, so reading it must stop at CR_NAME_SIZE; the
    // expected result is exactly twelve letters.
    memset(character_record(7) + CR_NAME, 0x22, CR_NAME_SIZE); // twelve letters, no end mark
    memset(battle_slot_records, 0, sizeof battle_slot_records);
    // {battle 2} goes through this party slot to character ID 24, "Maren". The enemy slots stay
    // zero and so point at enemy record 0, which makes {battle 4} and {battle 5} both "Bat".
    battle_slot_records[(BATTLE_PARTY_SLOT_FIRST + 2) * BATTLE_SLOT_RECORD_SIZE] = 24;
    memset(scene_enemy_records, TEXT_END, sizeof scene_enemy_records);
    name = codes("Bat");
    memcpy(scene_enemy_records, name.data(), name.size());

    struct row {
        std::string text, expected;
    };
    // Inserts that name nothing, such as {letter 26} or {text 40 0}, vanish without ending the
    // text, which the brackets make visible. {item 128} is entry 0 of section 11. Back-references
    // pass through unchanged, because expanding them is a separate step.
    const row rows[] = {
        {"[{num 0}]", "[0]"},
        {"[{num 400}]", "[400]"},
        {"[{num 65535}]", "[65535]"},
        {"[{letter 25}][{letter 26}]", "[Z][]"},
        {"[{char 24}][{char 99}]", "[Maren][]"},
        {"[{char 27}]", "[BBBBBBBBBBBB]"},
        {"[{battle 2}][{battle 3}][{battle 4}][{battle 5}][{battle 10}]", "[Maren][][Bat][Bat][]"},
        {"[{text9 4}][{text16 5}][{text 3 0}][{text 40 0}]",
         "[nine-four][sixteen-five][a sword][]"},
        {"[{item 6}][{item 128}]", "[a potion][a sword]"},
        {"keep {ref 3 4}!", "keep {ref 3 4}!"},
    };
    for (const row &r : rows) {
        uint8_t out[128];
        std::vector<uint8_t> src = codes(r.text);
        EXPECT_EQ(expand_text_inserts(out, src.data(), sizeof out), out) << r.text;
        EXPECT_EQ(readable(out), r.expected) << r.text;
    }
    // Bounded by the capacity: the output ends with whole codes and the end mark.
    uint8_t out[16];
    memset(out, 0xAA, sizeof out);
    // "nine-four" is nine codes, so with its end mark it fills the capacity of 10 exactly and the
    // second insert finds no room. The 0xAA bytes behind the capacity show that nothing was
    // written past it.
    std::vector<uint8_t> src = codes("{text9 4}{text9 4}");
    expand_text_inserts(out, src.data(), 10);
    EXPECT_EQ(readable(out), "nine-four");
    for (int i = 10; i < 16; i++)
        EXPECT_EQ(out[i], 0xAA);
    // Seven letters, the two-byte pair and the end mark need 10 bytes, one more than the capacity
    // of 9. The pair is dropped whole, so no lone back-reference code is left before the end mark.
    src = codes("abcdefg{ref 2 4}");
    memset(out, 0xAA, sizeof out);
    expand_text_inserts(out, src.data(), 9);
    EXPECT_EQ(readable(out), "abcdefg");
    EXPECT_EQ(out[7], TEXT_END);
    EXPECT_EQ(out[9], 0xAA);
}

TEST_F(texts, kind_8_expands_inserts_then_backrefs) {
    // The stored bytes are EC 00 0C 00 58 and then the pair. Codes 00, 0C, 00 and 58 read as
    // space, comma, space and "x", which gives the odd tail of the result.
    sections[16][3] = "{num 12} x{ref 3 4}";
    use();
    // "12 x", then the back-reference at position 4 of the expanded text copies 4 bytes
    // from position 1 of the stored one: the parameter bytes 00 0C, " x".
    EXPECT_EQ(readable(get_game_text(8, 3, 0)), "12 x , x");
    std::vector<uint8_t> queued = codes("{num ?} left");
    const uint16_t values[] = {9};
    int32_t slot = queue_battle_text(queued.data(), values, 1);
    // Kind 8 reads the battle text queue from index 256 on, so the slot number is added to 256.
    // The value 9 was filled in when the text was queued; the lookup turns the insert into digits.
    EXPECT_EQ(readable(get_game_text(8, 256 + slot, 8)), "9 left");
    EXPECT_EQ(get_game_text(8, 256 + 64, 8)[0], TEXT_END);
}

TEST_F(texts, copies) {
    std::vector<uint8_t> forty = codes(std::string(40, 'q'));
    uint8_t out[64];
    memset(out, 0xAA, sizeof out);
    // copy_text returns the position after the last code copied and writes no end mark, so the
    // byte there keeps its 0xAA. A limit of -1 copies up to the end mark of the source.
    EXPECT_EQ(copy_text(out, forty.data(), 32), out + 32);
    EXPECT_EQ(out[32], 0xAA);
    EXPECT_EQ(copy_text(out, forty.data(), -1), out + 40);
    EXPECT_EQ(out[40], 0xAA);
    use();
    EXPECT_EQ(copy_text_entry(4, 11, out), out + 4);
    // The copy has no end mark, so it is decoded by its length rather than with readable().
    EXPECT_EQ(text_decode(out, 4), "4.11");
    memset(game_state + GS_CHARACTERS, 0, CHARACTER_RECORD_COUNT * CHARACTER_RECORD_SIZE);
    for (int r = 0; r < CHARACTER_RECORD_COUNT; r++)
        character_record(r)[CR_ID] = 50;
    // No record has ID 51, so nothing is copied and the returned position is the start of the
    // buffer.
    EXPECT_EQ(copy_character_name(51, out), out);
}

TEST_F(texts, area_capacity) {
    reset_text_sections();
    std::string log = capture_debug([] {
        // Leaves exactly 10 bytes. The refused request for 11 must use up neither room nor a
        // section number, because the request for 10 and the final count depend on both.
        EXPECT_NE(alloc_text_section(TEXT_AREA_SIZE - 10), nullptr);
        EXPECT_EQ(alloc_text_section(11), nullptr);
        EXPECT_NE(alloc_text_section(10), nullptr);
        // Starts at 2 for the two sections already placed. Empty sections take no bytes but do
        // take a section number, so this reaches the limit on sections, and one more is refused
        // even at size 0.
        for (int i = 2; i < TEXT_SECTION_MAX; i++)
            EXPECT_NE(alloc_text_section(0), nullptr);
        EXPECT_EQ(alloc_text_section(0), nullptr);
    });
    EXPECT_NE(log.find("TEXT AREA FULL"), std::string::npos);
    EXPECT_EQ(text_area.section_count, TEXT_SECTION_MAX);
    EXPECT_EQ(text_area_room(), 0);
    reset_text_sections();
    EXPECT_EQ(text_area.section_count, 0);
}

TEST(text_queue, fills_values_and_wraps) {
    text_digit_base = '0' - 32;
    const uint16_t values[] = {0x1234, 7};
    std::vector<uint8_t> src = codes("a{num ?}b{item 3}{num ?}{ref 1 4}");
    uint8_t out[64];
    // Only the {num ?} inserts take values from the list, in order: 0x1234 is 4660, then 7. The
    // item insert and the back-reference are copied unchanged. The returned length includes the
    // end mark.
    int32_t n = fill_text_values(out, src.data(), values, 2, sizeof out);
    EXPECT_EQ(readable(out), "a{num 4660}b{item 3}{num 7}{ref 1 4}");
    EXPECT_EQ(n, int32_t(src.size()));
    // A text asking for more values than the list holds gets 0 for the rest.
    std::vector<uint8_t> three = codes("{num ?}{num ?}{num ?}");
    fill_text_values(out, three.data(), values, 1, sizeof out);
    EXPECT_EQ(readable(out), "{num 4660}{num 0}{num 0}");

    // A 100-byte text when the fill position is 2000 goes to offset 0.
    std::vector<uint8_t> hundred = codes(std::string(99, 'h'));
    text_queue.fill = 2000;
    int32_t slot = queue_battle_text(hundred.data(), nullptr, 0);
    EXPECT_EQ(get_queued_text(slot), text_queue.store);
    EXPECT_EQ(text_queue.fill, 100);
    // The 65th text reuses the slot of the first.
    std::vector<uint8_t> small = codes("s{num ?}");
    // This text and the 63 of the loop occupy all 64 slots, so the next one has to come back to
    // the first slot number.
    int32_t first = queue_battle_text(small.data(), values, 2);
    for (int i = 0; i < 63; i++)
        queue_battle_text(small.data(), values, 2);
    EXPECT_EQ(queue_battle_text(small.data(), values, 2), first);
    EXPECT_EQ(readable(get_queued_text(first)), "s{num 4660}");
    // Slot numbers run from 0 to 63; a number on either side gives the empty text.
    EXPECT_EQ(get_queued_text(64)[0], TEXT_END);
    EXPECT_EQ(get_queued_text(-1)[0], TEXT_END);
}

TEST(text_writer, readable_form_round_trips) {
    // Each form must be exactly what text_decode writes, not just something text_encode accepts.
    // "{{" stands for one brace. Code 03 is "#" and code 00 is a space, so a leading "#" and a
    // trailing space are written as {x03} and {x00}, while the second "#" stays plain.
    const std::string forms[] = {
        "Hello, world!",
        "{{braces} and }",
        "{char 3}{item 0}{num 65534}{battle 4}{text9 1}{letter 2}{text16 126}{text 16 113}",
        "{num ?}{text ?}{ref 1 4}{ref 64 10}",
        "{x03}# not a comment{x00}",
        "{xE0}{xFE}{xFF}{xEA}",
        "",
    };
    for (const std::string &f : forms) {
        std::vector<uint8_t> c = codes(f);
        ASSERT_EQ(c.back(), TEXT_END);
        // The length leaves out the end mark, which would otherwise be decoded as part of the
        // text.
        EXPECT_EQ(text_decode(c.data(), c.size() - 1), f);
    }
    EXPECT_EQ(codes("A0 "), (std::vector<uint8_t>{0x21, 0x10, 0x00, 0xFF}));
    // In {ref distance length} the parameter byte holds (length - 4) / 2 in its top two bits and
    // distance - 1 in the low six: 6 and 6 give 0x40 + 5 = 0x45. That allows distances from 1 to
    // 64 and lengths of 4, 6, 8 and 10.
    EXPECT_EQ(codes("{ref 6 6}"), (std::vector<uint8_t>{0xF9, 0x45, 0xFF}));
    EXPECT_EQ(codes("{text 2 3}"), (std::vector<uint8_t>{0xF1, 2, 3, 0xFF}));

    // These cover unknown names, missing parameters, values too large for their one or two bytes,
    // distances and lengths the back-reference byte cannot hold, broken hex codes, an unclosed
    // brace, and characters without a text code.
    const char *bad[] = {"{nope 1}",     "{num}",    "{num 65536}", "{ref 0 4}", "{ref 65 4}",
                         "{ref 3 5}",    "{x4}",     "{xZZ}",       "open {",    "caf\xc3\xa9",
                         "{text 300 1}", "{text 5}", "tab\there"};
    for (const char *b : bad) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(text_encode(b, &out, &error)) << b;
        EXPECT_FALSE(error.empty()) << b;
    }
}

TEST(text_writer, sections_round_trip) {
    // The comment line yields no text, but the blank line is a real, empty text. Dropping it would
    // shift the index of each text after it. The mixed line ends and the missing last newline must
    // not change the result.
    std::string source = "# menu words\nFirst\n\n{num ?} left\r\nlast";
    std::vector<uint8_t> section;
    std::string error;
    ASSERT_TRUE(text_section_from_source(source, &section, &error)) << error;
    // Four texts: offsets 8, 14, 15, 24.
    ASSERT_EQ(section.size(), 8u + 6 + 1 + 9 + 5);
    EXPECT_EQ(section[0], 8);
    EXPECT_EQ(section[2], 14);
    EXPECT_EQ(section[4], 15);
    EXPECT_EQ(section[6], 24);
    std::string back;
    ASSERT_TRUE(text_section_to_source(section.data(), section.size(), &back));
    // Writing back gives a normal form: the comment is gone, the line ends are plain newlines, and
    // the last line has one too.
    EXPECT_EQ(back, "First\n\n{num ?} left\nlast\n");
    // The engine reads what the writer lays out.
    reset_text_sections();
    memcpy(alloc_text_section(int32_t(section.size())), section.data(), section.size());
    EXPECT_EQ(readable(get_text_entry(0, 3, 0)), "last");
    EXPECT_EQ(readable(get_text_entry(0, 1, 0)), "");
    reset_text_sections();

    // A layout of our own is not given a source: two entries sharing a text.
    std::vector<uint8_t> shared = {4, 0, 4, 0, 0x21, 0xFF};
    EXPECT_FALSE(text_section_to_source(shared.data(), shared.size(), &back));
    // The only text, at offset 2, runs to the end of the data without an end mark.
    std::vector<uint8_t> unended = {2, 0, 0x21};
    EXPECT_FALSE(text_section_to_source(unended.data(), unended.size(), &back));
    EXPECT_FALSE(text_section_from_source("ok\n{bad}\n", &section, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
}

// hmdata kernel and text: packed from readable sources and dumped back.
class hmdata_kernel : public testing::Test {
  protected:
    void SetUp() override {
        dir = test_folder();
        tool = std::string(HM_BUILD_DIR) + "/tools/hmdata";
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "hmdata not built";
    }
    // Runs the tool from the test folder, so the tests can use relative file names. The result is
    // compared with the tool's exit status: 0 for success, 1 for refused input, 2 for wrong usage.
    int run(const std::string &arguments, std::string *output = nullptr) {
        return run_command("cd '" + dir + "' && '" + tool + "' " + arguments, output);
    }
    // Creates the parent folders first, so a name such as "src/00-9.txt" works in a new folder.
    // The size is passed on its own, so contents with zero bytes are written whole.
    void put(const std::string &name, const std::string &text) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        ASSERT_TRUE(
            tool_write_file((dir + "/" + name).c_str(), (const uint8_t *)text.data(), text.size()));
    }
    std::vector<uint8_t> get(const std::string &name) {
        std::vector<uint8_t> data;
        EXPECT_TRUE(tool_read_file((dir + "/" + name).c_str(), &data)) << name;
        return data;
    }
    std::string dir, tool;
};

TEST_F(hmdata_kernel, pack_and_dump_round_trip) {
    const std::string texts = "Attack\nMagic {num ?}\n";
    // The file name gives the order and then the section ID; the extension decides whether the
    // content is encoded as text or stored as it is. The ID 9 is used twice, so IDs need not be
    // unique.
    put("src/00-9.txt", texts);
    put("src/01-3.bin", std::string(1188, 'c'));
    put("src/02-9.txt", "");
    ASSERT_EQ(run("kernel pack src kernel.bin"), 0);
    std::vector<uint8_t> archive = get("kernel.bin");
    std::vector<kernel_section> sections;
    std::string error;
    ASSERT_TRUE(kernel_archive_unpack(archive.data(), archive.size(), &sections, &error)) << error;
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].id, 9);
    EXPECT_EQ(sections[1].data, std::vector<uint8_t>(1188, 'c'));

    ASSERT_EQ(run("kernel dump kernel.bin out"), 0);
    std::vector<uint8_t> dumped = get("out/00-9.txt");
    EXPECT_EQ(std::string(dumped.begin(), dumped.end()), texts);
    EXPECT_EQ(get("out/01-3.bin"), sections[1].data);
    ASSERT_EQ(run("kernel pack out again.bin"), 0);
    // Packing the dumped folder must give the same archive byte for byte, which also covers the
    // names and kinds chosen by the dump and the section made from an empty source.
    EXPECT_EQ(get("again.bin"), archive);

    ASSERT_EQ(run("text pack src/00-9.txt one.bin"), 0);
    EXPECT_EQ(get("one.bin"), sections[0].data);
    std::string output;
    // Without an output file name, text dump prints the source, and run() captures it.
    ASSERT_EQ(run("text dump one.bin", &output), 0);
    EXPECT_EQ(output, texts);
}

TEST_F(hmdata_kernel, sections_go_in_numeric_order) {
    // Sorted as strings the names would come as 0100, 10, 9. The IDs differ from the order
    // numbers, so the checks below can tell sorting by order from sorting by ID.
    put("order/10-1.bin", "a");
    put("order/9-2.bin", "b");
    put("order/0100-3.bin", "c");
    ASSERT_EQ(run("kernel pack order k.bin"), 0);
    std::vector<uint8_t> archive = get("k.bin");
    std::vector<kernel_section> sections;
    std::string error;
    ASSERT_TRUE(kernel_archive_unpack(archive.data(), archive.size(), &sections, &error));
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].id, 2);
    EXPECT_EQ(sections[1].id, 1);
    EXPECT_EQ(sections[2].id, 3);
}

TEST_F(hmdata_kernel, refusals) {
    std::string output;
    put("bad/readme", "x");
    EXPECT_EQ(run("kernel pack bad k.bin", &output), 1);
    EXPECT_NE(output.find("ORDER-ID"), std::string::npos) << output;
    put("badtext/00-9.txt", "{oops}\n");
    EXPECT_EQ(run("kernel pack badtext k.bin", &output), 1);
    EXPECT_NE(output.find("line 1"), std::string::npos) << output;
    // The length is given because the bytes contain zeros, which would end a plain string literal
    // early.
    put("cut.bin", std::string("\x10\x00\x05\x00\x01\x00", 6));
    EXPECT_EQ(run("kernel dump cut.bin out", &output), 1);
    EXPECT_NE(output.find("ends inside"), std::string::npos) << output;
    // Read as a text section, the same six bytes start with the offset 16, which lies beyond their
    // end, so this command refuses the file too.
    EXPECT_EQ(run("text dump cut.bin", &output), 1);
    EXPECT_EQ(run("kernel", &output), 2);
}

} // namespace
