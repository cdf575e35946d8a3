// The variable and arithmetic opcodes: the arithmetic family as tables, set and move,
// byte arrays over the banks, and the random byte over the field's random table.
#include <set>
#include <string>

#include "field/field_random.h"
#include "ops_fixture.h"
#include "support/capture.h"

using namespace ops_test;

namespace {

// The scripts' random walk as the program started it (read before any test runs).
const uint8_t start_index = field_script_random_index;
// These copies are made during static initialisation, before any test can move the walk. They rely
// on the walk's variables having constant initial values, since the language sets no order for
// dynamic initialisers across source files.
const uint8_t start_step = field_script_random_step;

struct two_case {
    // The operands and the result are 32-bit so that one row type serves both widths. check_two
    // cuts them to 8 or 16 bits, so -2 and 0xFFFE mean the same word.
    uint8_t op;
    int32_t a, b, expected;
    bool variable_source; // the source from temporary variable 7, else a literal
};

class Vars : public ops_fixture {
  protected:
    // Runs one row from a fresh fixture, in the byte form or the word form, and checks the result,
    // the length of the opcode and, for bytes, the neighbouring byte.
    void check_two(const two_case &c, bool word);
};

// The destination is variable 10 of bank 1 (8-bit nibble 1 or 16-bit nibble 2).
void Vars::check_two(const two_case &c, bool word) {
    SetUp();
    uint8_t dest_nibble = word ? 2 : 1;
    // A source nibble of 5 reads a temporary byte, 6 a temporary word, and 0 takes the operand
    // itself.
    uint8_t src_nibble = c.variable_source ? (word ? 6 : 5) : 0;
    // A word literal goes in low byte first: -1000 is 0xFC18, so src_lo is 0x18 and src_hi 0xFC.
    uint8_t src_lo = uint8_t(c.b), src_hi = uint8_t(c.b >> 8);
    if (c.variable_source) {
        set_temp_word(7, uint16_t(c.b));
        src_lo = 7;
        src_hi = 0xEE; // not read: a variable takes one byte
    }
    // The destination is the high nibble. A word with a variable source gives 0x26, a byte with a
    // literal source 0x10.
    uint8_t bank_byte = uint8_t(dest_nibble << 4 | src_nibble);
    if (word) {
        code({c.op, bank_byte, 10, src_lo, src_hi});
        set_bank_word(1, 10, uint16_t(c.a));
    } else {
        code({c.op, bank_byte, 10, src_lo});
        bank(1, 10) = uint8_t(c.a);
        // Variable 11 is the high byte of word 10. A byte form that wrote 16 bits would destroy
        // this 0x5A.
        bank(1, 11) = 0x5A;
    }
    SCOPED_TRACE(testing::Message()
                 << std::hex << "op " << int(c.op) << " a " << c.a << " b " << c.b);
    EXPECT_EQ(step(), 0);
    // The length depends on the width alone: a word form takes 5 bytes even when its source is a
    // variable and the last byte goes unread.
    EXPECT_EQ(pc(), CODE + (word ? 5 : 4));
    if (word) {
        EXPECT_EQ(bank_word(1, 10), uint16_t(c.expected));
    } else {
        EXPECT_EQ(bank(1, 10), uint8_t(c.expected));
        EXPECT_EQ(bank(1, 11), 0x5A);
    }
}

// 76 and 78 stop at the ends of the byte (200 + 100 gives 255, 5 - 10 gives 0), while 85, 87 and
// 89 keep the low 8 bits: 300 - 256 is 44, -5 is 251, 400 - 256 is 144. 82 sets a bit, 83 clears
// it and 84 flips it; bit 35 is bit 3, hence 0x08.
TEST_F(Vars, ByteFormsSaturateWrapAndCombine) {
    const two_case cases[] = {
        {0x76, 200, 100, 255, false},
        {0x76, 200, 55, 255, true},
        {0x76, 1, 2, 3, true},
        {0x85, 200, 100, 44, false},
        {0x85, 200, 100, 44, true},
        {0x78, 5, 10, 0, false},
        {0x78, 10, 4, 6, true},
        {0x87, 5, 10, 251, true},
        {0x89, 20, 20, 144, false},
        {0x8B, 200, 7, 28, true},
        {0x8D, 200, 7, 4, false},
        {0x8F, 0xF0, 0x3C, 0x30, true},
        {0x91, 0xF0, 0x0F, 0xFF, false},
        {0x93, 0xFF, 0x0F, 0xF0, true},
        // Bit numbers are taken mod 32; 8-31 fall outside the byte.
        {0x82, 0x00, 3, 0x08, false},
        {0x82, 0x00, 9, 0x00, false},
        {0x82, 0x11, 9, 0x11, true},
        {0x82, 0x00, 35, 0x08, true},
        {0x83, 0xFF, 0, 0xFE, false},
        {0x83, 0xFF, 12, 0xFF, true},
        {0x84, 0x0F, 7, 0x8F, false},
        {0x84, 0x8F, 7, 0x0F, true},
    };
    for (const two_case &c : cases)
        check_two(c, false);
}

// 77 stops only at 32767 and 79 only at -32768; past the other end the result wraps, as -33000 +
// 65536 = 32536. 8A keeps the low 16 bits of 90000, which are 24464. Dividing -32768 by -1 gives
// 32768, which does not fit a signed word and reads back as -32768.
TEST_F(Vars, WordFormsSaturateOnOneSideOnly) {
    const two_case cases[] = {
        {0x77, 32000, 1000, 32767, false},
        {0x77, -32000, -1000, 32536, true}, // no lower limit: the low 16 bits
        {0x77, -5, 3, -2, true},
        {0x79, -32000, 1000, -32768, false},
        {0x79, 32000, -1000, -32536, true}, // no upper limit
        {0x86, 0xFFFF, 2, 1, false},
        {0x88, 0, 1, 0xFFFF, true},
        {0x8A, 300, 300, 24464, false},
        {0x8C, -7, 2, -3, false}, // truncated towards zero
        {0x8C, -32768, -1, -32768, true},
        {0x8E, -7, 2, -1, true}, // the sign of a
        {0x8E, 7, -2, 1, false},
        {0x90, 0x1234, 0x0FF0, 0x0230, true},
        {0x92, 0x1200, 0x0034, 0x1234, false},
        {0x94, 0xFFFF, 0x00FF, 0xFF00, true},
    };
    for (const two_case &c : cases)
        check_two(c, true);
}

TEST_F(Vars, OneOperandFormsOnBankTwo) {
    struct one_case {
        // 7A to 7D count up or down and stop at the end of the range, while 95 to 98 wrap: 255
        // goes to 0, and -32768 to 32767.
        uint8_t op;
        bool word;
        int32_t v, expected;
    } cases[] = {
        {0x7A, false, 255, 255},      {0x7A, false, 3, 4},   {0x7B, true, 32767, 32767},
        {0x7B, true, -1, 0},          {0x7C, false, 0, 0},   {0x7C, false, 9, 8},
        {0x7D, true, -32768, -32768}, {0x7D, true, 0, -1},   {0x95, false, 255, 0},
        {0x96, true, 0xFFFF, 0},      {0x97, false, 0, 255}, {0x98, true, -32768, 32767},
    };
    for (const one_case &c : cases) {
        SetUp();
        // With a single operand the selector is the low nibble: 3 is a byte of bank 2 and 4 a word
        // of it.
        code({c.op, uint8_t(c.word ? 4 : 3), 20});
        set_bank_word(2, 20, uint16_t(c.v));
        // This must follow set_bank_word, which writes variable 21 as the high byte of word 20 and
        // would wipe out the guard.
        if (!c.word) bank(2, 21) = 0x77;
        SCOPED_TRACE(testing::Message() << std::hex << "op " << int(c.op) << " v " << c.v);
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(pc(), CODE + 3);
        if (c.word) {
            EXPECT_EQ(bank_word(2, 20), uint16_t(c.expected));
        } else {
            EXPECT_EQ(bank(2, 20), uint8_t(c.expected));
            EXPECT_EQ(bank(2, 21), 0x77);
        }
    }
}

TEST_F(Vars, WordFormThroughAByteNibbleWritesTheLowByteOnly) {
    bank(1, 10) = 0xFF;
    bank(1, 11) = 0x12;
    code({0x86, 0x10, 10, 0x02, 0x00}); // 0x00FF + 2, the destination 8-bit
    EXPECT_EQ(step(), 0);
    // 0x00FF + 2 is 0x0101. Only 0x01 is stored, and the carry does not reach variable 11.
    EXPECT_EQ(bank(1, 10), 0x01);
    EXPECT_EQ(bank(1, 11), 0x12);
}

TEST_F(Vars, DivisionByZeroLeavesTheDestination) {
    for (uint8_t op : {0x8B, 0x8C, 0x8D, 0x8E}) {
        SetUp();
        bool word = op == 0x8C || op == 0x8E;
        // Both bytes are filled, so that one comparison covers the byte and the word forms.
        set_bank_word(1, 10, 0x4321);
        if (word) {
            code({op, 0x25, 10, 3, 0}); // divisor: temporary word 3, which is 0
        } else {
            code({op, 0x10, 10, 0});
        }
        std::string text = capture_debug([&] { EXPECT_EQ(step(), 0); });
        EXPECT_EQ(pc(), CODE + (word ? 5 : 4)) << int(op);
        EXPECT_EQ(bank_word(1, 10), 0x4321) << int(op);
        EXPECT_NE(text.find("divides by 0"), std::string::npos) << text;
    }
}

TEST_F(Vars, LiteralDestinationOnlyStepsOver) {
    // Nibble 0 names no variable, so there is nowhere to store the 99. All the banks are compared,
    // because a stray write could land in any of them.
    std::vector<uint8_t> before(game_state + GS_SCRIPT_BANKS,
                                game_state + GS_SCRIPT_BANKS + SCRIPT_BANK_COUNT * 256);
    code({0x80, 0x00, 10, 99});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 4);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), game_state + GS_SCRIPT_BANKS));
}

