// The assembler's opcodes: the party and characters.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

// Constant rows lay out the party and character opcodes, exposed through one accessor. The two
// condition opcodes end in a forward offset counted from its own byte: with the opcode at 10 and
// the target at 20, the offset byte at 12 holds 8. OP_PARTY_SPLIT uses all six selectors, hence
// three bank bytes and a first operand at byte 4.
constexpr event_op_desc ops[] = {
    {0xA0, "OP_BIND_CHARACTER", 2, 0, 0, {lit8(1)}},
    {0xC8, "OP_PARTY_ADD", 2, 0, 0, {lit8(1)}},
    {0xC9, "OP_PARTY_REMOVE", 2, 0, 0, {lit8(1)}},
    {0xCA, "OP_PARTY_SET", 4, 0, 0, {lit8(1), lit8(2), lit8(3)}},
    {0x0A, "OP_PARTY_SET_VAR", 6, B1 | B2, 0, {var8(3, 1), var8(4, 2), var8(5, 3)}},
    {0x0B, "OP_PARTY_GET", 6, B1 | B2, 0, {var8(3, 1), var8(4, 2), var8(5, 3)}},
    {0xCB, "OP_IF_IN_PARTY", 3, 0, 0, {lit8(1), fwd8(2)}},
    {0xCC, "OP_IF_AVAILABLE", 3, 0, 0, {lit8(1), fwd8(2)}},
    {0xCD, "OP_SET_AVAILABLE", 3, 0, 0, {lit8(1), lit8(2)}},
    {0xCE, "OP_LOCK_CHARACTER", 2, 0, 0, {lit8(1)}},
    {0xCF, "OP_UNLOCK_CHARACTER", 2, 0, 0, {lit8(1)}},
    {0x74, "OP_GET_PARTY_SLOT", 4, B1, 0, {lit8(2), var8(3, 2)}},
    {0x08, "OP_PARTY_JOIN", 2, 0, 0, {lit8(1)}},
    {0x09,
     "OP_PARTY_SPLIT",
     15,
     B1 | B2 | B3,
     0,
     {svar16(4, 1), svar16(6, 2), var8(8, 3), svar16(9, 4), svar16(11, 5), var8(13, 6), lit8(14)}},
    {0x49, "OP_MENU", 4, B1, 0, {lit8(2), var8(3, 2)}},
};

} // namespace

// The unnamed namespace keeps this array apart from the others called ops.
std::span<const event_op_desc> event_asm_party_ops(void) {
    return ops;
}
