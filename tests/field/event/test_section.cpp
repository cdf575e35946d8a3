// The event section: what a sound section yields, which faults refuse it (with one line
// each, the loaded section left as it was), bounded table look-ups, and the operand
// accessors over the script banks.
#include <functional>
#include <string>

#include "event_fixture.h"
#include "support/capture.h"

using namespace event_test;

namespace {

// Counts newline characters, so a last line without its newline adds nothing; empty text gives 0.
int count_lines(const std::string &text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// Two unequal entities share one section: entity 0 has scripts 0 and 3, entity 1 only script 0.
// The two blocks differ in length, so a wrong block offset shows up in the bytes read.
built_section two_entities() {
    return build_section(
        {{{{0, main_loop(idle_loop())}, {3, {MARK, 1, 0}}}}, {{{0, main_loop(idle_loop())}}}}, 5,
        -300, {'h', 'i', 0}, {{1, 2, 3, 4, 9}, {7}});
}

} // namespace

TEST_F(EventTest, SoundSectionGivesItsHeaderAndTables) {
    built_section s = two_entities();
    event_section parsed{};
    ASSERT_EQ(event_section_parse(s.data.data(), uint32_t(s.data.size()), &parsed), 1);
    EXPECT_EQ(parsed.entity_count, 2);
    EXPECT_EQ(parsed.model_count, 5);
    // A negative scale shows that the field is read as signed.
    EXPECT_EQ(parsed.map_scale, -300);
    EXPECT_EQ(parsed.block_count, 2);
    // The 32-byte header is followed by 8 bytes for each of the two entities, which puts the block
    // table at 48. Its two 4-byte offsets then put the script tables at 56.
    EXPECT_EQ(parsed.block_table, 32u + 16u);
    EXPECT_EQ(parsed.script_table, 32u + 16u + 8u);
    EXPECT_EQ(parsed.size, s.data.size());

    ASSERT_EQ(event_take_section(s.data.data(), uint32_t(s.data.size())), 1);
    // The interpreter keeps a copy of its own.
    EXPECT_NE(event_file.data, s.data.data());
    EXPECT_EQ(event_script_start(0, 3), s.starts[0][3]);
    // Entity 1 defines no script 3, so its table entry points at the shared empty script.
    EXPECT_EQ(event_script_start(1, 3), s.empty_script);
    EXPECT_EQ(event_section_byte(get_event_block_offset(0) + 4), 9);
    EXPECT_EQ(event_section_byte(get_event_block_offset(1)), 7);

    // The same bytes again keep the copy; other bytes replace it.
    const uint8_t *copy = event_file.data;
    ASSERT_EQ(event_take_section(s.data.data(), uint32_t(s.data.size())), 1);
    EXPECT_EQ(event_file.data, copy);
    // One flipped bit leaves address and size unchanged, so only a comparison of the contents can
    // notice the difference.
    s.data.back() ^= 1;
    ASSERT_EQ(event_take_section(s.data.data(), uint32_t(s.data.size())), 1);
    EXPECT_EQ(event_file.data[s.data.size() - 1], s.data.back());
}

TEST_F(EventTest, LookUpsOutsideTheTablesGiveZero) {
    built_section s = two_entities();
    ASSERT_EQ(event_take_section(s.data.data(), uint32_t(s.data.size())), 1);
    EXPECT_EQ(event_script_start(2, 0), 0);
    EXPECT_EQ(event_script_start(-1, 0), 0);
    // Each entity has 32 script slots, so 31 is the last valid index.
    EXPECT_EQ(event_script_start(0, 32), 0);
    EXPECT_EQ(get_event_block_offset(2), 0u);
    EXPECT_EQ(get_event_block_offset(-1), 0u);
    // The size itself is the first offset outside the section.
    EXPECT_EQ(event_section_byte(uint32_t(s.data.size())), 0);
    event_clear_section();
    EXPECT_EQ(event_file.data, nullptr);
    EXPECT_EQ(event_script_start(0, 3), 0);
}

TEST_F(EventTest, FaultySectionsAreRefusedWithOneLine) {
    struct refusal {
        const char *what;
        std::function<void(bytes &)> spoil;
        const char *line;
    };
    // The spoilers write at fixed offsets in the two-entity layout: script tables start at 56 and
    // take 64 bytes per entity, so entity 1 script 5 sits at 56 + 64 + 10 = 130. Changing the
    // shape of two_entities means recomputing these offsets.
    const refusal cases[] = {
        {"49 entities", [](bytes &d) { d[2] = 49; }, "Event section refused: 49 entities"},
        {"17 actors", [](bytes &d) { d[3] = 17; }, "Event section refused: 17 actors"},
        {"truncated header", [](bytes &d) { d.resize(20); }, "truncated header (20 bytes)"},
        {"script start past the end",
         [](bytes &d) { put16(d, 32 + 16 + 8 + 64 + 2 * 5, uint16_t(d.size())); },
         "entity 1 script 5 starts at"},
        {"script tables cut", [](bytes &d) { d.resize(32 + 16 + 8 + 100); },
         "script tables run past"},
        {"block table cut", [](bytes &d) { put16(d, 6, 40000); }, "block offsets run past"},
        {"block past the end",
         [](bytes &d) {
             // Stored low byte first in the second 4-byte entry of the block table, at 32 + 16 + 4
             // = 52.
             uint32_t past = uint32_t(d.size()) + 1;
             for (int i = 0; i < 4; i++)
                 d[32 + 16 + 4 + i] = uint8_t(past >> (8 * i));
         },
         "block 1 at"},
        {"text part past the end", [](bytes &d) { put16(d, 4, uint16_t(d.size())); },
         "text part at"},
    };
    built_section good = two_entities();
    ASSERT_EQ(event_take_section(good.data.data(), uint32_t(good.data.size())), 1);
    // This copies the record, not the bytes behind its data pointer; comparing the pointer later
    // shows that a refusal did not swap the buffer.
    const event_section before = event_file;
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a newly built section, so faults do not pile up.
        bytes data = two_entities().data;
        c.spoil(data);
        // Neither 0 nor 1, so a result that was never assigned cannot pass for a refusal.
        int result = -1;
        std::string out =
            capture_debug([&] { result = event_take_section(data.data(), uint32_t(data.size())); });
        EXPECT_EQ(result, 0);
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(count_lines(out), 1) << out;
        EXPECT_EQ(event_file.data, before.data);
        EXPECT_EQ(event_file.size, before.size);
        EXPECT_EQ(event_file.entity_count, before.entity_count);
    }
    EXPECT_EQ(event_section_parse(nullptr, 100, nullptr), 0);
    // The first good section must still answer look-ups after all the refusals.
    EXPECT_EQ(event_script_start(0, 3), good.starts[0][3]);
}

