// lzss_decompress on any bytes: the first byte picks the output capacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "main/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    std::vector<uint8_t> out(size_t(data[0]) * 64);
    int32_t n = lzss_decompress(data + 1, int32_t(size - 1), out.data(), int32_t(out.size()));
    if (n > int32_t(out.size())) __builtin_trap();
    return 0;
}
