// The assembler's opcodes: Actors and their models.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

// A constant table gives the byte layout of the actor and model opcodes, and one accessor hands it
// out as a span. Rows hold no code: a changed position or length changes the bytes a script turns
// into.
constexpr uint8_t LENGTH1 = EVENT_OP_LENGTH1;

// Where B1 is set, byte 1 is a bank byte and the single operand starts at byte 2, its nibble in
// the low half (selector 2). OP_COLLISION_RADIUS b1[5] thus gives C6 01 05. The length 3 of
// OP_MODEL_SUBOP covers only opcode, length byte and sub-operation; a length byte of 5 means two
// more plain bytes.
constexpr event_op_desc ACTOR_OPS[] = {
    {0xA1, "OP_SET_MODEL", 2, 0, 0, {lit8(1)}},
    {0xBF, "OP_SET_PLAYER", 2, 0, 0, {lit8(1)}},
    {0xA4, "OP_VISIBLE", 2, 0, 0, {lit8(1)}},
    {0x7E, "OP_TALK_OFF", 2, 0, 0, {lit8(1)}},
    {0xC7, "OP_COLLISION_OFF", 2, 0, 0, {lit8(1)}},
    {0xDB, "OP_KEEP_FACING", 2, 0, 0, {lit8(1)}},
    {0x26, "OP_BLINK_OFF", 2, 0, 0, {lit8(1)}},
    // The sub-operation, then its parameter bytes; byte 1 is the whole length.
    {0x28, "OP_MODEL_SUBOP", 3, 0, LENGTH1, {lit8(2)}},
    {0x29, "OP_WAIT_MODEL_VIEW", 1, 0, 0, {}},
    {0xA2, "OP_IDLE_ANIM", 3, 0, 0, {lit8(1), lit8(2)}},
    {0xBD, "OP_ANIM_SPEED", 4, B1, 0, {svar16(2, 2)}},
    // Animation, a byte the opcode does not read, and which of the player's three.
    {0xDC, "OP_PLAYER_ANIMS", 4, 0, 0, {lit8(1), lit8(2), lit8(3)}},
    {0xA3, "OP_PLAY_ANIM_WAIT", 3, 0, 0, {lit8(1), lit8(2)}},
    {0xBA, "OP_PLAY_ANIM_HOLD_WAIT", 3, 0, 0, {lit8(1), lit8(2)}},
    {0xAE, "OP_PLAY_ANIM", 3, 0, 0, {lit8(1), lit8(2)}},
    {0xAF, "OP_PLAY_ANIM_HOLD", 3, 0, 0, {lit8(1), lit8(2)}},
    {0xBB, "OP_PLAY_RANGE_WAIT", 5, 0, 0, {lit8(1), lit8(2), lit8(3), lit8(4)}},
    {0xBC, "OP_PLAY_RANGE_HOLD_WAIT", 5, 0, 0, {lit8(1), lit8(2), lit8(3), lit8(4)}},
    {0xB0, "OP_PLAY_RANGE", 5, 0, 0, {lit8(1), lit8(2), lit8(3), lit8(4)}},
    {0xB1, "OP_PLAY_RANGE_HOLD", 5, 0, 0, {lit8(1), lit8(2), lit8(3), lit8(4)}},
    {0xAC, "OP_WAIT_ANIM", 1, 0, 0, {}},
    {0xDD, "OP_FREEZE_ANIM", 1, 0, 0, {}},
    {0xC6, "OP_COLLISION_RADIUS", 3, B1, 0, {var8(2, 2)}},
    {0xD7, "OP_COLLISION_RADIUS_WORD", 4, B1, 0, {svar16(2, 2)}},
    {0xC5, "OP_TALK_RADIUS", 3, B1, 0, {var8(2, 2)}},
    {0xD6, "OP_TALK_RADIUS_WORD", 4, B1, 0, {svar16(2, 2)}},
    {0xB2, "OP_WALK_SPEED", 4, B1, 0, {svar16(2, 2)}},
};

} // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const event_op_desc> event_asm_actor_ops(void) {
    return ACTOR_OPS;
}
