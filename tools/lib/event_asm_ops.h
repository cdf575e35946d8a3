// The building blocks of the assembler's opcode descriptors, for the files that hold
// the opcode groups.
#pragma once

#include <span>

#include "event_asm.h"

namespace event_asm_ops {

constexpr event_operand_desc lit8(uint8_t pos) {
    return {EVENT_OPND_U8, pos, 0};
}
constexpr event_operand_desc lit16(uint8_t pos) {
    return {EVENT_OPND_U16, pos, 0};
}
constexpr event_operand_desc slit16(uint8_t pos) {
    return {EVENT_OPND_S16, pos, 0};
}
constexpr event_operand_desc hex16(uint8_t pos) {
    return {EVENT_OPND_X16, pos, 0};
}
constexpr event_operand_desc script(uint8_t pos) {
    return {EVENT_OPND_SCRIPT, pos, 0};
}
constexpr event_operand_desc cmp(uint8_t pos) {
    return {EVENT_OPND_CMP, pos, 0};
}
constexpr event_operand_desc fwd8(uint8_t pos) {
    return {EVENT_OPND_FWD8, pos, 0};
}
constexpr event_operand_desc fwd16(uint8_t pos) {
    return {EVENT_OPND_FWD16, pos, 0};
}
constexpr event_operand_desc back8(uint8_t pos) {
    return {EVENT_OPND_BACK8, pos, 0};
}
constexpr event_operand_desc back16(uint8_t pos) {
    return {EVENT_OPND_BACK16, pos, 0};
}
constexpr event_operand_desc var8(uint8_t pos, uint8_t sel) {
    return {EVENT_OPND_VAR8, pos, sel};
}
constexpr event_operand_desc var16(uint8_t pos, uint8_t sel) {
    return {EVENT_OPND_VAR16, pos, sel};
}
constexpr event_operand_desc svar16(uint8_t pos, uint8_t sel) {
    return {EVENT_OPND_SVAR16, pos, sel};
}
constexpr event_operand_desc bank(uint8_t sel) {
    return {EVENT_OPND_BANK, 0, sel};
}

constexpr uint8_t B1 = EVENT_BANK1, B2 = EVENT_BANK2, B3 = EVENT_BANK3;
constexpr uint8_t ENDS = EVENT_OP_ENDS;

} // namespace event_asm_ops

// The opcode groups kept in files of their own: actors and models, motion, party,
// trigger lines, camera scrolls, background layers and palettes, message windows, field
// state, items and money.
std::span<const event_op_desc> event_asm_actor_ops(void);
std::span<const event_op_desc> event_asm_motion_ops(void);
std::span<const event_op_desc> event_asm_party_ops(void);
std::span<const event_op_desc> event_asm_trigger_ops(void);
std::span<const event_op_desc> event_asm_scroll_ops(void);
std::span<const event_op_desc> event_asm_layer_ops(void);
std::span<const event_op_desc> event_asm_window_ops(void);
std::span<const event_op_desc> event_asm_fstate_ops(void);
std::span<const event_op_desc> event_asm_items_ops(void);
