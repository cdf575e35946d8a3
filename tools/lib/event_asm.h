// Event script assembler and disassembler: a readable text form of a field's event
// section that turns into the section's bytes and back, byte for byte.
//
//   # a comment runs to the end of the line
//   models 2                  model count of the map
//   scale 512                 map scale
//   entity dir                a new entity (a bare name or a quoted "name", 8 bytes at most)
//   script 0                  script 0-31 of the entity; scripts not given are empty
//       OP_SET_BYTE b1[5], 3
//   loop:                     a label, local to its script
//       OP_IF_BYTE t[2], 0, eq, loop
//       OP_JUMP_BACK loop
//       .byte 0x12, 7         raw bytes; .word 0x1234 raw little-endian words
//   text 0 "Hi{nl}{name 0}"   text 0 of the text part in the message-text form of
//                             message_text.h (\" and \\ for a quote and a backslash),
//                             its end byte added
//   block 0 music 5           data block 0: a music block for music 5
//   block 1 bytes 1, 2, 3     data block 1: raw bytes (further lines append)
//
// Operands follow the opcode in script order, separated by commas or spaces. A literal is
// decimal, negative decimal or 0x hex. A variable is a bank and an index: b1[5] (bank 1
// read as 8-bit, nibble 1), w1[5] (bank 1 as 16-bit, nibble 2), b2/w2 (3/4), t/tw (the
// temporary bank, 5/6), w5 (7), n8/n9/n10 (the nibbles that name no bank), b3/w3 (11/12),
// b4/w4 (13/14), b5 (15); the assembler computes the bank bytes from the operands. An array
// bank operand is a bank name alone (b2). Script bytes are priority:script (1:3) or a plain
// number; comparison kinds eq ne gt lt ge le and xor or bit nbit (or 0-255). Jump and
// condition offsets take a label, or a number for the raw offset byte. The disassembler
// names labels L0, L1, ... in address order within each script.
//
// A script's last opcode must end it (return, jump, switch, end of play); raw bytes end a
// script as they stand. Opcodes outside the descriptor table disassemble as .byte, and so
// does any opcode whose unused bits or bytes are not zero, so that the bytes come back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "event_writer.h"

// --- the opcode descriptor table -------------------------------------------------------------

enum event_operand_kind : uint8_t {
    EVENT_OPND_NONE,
    EVENT_OPND_U8,     // literal byte
    EVENT_OPND_U16,    // literal word
    EVENT_OPND_S16,    // literal word, written signed
    EVENT_OPND_X16,    // literal word, written in hex (button masks)
    EVENT_OPND_SCRIPT, // priority x 32 + script
    EVENT_OPND_CMP,    // comparison kind
    EVENT_OPND_FWD8,   // forward offset, counted from the offset byte
    EVENT_OPND_FWD16,
    EVENT_OPND_BACK8, // backward offset, counted from the opcode
    EVENT_OPND_BACK16,
    EVENT_OPND_VAR8,   // a variable or a literal byte: 1 byte, its nibble in a bank byte
    EVENT_OPND_VAR16,  // a variable (1 byte, then 0) or a literal word: 2 bytes
    EVENT_OPND_SVAR16, // as VAR16, a literal written signed
    EVENT_OPND_BANK,   // a bank nibble alone, no byte of its own
};

struct event_operand_desc {
    event_operand_kind kind;
    uint8_t pos; // byte position counted from the opcode
    uint8_t sel; // variable kinds: the nibble selector 1-6 (1 high nibble of byte 1, 2 low, ...)
};

constexpr int EVENT_MAX_OPERANDS = 8;
// Bank bytes of an opcode: bit k - 1 set when the byte at position k is one.
constexpr uint8_t EVENT_BANK1 = 1, EVENT_BANK2 = 2, EVENT_BANK3 = 4;
// The opcode never falls through to the next byte.
constexpr uint8_t EVENT_OP_ENDS = 1;
// The byte at position 1 is the opcode's whole length: the descriptor's length and
// operands are its fixed part, and the bytes up to that length follow as plain bytes
// (written after the fixed operands in the text).
constexpr uint8_t EVENT_OP_LENGTH1 = 2;

struct event_op_desc {
    uint8_t code;
    const char *name;
    uint8_t length; // with the opcode byte
    uint8_t banks;
    uint8_t flags;
    event_operand_desc operands[EVENT_MAX_OPERANDS];
};

// One group's descriptors; the table is the concatenation of the groups, and a further
// group of fixed-length opcodes is one more array in it; an opcode whose length is its
// byte 1 carries EVENT_OP_LENGTH1. (An opcode whose operands hang on a sub-operation byte
// needs a key that the descriptor does not carry yet.)
std::span<const event_op_desc> event_op_group(int group);
int event_op_group_count(void);
const event_op_desc *event_op_by_code(uint8_t code);
const event_op_desc *event_op_by_name(const std::string &name);
int event_op_operand_count(const event_op_desc &op);
// Checks every descriptor: operands inside the length, no byte used twice, selectors on
// bank bytes, no code or name twice. 1, or 0 with a message.
int event_op_table_check(std::string *error);

// --- assembling and disassembling ------------------------------------------------------------

// A whole section from its text: 1, or 0 with "line N: ..." (or the writer's message).
int event_assemble(const std::string &text, std::vector<uint8_t> *section, std::string *error);
// The same, stopping before the writer: the parsed parts of the section.
int event_parse(const std::string &text, event_writer_input *out, std::string *error);
// The code of one script body (opcodes, labels and raw data, no entity or script lines),
// for fixtures that place the code themselves; no check that the code ends.
int event_assemble_code(const std::string &text, std::vector<uint8_t> *code, std::string *error);

// The text of a section; 0 with a message when its header or tables do not fit in it.
// A section whose layout is not the writer's (shared or out-of-order script starts,
// unread header bytes set) still disassembles; its text then rebuilds to other bytes.
int event_disassemble(const uint8_t *section, size_t size, std::string *text, std::string *error);
// The text of one script's code, as event_assemble_code takes it.
std::string event_disassemble_code(const uint8_t *code, size_t size);
