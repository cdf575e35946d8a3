// Text model sources: the polygon source (vertices, normals, polygon entries) and the
// attribute source (per-polygon kind, colours, texture coordinates, flags), as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ply_text_vertex {
    float x, y, z;
};

// type 0 triangle, 1 quadrilateral, 2 line, 3 sprite; a line names vertex[0..1], a
// sprite vertex[0] and its two values.
struct ply_text_polygon {
    int32_t type = 0;
    int32_t vertex[4] = {0, 0, 0, 0};
    int32_t normal[4] = {0, 0, 0, 0};
    int32_t sprite[2] = {0, 0};
};

struct ply_text_attribute {
    std::string polygons = "0"; // "n", "a-b" or "a,b,..."
    uint32_t flags = 0;         // 0x2 double-sided, 0x4 | mode << 3 a blend mode
    char kind = 'C';            // C, G, T, D or H
    int32_t texture = 0;
    float uv[4][2] = {};    // texels with TIMs, else 256ths
    uint8_t rgb[4][3] = {}; // C and D use the first
};

std::string ply_polygon_text(const std::vector<ply_text_vertex> &vertices,
                             const std::vector<ply_text_vertex> &normals,
                             const std::vector<ply_text_polygon> &polygons);
std::string ply_attribute_text(const std::vector<ply_text_attribute> &attributes);
