// Menu script writer: a readable form of the scripted menu input stream (the byte codes a
// field event hands to the menu so that the menu demonstrates itself), to bytes and back.
//
// One code per line; '#' starts a comment, blank lines are skipped.
//   wait N          0, u16 N: N frames without a button (0-65535)
//   nop             1
//   up down left right confirm cancel
//                   2 3 4 5 9 7: that button for one frame, then 20 frames without one
//   button 0xMASK   the button code of one of the twelve masks 0x1000 0x4000 0x8000 0x2000
//                   0x0010 0x0040 0x0080 0x0020 0x0008 0x0002 0x0004 0x0001
//   text "..."      16: a popup text in the readable form of text_writer.h, its end byte
//                   added (\" and \\ for a quote and a backslash); at most 255 bytes before
//                   the end, none of them an end byte the popup would stop at
//   end             17: the script ends and the player has the menu again
//   position X, Y   18, u16 X, u16 Y: where the following popups open (0-65535 each)
//   .byte N, ...    raw bytes; the codes that do nothing (14, 15, 19-255) dump this way,
//                   and so does whatever does not decode as a whole code
//
// Dumping any bytes and packing the result gives the same bytes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the stream's bytes; 0 with "line N: ..." on a bad line.
int menu_script_pack(const std::string &source, std::vector<uint8_t> *out, std::string *error);
// The readable form of `size` bytes, one line per code.
std::string menu_script_dump(const uint8_t *bytes, size_t size);