TEST_F(EventTest, LimitsThemselvesAreAccepted) {
    // 48 entities and 16 models are the largest accepted counts; the refusal cases use 49 and 17.
    std::vector<entity_code> entities(48, entity_code{{{0, {0}}}});
    built_section s = build_section(entities, 16);
    EXPECT_EQ(event_take_section(s.data.data(), uint32_t(s.data.size())), 1);
    EXPECT_EQ(event_file.entity_count, 48);
    EXPECT_EQ(event_file.model_count, 16);
}

// --- operands ------------------------------------------------------------------------------

namespace {

// An opcode at offset 0 of a bare byte array, with the given bank bytes and operands.
struct operand_bench {
    // event_file.data points into this buffer without owning it, so the bench must stay alive
    // while the accessors are used. Building another bench redirects them to its bytes.
    bytes code;
    explicit operand_bench(bytes c) : code(std::move(c)) {
        event_file = event_section{};
        event_file.data = code.data();
        event_file.size = uint32_t(code.size());
        event_vars.current_entity = 0;
        // With the program counter at 0, an operand offset equals the index in the byte array.
        event_entities.pc[0] = 0;
    }
};

uint8_t bank(int b, int index) {
    return script_bank_get_u8(b, index);
}

} // namespace

TEST_F(EventTest, NibblesNameLiteralsBanksAndNothing) {
    // The high digit names the bank and the low digit the index, so a wrong result tells where it
    // was read. The temporary bank is a separate array and gets 6 as its digit.
    for (int b = 1; b <= 5; b++)
        for (int i = 0; i < 256; i++)
            script_bank_set_u8(b, i, uint8_t(b * 16 + (i & 15)));
    for (int i = 0; i < 256; i++)
        script_temp_bank[i] = uint8_t(0x60 + (i & 15));
    struct read_case {
        uint8_t nibble;
        // A word read through an 8-bit nibble is zero-extended. Through a 16-bit nibble it joins
        // two bytes, low first: nibble 2 with operand 5 takes 0x15 and 0x16 from bank 1, giving
        // 0x1615.
        uint16_t byte_read, word_read;
    };
    // Operand byte 5 (and 6 after it); banks hold b*16 + (index & 15).
    const read_case cases[] = {
        {0, 5, 0x0605},     {1, 0x15, 0x15},  {2, 0x15, 0x1615},  {3, 0x25, 0x25},
        {4, 0x25, 0x2625},  {5, 0x65, 0x65},  {6, 0x65, 0x6665},  {7, 0x55, 0x5655},
        {8, 0, 0},          {9, 0, 0},        {10, 0, 0},         {11, 0x35, 0x35},
        {12, 0x35, 0x3635}, {13, 0x45, 0x45}, {14, 0x45, 0x4645}, {15, 0x55, 0x55},
    };
    for (const read_case &c : cases) {
        SCOPED_TRACE(int(c.nibble));
        // Each selector reads its own nibble: 1/2 of byte 1, 3/4 of byte 2, 5/6 of byte 3.
        for (int n = 1; n <= 6; n++) {
            bytes code = {0x99, 0xFF, 0xFF, 0xFF, 5, 6};
            // Selectors 1 to 6 map to bytes 1, 1, 2, 2, 3, 3; odd ones use the high half. The
            // bench copies the array, so this byte must be set before it is built.
            uint8_t &bank_byte = code[(n + 1) / 2];
            bank_byte = (n & 1) ? uint8_t(c.nibble << 4 | 0xF) : uint8_t(0xF0 | c.nibble);
            operand_bench bench(code);
            EXPECT_EQ(event_read_byte(n, 4), c.byte_read) << "selector " << n;
            EXPECT_EQ(event_read_word(n, 4), c.word_read) << "selector " << n;
        }
    }
}

