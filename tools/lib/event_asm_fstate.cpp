// The assembler's opcodes: field state. The special opcode 0F is not among them: its
// operands and length hang on its sub-operation byte, so it stays raw bytes.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

constexpr event_op_desc ops[] = {
    // Message window extras. A number slot's value is a variable or a literal: its bank
    // nibble becomes the slot's kind.
    {0x36, "OP_WINDOW_BOX", 5, 0, 0, {lit8(1), lit8(2), lit8(3), lit8(4)}},
    {0x37, "OP_WINDOW_NUMBER", 8, B1, 0, {lit8(2), var16(3, 1), var16(5, 2), lit8(7)}},
    {0x41, "OP_NUMBER_SLOT", 5, B1, 0, {lit8(2), var8(3, 1), var8(4, 2)}},
    {0x42, "OP_NUMBER_SLOT_WORD", 6, B1, 0, {lit8(2), var8(3, 1), var16(4, 2)}},
    {0x56, "OP_GET_WINDOW_COLOUR", 7, B1 | B2, 0, {var8(3, 1), var8(4, 2), var8(5, 3), var8(6, 4)}},
    {0x57, "OP_SET_WINDOW_COLOUR", 7, B1 | B2, 0, {var8(3, 1), var8(4, 2), var8(5, 3), var8(6, 4)}},
    // Fades.
    {0x6B,
     "OP_FADE",
     9,
     B1 | B2,
     0,
     {var8(3, 1), var8(4, 2), var8(5, 4), lit8(6), lit8(7), lit8(8)}},
    {0x25,
     "OP_FADE_TO_COLOUR",
     9,
     B1 | B2,
     0,
     {lit8(3), var8(4, 1), var8(5, 2), var8(6, 3), svar16(7, 4)}},
    {0x6C, "OP_WAIT_FADE", 1, 0, 0, {}},
    // Camera and background.
    {0x6A, "OP_CAMERA_HEIGHT", 7, B1, 0, {svar16(2, 1), var16(4, 2), lit8(6)}},
    {0x5E, "OP_SHAKE", 8, B1 | B2, 0, {lit8(3), var8(4, 1), var8(5, 2), var8(6, 3), var8(7, 4)}},
    {0x2C, "OP_PLAIN_DEPTH", 5, B1, 0, {lit8(2), svar16(3, 1)}},
    {0x2D, "OP_PLAIN_SCROLL", 7, B1, 0, {lit8(2), svar16(3, 1), svar16(5, 2)}},
    // Battle, menu and encounters.
    {0x72, "OP_BATTLE_OPTIONS", 3, 0, 0, {lit8(1), lit8(2)}},
    {0x22, "OP_BATTLE_OPTIONS_WIDE", 5, 0, 0, {hex16(1), lit8(3)}},
    {0x23, "OP_GET_BATTLE_RESULT", 3, B1, 0, {var8(2, 2)}},
    {0x4A, "OP_MENU_LOCK", 2, 0, 0, {lit8(1)}},
    {0x4B, "OP_ENCOUNTER_SET", 2, 0, 0, {lit8(1)}},
    // Walkmesh, map and clock.
    {0x6D, "OP_TRIANGLE_LOCK", 4, 0, 0, {lit16(1), lit8(3)}},
    {0x6E, "OP_GET_PREVIOUS_MAP", 3, B1, 0, {var8(2, 2)}},
    {0x38, "OP_SET_COUNTDOWN", 6, B1 | B2, 0, {var8(3, 1), var8(4, 2), var8(5, 4)}},
    {0xD4, "OP_SINE", 10, B1 | B2, 0, {svar16(3, 1), svar16(5, 2), svar16(7, 3), var8(9, 4)}},
    {0xD5, "OP_COSINE", 10, B1 | B2, 0, {svar16(3, 1), svar16(5, 2), svar16(7, 3), var8(9, 4)}},
    {0xFE, "OP_MUSIC_PLAYING", 3, B1, 0, {var8(2, 2)}},
    {0xF7, "OP_GET_SPARE_VALUES", 4, B1, 0, {var8(2, 1), var8(3, 2)}},
};

} // namespace

std::span<const event_op_desc> event_asm_fstate_ops(void) {
    return ops;
}
