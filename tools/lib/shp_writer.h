// Sprite-table writer: the binary table (magic, version, frame count, then frames of
// 20-byte items) and its SPT text form, a brace-enclosed list of hexadecimal bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct shp_writer_item {
    uint16_t flags = 0;
    int16_t x = 0, y = 0;
    int16_t u = 0, v = 0;
    int16_t page = 0;
    uint8_t width = 0, height = 0;
    int16_t palette = 0; // the cell's palette word
};

struct shp_writer_frame {
    uint16_t word = 0; // not read by the loader
    std::vector<shp_writer_item> items;
};

std::vector<uint8_t> shp_table_bytes(const std::vector<shp_writer_frame> &frames,
                                     uint8_t version = 16);
// `per_line` bytes on each line of the list.
std::string spt_hex_text(const std::vector<uint8_t> &bytes, int per_line = 16);
