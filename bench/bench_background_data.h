// The benchmarks' field background: 300 back tiles, 40 blended cover tiles and 48 plain
// tiles (a lower plain and a blended upper one), parsed and built as a map start does,
// with its pages' textures and batches made on a back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bg_writer.h"
#include "field/background.h"
#include "field/bg_build.h"
#include "field/bg_tiles.h"
#include "field/field_draw.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field_writer.h"
#include "graphics/dx_rend.h"

namespace bench_field {

inline const char BACKGROUND[] = "depth 8\n"
                                 "palettes 2\n"
                                 "ramp 0 1 200 2 2 2 31 28 20\n"
                                 "ramp 1 1 200 31 4 4 4 4 31\n"
                                 "picture 320 240\n"
                                 "checker 0 0 0 320 240 8 7 120\n"
                                 "back 0 0 0 320 240 0\n"
                                 "picture 160 64\n"
                                 "checker 1 0 0 160 64 4 30 90\n"
                                 "cover 1 0 0 160 64 1 300 blend 0\n"
                                 "picture 256 192\n"
                                 "checker 2 0 0 256 192 16 40 160\n"
                                 "lower 2 0 0 256 128 0\n"
                                 "upper 2 0 128 256 64 1 blend 1\n";

// The field file of the background, kept for the layers' pointers into it.
inline std::vector<uint8_t> g_file, g_tiles;

// Parses and builds the background the way a map start does, and makes its pages'
// textures and batches on the app's back end: 1 when every step succeeds.
inline int load_background(app_record *app) {
    bg_description d;
    bg_sections sections;
    std::string error;
    if (!bg_description_parse(BACKGROUND, &d, &error) ||
        !bg_write_image_and_tiles(d, &sections, &error))
        return 0;
    std::vector<std::vector<uint8_t>> all(FIELD_WRITER_SECTIONS);
    all[FIELD_SECTION_IMAGE] = sections.image;
    all[FIELD_SECTION_TILES] = sections.tiles;
    all[FIELD_SECTION_INFO] = bg_info_section(d);
    if (!field_file_build(all, &g_file, &error)) return 0;
    if (!field_file_adopt(g_file.data(), uint32_t(g_file.size()))) return 0;
    bg_prebuilt = 0;
    g_tiles = sections.tiles;
    if (!parse_bg_image() || !bg_pages_alloc() ||
        !parse_tile_map(g_tiles.data(), uint32_t(g_tiles.size())) || !build_background())
        return 0;
    bg_sort_cover();
    field_capture_pixel_format(app);
    if (!bg_tile_lists_alloc()) return 0;
    render_setup setup;
    render_setup_init(&setup);
    return bg_pages_create_textures(app, &setup);
}

inline void release_background(void) {
    bg_pages_free();
    bg_tile_lists_free();
    bg_free_layers();
    tile_buffers_free();
    free_bg_palettes();
    free_field_file();
}

} // namespace bench_field
