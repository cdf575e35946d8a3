// The assembler's opcodes: camera scrolls.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

// Constant rows lay out the camera scroll opcodes, exposed through one accessor. OP_SCROLL_SMOOTH
// and OP_SCROLL_LINEAR go from selector 2 to 4, leaving the high nibble of byte 2 unused; selector
// 3 would put the third operand's bank there.
constexpr event_op_desc ops[] = {
    {0x62, "OP_SCROLL_TO_PLAYER", 5, B1, 0, {var16(2, 2), lit8(4)}},
    {0x63, "OP_SCROLL_TO_ENTITY", 6, B1, 0, {var16(2, 2), lit8(4), lit8(5)}},
    {0x6F, "OP_SCROLL_TO_PARTY", 6, B1, 0, {var16(2, 2), lit8(4), lit8(5)}},
    {0x64, "OP_SCROLL_FIXED", 6, B1, 0, {svar16(2, 1), svar16(4, 2)}},
    {0x65, "OP_SCROLL_RESET", 1, 0, 0, {}},
    {0x66, "OP_SCROLL_SMOOTH", 9, B1 | B2, 0, {svar16(3, 1), svar16(5, 2), var16(7, 4)}},
    {0x68, "OP_SCROLL_LINEAR", 9, B1 | B2, 0, {svar16(3, 1), svar16(5, 2), var16(7, 4)}},
    {0x67, "OP_SCROLL_WAIT", 1, 0, 0, {}},
};

} // namespace

std::span<const event_op_desc> event_asm_scroll_ops(void) {
    return ops;
}