TEST_F(EventTest, WritesFollowTheNibblesWidth) {
    operand_bench bench({0x99, 0x34, 0x00, 7, 0});
    event_write_word(1, 3, 0x1234); // nibble 3: bank 2, low byte only
    EXPECT_EQ(bank(2, 7), 0x34);
    // The 8-bit nibble drops 0x12 instead of spilling it into the next index.
    EXPECT_EQ(bank(2, 8), 0);
    event_write_word(2, 3, 0x1234); // nibble 4: bank 2, both bytes
    EXPECT_EQ(bank(2, 7), 0x34);
    EXPECT_EQ(bank(2, 8), 0x12);
    event_write_byte(2, 3, 0xAB); // an 8-bit write through a 16-bit nibble: low byte
    EXPECT_EQ(bank(2, 7), 0xAB);
    EXPECT_EQ(bank(2, 8), 0x12);

    // Five banks of 256 bytes make 1280; the snapshot leaves out the temporary bank.
    bytes before(game_state + GS_SCRIPT_BANKS, game_state + GS_SCRIPT_BANKS + 1280);
    operand_bench literal({0x99, 0x09, 7, 0});
    event_write_word(1, 2, 0xFFFF); // nibble 0: literal
    event_write_byte(2, 2, 0xFF);   // nibble 9: nothing
    EXPECT_EQ(bytes(game_state + GS_SCRIPT_BANKS, game_state + GS_SCRIPT_BANKS + 1280), before);
}

TEST_F(EventTest, WordsAtTheEndOfABank) {
    // Selector 1 gets nibble 2, bank 1 as a word; selector 2 gets nibble 12, bank 3 as a word.
    // Both use index 255.
    operand_bench bench({0x99, 0x2C, 255});
    // Bank 1 index 255 takes its high byte from bank 2 index 0.
    event_write_word(1, 2, 0xBEEF);
    EXPECT_EQ(bank(1, 255), 0xEF);
    EXPECT_EQ(bank(2, 0), 0xBE);
    EXPECT_EQ(event_read_word(1, 2), 0xBEEF);
    // Bank 3's last word reaches into bank 4.
    event_write_word(2, 2, 0x1122);
    EXPECT_EQ(bank(3, 255), 0x22);
    EXPECT_EQ(bank(4, 0), 0x11);

    // Bank 5 and the temporary bank have nothing after them: the high byte stays out.
    uint8_t after = game_state[GS_SCRIPT_BANKS + 1280];
    operand_bench last({0x99, 0x76, 255});
    event_write_word(1, 2, 0xA1B2);
    EXPECT_EQ(bank(5, 255), 0xB2);
    // The missing high byte reads as 0, so 0xA1B2 comes back as 0x00B2.
    EXPECT_EQ(event_read_word(1, 2), 0x00B2);
    EXPECT_EQ(game_state[GS_SCRIPT_BANKS + 1280], after);
    event_write_word(2, 2, 0xC3D4);
    EXPECT_EQ(script_temp_bank[255], 0xD4);
    EXPECT_EQ(event_read_word(2, 2), 0x00D4);
}

TEST_F(EventTest, OperandsPastTheSectionReadZero) {
    operand_bench bench({0x99, 0x00});
    EXPECT_EQ(event_operand(1), 0);
    EXPECT_EQ(event_operand(2), 0);
    // The low byte is the section's last one and the high byte lies outside, so a word may
    // straddle the end.
    EXPECT_EQ(event_operand_word(1), 0);
    EXPECT_EQ(event_read_word(1, 5), 0);
    // 0xFFFF + 3 is 0x10002, or 2 if wrapped to 16 bits; either way it lies outside the two-byte
    // section.
    event_entities.pc[0] = 0xFFFF;
    EXPECT_EQ(event_operand(3), 0);
}
