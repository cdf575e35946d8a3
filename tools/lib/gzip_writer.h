// gzip member writer: a plain member (no name, comment, extra field or header CRC) with
// raw deflate data, CRC-32 and ISIZE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> gzip_pack(const uint8_t *data, size_t size);