TEST_F(Vars, SetAndMove) {
    // 80 and 9A copy a byte; 81 a word; 9B takes the source's high byte.
    script_temp_bank[4] = 0x66;
    code({0x80, 0x15, 1, 4, 0x9A, 0xD0, 2, 0x42, 0x81, 0x60, 3, 0x34, 0x12, 0x9B, 0xB0, 9, 0xCD,
          0xAB});
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(step(), 0);
    // The lengths are 4, 4, 5 and 5 bytes. The destination nibbles 1, D and B are bytes of banks
    // 1, 4 and 3, and 6 is a temporary word.
    EXPECT_EQ(pc(), CODE + 18);
    EXPECT_EQ(bank(1, 1), 0x66);
    EXPECT_EQ(bank(4, 2), 0x42);
    EXPECT_EQ(temp_word(3), 0x1234);
    EXPECT_EQ(bank(3, 9), 0xAB);
}

TEST_F(Vars, MakeWordFromLowAndHighBytes) {
    // Destination bank 1 word (selector 1), low literal (2), selector 3 unused, high from
    // temporary variable 3 (selector 4).
    script_temp_bank[3] = 0x12;
    // The result is 0x12 << 8 | 0x34. The F in selector 3 is a valid bank nibble elsewhere, yet it
    // has no influence here.
    code({0x9C, 0x20, 0xF5, 40, 0x34, 3});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 6);
    EXPECT_EQ(bank_word(1, 40), 0x1234);
}

