// The assembler's opcodes: trigger lines.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

// Constant rows lay out the trigger line opcodes, exposed through one accessor. OP_LINE_DEFINE
// takes six literal words (1 + 12 = 13 bytes), while OP_LINE_MOVE also accepts variables and so
// needs three bank bytes (16).
constexpr event_op_desc ops[] = {
    {0xD0,
     "OP_LINE_DEFINE",
     13,
     0,
     0,
     {slit16(1), slit16(3), slit16(5), slit16(7), slit16(9), slit16(11)}},
    {0xD3,
     "OP_LINE_MOVE",
     16,
     B1 | B2 | B3,
     0,
     {svar16(4, 1), svar16(6, 2), svar16(8, 3), svar16(10, 4), svar16(12, 5), svar16(14, 6)}},
    {0xD1, "OP_LINE_ENABLE", 2, 0, 0, {lit8(1)}},
    {0x2B, "OP_LINE_KIND", 2, 0, 0, {lit8(1)}},
};

} // namespace

std::span<const event_op_desc> event_asm_trigger_ops(void) {
    return ops;
}
