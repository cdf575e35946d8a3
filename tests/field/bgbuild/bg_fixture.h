// Backgrounds for the tests: a description of painted pictures becomes sections 3 and 5
// through the tool writer, and the fixture parses and builds them the way a map start
// does, with the map information carrying the scroll limits.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bg_writer.h"
#include "bytes/bytes.h"
#include "field/bg_build.h"
#include "field/bg_colour.h"
#include "field/bg_tiles.h"
#include "field/field_file.h"
#include "field_writer.h"
#include "host/host_file.h"
#include "support/test_folder.h"

class bg_test : public testing::Test {
  protected:
    // Relative paths (the dumps, the tests' own files) resolve in the case's folder.
    void SetUp() override { host_set_data_root(test_folder().c_str()); }
    void TearDown() override {
        release();
        host_set_data_root(nullptr);
    }

    static void release() {
        bg_free_layers();
        bg_pages_clear();
        tile_buffers_free();
        free_bg_palettes();
        free_field_file();
        bg_prebuilt = 0;
        field_loading_map_id = 0;
    }

    // Parses the description's sections as the loaded map's and builds the layers: the
    // build's result.
    int build(const std::string &text, uint16_t map_id = 0) {
        bg_description d;
        std::string error;
        EXPECT_TRUE(bg_description_parse(text, &d, &error)) << error;
        EXPECT_TRUE(bg_write_image_and_tiles(d, &sections, &error)) << error;
        std::vector<std::vector<uint8_t>> all(FIELD_WRITER_SECTIONS);
        all[FIELD_SECTION_IMAGE] = sections.image;
        all[FIELD_SECTION_TILES] = sections.tiles;
        all[FIELD_SECTION_INFO] = bg_info_section(d);
        std::vector<uint8_t> file;
        EXPECT_TRUE(field_file_build(all, &file, &error)) << error;
        EXPECT_TRUE(field_file_adopt(file.data(), uint32_t(file.size())));
        field_loading_map_id = map_id;
        bg_prebuilt = 0;
        EXPECT_EQ(parse_bg_image(), 1);
        tiles = sections.tiles;
        EXPECT_EQ(parse_tile_map(tiles.data(), uint32_t(tiles.size())), 1);
        return build_background();
    }

    static const bg_layer &layer(int32_t k) { return bg_layers[k]; }

    bg_sections sections;
    std::vector<uint8_t> tiles;
};

// Two 16-entry ramps and one picture painted with index 5 on index 3.
inline const char BG_PALETTES[] = "palettes 2\n"
                                  "ramp 0 1 15 4 4 4 28 28 28\n"
                                  "ramp 1 1 15 8 2 2 31 20 8\n";

// Removes an empty folder given by its program path.
inline bool remove_program_folder(const char *path) {
    char host[1024];
    if (!host_resolve_path(path, host, sizeof host)) return false;
    std::error_code e;
    return std::filesystem::remove(host, e);
}
