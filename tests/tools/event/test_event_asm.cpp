// The event assembler and disassembler: every opcode through text and bytes both ways,
// hand-assembled opcodes against their layouts, sections not laid out by the writer, and
// the errors of the assembler with their line numbers.
#include <gtest/gtest.h>

#include <random>

#include "event_asm.h"

namespace {

// Checks the event assembler and disassembler against each other and against bytes written by
// hand. ALL_OPCODES is the shared source: one test takes it from text to bytes and back, another
// damages it. Whole sections, with entities, texts and blocks, go through event_assemble and
// event_disassemble, while a single script body goes through event_assemble_code and
// event_disassemble_code. code_of wraps the script route for bodies that must assemble; on failure
// it reports the message and still returns what it has. Bodies that must be refused call
// event_assemble_code directly, since code_of would count the refusal as a failure.
std::vector<uint8_t> code_of(const std::string &text) {
    std::vector<uint8_t> code;
    std::string error;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_TRUE(event_assemble_code(text, &code, &error)) << error;
    return code;
}

// Every opcode of the flow, request, variable and sound groups, with literal and variable
// operands, in the disassembler's own layout.
const char *const ALL_OPCODES = R"(models 3
scale 512

entity flow
script 0
    OP_RUN_ASYNC 1, 1:3
    OP_RUN_WAIT_START 2, 0:31
    OP_RUN_WAIT_END 0, 7:0
    OP_PARTY_RUN_ASYNC 0, 1:1
    OP_PARTY_RUN_WAIT_START 1, 2:2
    OP_PARTY_RUN_WAIT_END 2, 6:5
L0:
    OP_IF_BYTE b1[5], 3, eq, L1
    OP_IF_BYTE_LONG 200, t[9], gt, L1
    OP_IF_SWORD w1[16], -2, lt, L1
    OP_IF_SWORD_LONG -32768, w2[4], ge, L1
    OP_IF_UWORD 65535, tw[200], le, L1
    OP_IF_UWORD_LONG w3[1], w4[2], nbit, L1
    OP_IF_BYTE b5[0], b4[255], 11, L1
    OP_IF_SWORD n8[1], n9[2], and, L1
    OP_IF_UWORD n10[3], w5[4], bit, L2
    OP_WAIT 300
    OP_IF_KEY_HELD 0x0020, L1
    OP_IF_KEY_PRESSED 0x0220, L2
    OP_IF_KEY_RELEASED 0x5000, L1
    OP_YIELD
    OP_SET_PREPARE_MAP 457
    OP_WAIT_PREPARED
    OP_JUMP_FWD L2
L1:
    OP_JUMP_BACK L0
L2:
    OP_JUMP_FWD_LONG L3
L3:
    OP_JUMP_BACK_LONG L0
script 1
    OP_SWITCH_SCRIPT 0:2
script 2
    OP_YIELD
    OP_RETURN
script 31
    OP_JUMP_FWD 200

entity "req 1"
script 0
    OP_DISC_CHANGE 2
    OP_MINIGAME 123, -100, 2000, 45, 128, 3
    OP_MENU_SCRIPT 1
    OP_SPEED_UP 1
    OP_CONTROL_LOCK 1
    OP_MAP_JUMP 65, 10, -20, 300, 192
    OP_SPARE_SWITCH 0
    OP_SCENE_HIDE 1
    OP_BATTLE 999
    OP_BATTLE w1[40]
    OP_ENCOUNTERS_OFF 1
    OP_GATEWAYS_OFF 1
    OP_MOVIE_SET 7
    OP_MOVIE_PLAY
    OP_GET_MOVIE_FRAME tw[10]
    OP_GET_MOVIE_FRAME 0
    OP_MOVIE_CAMERA_OFF 1
    OP_END_PLAY

entity vars
script 0
    OP_ADD_BYTE_SAT b1[1], 200
    OP_ADD_WORD_SAT w1[2], -1000
    OP_SUB_BYTE_SAT b2[3], b2[4]
    OP_SUB_WORD_SAT w2[5], w2[7]
    OP_INC_BYTE_SAT t[1]
    OP_INC_WORD_SAT tw[2]
    OP_DEC_BYTE_SAT b3[3]
    OP_DEC_WORD_SAT w3[4]
    OP_RANDOM_SEED 5
    OP_SET_BYTE b4[6], 255
    OP_SET_WORD w4[8], 0
    OP_BIT_SET b5[9], 7
    OP_BIT_CLEAR b5[9], t[0]
    OP_BIT_TOGGLE b1[10], 31
    OP_ADD_BYTE b1[11], b1[12]
    OP_ADD_WORD w1[13], 40000
    OP_SUB_BYTE t[14], 1
    OP_SUB_WORD tw[15], tw[17]
    OP_MUL_BYTE b2[19], 3
    OP_MUL_WORD w2[20], 1000
    OP_DIV_BYTE b3[22], 0
    OP_DIV_WORD w3[23], -7
    OP_MOD_BYTE b4[25], b1[0]
    OP_MOD_WORD w4[26], w5[28]
    OP_AND_BYTE b5[30], 15
    OP_AND_WORD w5[31], 255
    OP_OR_BYTE b1[33], 128
    OP_OR_WORD w1[34], w1[36]
    OP_XOR_BYTE b2[38], 1
    OP_XOR_WORD w2[39], 65535
    OP_INC_BYTE b1[40]
    OP_INC_WORD w1[41]
    OP_DEC_BYTE b2[43]
    OP_DEC_WORD w2[44]
    OP_RANDOM_BYTE t[46]
    OP_COPY_BYTE b3[47], b4[48]
    OP_SET_HIGH_BYTE b4[49], w3[50]
    OP_MAKE_WORD w1[52], 52, b2[54]
    OP_MAKE_WORD tw[0], t[1], 18
    OP_ARRAY_STORE b2, t[7], 68
    OP_ARRAY_STORE b1, 300, b5[9]
    OP_ARRAY_LOAD t, 2, b1[60]
    OP_ARRAY_LOAD w1, w3[5], 0
    OP_ARRAY_FIND b2, 4, 10, w1[3], b1[5], tw[6]
    OP_ARRAY_FIND b5, 0, 0, 255, 9, w2[100]
    OP_RETURN

entity sound
script 0
    OP_MUSIC_PLAY 0
    OP_MUSIC_PLAY_20 0
    OP_MUSIC_PLAY_21 0
    OP_MUSIC_COMMAND 0, 20, w2[8], -5
    OP_MUSIC_COMMAND 0, 21, 1000, 2000
    OP_SET_BATTLE_MUSIC 1
    OP_SET_FIELD_MUSIC 0
    OP_MUSIC_LOCK 1
    OP_SOUND_EFFECT 412, 64
    OP_SOUND_EFFECT w1[70], b1[72]
    OP_SOUND_COMMAND 16, b1[1], w1[2], -1, tw[3], w5[4]
    OP_SOUND_COMMAND 200, 127, 2, 3, 4, -5
    OP_SOUND_COMMAND_WIDE 17, w1[1], -2, w2[3], 4, tw[5]
    OP_SOUND_COMMAND_WIDE 18, 1000, -1000, 0, 0, 32767
    OP_RETURN
script 3
    OP_RETURN
    .byte 0x0C, 0x1A
    .byte 0x70, 0x16, 0x05, 0x00  # OP_BATTLE with unused bits set
script 4
    OP_LAYER_BIT_SET b1[7], 3
    OP_LAYER_BIT_CLEAR 63, t[2]
    OP_LAYER_SHIFT_LEFT 5
    OP_LAYER_SHIFT_RIGHT b2[9]
    OP_LAYER_CLEAR 0
    OP_PAL_STORE 1, b1[10], 15
    OP_PAL_LOAD 63, 0, 3
    OP_PAL_COPY 1, 2, 15
    OP_PAL_ROTATE 1, 2, t[4], 4
    OP_PAL_ADD 1, 2, 251, 3, b1[20], 15
    OP_PAL_MULTIPLY 1, 2, 64, 128, 64, 0
    OP_PAL_STORE_PART 0, 4, 14, 1
    OP_PAL_LOAD_PART 4, 0, 14, 1
    OP_PAL_COPY_PART 1, 3, 4, b1[11], 2
    OP_PAL_ROTATE_PART 1, 4, 8, 1, t[5]
    OP_PAL_ADD_PART 1, 3, 15, 0, 1, 0, 2
    OP_PAL_MULTIPLY_PART 1, 3, b1[12], 64, 64, 128, 0
    OP_RETURN

entity motion
script 0
    OP_WALK_TO 10, -20
    OP_MOVE_TO w1[2], 30
    OP_SLIDE_TO -1, w2[4]
    OP_WALK_TO_ENTITY 1
    OP_WALK_TO_PARTY 2
    OP_JUMP 100, w1[6], 7, 10
    OP_LADDER 1, 2, w1[8], 9, 1, 3, 64, 2
    OP_SET_FACING b1[10]
    OP_TURN 128, 2, 8, 1
    OP_TURN_WORD -40, 4, 2
    OP_TURN_TO_ENTITY 0, 4, 2
    OP_TURN_TO_PARTY 1, 8, 0
    OP_FACE_ENTITY 1
    OP_FACE_PARTY 0
    OP_WAIT_TURN
    OP_OFFSET 2, 5, -6, 7, 16
    OP_WAIT_OFFSET
    OP_PLACE 300, -10, 3, 9
    OP_PLACE_XYZ tw[0], 2, 3
    OP_PLACE_XY 4, 5, w2[6]
    OP_GET_FACING 1, b1[20]
    OP_GET_PARTY_FACING 0, t[21]
    OP_GET_TRIANGLE 1, w1[22]
    OP_GET_XY 0, w1[24], w1[26]
    OP_GET_POSITION 1, w1[30], w1[32], w2[34], tw[36]
    OP_GET_PARTY_POSITION 2, w1[40], w1[42], w1[44], w1[46]
    OP_RETURN

entity place
script 0
    OP_LINE_DEFINE -10, 0, 0, 10, 0, 0
    OP_LINE_MOVE w1[1], -2, tw[3], 4, 5, w2[6]
    OP_LINE_ENABLE 0
    OP_LINE_KIND 1
    OP_SCROLL_TO_PLAYER 30, 3
    OP_SCROLL_TO_ENTITY w1[2], 4, 2
    OP_SCROLL_TO_PARTY 5, 1, 6
    OP_SCROLL_FIXED -16, w1[4]
    OP_SCROLL_RESET
    OP_SCROLL_SMOOTH 10, 20, 60
    OP_SCROLL_LINEAR tw[0], -1, w2[2]
    OP_SCROLL_WAIT
    OP_BIND_CHARACTER 3
    OP_PARTY_ADD 4
    OP_PARTY_REMOVE 4
    OP_PARTY_SET 254, 255, 255
    OP_PARTY_SET_VAR b1[9], 2, t[3]
    OP_PARTY_GET b2[9], b2[10], t[11]
    OP_IF_IN_PARTY 3, L0
    OP_IF_AVAILABLE 4, L0
L0:
    OP_SET_AVAILABLE 1, 5
    OP_LOCK_CHARACTER 5
    OP_UNLOCK_CHARACTER 5
    OP_GET_PARTY_SLOT 1, t[7]
    OP_PARTY_JOIN 20
    OP_PARTY_SPLIT 20, 10, 64, w1[8], -5, b1[3], 8
    OP_MENU 8, 3
    OP_MENU 9, t[2]
    OP_RETURN

entity actor
script 0
    OP_SET_MODEL 2
    OP_SET_PLAYER 1
    OP_VISIBLE 1
    OP_TALK_OFF 0
    OP_COLLISION_OFF 1
    OP_KEEP_FACING 1
    OP_BLINK_OFF 1
    OP_MODEL_SUBOP 0, 1, 1, 0
    OP_MODEL_SUBOP 5
    OP_WAIT_MODEL_VIEW
    OP_IDLE_ANIM 0, 1
    OP_ANIM_SPEED w1[4]
    OP_ANIM_SPEED -8
    OP_PLAYER_ANIMS 3, 0, 1
    OP_PLAY_ANIM_WAIT 2, 1
    OP_PLAY_ANIM_HOLD_WAIT 2, 2
    OP_PLAY_ANIM 3, 1
    OP_PLAY_ANIM_HOLD 3, 4
    OP_PLAY_RANGE_WAIT 1, 0, 10, 1
    OP_PLAY_RANGE_HOLD_WAIT 1, 4, 8, 2
    OP_PLAY_RANGE 1, 0, 20, 1
    OP_PLAY_RANGE_HOLD 1, 5, 9, 1
    OP_WAIT_ANIM
    OP_FREEZE_ANIM
    OP_COLLISION_RADIUS 30
    OP_COLLISION_RADIUS_WORD t[2]
    OP_TALK_RADIUS b1[3]
    OP_TALK_RADIUS_WORD 80
    OP_WALK_SPEED 1024
    OP_RETURN

entity windows
script 0
    OP_WINDOW_CLOSE 1
    OP_WINDOW_REOPEN 0, 8, -8, 304, 74
    OP_MESSAGE 0, 1
    OP_LOCATION_NAME 2
    OP_QUESTION 0, 1, 1, 3, b1[7]
    OP_QUESTION 1, 0, 0, 2, 1
    OP_WINDOW_GEOMETRY 2, 10, 20, 100, 57
    OP_WINDOW_MOVE 2, -4, 4
    OP_WINDOW_MODE 3, 2, 1
    OP_WINDOW_RESET 3
    OP_WINDOW_CLOSE_REQUEST 0
    OP_WINDOW_LINES 1, 255
    OP_WINDOW_BOX 0, 2, 16, 8
    OP_WINDOW_NUMBER 0, 32768, w1[4], 8
    OP_NUMBER_SLOT 0, 0, b1[104]
    OP_NUMBER_SLOT 1, t[2], 7
    OP_NUMBER_SLOT_WORD 0, 1, 300
    OP_NUMBER_SLOT_WORD 0, 2, w5[8]
    OP_GET_WINDOW_COLOUR 1, b1[10], b1[11], b1[12]
    OP_SET_WINDOW_COLOUR b2[3], 0, 88, 176
    OP_RETURN

entity fstate
script 0
    OP_FADE 255, 255, 255, 8, 1, 255
    OP_FADE b1[1], t[2], b5[3], 4, 2, 0
    OP_FADE_TO_COLOUR 11, 0, 0, 0, 30
    OP_FADE_TO_COLOUR 12, b1[4], 10, 20, tw[6]
    OP_WAIT_FADE
    OP_CAMERA_HEIGHT -20, 15, 1
    OP_CAMERA_HEIGHT w1[8], w1[10], 0
    OP_SHAKE 3, 8, 2, b1[12], 4
    OP_PLAIN_DEPTH 2, -100
    OP_PLAIN_SCROLL 3, tw[14], -2
    OP_BATTLE_OPTIONS 16, 1
    OP_BATTLE_OPTIONS_WIDE 0x0110, 0
    OP_GET_BATTLE_RESULT w1[16]
    OP_MENU_LOCK 1
    OP_ENCOUNTER_SET 1
    OP_TRIANGLE_LOCK 9, 1
    OP_GET_PREVIOUS_MAP w2[20]
    OP_SET_COUNTDOWN 1, 2, b1[22]
    OP_SINE 1024, 100, 0, w1[24]
    OP_COSINE tw[0], w1[2], -5, tw[4]
    OP_MUSIC_PLAYING b1[26]
    OP_GET_SPARE_VALUES w1[28], b1[30]
    OP_RETURN

entity items
script 0
    OP_ITEM_ADD 130, 3
    OP_ITEM_REMOVE w1[2], b1[4]
    OP_ITEM_COUNT 5, b1[6]
    OP_ORB_ADD 44, 0, b1[8], 0
    OP_ORB_REMOVE 1, 2, 3, 4, 1
    OP_ORB_COUNT 1, 2, 3, 4, 1, b1[10]
    OP_MONEY_ADD -1, 0
    OP_MONEY_SUB w1[12], tw[0]
    OP_MONEY_GET w1[14], w1[16]
    OP_PARTY_RESTORE
    OP_PARTY_RESTORE_3D
    OP_PARTY_RESTORE_3F
    OP_ALL_RESTORE
    OP_HP_ADD 0, 100
    OP_HP_SUB 1, w1[18]
    OP_MP_ADD 2, -5
    OP_MP_SUB 0, 7
    OP_RETURN

text 0 "Hello, \"world\"\\"
text 1 ""
text 2 "{name 0} and {party 2}: {num} {colour 2}{flash}go{flash}{colour 7}{nl}{page}{xE0}{xFA}{x41}{xFE}"

block 0 music 5
block 1 bytes 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10
block 1 bytes 0x11
block 2 bytes
)";

