// The sample maps' places: where the floor, the walls, the slope and the raised part
// lie, where the camera stands, and where the gateways, the trigger line, the door and
// the people are. The walkmesh, the camera and map-information sections and the painted
// backgrounds are all made from this one description, so that they agree.
#pragma once

#include <cstdint>
#include <vector>

constexpr int SAMPLE_GATE_MAP = 458;
constexpr int SAMPLE_HALL_MAP = 459;

struct sample_vertex {
    int16_t x, y, z;
};

struct sample_triangle {
    sample_vertex v[3]; // in the order the walkmesh's inside test wants
};

// Section 1: a rotation (4.12), a translation and the projection distance.
struct sample_camera {
    int16_t rotation[9];
    int32_t translation[3];
    int16_t offset_x, offset_y;
    int16_t distance;
};

struct sample_line {
    sample_vertex a, b;
};

struct sample_gateway {
    sample_line line;
    int16_t dest_map;
    int16_t dest_x, dest_y;
    uint16_t dest_triangle;
    uint8_t dest_direction;
};

// The lower plain seen through the sky: its size in pixels (the period it wraps by), its
// start position in sixteenths of a pixel, its parallax factors in 1/256 and the scroll
// speeds per frame (sixteenths) that the map's script sets.
struct sample_plain {
    int16_t width, height;
    int16_t x, y;
    int16_t factor_x, factor_y;
    int16_t speed_x, speed_y;
};

struct sample_layout {
    int map_id;
    // Where the player walks, and the floor the picture paints with its walls along the
    // floor's outline; the walkmesh stays off the walls by a figure's half width where a
    // figure could stand against one.
    std::vector<sample_triangle> walkmesh, floor;
    sample_camera camera;
    // The picture's extent in screen units around the camera's centre.
    int16_t limit_left, limit_top, limit_right, limit_bottom;
    std::vector<sample_gateway> gateways;
    std::vector<sample_line> trigger_lines; // lines a script defines
    std::vector<sample_line> doors;
    std::vector<sample_vertex> people; // other actors, by entity order
    // The spot the player walks behind, in front of which the background has a cover.
    bool has_cover;
    sample_vertex cover_spot;
    sample_plain lower_plain;
};

const sample_layout &sample_map_layout(int map_id);
// The triangle of the walkmesh that holds a point (x, y); -1 when none does.
int sample_triangle_at(const sample_layout &layout, int x, int y);
// A world point through the map's camera, in screen units around the camera's centre
// (the projection the field uses); false behind the camera.
bool sample_project(const sample_camera &camera, int x, int y, int z, int *sx, int *sy);
