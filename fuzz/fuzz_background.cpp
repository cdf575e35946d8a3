// Background sections made of any bytes: two length words split the input into an image
// section, a tile map and a prebuilt background. The image and the tile map are parsed
// and built into layers, the layers written out, and the prebuilt background read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes/bytes.h"
#include "field/bg_build.h"
#include "field/bg_colour.h"
#include "field/bg_tiles.h"
#include "field/field_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 8 || size > (1u << 20)) return 0;
    const size_t image_size = std::min<size_t>(le32(data), size - 8);
    const size_t tiles_size = std::min<size_t>(le32(data + 4), size - 8 - image_size);
    const uint8_t *image = data + 8;
    std::vector<uint8_t> tiles(image + image_size, image + image_size + tiles_size);
    const uint8_t *prebuilt = image + image_size + tiles_size;
    const size_t prebuilt_size = size - 8 - image_size - tiles_size;

    bg_prebuilt = 0;
    parse_bg_image_from(image, uint32_t(image_size));
    if (parse_tile_map(tiles.data(), uint32_t(tiles.size())) && build_background()) {
        std::vector<uint8_t> out;
        write_prebuilt_background_to(&out);
    }
    load_prebuilt_background_from(prebuilt, uint32_t(prebuilt_size));
    bg_free_layers();
    bg_pages_clear();
    tile_buffers_free();
    free_bg_palettes();
    bg_prebuilt = 0;
    return 0;
}
