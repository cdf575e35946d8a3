// World-map terrain on any bytes: the input is a map section (padded to its size) whose
// sixteen blocks are decoded; every count, index and offset must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_ground.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > size_t(WM_SECTION_BYTES)) return 0;
    std::vector<uint8_t> section(WM_SECTION_BYTES, 0);
    memcpy(section.data(), data, size);
    wm_stream_reset();
    wm_block &b = wm_stream.blocks[0];
    for (int entry = 0; entry < 16; entry++) {
        if (!wm_decode_block_data(section.data(), entry, &b)) continue;
        if (b.vertex_count > WM_BLOCK_VERTICES || b.triangle_count > WM_BLOCK_TRIANGLES)
            __builtin_trap();
        wm_float_vertex f[WM_BLOCK_VERTICES];
        wm_block_float_vertices(&b, f);
        int32_t h = 0;
        wm_find_ground(&b, f, 4096, 4096, nullptr, &h, nullptr, nullptr, 0);
    }
    return 0;
}
