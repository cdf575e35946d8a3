// The assembler's opcodes: The party and characters.
#include "event_asm_ops.h"

using namespace event_asm_ops;

std::span<const event_op_desc> event_asm_party_ops(void) {
    return {};
}
