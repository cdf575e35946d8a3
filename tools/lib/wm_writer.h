// Writers of the world map's files: the texture animation table (wm.ta), the texts
// (mes), the field entry table (field.tbl), the arctangent table (atn.tbl, computed),
// the encounter table (enc_w.bin) and the terrain files (WM<c>.MAP and .BOT) built from
// a height map.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct wm_ta_record {
    uint8_t frame_count;
    uint8_t ticks_per_frame;
};
std::vector<uint8_t> wm_ta_build(const std::vector<wm_ta_record> &records);

// Texts already in the game's character code, each without its end byte.
std::vector<uint8_t> wm_mes_build(const std::vector<std::vector<uint8_t>> &texts);

struct wm_field_entry_spec {
    int16_t x = 0, y = 0;
    uint16_t triangle = 0;
    uint16_t map_id = 0;
    uint8_t direction = 0;
};
// 64 destinations of two sides; missing ones are zero.
std::vector<uint8_t> wm_field_table_build(const std::vector<wm_field_entry_spec> &entries);

// 512 angles: entry r is the angle of the slope r / 256, 4096 a full turn.
std::vector<uint8_t> wm_atn_build(void);

// 2,208 bytes: the level table, the special-battle table and 64 encounter records of 16
// words, all zero except the rate words given (record index, rate word).
std::vector<uint8_t> wm_encounter_build(const std::vector<std::pair<int, uint16_t>> &rates);

// The ground at a world point: height, terrain attribute byte (kind and event code) and
// texture word (bits 0-8 the texture number, 9-13 the encounter region, 15 back attack).
struct wm_ground_point {
    int16_t height;
    uint8_t attribute;
    uint16_t texture;
};
using wm_height_map = std::function<wm_ground_point(int32_t x, int32_t z)>;

// One decoded block (T, V, triangles, vertices, normals) of the block at (column, row),
// from 8 x 8 cells of 1,024 units.
std::vector<uint8_t> wm_block_build(const wm_height_map &ground, int column, int row);
// A section: 16 block offsets, then each block as a u32 length and its LZSS stream.
std::vector<uint8_t> wm_section_build(const std::vector<std::vector<uint8_t>> &blocks);
// The map file of 63 sections (9 x 7) and the start-up file of 63 groups of four.
std::vector<uint8_t> wm_map_build(const wm_height_map &ground);
std::vector<uint8_t> wm_bot_build(const std::vector<uint8_t> &map);

// A readable dump of a map or start-up file: per section the blocks' counts.
std::string wm_map_dump(const std::vector<uint8_t> &file);