// --- byte arrays ------------------------------------------------------------------------

TEST_F(Vars, ArrayStoreAndLoadAddIndexAndItsOwnByte) {
    // 9D: array bank 1, index from temporary variable 4 (= 2): element 2 + 4 = 6.
    script_temp_bank[4] = 2;
    // The operand 4 counts twice: it names the variable that holds the index, and its low byte is
    // added to that index.
    code({0x9D, 0x15, 0x00, 4, 0, 0x99, 0});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 7);
    EXPECT_EQ(bank(1, 6), 0x99);

    // 9E loads it back into temporary variable 9; a literal index 0x0100 from bank 1
    // runs on into bank 2 (256 + its own low byte 0).
    bank(2, 0) = 0x55;
    code({0x9E, 0x15, 0x05, 4, 0, 9, 0, 0x9E, 0x10, 0x05, 0x00, 0x01, 10, 0});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(script_temp_bank[9], 0x99);
    EXPECT_EQ(script_temp_bank[10], 0x55);
}

// A saved bank may run on into the next one, but bank 5 is the last: 1024 + 510 is past the area's
// 1280 bytes, so the write lands on byte 1279. The temporary bank is a store of its own, and 240 +
// 240 is cut to 255.
TEST_F(Vars, ArrayElementsStopAtTheEndOfTheirStore) {
    // Bank 5 with index 255 + 255: the area's last byte; the temporary bank stops at 255.
    code({0x9D, 0xF0, 0x00, 0xFF, 0x00, 0x21, 0, 0x9D, 0x50, 0x00, 0xF0, 0x00, 0x22, 0});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(bank(5, 255), 0x21);
    EXPECT_EQ(script_temp_bank[255], 0x22);
}

