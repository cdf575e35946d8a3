// The assembler's opcodes: items, orbs, money, HP and MP. The three party restores share
// one handler but keep names of their own so that a listing assembles back to its bytes.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

constexpr event_op_desc ops[] = {
    {0x58, "OP_ITEM_ADD", 5, B1, 0, {svar16(2, 1), var8(4, 2)}},
    {0x59, "OP_ITEM_REMOVE", 5, B1, 0, {svar16(2, 1), var8(4, 2)}},
    {0x5A, "OP_ITEM_COUNT", 5, B1, 0, {svar16(2, 1), var8(4, 2)}},
    // An orb value is four bytes, the orb id first.
    {0x5B, "OP_ORB_ADD", 7, B1 | B2, 0, {var8(3, 1), var8(4, 2), var8(5, 3), var8(6, 4)}},
    {0x5C,
     "OP_ORB_REMOVE",
     8,
     B1 | B2,
     0,
     {var8(3, 1), var8(4, 2), var8(5, 3), var8(6, 4), lit8(7)}},
    {0x5D,
     "OP_ORB_COUNT",
     10,
     B1 | B2 | B3,
     0,
     {var8(4, 1), var8(5, 2), var8(6, 3), var8(7, 4), lit8(8), var8(9, 6)}},
    // Money as its low and high words.
    {0x39, "OP_MONEY_ADD", 6, B1, 0, {svar16(2, 1), svar16(4, 2)}},
    {0x3A, "OP_MONEY_SUB", 6, B1, 0, {svar16(2, 1), svar16(4, 2)}},
    {0x3B, "OP_MONEY_GET", 4, B1, 0, {var8(2, 1), var8(3, 2)}},
    {0x3C, "OP_PARTY_RESTORE", 1, 0, 0, {}},
    {0x3D, "OP_PARTY_RESTORE_3D", 1, 0, 0, {}},
    {0x3F, "OP_PARTY_RESTORE_3F", 1, 0, 0, {}},
    {0x3E, "OP_ALL_RESTORE", 1, 0, 0, {}},
    // A field party member (0-2) and an amount.
    {0x4D, "OP_HP_ADD", 5, B1, 0, {lit8(2), svar16(3, 2)}},
    {0x4F, "OP_HP_SUB", 5, B1, 0, {lit8(2), svar16(3, 2)}},
    {0x45, "OP_MP_ADD", 5, B1, 0, {lit8(2), svar16(3, 2)}},
    {0x47, "OP_MP_SUB", 5, B1, 0, {lit8(2), svar16(3, 2)}},
};

} // namespace

std::span<const event_op_desc> event_asm_items_ops(void) {
    return ops;
}
