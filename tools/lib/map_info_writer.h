// The field file's camera section (38 bytes) and map information section (740 bytes):
// records, their bytes, and a text form of "key values" lines for hmdata.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t CAMERA_WRITER_SIZE = 38;
constexpr size_t MAP_INFO_WRITER_SIZE = 740;
constexpr int MAP_INFO_WRITER_SLOTS = 12;

struct camera_spec {
    int16_t rotation[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}; // 4.12, row by row
    int32_t translation[3] = {};
    int16_t offset_x = 0, offset_y = 0; // screen offset of the picture's centre
    int16_t distance = 256;             // projection distance
};

struct gateway_spec {
    int16_t end1[3] = {}, end2[3] = {};
    int16_t dest_x = 0, dest_y = 0;
    uint16_t dest_triangle = 0;
    uint16_t dest_map = 0x7FFF; // 0x7FFF: an empty slot
    uint8_t dest_direction = 0;
};

struct door_trigger_spec {
    int16_t end1[3] = {}, end2[3] = {};
    uint8_t door_byte = 255; // 255: an empty slot
    uint8_t door_bit = 0;
    uint8_t kind = 0;  // 0-5
    uint8_t sound = 0; // 0-3
};

struct arrow_spec {
    uint8_t shown = 0;
    int32_t x = 0, y = 0, z = 0, kind = 0;
};

struct map_info_spec {
    int8_t pad_direction = 0;
    int16_t camera_height = 0;
    int16_t limits[4] = {}; // left, top, right, bottom
    uint8_t limit_line_mode = 0;
    int16_t plain_size[4] = {}; // lower width, height, upper width, height
    int16_t plain_pos[4] = {};
    int16_t plain_factor[4] = {};
    gateway_spec gateways[MAP_INFO_WRITER_SLOTS];
    door_trigger_spec triggers[MAP_INFO_WRITER_SLOTS];
    arrow_spec arrows[MAP_INFO_WRITER_SLOTS];
};

std::vector<uint8_t> camera_build(const camera_spec &camera);
// 0 with the reason when the section is shorter than 38 bytes.
int camera_parse(const uint8_t *data, size_t size, camera_spec *out, std::string *error);
// "rotation" 9 values, "translation" 3, "offset" x y, "distance" d.
std::string camera_text(const camera_spec &camera);
int camera_from_text(const std::string &text, camera_spec *out, std::string *error);

std::vector<uint8_t> map_info_build(const map_info_spec &info);
// 0 with the reason when the section is shorter than 740 bytes.
int map_info_parse(const uint8_t *data, size_t size, map_info_spec *out, std::string *error);
// Lines: "pad_direction d", "camera_height h", "limits l t r b", "limit_line m",
// "plain_size w h w h", "plain_pos x y x y", "plain_factor x y x y",
// "gateway k x1 y1 z1 x2 y2 z2 dest_x dest_y triangle map direction",
// "door k x1 y1 z1 x2 y2 z2 byte bit kind sound", "arrow k shown x y z kind";
// "#" starts a comment. Slots not named stay empty.
std::string map_info_text(const map_info_spec &info);
int map_info_from_text(const std::string &text, map_info_spec *out, std::string *error);