// The table checks itself and puts what it finds into error. Other tests here look opcodes up in
// the same table, so when several fail together this one is the place to start.
TEST(event_asm, descriptor_table_is_consistent) {
    std::string error;
    EXPECT_TRUE(event_op_table_check(&error)) << error;
}

TEST(event_asm, every_opcode_has_its_length) {
    // The opcode lengths of the flow, request, variable and sound groups.
    const std::pair<uint8_t, int> lengths[] = {
        {0x00, 1}, {0x01, 3},  {0x02, 3},  {0x03, 3},  {0x04, 3},  {0x05, 3}, {0x06, 3}, {0x07, 2},
        {0x10, 2}, {0x11, 3},  {0x12, 2},  {0x13, 3},  {0x14, 6},  {0x15, 7}, {0x16, 8}, {0x17, 9},
        {0x18, 8}, {0x19, 9},  {0x24, 3},  {0x30, 4},  {0x31, 4},  {0x32, 4}, {0x5F, 1}, {0xD8, 3},
        {0xD9, 1}, {0x0E, 2},  {0x20, 11}, {0x21, 2},  {0x60, 10}, {0x70, 4}, {0xF8, 2}, {0xF9, 1},
        {0xFF, 1}, {0x27, 2},  {0x33, 2},  {0x61, 2},  {0x69, 2},  {0x71, 2}, {0xD2, 2}, {0xFA, 3},
        {0xFB, 2}, {0x76, 4},  {0x77, 5},  {0x78, 4},  {0x79, 5},  {0x7A, 3}, {0x7B, 3}, {0x7C, 3},
        {0x7D, 3}, {0x7F, 3},  {0x80, 4},  {0x81, 5},  {0x82, 4},  {0x83, 4}, {0x84, 4}, {0x85, 4},
        {0x86, 5}, {0x87, 4},  {0x88, 5},  {0x89, 4},  {0x8A, 5},  {0x8B, 4}, {0x8C, 5}, {0x8D, 4},
        {0x8E, 5}, {0x8F, 4},  {0x90, 5},  {0x91, 4},  {0x92, 5},  {0x93, 4}, {0x94, 5}, {0x95, 3},
        {0x96, 3}, {0x97, 3},  {0x98, 3},  {0x99, 3},  {0x9A, 4},  {0x9B, 5}, {0x9C, 6}, {0x9D, 7},
        {0x9E, 7}, {0x9F, 11}, {0xF0, 2},  {0xF3, 2},  {0xF4, 2},  {0xFD, 8}, {0xF6, 2}, {0xFC, 2},
        {0xF5, 2}, {0xF1, 5},  {0xF2, 14}, {0xDA, 15},
    };
    int listed = 0;
    for (auto [code, length] : lengths) {
        const event_op_desc *op = event_op_by_code(code);
        // The pointer is used on the next line, so an opcode missing from the table has to end the
        // test here.
        ASSERT_NE(op, nullptr) << std::hex << int(code);
        EXPECT_EQ(op->length, length) << op->name;
        listed++;
    }
    // The first four groups are these four.
    int in_table = 0;
    for (int g = 0; g < 4; g++)
        in_table += int(event_op_group(g).size());
    // The loop above proves that each listed opcode is in the table; equal totals add that the
    // table has none the list lacks. This holds only while the list names no opcode twice, and a
    // new opcode in these groups needs a row above.
    EXPECT_EQ(listed, in_table);
}

