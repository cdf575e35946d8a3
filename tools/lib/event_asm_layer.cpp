// The assembler's opcodes: Background layers and palettes.
#include "event_asm_ops.h"

using namespace event_asm_ops;

std::span<const event_op_desc> event_asm_layer_ops(void) {
    return {};
}