TEST_F(Vars, ArrayOpsIgnoreANegativeIndex) {
    // The whole game state is copied, because 256 bytes before bank 1 would lie outside the script
    // banks.
    std::vector<uint8_t> before(game_state, game_state + GAME_STATE_SIZE);
    script_temp_bank[9] = 0x44;
    // Index 0xFF00 (its own byte 0): -256.
    code({0x9D, 0x10, 0x00, 0x00, 0xFF, 0x77, 0, 0x9E, 0x10, 0x05, 0x00, 0xFF, 9, 0});
    std::string text = capture_debug([&] {
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(step(), 0);
    });
    EXPECT_EQ(pc(), CODE + 14);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), game_state));
    EXPECT_EQ(script_temp_bank[9], 0x44);
    EXPECT_NE(text.find("negative index"), std::string::npos) << text;
}

TEST_F(Vars, ArrayOpsWithoutAnArrayBank) {
    // Nibble 2 (a 16-bit nibble) names no array: 9E writes 0, 9F writes 0xFFFF, 9D
    // changes nothing.
    script_temp_bank[9] = 0x44;
    // This is the value that 9F looks for. A search that took nibble 2 for bank 1 would find it at
    // index 3 and not answer 0xFFFF.
    bank(1, 3) = 0x77;
    code({0x9E, 0x20, 0x05, 3,    0,  9,    0,    0x9F, 0x20, 0x00, 0x02, 0, 0,
          0,    9,    0,    0x77, 50, 0x9D, 0x20, 0x00, 3,    0,    0x11, 0});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(script_temp_bank[9], 0);
    EXPECT_EQ(bank_word(1, 50), 0xFFFF);
    EXPECT_EQ(bank(1, 3), 0x77);
}

struct find_case {
    const char *what;
    uint8_t array_nibble;
    uint8_t base;
    uint16_t first, last;
    int32_t found_at; // offset in the saved area (or the temporary bank) of the value
    // The answer is an offset from the start of the saved area, not from the array: index 5 of
    // bank 2 is 256 + 5 = 261. 0xFFFF means not found.
    uint16_t expected;
};

