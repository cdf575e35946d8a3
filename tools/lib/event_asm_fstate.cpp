// The assembler's opcodes: field state.
#include "event_asm_ops.h"

using namespace event_asm_ops;

std::span<const event_op_desc> event_asm_fstate_ops(void) {
    return {};
}
