// Partial loads: a whole disk file or a slice of it, or a whole file unpacked from LZSS,
// into a new block, followed by a callback that reaches the block through `out`.
#pragma once

#include <cstdint>

using file_load_callback = void (*)(void);

int32_t file_load_part(const char *path, int32_t offset, int32_t size, void **out,
                       file_load_callback callback);
int32_t file_load_lzss(const char *path, int32_t unpacked_size, void **out,
                       file_load_callback callback);
