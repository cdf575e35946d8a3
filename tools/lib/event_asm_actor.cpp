// The assembler's opcodes: Actors and their models.
#include "event_asm_ops.h"

using namespace event_asm_ops;

std::span<const event_op_desc> event_asm_actor_ops(void) {
    return {};
}