TEST(event_asm, every_opcode_round_trips_text_and_bytes) {
    // Every opcode of the table stands in the text.
    const std::string all = ALL_OPCODES;
    // Walks all groups of the table, not only the first four, so an opcode added to the table
    // fails here until ALL_OPCODES has a line with it.
    for (int g = 0; g < event_op_group_count(); g++)
        for (const event_op_desc &op : event_op_group(g)) {
            // The four spaces in front and the space or newline behind make this a match on the
            // whole name. Without the ending, OP_JUMP_FWD would be found inside OP_JUMP_FWD_LONG;
            // without the indent, the OP_BATTLE in the note after a .byte line would count as a
            // use.
            std::string line = std::string("    ") + op.name;
            EXPECT_TRUE(all.find(line + "\n") != std::string::npos ||
                        all.find(line + " ") != std::string::npos)
                << op.name;
        }

    std::vector<uint8_t> section;
    std::string error, text;
    ASSERT_TRUE(event_assemble(ALL_OPCODES, &section, &error)) << error;
    ASSERT_TRUE(event_disassemble(section.data(), section.size(), &text, &error)) << error;
    // Compares character by character, so ALL_OPCODES must keep to what the disassembler prints:
    // labels numbered L0, L1 and on within each script, key masks as four hex digits, block bytes
    // in rows of 16. A change to the printed form means changing the source text with it.
    EXPECT_EQ(text, ALL_OPCODES);

    std::vector<uint8_t> again;
    // Still runs when the text comparison above has failed, and then tells the two cases apart: if
    // the bytes agree, only the printed form has changed and not the meaning.
    ASSERT_TRUE(event_assemble(text, &again, &error)) << error;
    EXPECT_EQ(again, section);
}

