// The assembler's opcodes: Actor motion, facing and position.
#include "event_asm_ops.h"

using namespace event_asm_ops;

std::span<const event_op_desc> event_asm_motion_ops(void) {
    return {};
}
