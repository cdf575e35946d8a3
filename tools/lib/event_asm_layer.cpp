// The assembler's opcodes: Background layers and palettes. Slots, rows, entries and
// counts are bytes; the counts are written as stored (one less than the count).
#include "event_asm_ops.h"

using namespace event_asm_ops;

namespace {

// E0/E1: index (selector 1) and bit (selector 2); E2-E4: index (selector 2).
constexpr event_op_desc layer_bit(uint8_t code, const char *name) {
    return {code, name, 4, B1, 0, {var8(2, 1), var8(3, 2)}};
}
constexpr event_op_desc layer_byte(uint8_t code, const char *name) {
    return {code, name, 3, B1, 0, {var8(2, 2)}};
}
// Two operands through the first bank byte, then a literal count.
constexpr event_op_desc pair_count(uint8_t code, const char *name) {
    return {code, name, 5, B1, 0, {var8(2, 1), var8(3, 2), lit8(4)}};
}
// Four literals: two places, the first colour, the count.
constexpr event_op_desc literal_part(uint8_t code, const char *name) {
    return {code, name, 5, 0, 0, {lit8(1), lit8(2), lit8(3), lit8(4)}};
}
// Source and destination slots as literals, then three operands through selectors 1, 2
// and 4.
constexpr event_op_desc slots_three(uint8_t code, const char *name) {
    return {code, name, 8, B1 | B2, 0, {lit8(3), lit8(4), var8(5, 1), var8(6, 2), var8(7, 4)}};
}
// Source, destination, blue, green, red through selectors 1-5, then a literal count.
constexpr event_op_desc colour_whole(uint8_t code, const char *name) {
    return {code, name,
            10,   B1 | B2 | B3,
            0,    {var8(4, 1), var8(5, 2), var8(6, 3), var8(7, 4), var8(8, 5), lit8(9)}};
}
// Literal slots, then first, blue, green, red through selectors 1-4 and the count
// through selector 6.
constexpr event_op_desc colour_part(uint8_t code, const char *name) {
    return {code, name,
            11,   B1 | B2 | B3,
            0,    {lit8(4), lit8(5), var8(6, 1), var8(7, 2), var8(8, 3), var8(9, 4), var8(10, 6)}};
}

const event_op_desc LAYER_OPS[] = {
    layer_bit(0xE0, "OP_LAYER_BIT_SET"),
    layer_bit(0xE1, "OP_LAYER_BIT_CLEAR"),
    layer_byte(0xE2, "OP_LAYER_SHIFT_LEFT"),
    layer_byte(0xE3, "OP_LAYER_SHIFT_RIGHT"),
    layer_byte(0xE4, "OP_LAYER_CLEAR"),
    pair_count(0xE5, "OP_PAL_STORE"),
    pair_count(0xE6, "OP_PAL_LOAD"),
    pair_count(0xE7, "OP_PAL_COPY"),
    {0xE8, "OP_PAL_ROTATE", 7, B1 | B2, 0, {var8(3, 1), var8(4, 2), var8(5, 4), lit8(6)}},
    colour_whole(0xE9, "OP_PAL_ADD"),
    colour_whole(0xEA, "OP_PAL_MULTIPLY"),
    literal_part(0xEB, "OP_PAL_STORE_PART"),
    literal_part(0xEC, "OP_PAL_LOAD_PART"),
    slots_three(0xED, "OP_PAL_COPY_PART"),
    slots_three(0xEE, "OP_PAL_ROTATE_PART"),
    colour_part(0xEF, "OP_PAL_ADD_PART"),
    colour_part(0xDF, "OP_PAL_MULTIPLY_PART"),
};

} // namespace

std::span<const event_op_desc> event_asm_layer_ops(void) {
    return LAYER_OPS;
}