TEST_F(Vars, ArrayFind) {
    // In the second row base 4 turns 1 to 16 into 5 to 20, so index 5 is just inside. In the
    // fifth, 250 to 300 of bank 2 covers area bytes 506 to 556 and so reaches 516.
    const find_case cases[] = {
        {"bank 2, index 5", 3, 0, 0, 20, 256 + 5, 261},
        {"base added to both ends", 3, 4, 1, 16, 256 + 5, 261},
        {"before the first element", 3, 0, 6, 20, 256 + 5, 0xFFFF},
        {"last element inclusive", 1, 0, 0, 5, 5, 5},
        {"runs on into bank 3", 3, 0, 250, 300, 512 + 4, 516},
        {"end limited to the area", 15, 0, 200, 2000, 1279, 1279},
        {"start above end", 1, 0, 9, 2, 5, 0xFFFF},
        {"temporary bank", 5, 0, 0, 255, 200, 200},
    };
    for (const find_case &c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        if (c.array_nibble == 5) {
            script_temp_bank[c.found_at] = 0x77;
        } else {
            game_state[GS_SCRIPT_BANKS + c.found_at] = 0x77;
        }
        // The last index from bank 1 word 60; the result into temporary word 40.
        set_bank_word(1, 60, c.last);
        code({0x9F, uint8_t(c.array_nibble << 4), 0x20, 0x06, c.base, uint8_t(c.first),
              uint8_t(c.first >> 8), 60, 0, 0x77, 40});
        // Eleven bytes: the last index is a 16-bit operand and takes two bytes, even though it
        // names a variable.
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(pc(), CODE + 11);
        EXPECT_EQ(temp_word(40), c.expected);
    }
}

// --- random -----------------------------------------------------------------------------

TEST_F(Vars, RandomTableIsAPermutation) {
    // 256 different byte values in 256 entries means that each value occurs exactly once. The set
    // ignores their order, which the single entries below check.
    std::set<int> seen(field_random_table, field_random_table + FIELD_RANDOM_TABLE_SIZE);
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(field_random_table[0], 0xB1);
    EXPECT_EQ(field_random_table[1], 0xCA);
    EXPECT_EQ(field_random_table[128], 0xA4);
    EXPECT_EQ(field_random_table[202], 0xE7);
    EXPECT_EQ(field_random_table[255], 0x0C);
}

TEST_F(Vars, RandomByteAfterProgramStartIsEntryOne) {
    EXPECT_EQ(start_index, 0);
    EXPECT_EQ(start_step, 1);
    // Other tests may have moved the walk by now, so the values from program start are put back
    // first.
    field_script_random_index = start_index;
    field_script_random_step = start_step;
    code({0x99, 0x05, 12, 0x99, 0x01, 13});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 6);
    // The index moves before the table is read, so index 0 with step 1 gives entry 1 and then
    // entry 2.
    EXPECT_EQ(script_temp_bank[12], field_random_table[1]);
    EXPECT_EQ(bank(1, 13), field_random_table[2]);
}

// seed * 16 + 1 is odd in its low byte: 0x07 gives 0x71, and 0x1F and 0xFF both give 0xF1. An odd
// step shares no factor with 256, so the walk meets every entry before it repeats.
TEST_F(Vars, SeedSetsAnOddStepThatVisitsEveryEntry) {
    for (uint8_t seed : {0x00, 0x07, 0x1F, 0xFF}) {
        SetUp();
        script_temp_bank[0] = seed;
        uint8_t before = field_script_random_index;
        code({0x7F, 0x05, 0});
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(pc(), CODE + 3);
        EXPECT_EQ(field_script_random_step, uint8_t(seed * 16 + 1));
        EXPECT_EQ(field_script_random_index, before); // writes nothing, walks nothing
        EXPECT_EQ(script_temp_bank[0], seed);

        std::set<int> seen;
        code_at(CODE + 3, {0x99, 0x05, 1});
        for (int32_t i = 0; i < 256; i++) {
            // The counter goes back to the same 99 each time, so one opcode makes all 256 draws.
            at(0, CODE + 3);
            step();
            seen.insert(script_temp_bank[1]);
        }
        EXPECT_EQ(seen.size(), 256u) << int(seed);
    }
}

} // namespace
