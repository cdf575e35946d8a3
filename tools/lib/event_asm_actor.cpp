// The assembler's opcodes: Actors and their models. The model sub-operation (28) carries
// its own length and stays raw bytes.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

constexpr event_op_desc flag(uint8_t code, const char *name) {
    return {code, name, 2, 0, 0, {lit8(1)}};
}
// Animation and divisor.
constexpr event_op_desc anim(uint8_t code, const char *name) {
    return {code, name, 3, 0, 0, {lit8(1), lit8(2)}};
}
// Animation, first and last frame, divisor.
constexpr event_op_desc range(uint8_t code, const char *name) {
    return {code, name, 5, 0, 0, {lit8(1), lit8(2), lit8(3), lit8(4)}};
}
constexpr event_op_desc scaled8(uint8_t code, const char *name) {
    return {code, name, 3, B1, 0, {var8(2, 2)}};
}
constexpr event_op_desc scaled16(uint8_t code, const char *name) {
    return {code, name, 4, B1, 0, {svar16(2, 2)}};
}

constexpr event_op_desc ACTOR_OPS[] = {
    flag(0xA1, "OP_SET_MODEL"),
    flag(0xBF, "OP_SET_PLAYER"),
    flag(0xA4, "OP_VISIBLE"),
    flag(0x7E, "OP_TALK_OFF"),
    flag(0xC7, "OP_COLLISION_OFF"),
    flag(0xDB, "OP_KEEP_FACING"),
    flag(0x26, "OP_BLINK_OFF"),
    {0x29, "OP_WAIT_MODEL_VIEW", 1, 0, 0, {}},
    anim(0xA2, "OP_IDLE_ANIM"),
    scaled16(0xBD, "OP_ANIM_SPEED"),
    // Animation, an unread byte, then which of the player's three animations.
    {0xDC, "OP_PLAYER_ANIMS", 4, 0, 0, {lit8(1), lit8(3)}},
    anim(0xA3, "OP_PLAY_ANIM_WAIT"),
    anim(0xBA, "OP_PLAY_ANIM_HOLD_WAIT"),
    anim(0xAE, "OP_PLAY_ANIM"),
    anim(0xAF, "OP_PLAY_ANIM_HOLD"),
    range(0xBB, "OP_PLAY_RANGE_WAIT"),
    range(0xBC, "OP_PLAY_RANGE_HOLD_WAIT"),
    range(0xB0, "OP_PLAY_RANGE"),
    range(0xB1, "OP_PLAY_RANGE_HOLD"),
    {0xAC, "OP_WAIT_ANIM", 1, 0, 0, {}},
    {0xDD, "OP_FREEZE_ANIM", 1, 0, 0, {}},
    scaled8(0xC6, "OP_COLLISION_RADIUS"),
    scaled16(0xD7, "OP_COLLISION_RADIUS_WORD"),
    scaled8(0xC5, "OP_TALK_RADIUS"),
    scaled16(0xD6, "OP_TALK_RADIUS_WORD"),
    scaled16(0xB2, "OP_WALK_SPEED"),
};

} // namespace

std::span<const event_op_desc> event_asm_actor_ops(void) {
    return ACTOR_OPS;
}
