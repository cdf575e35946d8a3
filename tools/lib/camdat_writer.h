// Battle camera files (camdat0-2.bin): the writer of a file from its cameras' scripts, its
// reader for dumps, and the assembler and disassembler of eye and focus scripts.
//
// Script form, commands separated by ';' or line ends ('#' begins a comment):
//   set 1000 -2000 5000; to_scene 60; wait_n 60; wait; hold
// each a command name of the eye or focus table with its operands, or "byte N" for a data
// byte (which ends the frame's step).
// File form, one item a line:
//   camera N          the scripts that follow belong to camera N (from 0, in order)
//   second            the scripts that follow belong to the second tables (camera -3)
//   eye C: SCRIPT     the eye script of channel C (0-2)
//   focus C: SCRIPT   the focus script of channel C
// A script not given is a single hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct camdat_camera {
    std::vector<uint8_t> eye[3];
    std::vector<uint8_t> focus[3];
};

struct camdat_file {
    std::vector<camdat_camera> cameras;
    camdat_camera second;
};

// The file's bytes: the four table addresses, the tables, then the scripts.
std::vector<uint8_t> write_camdat(const camdat_file &file);
// Reads a file back (each script runs to the next one or to the end); 0 with a message.
int read_camdat(const uint8_t *data, size_t size, camdat_file *out, std::string *error);

int camscript_assemble(const std::string &source, int focus, std::vector<uint8_t> *out,
                       std::string *error);
std::string camscript_disassemble(const uint8_t *script, size_t size, int focus);

int camdat_assemble(const std::string &source, camdat_file *out, std::string *error);
std::string camdat_disassemble(const camdat_file &file);
