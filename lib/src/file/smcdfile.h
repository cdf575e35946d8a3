// Partial loads: a whole disk file or a slice of it, or a whole file unpacked from LZSS,
// into a new block, followed by a callback that reaches the block through `out`.
#pragma once

#include <cstdint>

using file_load_callback = void (*)(void);

// The LZSS unpacker of the LZSS loads is the game's: it hands it down at start-up. It
// unpacks a whole block (`size` bytes) into at most `capacity` bytes and returns the
// count written, or -1. Without one, every LZSS load fails.
using file_unpack_proc = int32_t (*)(const uint8_t *block, int32_t size, uint8_t *out,
                                     int32_t capacity);
void file_set_lzss_unpacker(file_unpack_proc unpack);

int32_t file_load_part(const char *path, int32_t offset, int32_t size, void **out,
                       file_load_callback callback);
int32_t file_load_lzss(const char *path, int32_t unpacked_size, void **out,
                       file_load_callback callback);
