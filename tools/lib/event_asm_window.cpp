// The assembler's opcodes: message windows.
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

// Constant rows lay out the message window opcodes, exposed through one accessor. Nearly all
// operands are literals without bank bytes; only the last one of OP_QUESTION can be a variable,
// which is why that row alone sets B1 and starts its operands at byte 2.
constexpr event_op_desc ops[] = {
    {0x2E, "OP_WINDOW_CLOSE", 2, 0, 0, {lit8(1)}},
    {0x2F, "OP_WINDOW_REOPEN", 10, 0, 0, {lit8(1), slit16(2), slit16(4), slit16(6), slit16(8)}},
    {0x40, "OP_MESSAGE", 3, 0, 0, {lit8(1), lit8(2)}},
    {0x43, "OP_LOCATION_NAME", 2, 0, 0, {lit8(1)}},
    {0x48, "OP_QUESTION", 7, B1, 0, {lit8(2), lit8(3), lit8(4), lit8(5), var8(6, 2)}},
    {0x50, "OP_WINDOW_GEOMETRY", 10, 0, 0, {lit8(1), slit16(2), slit16(4), slit16(6), slit16(8)}},
    {0x51, "OP_WINDOW_MOVE", 6, 0, 0, {lit8(1), slit16(2), slit16(4)}},
    {0x52, "OP_WINDOW_MODE", 4, 0, 0, {lit8(1), lit8(2), lit8(3)}},
    {0x53, "OP_WINDOW_RESET", 2, 0, 0, {lit8(1)}},
    {0x54, "OP_WINDOW_CLOSE_REQUEST", 2, 0, 0, {lit8(1)}},
    // The line count is a signed byte: -1 is written as 255.
    {0x55, "OP_WINDOW_LINES", 3, 0, 0, {lit8(1), lit8(2)}},
};

} // namespace

std::span<const event_op_desc> event_asm_window_ops(void) {
    return ops;
}