// A round trip cannot see a mistake that assembler and disassembler share, such as two swapped
// operands. These rows can, because the bytes beside each text are fixed by hand.
TEST(event_asm, opcodes_match_their_layouts) {
    struct {
        // A script operand such as 1:2 packs into one byte, with the first number in the top three
        // bits and the second in the low five: 1 * 32 + 2 = 34, or 0x22. That is why 7:31 is the
        // highest pair. A plain number is taken as well, as in OP_SWITCH_SCRIPT 255.
        const char *text;
        // Words are stored low byte first and negative ones in two's complement. In the
        // OP_MAP_JUMP row 65 becomes 41 00, -20 becomes EC FF and 300 becomes 2C 01, while the
        // last operand, 192, takes the single byte C0; with the opcode that makes 10 bytes.
        std::vector<uint8_t> bytes;
    } cases[] = {
        // Bank byte: high nibble a (bank 1 as 8-bit), low nibble b (literal); the forward
        // offset counts from the offset byte (position 5) to the target at 7.
        {"OP_IF_BYTE b1[5], 3, gt, skip\nOP_YIELD\nskip: OP_RETURN",
         {0x14, 0x10, 0x05, 0x03, 0x02, 0x02, 0x5F, 0x00}},
        {"OP_IF_SWORD_LONG -2, w2[4], 0, end\nend:",
         {0x17, 0x04, 0xFE, 0xFF, 0x04, 0x00, 0x00, 0x02, 0x00}},
        // A backward offset counts from the opcode.
        {"loop: OP_YIELD\nOP_JUMP_BACK loop", {0x5F, 0x12, 0x01}},
        {"self: OP_JUMP_BACK self", {0x12, 0x00}},
        {"OP_JUMP_FWD end\nOP_YIELD\nend: OP_RETURN", {0x10, 0x02, 0x5F, 0x00}},
        {"OP_IF_KEY_PRESSED 0x0220, end\nOP_YIELD\nend:", {0x31, 0x20, 0x02, 0x02, 0x5F}},
        {"OP_RUN_WAIT_END 3, 1:2\nOP_SWITCH_SCRIPT 255", {0x03, 0x03, 0x22, 0x07, 0xFF}},
        // 9D: array bank in the high nibble of byte 1, the index's nibble in its low one,
        // the value's nibble in the low nibble of byte 2; index at 3-4, value at 5, 6 unread.
        {"OP_ARRAY_STORE b2, t[7], 0x44", {0x9D, 0x35, 0x00, 0x07, 0x00, 0x44, 0x00}},
        {"OP_ARRAY_STORE b1, 300, b5[9]", {0x9D, 0x10, 0x0F, 0x2C, 0x01, 0x09, 0x00}},
        // 9F: three bank bytes (selector 5 unused); base 4, first 5-6, last 7-8, value 9,
        // result 10.
        {"OP_ARRAY_FIND b2, 4, 10, w1[3], b1[5], t[6]",
         {0x9F, 0x30, 0x21, 0x05, 0x04, 0x0A, 0x00, 0x03, 0x00, 0x05, 0x06}},
        // F2: a in selector 1, b 2, c 3, d 4, e 6; command at 4, a at 5, b-e words from 6.
        {"OP_SOUND_COMMAND 16, b1[1], w1[2], -1, tw[3], w5[4]",
         {0xF2, 0x12, 0x06, 0x07, 0x10, 0x01, 0x02, 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x04, 0x00}},
        // FD: block at 1, its bank byte at 2 (high b, low c), command at 3.
        {"OP_MUSIC_COMMAND 2, 0x14, w2[8], -5", {0xFD, 0x02, 0x40, 0x14, 0x08, 0x00, 0xFB, 0xFF}},
        {"OP_MAP_JUMP 65, 10, -20, 300, 192",
         {0x60, 0x41, 0x00, 0x0A, 0x00, 0xEC, 0xFF, 0x2C, 0x01, 0xC0}},
        {"OP_BATTLE tw[9]\nOP_GET_MOVIE_FRAME b4[1]", {0x70, 0x06, 0x09, 0x00, 0xFA, 0x0D, 0x01}},
        {"OP_MAKE_WORD w1[52], 0x34, b2[54]", {0x9C, 0x20, 0x03, 0x34, 0x34, 0x36}},
        {".byte 1, -1\n.word 0x1234, -2", {0x01, 0xFF, 0x34, 0x12, 0xFE, 0xFF}},
        // 28: byte 1 is the whole length, the sub-operation at 2, its parameters after it.
        {"OP_MODEL_SUBOP 0, 1, 1, 0\nOP_MODEL_SUBOP 7",
         {0x28, 0x06, 0x00, 0x01, 0x01, 0x00, 0x28, 0x03, 0x07}},
        {"OP_ANIM_SPEED w1[4]\nOP_WALK_SPEED -2", {0xBD, 0x02, 0x04, 0x00, 0xB2, 0x00, 0xFE, 0xFF}},
        {"OP_TALK_RADIUS t[3]\nOP_PLAY_RANGE 1, 2, 3, 4",
         {0xC5, 0x05, 0x03, 0xB0, 0x01, 0x02, 0x03, 0x04}},
        // 48: the choice variable's nibble is the low one of the bank byte; 41: the slot's
        // nibble the high one, the value's the low one (the slot's kind).
        {"OP_QUESTION 0, 1, 1, 3, b1[7]", {0x48, 0x01, 0x00, 0x01, 0x01, 0x03, 0x07}},
        {"OP_NUMBER_SLOT 0, t[2], b1[104]", {0x41, 0x51, 0x00, 0x02, 0x68}},
        {"OP_WINDOW_REOPEN 1, -1, 2, 3, 4",
         {0x2F, 0x01, 0xFF, 0xFF, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00}},
        // 6B: blue is named by the low nibble of the second bank byte; 38 likewise seconds.
        {"OP_FADE b1[1], 2, b2[3], 4, 5, 6",
         {0x6B, 0x10, 0x03, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}},
        {"OP_SET_COUNTDOWN 1, 2, t[3]", {0x38, 0x00, 0x05, 0x01, 0x02, 0x03}},
        {"OP_FADE_TO_COLOUR 11, 1, 2, b1[3], w1[4]",
         {0x25, 0x00, 0x12, 0x0B, 0x01, 0x02, 0x03, 0x04, 0x00}},
        {"OP_SINE 1024, 100, -1, w1[9]",
         {0xD4, 0x00, 0x02, 0x00, 0x04, 0x64, 0x00, 0xFF, 0xFF, 0x09}},
        {"OP_GET_SPARE_VALUES w1[1], t[2]", {0xF7, 0x25, 0x01, 0x02}},
        // 5D: three bank bytes, the target named by the low nibble of the third.
        {"OP_ORB_COUNT b1[1], 2, 3, 4, 9, b1[5]",
         {0x5D, 0x10, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0x09, 0x05}},
        {"OP_MONEY_GET w1[1], w1[3]", {0x3B, 0x22, 0x01, 0x03}},
        {"OP_HP_SUB 1, w1[18]", {0x4F, 0x02, 0x01, 0x12, 0x00}},
    };
    // Rows are independent, so the loop goes on after a mismatch, and the source text in the
    // message tells which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(code_of(c.text), c.bytes) << c.text;
}

