// A texture the drawing benchmarks share: 64x64 texels of 8 bits over one 256-colour
// palette, every texel and colour different from its neighbours.
#pragma once

#include <cstdint>

#include "graphics/dx_tex.h"
#include "graphics/pixfmt.h"
#include "mem/mem.h"

inline tex_data *bench_palettised_64(void) {
    tex_data *d = tex_data_create();
    pixfmt_desc desc = {1, 8, 0, 0, 0, 0};
    pixfmt_from_desc(&desc, &d->format);
    d->format.bytes_per_pixel = 1;
    d->format.width = 64;
    d->format.height = 64;
    d->format.palette_entries = 256;
    d->format.entries_per_palette = 256;
    d->palette_entries = 256;
    d->palette_count = 1;
    d->source_bpp = 8;
    d->bpp_min = 8;
    d->bpp_max = 16;
    d->format.palette = static_cast<uint32_t *>(mem_malloc(256 * 4, "bench", __LINE__));
    for (int i = 0; i < 256; i++)
        d->format.palette[i] = 0xFF000000u | uint32_t(i * 0x010305);
    d->pixels = static_cast<uint8_t *>(mem_malloc(64 * 64, "bench", __LINE__));
    for (int i = 0; i < 64 * 64; i++)
        d->pixels[i] = uint8_t(i * 7);
    return d;
}
