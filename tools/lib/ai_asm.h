// AI scripts: the assembler of their readable form into a script container and the
// disassembler back. The form, one item a line ('#' begins a comment):
//   owners N          the owner table's length (optional; else the highest owner + 1)
//   owner K           the scripts that follow belong to owner K
//   slot S            a script of slot S (0-7) begins
//   NAME:             a label; jumps name labels or numbers (offsets in the script)
//   MNEMONIC [ARG]    an opcode, e.g. "push8 3", "load2 0x2060", "jz done",
//                     "text \"Hello{x00}\"", "debug 1 \"name\"", "byte 0x2F" (any byte)
//   fill BYTE SIZE    the block the container came from was SIZE bytes, filled with BYTE
//                     after it (a scene's AI block); kept only when the fill is asked for
// Inside quotes \" is a quote, \\ a backslash and \xNN any byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Assembles a container, with its fill when `with_fill` is set; 0 with a message (and the
// line number) on a bad line.
int ai_assemble(const std::string &source, std::vector<uint8_t> *out, std::string *error,
                int with_fill = 0);
// Assembles one script's body (the lines of one slot, without owner/slot lines).
int ai_assemble_script(const std::string &source, std::vector<uint8_t> *out, std::string *error);
// The readable form of a container of `size` bytes, each script running to the next one
// (the last to its end, when one byte fills the rest: a "fill" line); 0 when its table is
// unreadable or its layout is not one that ai_assemble gives back.
int ai_disassemble(const uint8_t *block, size_t size, std::string *out, std::string *error);
// The readable form of one script running from `script` (at most `size` bytes).
std::string ai_disassemble_script(const uint8_t *script, size_t size);
