// The world map's script files (WM<v>.EV) in a readable form: an assembler and a
// disassembler. One statement a line, '#' starts a comment:
//
//   script system 0          a script for a key: system F, model M F, event COL ROW E,
//   script model 0 2           or a raw key (script 0x4002)
//   label:
//   reset                    empty the value stack (0x100)
//   push 5                   a literal; byte B N, word B N, bit B N push variable N of bank
//   special 6                  B; special N pushes special value N
//   op add                   an operator by name (neg not add sub mul shl shr lt gt le ge
//                              eq ne and or both either store) or number (op 0x19)
//   jump label / jumpf label / return / call F
//   cmd name or cmd 0x3NN    a command (names in the table of the source)
//
// The header's 256 entries are sorted by key; unused entries copy the lowest key's, so
// that the program's search finds every key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int wm_script_assemble(const std::string &text, std::vector<uint8_t> *out, std::string *error);
std::string wm_script_disassemble(const std::vector<uint8_t> &file);
