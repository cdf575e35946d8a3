// The assembler's opcodes: message windows.
#include "event_asm_ops.h"

using namespace event_asm_ops;

std::span<const event_op_desc> event_asm_window_ops(void) {
    return {};
}
