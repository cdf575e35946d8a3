// Texture data and sprite tables made of any bytes: the first byte picks the reader
// (0 texture data file, then its pixels written in the formats a device offers and its
// palette built; 1 SHP table; 2 SPT binary; 3 SPT hexadecimal text, converted on load),
// the rest is the file. Every frame and item of a table is read back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "file/file.h"
#include "graphics/directx.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/pixfmt.h"
#include "graphics/shp.h"
#include "fuzz_support.h"

namespace {

bool put(const char *name, const uint8_t *data, size_t size) {
    return fuzz_put(fuzz_root("fuzz_textures_root") / name,
                    std::string_view(reinterpret_cast<const char *>(data), size));
}

// The software driver: palettes need no device.
app_record *software_app() {
    static app_record app{};
    app.driver_kind = 1;
    app_set(&app);
    return &app;
}

// The pixels written into a surface of that format, as a device upload does.
void write_in(tex_data *d, int32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
              int32_t palette_bits) {
    int32_t w = d->format.width, h = d->format.height;
    if (w < 1 || h < 1 || int64_t(w) * h > (1 << 20)) return;
    pixel_format pf{};
    if (palette_bits) {
        pixfmt_desc desc{1, palette_bits, 0, 0, 0, 0};
        pixfmt_from_desc(&desc, &pf);
        pf.bytes_per_pixel = 1;
    } else {
        pixfmt_set(bits, r, g, b, a, &pf);
    }
    pf.width = w;
    pf.height = h;
    pf.pitch = w * (pf.bytes_per_pixel > 0 ? pf.bytes_per_pixel : 1);
    std::vector<uint8_t> pixels(size_t(pf.pitch) * size_t(h) + 4);
    pf.pixels = pixels.data();
    tex_write_pixels(d, &pf);
}

void read_tex() {
    software_app();
    tex_data *d = tex_data_read(nullptr, "/in.tex");
    if (!d) return;
    write_in(d, 16, 0xF800, 0x07E0, 0x001F, 0, 0);
    write_in(d, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, 0);
    write_in(d, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 0);
    write_in(d, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 0);
    write_in(d, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0);
    write_in(d, 8, 0, 0, 0, 0, 8);
    write_in(d, 4, 0, 0, 0, 0, 4);
    texture tex{};
    for (int32_t bits : {4, 8})
        if (tex_create_palette(bits, d, &tex)) tex_free_palette(&tex);
    tex_data_free(d);
}

void walk(const uint8_t *header, const shp_frame *frames) {
    uint32_t count = shp_frame_count(header);
    for (uint32_t f = 0; f < count; f++)
        for (int32_t i = -1; i <= shp_item_count(&frames[f]); i++)
            shp_get_item(i, &frames[f]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t *rest = data + 1;
    size_t left = size - 1;
    render_setup setup;
    render_setup_init(&setup);
    switch (data[0] & 3) {
    case 0:
        if (put("in.tex", rest, left)) read_tex();
        break;
    case 1:
        if (!put("in.shp", rest, left)) break;
        if (shp_record *r = shp_load("in.shp", &setup)) {
            walk(r->header, r->frames);
            shp_free(r);
        }
        break;
    default: {
        bool text = (data[0] & 3) == 3;
        std::filesystem::remove(fuzz_root("fuzz_textures_root") / "in.S");
        if (!put(text ? "in.SPT" : "in.S", rest, left)) break;
        setup.convert_mode = text ? 1 : 0;
        if (spt_record *r = spt_load("in.SPT", &setup)) {
            walk(r->header, r->frames);
            spt_free(r);
        }
        break;
    }
    }
    return 0;
}
