// The assembler's opcodes: Camera scrolls.
#include "event_asm_ops.h"

using namespace event_asm_ops;

std::span<const event_op_desc> event_asm_scroll_ops(void) {
    return {};
}
