// The assembler's opcodes: Trigger lines.
#include "event_asm_ops.h"

using namespace event_asm_ops;

std::span<const event_op_desc> event_asm_trigger_ops(void) {
    return {};
}
