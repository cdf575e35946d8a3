// The record offsets dump: writes the byte offsets of the records the span and line
// routines work through, as this build lays them out, as a header of defines.
#pragma once

#include <cstdint>

// The header's path, resolved against the data root.
extern const char OFFSET_HEADER_PATH[];

// 0 when the file cannot be created, else non-zero after it is closed.
int offset_dump_write(void);
// One data line, "#define NAME VALUE \n", into out (at least 128 bytes).
void offset_define_line(const char *name, int32_t value, char *out);
// Compares nothing; 0.
int offset_check(void);
