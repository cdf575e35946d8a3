// LZSS encoder: blocks of a u32 packed length and the packed stream over a 4096-byte
// window that starts zero-filled at position 0xFEE. The stream ends in one pad byte that
// the length counts, since the reader never reads the last counted byte as an item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> lzss_pack(const uint8_t *data, size_t size);
