// A texture of the software back end's two forms, built in memory: 8-bit indices into a
// page of screen pixels, or 16-bit screen pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/dx_init.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_tex.h"

namespace sw_test {

struct fake_texture {
    tex_data data{};
    tex_format format{};
    tex_palette palette{};
    texture tex{};
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> screen;
    std::vector<uint32_t> half;

    // Texel (x, y) holds `texel(x, y)`: an index, or a 16-bit pixel.
    template <typename F> fake_texture(bool palettised, int w, int h, F texel) {
        data.format.width = w;
        data.format.height = h;
        data.format.bytes_per_pixel = palettised ? 1 : 2;
        pixels.resize(size_t(w * h * (palettised ? 1 : 2)));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint32_t v = texel(x, y);
                if (palettised) {
                    pixels[size_t(y * w + x)] = uint8_t(v);
                } else {
                    pixels[size_t(2 * (y * w + x))] = uint8_t(v);
                    pixels[size_t(2 * (y * w + x) + 1)] = uint8_t(v >> 8);
                }
            }
        data.pixels = pixels.data();
        format.format.palettised = palettised ? 1 : 0;
        format.format.palette_bits = palettised ? 8 : 0;
        tex.data = &data;
        tex.format = &format;
        if (palettised) {
            screen.resize(256);
            half.resize(256);
            palette.bits = 8;
            palette.entries = 256;
            palette.entries_per_page = 256;
            palette.pages = 1;
            palette.screen_pixels = screen.data();
            palette.translated = half.data();
            tex.palette = &palette;
        }
    }
};

} // namespace sw_test