// The second byte of OP_MODEL_SUBOP holds its whole length, so label positions depend on the
// number of operands. In the first case the opcode takes 5 bytes from position 2, which puts end
// at 7; the jump counts from its offset byte at 1, giving 6.
TEST(event_asm, an_opcode_that_gives_its_own_length_takes_its_bytes_with_it) {
    // A jump over the opcode counts its parameter bytes.
    EXPECT_EQ(code_of("OP_JUMP_FWD end\nOP_MODEL_SUBOP 1, 9, 9\nend: OP_RETURN"),
              (std::vector<uint8_t>{0x10, 0x06, 0x28, 0x05, 0x01, 0x09, 0x09, 0x00}));
    std::vector<uint8_t> code;
    std::string error;
    // The sub-operation is required even though the number of parameters after it is free.
    EXPECT_FALSE(event_assemble_code("OP_MODEL_SUBOP", &code, &error));
    // Each parameter is one byte, so 256 is refused and not cut down to 0.
    EXPECT_FALSE(event_assemble_code("OP_MODEL_SUBOP 0, 256", &code, &error));
    std::string params = "OP_MODEL_SUBOP 0";
    // Opcode, length and sub-operation take 3 bytes, so 253 parameters make 256, one more than the
    // length byte can hold.
    for (int i = 0; i < 253; i++)
        params += ", 1";
    EXPECT_FALSE(event_assemble_code(params, &code, &error));

    // A length below the fixed part, or past the script, stays raw bytes.
    const struct {
        // The fixed part is 3 bytes. A length of 2 is below that, so those 3 bytes come out raw
        // and decoding goes on at the fourth, an OP_RETURN. A length of 9 with only 4 bytes there
        // leaves no point to go on from, so everything left is raw. The last row is a well-formed
        // one for contrast.
        std::vector<uint8_t> bytes;
        const char *text;
    } raw[] = {
        {{0x28, 0x02, 0x00, 0x00},
         "    .byte 0x28, 0x02, 0x00  # OP_MODEL_SUBOP shorter than its "
         "fixed part\n    OP_RETURN\n"},
        {{0x28, 0x09, 0x00, 0x00},
         "    .byte 0x28, 0x09, 0x00, 0x00  # OP_MODEL_SUBOP cut off by "
         "the end of the script\n"},
        {{0x28, 0x04, 0x03, 0x0A, 0x00}, "    OP_MODEL_SUBOP 3, 10\n    OP_RETURN\n"},
    };
    for (const auto &c : raw) {
        const std::string text = event_disassemble_code(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(text, c.text);
        // The notes after # are comments to the assembler, so the raw form gives back exactly the
        // bytes it came from.
        EXPECT_EQ(code_of(text), c.bytes);
    }
}

TEST(event_asm, offsets_reach_as_far_as_their_width) {
    std::string fill;
    // 254 bytes is the longest gap a short forward jump can cross: the offset is counted from its
    // own byte at position 1, and the label after opcode, offset and filler is at 256, giving 255.
    for (int i = 0; i < 254; i++)
        fill += ".byte 0\n";
    std::vector<uint8_t> code = code_of("OP_JUMP_FWD end\n" + fill + "end:");
    ASSERT_EQ(code.size(), 256u);
    EXPECT_EQ(code[1], 255);
    // The long form has a two-byte offset, low byte first. With 3 bytes for the jump and 255 of
    // filler the label is at 258, and 258 - 1 = 257, a value that needs both bytes.
    code = code_of("OP_JUMP_FWD_LONG end\n" + fill + ".byte 0\nend:");
    EXPECT_EQ(code[1] | code[2] << 8, 257);

    std::string error;
    EXPECT_FALSE(event_assemble_code("OP_JUMP_FWD end\n" + fill + ".byte 0\nend:", &code, &error));
    EXPECT_EQ(error, "line 1: OP_JUMP_FWD cannot reach end: offset 256 is past 255");
    EXPECT_FALSE(
        event_assemble_code("start:\n" + fill + ".byte 0, 0\nOP_JUMP_BACK start", &code, &error));
    EXPECT_EQ(error, "line 257: OP_JUMP_BACK cannot reach start: offset 256 is past 255");
}

TEST(event_asm, sections_of_other_layouts_still_give_their_bytes_back) {
    // Bytes no writer of the text form would lay out this way: an opcode outside the table,
    // unused nibbles and bytes set, a word variable with a high byte, a script that ends in
    // the middle of an opcode or falls through, a jump into an opcode, odd entity names.
    event_writer_input in;
    // The section is built straight from raw bytes with event_section_build, because going through
    // the assembler would give only layouts that the text form produces by itself.
    in.model_count = 1;
    in.map_scale = 100;
    in.entities.resize(3);
    // The explicit length of 3 is needed: built from the literal alone, the string would end at
    // the zero byte and hold only a.
    in.entities[0].name = std::string("a\0b", 3);
    // The jump's offset byte is followed directly by OP_WAIT, so an offset of 2 lands on the
    // second byte of that opcode. No line of the listing starts there to carry a label.
    in.entities[0].scripts[0] = {
        0x0C, 0x1A,                               // not in the table
        0x70, 0x16, 0x05, 0x00,                   // OP_BATTLE with its unused high nibble set
        0x9D, 0x10, 0x00, 0x01, 0x00, 0x02, 0x07, // OP_ARRAY_STORE with byte 6 set
        0x81, 0x02, 0x01, 0x05, 0x09,             // OP_SET_WORD with a variable's second byte set
        0x10, 0x02,                               // OP_JUMP_FWD into the next opcode
        0x24, 0x05, 0x00,                         // OP_WAIT falling off the script
    };
    // OP_IF_BYTE needs 6 bytes and gets 3, so it cannot be shown as an opcode and has to survive
    // as raw bytes.
    in.entities[0].scripts[1] = {0x14, 0x10, 0x05}; // OP_IF_BYTE cut off
    in.entities[1].name = "a space";
    // The first OP_RETURN already ends the script; the two after it must still be kept for the
    // section to come back the same.
    in.entities[1].scripts[5] = {0x00, 0x00, 0x00};
    // Eight characters fill the name field completely, leaving no zero byte to mark its end.
    in.entities[2].name = "12345678";
    in.texts = {{'a', '"', 0x00}, {}};
    // Four zero bytes and then a value is the form shown as music, with the number one below the
    // last byte: 3 gives music 2. In the third block the fourth byte is set as well, so it has to
    // stay plain bytes.
    in.blocks = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 3}, {0, 0, 0, 1, 3}};
    std::vector<uint8_t> section;
    std::string error, text;
    ASSERT_TRUE(event_section_build(in, &section, &error)) << error;
    ASSERT_TRUE(event_disassemble(section.data(), section.size(), &text, &error)) << error;
    std::vector<uint8_t> again;
    ASSERT_TRUE(event_assemble(text, &again, &error)) << error << "\n" << text;
    // Only the bytes are compared. Unlike ALL_OPCODES, this section has no text written beforehand
    // to hold the listing against; the strings below pick out the parts that matter.
    EXPECT_EQ(again, section) << text;
    // A name with a zero byte inside is printed in full, padded to its 8 bytes, while a space only
    // calls for quotes and 12345678 needs none. The jump into an opcode keeps its bare offset, 2,
    // in place of a label.
    for (const char *shown :
         {"entity \"a\\x00b\\x00\\x00\\x00\\x00\\x00\"", "entity \"a space\"", "entity 12345678",
          "# OP_BATTLE with unused bits set", "    .byte 0x0C, 0x1A\n", "    OP_JUMP_FWD 2\n",
          "block 1 music 2", "block 2 bytes 0x00, 0x00, 0x00, 0x01, 0x03"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

TEST(event_asm, damaged_input_is_refused_or_shown_without_harm) {
    std::vector<uint8_t> section;
    std::string error, text;
    // ASSERT, because everything below cuts or overwrites this section and indexes its header.
    ASSERT_TRUE(event_assemble(ALL_OPCODES, &section, &error)) << error;

    // Every cut of the section: refused when the tables no longer fit, shown otherwise.
    const size_t tables = event_code_start(section[2], section[6]);
    // Each length is tried through the tables and 64 bytes beyond them, where the answer changes;
    // after that steps of 29 keep the number of runs down.
    for (size_t n = 0; n < section.size(); n += n < tables + 64 ? 1 : 29) {
        int ok = event_disassemble(section.data(), n, &text, &error);
        // The border is exact: one byte short of the code start is refused, while a cut anywhere
        // in the code still gives a listing.
        EXPECT_EQ(ok, n >= tables ? 1 : 0) << n;
    }
    EXPECT_FALSE(event_disassemble(nullptr, 0, &text, &error));

    // Random bytes in the tables and the code.
    std::mt19937 random(7);
    for (int round = 0; round < 100; round++) {
        std::vector<uint8_t> bad = section;
        for (int k = 0; k < 8; k++)
            bad[random() % bad.size()] = uint8_t(random());
        // Byte 2 holds the entity count, which is 10 in the undamaged section. Every third round
        // replaces it with 0 to 48, values that pass the limit tested at the end, so the tables
        // are then read with a count that does not match their contents.
        if (round % 3 == 0) bad[2] = uint8_t(random() % 49);
        // The result is left unchecked because damaged bytes may still form a readable section.
        // What counts is that the call comes back.
        event_disassemble(bad.data(), bad.size(), &text, &error);
    }
    // Random characters in the text: assembled or refused with a line number.
    const std::string source = ALL_OPCODES;
    const char alphabet[] = " ,:#\"\\[]x0123456789-abOP_\n";
    for (int round = 0; round < 200; round++) {
        std::string bad = source;
        for (int k = 0; k < 4; k++)
            bad[random() % bad.size()] = alphabet[random() % (sizeof alphabet - 1)];
        // Four changed characters can leave a valid source, for instance when they fall in a
        // comment, so success is accepted and only the refusals are looked at.
        if (event_assemble(bad, &section, &error)) continue;
        // rfind with position 0 tests whether the message starts with the word line. The one
        // exception is the 64 KiB message, which is accepted without a line number.
        EXPECT_TRUE(error.rfind("line ", 0) == 0 || error.find("64 KiB") != std::string::npos)
            << error;
    }

    // The smallest entity count over the limit, 49, with the bytes after it left at zero.
    uint8_t header[32] = {2, 5, 49};
    EXPECT_FALSE(event_disassemble(header, sizeof header, &text, &error));
    EXPECT_NE(error.find("more than 48"), std::string::npos) << error;
}

TEST(event_asm, errors_name_their_line) {
    const std::string head = "models 1\nentity a\nscript 0\n";
    struct {
        std::string body;
        const char *error;
    } cases[] = {
        {"    OP_FOO 1\n", "line 4: unknown opcode OP_FOO"},
        {"    yield\n", "line 4: unknown opcode yield (opcodes are named OP_...)"},
        {"    OP_RUN_ASYNC 1\n", "line 4: OP_RUN_ASYNC takes 2 operands, not 1"},
        {"    OP_RETURN 0\n", "line 4: OP_RETURN takes 0 operands, not 1"},
        {"    OP_RUN_ASYNC b1[2], 1:1\n",
         "line 4: operand 1 of OP_RUN_ASYNC: 'b1[2]' is no 8-bit number"},
        {"    OP_SET_BYTE q1[2], 1\n",
         "line 4: operand 1 of OP_SET_BYTE: 'q1[2]' is no variable (b1[0-255], w1, b2, w2, t, "
         "tw, b3 ... b5)"},
        {"    OP_SET_BYTE b1[256], 1\n",
         "line 4: operand 1 of OP_SET_BYTE: 'b1[256]' is no variable"},
        {"    OP_SET_BYTE b1[0], 256\n",
         "line 4: operand 2 of OP_SET_BYTE: '256' is neither a variable nor an 8-bit number"},
        {"    OP_RUN_ASYNC 1, 8:0\n", "line 4: operand 2 of OP_RUN_ASYNC: '8:0' is no script byte"},
        {"    OP_IF_BYTE 1, 2, same, x\nx:\n",
         "line 4: operand 3 of OP_IF_BYTE: 'same' is no comparison"},
        {"    OP_ARRAY_LOAD b1[0], 0, 0\n",
         "line 4: operand 1 of OP_ARRAY_LOAD: 'b1[0]' is no bank"},
        {"\n    OP_JUMP_FWD nowhere\n", "line 5: undefined label nowhere"},
        {"back:\n    OP_JUMP_FWD back\n",
         "line 5: OP_JUMP_FWD cannot reach back: it jumps forward only"},
        {"    OP_JUMP_BACK ahead\nahead:\n",
         "line 4: OP_JUMP_BACK cannot reach ahead: it jumps backward only"},
        {"x:\nx:\n", "line 5: label x is defined twice in this script"},
        {"    OP_YIELD\n", "line 4: script 0 of entity a does not end: its last opcode OP_YIELD"},
        {"    OP_RETURN\nscript 1\n    OP_SET_BYTE b1[0], 1\n    # done\n",
         "line 6: script 1 of entity a does not end"},
        {"    OP_RETURN\nscript 0\n", "line 5: script 0 is given twice"},
        {"script 32\n", "line 4: script takes a number 0-31"},
        {"entity toolongname\n", "line 4: entity name \"toolongname\" is longer than 8 bytes"},
        {"text 0 \"a\"\ntext 0 \"b\"\n", "line 5: text 0 is given twice"},
        {"text 1 \"{xFF}\"\n", "line 4: text 1 holds the end byte 0xFF"},
        {"text 1 \"\\x01\"\n", "line 4: text 1: character 0x01 has no code"},
        {"text 1 \"{name 9}\"\n", "line 4: text 1: {name 9}: expected a number 0-8"},
        {"text 1 \"open\n", "line 4: the string has no closing quote"},
        {"text 1 \"\\q\"\n", "line 4: unknown escape \\q"},
        {"block 0 music 255\n", "line 4: music takes a number 0-254"},
        {"block 0 music 1\nblock 0 bytes 1\n", "line 5: block 0 is given twice"},
        {"block 0 sound 1\n", "line 4: block takes 'music M' or 'bytes ...'"},
        {".byte 300\n", "line 4: '300' is no 8-bit number"},
        {"models 2\n", "line 4: models is given twice"},
        {"entity b\nfrobnicate\n", "line 5: unknown word 'frobnicate'"},
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that each row starts with an empty message and cannot pass
        // on one left by the row before.
        std::vector<uint8_t> section;
        std::string error;
        EXPECT_FALSE(event_assemble(head + c.body, &section, &error)) << c.body;
        // Compares only as many characters as the row gives, so an expected text may stop early.
        // The b1[256] row does so and leaves out the list of variable names that the q1[2] row
        // spells out.
        EXPECT_EQ(error.substr(0, strlen(c.error)), c.error) << c.body;
    }

    std::vector<uint8_t> section;
    std::string error;
    // From here on the sources go in without the three leading lines, so numbering starts at 1 and
    // the messages are compared whole.
    EXPECT_FALSE(event_assemble("    OP_RETURN\n", &section, &error));
    EXPECT_EQ(error, "line 1: OP_RETURN outside a script (no script line before it)");
    EXPECT_FALSE(event_assemble("models 17\n", &section, &error));
    EXPECT_EQ(error, "line 1: models takes a number 0-16");
    std::string many;
    for (int e = 0; e < 49; e++)
        many += "entity e" + std::to_string(e) + "\n";
    EXPECT_FALSE(event_assemble(many, &section, &error));
    EXPECT_EQ(error, "line 49: more than 48 entities");
    // A script body has no place for entities, so a word that is valid in a whole section gets its
    // own message here instead of being called unknown.
    EXPECT_FALSE(event_assemble_code("entity a\n", &section, &error));
    EXPECT_EQ(error, "line 1: 'entity' in a script body (only opcodes, labels and data)");
}

} // namespace
