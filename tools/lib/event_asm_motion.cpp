// The assembler's opcodes: Actor motion, facing and position.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

// Constant rows describe how the motion, facing and position opcodes are laid out, and one
// accessor exposes them as a span. Bank bytes come straight after the opcode, so operands start at
// byte 2 with one bank byte and at byte 3 with two. The length must cover all of it: OP_JUMP is 1
// opcode byte, 2 bank bytes and 4 words, 11 in total. OP_PLACE_XYZ and OP_PLACE_XY share positions
// and selectors but differ in the third operand, whose literal is written signed in the first and
// unsigned in the second.
constexpr event_op_desc MOTION_OPS[] = {
    {0xA8, "OP_WALK_TO", 6, B1, 0, {svar16(2, 1), svar16(4, 2)}},
    {0xAD, "OP_MOVE_TO", 6, B1, 0, {svar16(2, 1), svar16(4, 2)}},
    {0xA9, "OP_SLIDE_TO", 6, B1, 0, {svar16(2, 1), svar16(4, 2)}},
    {0xAA, "OP_WALK_TO_ENTITY", 2, 0, 0, {lit8(1)}},
    {0x2A, "OP_WALK_TO_PARTY", 2, 0, 0, {lit8(1)}},
    {0xC0, "OP_JUMP", 11, B1 | B2, 0, {svar16(3, 1), svar16(5, 2), var16(7, 3), svar16(9, 4)}},
    {0xC2,
     "OP_LADDER",
     15,
     B1 | B2,
     0,
     {svar16(3, 1), svar16(5, 2), svar16(7, 3), var16(9, 4), lit8(11), lit8(12), lit8(13),
      lit8(14)}},
    {0xB3, "OP_SET_FACING", 3, B1, 0, {var8(2, 2)}},
    {0xB4, "OP_TURN", 6, B1, 0, {var8(2, 2), lit8(3), lit8(4), lit8(5)}},
    {0xB5, "OP_TURN_WORD", 6, B1, 0, {svar16(2, 2), lit8(4), lit8(5)}},
    {0xAB, "OP_TURN_TO_ENTITY", 4, 0, 0, {lit8(1), lit8(2), lit8(3)}},
    {0x35, "OP_TURN_TO_PARTY", 4, 0, 0, {lit8(1), lit8(2), lit8(3)}},
    {0xB6, "OP_FACE_ENTITY", 2, 0, 0, {lit8(1)}},
    {0x34, "OP_FACE_PARTY", 2, 0, 0, {lit8(1)}},
    {0xDE, "OP_WAIT_TURN", 1, 0, 0, {}},
    {0xC3,
     "OP_OFFSET",
     12,
     B1 | B2,
     0,
     {lit8(3), svar16(4, 1), svar16(6, 2), svar16(8, 3), var16(10, 4)}},
    {0xC4, "OP_WAIT_OFFSET", 1, 0, 0, {}},
    {0xA5, "OP_PLACE", 11, B1 | B2, 0, {svar16(3, 1), svar16(5, 2), svar16(7, 3), var16(9, 4)}},
    {0xA7, "OP_PLACE_XYZ", 9, B1 | B2, 0, {svar16(3, 1), svar16(5, 2), svar16(7, 3)}},
    {0xA6, "OP_PLACE_XY", 9, B1 | B2, 0, {svar16(3, 1), svar16(5, 2), var16(7, 3)}},
    {0xB7, "OP_GET_FACING", 4, B1, 0, {lit8(2), var8(3, 2)}},
    {0x73, "OP_GET_PARTY_FACING", 4, B1, 0, {lit8(2), var8(3, 2)}},
    {0xB9, "OP_GET_TRIANGLE", 4, B1, 0, {lit8(2), var8(3, 2)}},
    {0xB8, "OP_GET_XY", 5, B1, 0, {lit8(2), var8(3, 1), var8(4, 2)}},
    {0xC1,
     "OP_GET_POSITION",
     8,
     B1 | B2,
     0,
     {lit8(3), var8(4, 1), var8(5, 2), var8(6, 3), var8(7, 4)}},
    {0x75,
     "OP_GET_PARTY_POSITION",
     8,
     B1 | B2,
     0,
     {lit8(3), var8(4, 1), var8(5, 2), var8(6, 3), var8(7, 4)}},
};

} // namespace

// The size comes from the array type, so a new row needs no count changed here.
std::span<const event_op_desc> event_asm_motion_ops(void) {
    return MOTION_OPS;
}
